// Drawing nine-patch panels through a shape on real GL, with the calls recorded on their way to
// the driver (support/recorder/GlCallRecorder.h) and frames read back with glReadPixels:
//  - one glDrawElements of the 24-entry strip from client memory, the six arrays at their
//    offsets with stride 64, enabled, then disabled; locations the program dropped are skipped;
//  - the MVP uniform is view-projection x world;
//  - no shader state, no camera, a panel that is not live, a corrupted index, a shader without
//    program;
//  - every nine-patch shader type draws without a GL error;
//  - frames: each texture set and the normal reach the pixels (set 0 with the construction
//    border after a resize); the untextured panel shows its vertex colours cell by cell, the
//    joining triangles only when culling is off; colours set while live show after the next
//    upload.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mesh/NinePatch.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"
#include "support/LogCapture.h"
#include "support/ShapeDrawing.h"
#include "support/recorder/GlCallRecorder.h"
#include "unit/geometry/GeometryTestSupport.h"

using testsupport::GlCall;
using testsupport::GlCallRecording;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// A custom program that keeps all six nine-patch inputs. Custom states have names for one
// texture set only, so the tests look up the other two themselves. SELECT is what reaches the
// pixels.
std::string vertexText(const std::string& select) {
    return "attribute vec4 a_Position;\n"
           "attribute vec3 a_Normals;\n"
           "attribute vec4 a_Colors;\n"
           "attribute vec2 a_TexCoords;\n"
           "attribute vec2 a_TexCoords1;\n"
           "attribute vec2 a_TexCoords2;\n"
           "uniform mat4 u_MVPMatrix;\n"
           "varying vec4 v_Color;\n"
           "void main() {\n"
           "    gl_Position = u_MVPMatrix * a_Position;\n"
           "    v_Color = " +
           select +
           ";\n"
           "}\n";
}
constexpr const char* kAllInputs =
    "a_Colors * 0.1 + vec4(a_Normals, 0.0) * 0.1 + vec4(a_TexCoords, a_TexCoords1) * 0.1 "
    "+ vec4(a_TexCoords2, 0.0, 0.0) * 0.1";
constexpr const char* kFragment =
    "precision mediump float;\n"
    "varying vec4 v_Color;\n"
    "void main() { gl_FragColor = v_Color; }\n";

// The camera looks down -z from the origin with a 90 degree field of view; panels sit 2 units
// in front of it, where the 64-pixel window spans 4 units: 16 pixels a unit, x = 0 at pixel 32.
constexpr float kDistance = 2;
constexpr float kPixelsPerUnit = 16;

double unitsAt(int pixel) {
    return (pixel + 0.5 - 32) / kPixelsPerUnit;
}

struct Rgba {
    double r, g, b, a;
};

Rgba readPixel(int x, int y) {
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

void expectPixel(int x, int y, const Rgba& want, const std::string& why) {
    const Rgba got = readPixel(x, y);
    // 2.5 of 255: colours and blends are quantised to 8 bits, rounded by each rasterizer its own
    // way (llvmpipe and softpipe both come within 0.5 of 255).
    const double tolerance = 2.5 / 255;
    EXPECT_NEAR(got.r, want.r, tolerance) << why << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << why << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << why << " at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tolerance) << why << " at " << x << "," << y;
}

class NinePatchDrawGLTest : public geometrytest::GeometryGLTest, public testsupport::ShapeDrawing {
protected:
    void SetUp() override {
        GeometryGLTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(setUpDrawing("ninepatch", renderManager.get()));
        matrix4x4 world;
        MatrixTranslationF(world, 0, 0, -kDistance);
        shape.setWorldTransform(world);
        shape.setLive(true, renderManager.get());
        target.setClearColor(0, 0, 0, 1);
    }
    void TearDown() override {
        tearDownDrawing();
        GeometryGLTest::TearDown();
    }

    ShaderState& nineInputShader(const std::string& select) {
        const std::string vertex = vertexText(select);
        ShaderState& s = liveShader(std::make_unique<ShaderState>(
            vertex.c_str(), kFragment, CUSTOM_NORMALS | CUSTOM_COLORS | CUSTOM_TEXCOORDS,
            cachePath().c_str()));
        s.locations.texCoord1Loc = glGetAttribLocation(s.getProgram(), "a_TexCoords1");
        s.locations.texCoord2Loc = glGetAttribLocation(s.getProgram(), "a_TexCoords2");
        return s;
    }
    void draw(NinePatch& patch, ShaderState* shader) {
        shape.setGeometryBuffer(&patch);
        drawWith(shader);
    }
    void frame(NinePatch& patch, ShaderState* shader) {
        camera.preDraw(nullptr);
        draw(patch, shader);
        camera.postDraw(nullptr);
    }
};

// ---------------------------------------------------------------- calls

using NinePatchCalls = NinePatchDrawGLTest;

TEST_F(NinePatchCalls, OneStripFromClientMemoryWithSixArraysAtTheirOffsets) {
    NinePatch patch(0.5f, 0.5f, 2, 2, 0, 1, 0, 1);
    patch.setLive(true);
    ShaderState& shader = nineInputShader(kAllInputs);
    const GLint p = shader.locations.positionLoc, n = shader.locations.normalLoc,
                c = shader.locations.colorLoc, t0 = shader.locations.texCoord0Loc,
                t1 = shader.locations.texCoord1Loc, t2 = shader.locations.texCoord2Loc;
    for (GLint location : {p, n, c, t0, t1, t2}) ASSERT_GE(location, 0);

    GlCallRecording recording;
    draw(patch, &shader);

    const std::vector<GlCall> draws = recording.named("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(draws[0].count, 24);
    EXPECT_EQ(draws[0].type, static_cast<GLenum>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(draws[0].offset, reinterpret_cast<uintptr_t>(patch.getIndices()));
    EXPECT_EQ(draws[0].elementBuffer, 0);
    EXPECT_TRUE(recording.named("glDrawArrays").empty());

    auto sw = [](const char* what, GLint index) {
        return std::string(what) + "(" + std::to_string(index) + ")";
    };
    std::vector<std::string> switches;
    for (GLint i : {p, t0, t1, t2, n, c}) switches.push_back(sw("glEnableVertexAttribArray", i));
    for (GLint i : {p, t0, t1, t2, n, c}) switches.push_back(sw("glDisableVertexAttribArray", i));
    EXPECT_EQ(recording.attributeSwitches(), switches);

    const std::vector<GlCall> pointers = recording.named("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 6u);
    const struct {
        GLint index;
        GLint size;
        uintptr_t offset;
    } expected[6] = {{p, 3, 0}, {n, 3, 12}, {c, 4, 24}, {t0, 2, 40}, {t1, 2, 48}, {t2, 2, 56}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pointers[i].index, static_cast<GLuint>(expected[i].index)) << i;
        EXPECT_EQ(pointers[i].size, expected[i].size) << i;
        EXPECT_EQ(pointers[i].offset, expected[i].offset) << i;
        EXPECT_EQ(pointers[i].stride, 64) << i;
        EXPECT_EQ(pointers[i].type, static_cast<GLenum>(GL_FLOAT)) << i;
    }
    for (GLint i : {p, n, c, t0, t1, t2}) EXPECT_EQ(attribEnabled(i), GL_FALSE) << i;
    GLint arrayBinding = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBinding);
    EXPECT_EQ(arrayBinding, 0);
}

TEST_F(NinePatchCalls, LocationsTheProgramDroppedAreSkipped) {
    NinePatch patch(0.5f, 0.5f, 2, 2, 0, 1, 0, 1);
    patch.setLive(true);
    // The untextured panel text reads only positions and colours.
    ShaderState& shader = builtInShader(ShaderType::NINEPATCHNOTEXTURE);
    ASSERT_EQ(shader.locations.normalLoc, -1);
    ASSERT_EQ(shader.locations.texCoord0Loc, -1);
    GlCallRecording recording;
    draw(patch, &shader);
    const auto sw = [](const char* what, GLint index) {
        return std::string(what) + "(" + std::to_string(index) + ")";
    };
    EXPECT_EQ(
        recording.attributeSwitches(),
        (std::vector<std::string>{sw("glEnableVertexAttribArray", shader.locations.positionLoc),
                                  sw("glEnableVertexAttribArray", shader.locations.colorLoc),
                                  sw("glDisableVertexAttribArray", shader.locations.positionLoc),
                                  sw("glDisableVertexAttribArray", shader.locations.colorLoc)}));
    EXPECT_EQ(recording.named("glDrawElements").size(), 1u);
}

TEST_F(NinePatchCalls, TheMvpUniformIsViewProjectionTimesWorld) {
    NinePatch patch(0.5f, 0.5f, 2, 2, 0, 1, 0, 1);
    patch.setLive(true);
    matrix4x4 world;
    MatrixTranslationF(world, 0.5f, -0.25f, -3.0f);
    shape.setWorldTransform(world);
    ShaderState& shader = nineInputShader(kAllInputs);
    draw(patch, &shader);
    const matrix4x4 expected = *camera.getViewProjectionMatrix() * world;
    float sent[16] = {};
    glGetUniformfv(shader.getProgram(), shader.locations.mvpMatrixLoc, sent);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(sent[i], expected.m[i]) << i;
        EXPECT_FLOAT_EQ(patch.getMvpMatrix().m[i], expected.m[i]) << i;
    }
}

class NinePatchShaderTypes : public NinePatchDrawGLTest,
                             public ::testing::WithParamInterface<int> {};

TEST_P(NinePatchShaderTypes, DrawWithoutAGlError) {
    NinePatch patch(0.5f, 0.5f, 2, 2, 0, 1, 0, 1);
    patch.setLive(true);
    ShaderState& shader = builtInShader(GetParam());
    ASSERT_NE(shader.getProgram(), 0u);
    GlCallRecording recording;
    draw(patch, &shader);
    EXPECT_EQ(recording.named("glDrawElements").size(), 1u);
    EXPECT_EQ(testsupport::takePendingException(env), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Types, NinePatchShaderTypes,
                         ::testing::Values(ShaderType::NINEPATCH, ShaderType::NINEPATCHVERTEXLIGHT,
                                           ShaderType::NINEPATCHNOTEXTURE,
                                           ShaderType::NINEPATCHPANEL),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ShaderType::NINEPATCH: return std::string("NinePatch");
                                 case ShaderType::NINEPATCHVERTEXLIGHT:
                                     return std::string("VertexLight");
                                 case ShaderType::NINEPATCHNOTEXTURE:
                                     return std::string("NoTexture");
                                 default: return std::string("Panel");
                             }
                         });

// ---------------------------------------------------------------- what draws nothing

using NinePatchRefusals = NinePatchDrawGLTest;

struct RefusalCase {
    const char* name;
    bool live;
    bool withShader;
    bool withCamera;
    const char* logLine;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class NinePatchRefusalCases : public NinePatchDrawGLTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NinePatchRefusalCases, AreLoggedAndIssueNoGlCall) {
    const RefusalCase& c = GetParam();
    NinePatch patch(0.5f, 0.5f, 2, 2, 0, 1, 0, 1);
    if (c.live) patch.setLive(true);
    ShaderState& shader = nineInputShader(kAllInputs);
    shape.setGeometryBuffer(&patch);
    shape.setState(c.withShader ? &shader : nullptr, STATE_SHADER, 0);
    LogCapture log;
    GlCallRecording recording;
    patch.draw(&shape, c.withCamera ? &camera : nullptr, 0);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "NinePatch", c.logLine}}));
    EXPECT_TRUE(recording.calls().empty());
    patch.setLive(false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NinePatchRefusalCases,
    ::testing::Values(RefusalCase{"NoShaderState", true, false, true, "Shader state = NULL"},
                      RefusalCase{"NoCamera", true, true, false, "Camera = NULL"},
                      // Without its buffer the attribute offsets would be client addresses.
                      RefusalCase{"NotLive", false, true, true, "Geometry is not live"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NinePatchRefusals, AnIndexOutOfRangeIsLoggedAndTheStripNotDrawn) {
    NinePatch patch(0.5f, 0.5f, 2, 2, 0, 1, 0, 1);
    patch.setLive(true);
    ShaderState& shader = nineInputShader(kAllInputs);
    // The generated strip never holds one; the memory is overwritten to reach the check.
    uint16_t* indices = const_cast<uint16_t*>(patch.getIndices());
    indices[5] = 16;
    indices[23] = 300;
    LogCapture log;
    GlCallRecording recording;
    draw(patch, &shader);
    EXPECT_EQ(
        log.lines(),
        (std::vector<LogLine>{
            {LogCapture::kError, "NinePatch", "Error in pIndex[5] = 16, range is 0 to 16"},
            {LogCapture::kError, "NinePatch", "Error in pIndex[23] = 300, range is 0 to 16"}}));
    EXPECT_TRUE(recording.named("glDrawElements").empty());
    // The arrays are switched off again all the same.
    EXPECT_EQ(recording.named("glDisableVertexAttribArray").size(), 6u);
    EXPECT_EQ(attribEnabled(shader.locations.positionLoc), GL_FALSE);
}

TEST_F(NinePatchRefusals, AShaderWithoutProgramStillRunsTheDrawAndPaintsNothing) {
    NinePatch patch(0.5f, 0.5f, 2, 2, 0, 1, 0, 1);
    patch.setLive(true);
    ShaderState unbuilt(vertexText(kAllInputs).c_str(), kFragment, 0, cachePath().c_str());
    ASSERT_EQ(unbuilt.getProgram(), 0u);
    camera.preDraw(nullptr);
    GlCallRecording recording;
    draw(patch, &unbuilt);
    camera.postDraw(nullptr);
    shape.setState(nullptr, STATE_SHADER, 0);
    EXPECT_EQ(recording.named("glDrawElements").size(), 1u);
    // Every location is -1: no array is touched.
    EXPECT_TRUE(recording.attributeSwitches().empty());
    EXPECT_EQ(testsupport::takePendingException(env), "");
    expectPixel(32, 32, {0, 0, 0, 1}, "clear colour");
}

// ---------------------------------------------------------------- frames

// A 3.5 x 3 panel with a 0.5 x 0.75 border: columns at pixel x = 4, 12, 52, 60 and rows at
// pixel y = 56, 44, 20, 8 (row 0 at the top, window y grows upwards).
constexpr float kBorderW = 0.5f, kBorderH = 0.75f, kWidth = 3.5f, kHeight = 3.0f;
const std::array<double, 4> kColumnX = {-1.75, -1.25, 1.25, 1.75};
const std::array<double, 4> kRowY = {1.5, 0.75, -0.75, -1.5};

// Linear between knots: f(x) for x within the knots' range (increasing or decreasing).
double piecewise(const std::array<double, 4>& at, const std::array<double, 4>& value, double x) {
    for (int i = 0; i < 3; ++i) {
        const double lo = std::min(at[i], at[i + 1]), hi = std::max(at[i], at[i + 1]);
        if (x >= lo && x <= hi) {
            return value[i] + (value[i + 1] - value[i]) * (x - at[i]) / (at[i + 1] - at[i]);
        }
    }
    return NAN;
}

// Pixel centres well inside the panel: two in each cell, one on either side of its diagonal.
std::vector<std::pair<int, int>> cellProbes() {
    const int xs[4] = {4, 12, 52, 60};
    const int ys[4] = {56, 44, 20, 8};
    std::vector<std::pair<int, int>> probes;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int left = xs[col], right = xs[col + 1], top = ys[row], bottom = ys[row + 1];
            const int w = right - left, h = top - bottom;
            probes.push_back({left + w / 4, top - 1 - h / 4});      // towards the top left
            probes.push_back({right - 1 - w / 4, bottom + h / 4});  // towards the bottom right
        }
    }
    return probes;
}

struct SetCase {
    const char* name;
    const char* select;
    // The expected colour at object position (x, y).
    std::function<Rgba(double, double)> expected;
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

// Set 0 keeps the border of construction, a 2 x 2 panel: 0.5 / 2 across and 0.75 / 2 down.
const std::array<double, 4> kSet0U = {0, 0.25, 0.75, 1};
const std::array<double, 4> kSet0V = {0, 0.375, 0.625, 1};
// Set 2 has the current one, 0.5 / 3.5 across and 0.75 / 3 down.
const std::array<double, 4> kSet2U = {0, 1 / 7.0, 6 / 7.0, 1};
const std::array<double, 4> kSet2V = {0, 0.25, 0.75, 1};
// Set 1 is the texture rectangle u 0.2 .. 0.8, v 0.1 .. 0.9 with the current border.
const std::array<double, 4> kSet1U = {0.2, 0.2 + 0.6 / 7, 0.8 - 0.6 / 7, 0.8};
const std::array<double, 4> kSet1V = {0.1, 0.1 + 0.8 * 0.25, 0.9 - 0.8 * 0.25, 0.9};

class NinePatchSetFrames : public NinePatchDrawGLTest,
                           public ::testing::WithParamInterface<SetCase> {};

TEST_P(NinePatchSetFrames, ReachThePixelsOfEveryCell) {
    NinePatch patch(kBorderW, kBorderH, 2, 2, 0.2f, 0.8f, 0.1f, 0.9f);
    patch.setLive(true);
    patch.setSize(kBorderW, kBorderH, kWidth, kHeight, 0.2f, 0.8f, 0.1f, 0.9f);
    ShaderState& shader = nineInputShader(GetParam().select);
    frame(patch, &shader);
    for (const auto& probe : cellProbes()) {
        const double x = unitsAt(probe.first), y = unitsAt(probe.second);
        expectPixel(probe.first, probe.second, GetParam().expected(x, y), GetParam().name);
    }
    expectPixel(2, 32, {0, 0, 0, 1}, "left of the panel");
    expectPixel(32, 60, {0, 0, 0, 1}, "above the panel");
    patch.setLive(false);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, NinePatchSetFrames,
    ::testing::Values(
        SetCase{"SetZero", "vec4(a_TexCoords, 0.0, 1.0)",
                [](double x, double y) {
                    return Rgba{piecewise(kColumnX, kSet0U, x), piecewise(kRowY, kSet0V, y), 0, 1};
                }},
        SetCase{"SetOne", "vec4(a_TexCoords1, 0.0, 1.0)",
                [](double x, double y) {
                    return Rgba{piecewise(kColumnX, kSet1U, x), piecewise(kRowY, kSet1V, y), 0, 1};
                }},
        SetCase{"SetTwo", "vec4(a_TexCoords2, 0.0, 1.0)",
                [](double x, double y) {
                    return Rgba{piecewise(kColumnX, kSet2U, x), piecewise(kRowY, kSet2V, y), 0, 1};
                }},
        SetCase{"Normal", "vec4(a_Normals, 1.0)",
                [](double, double) {
                    return Rgba{0, 0, 1, 1};
                }},
        SetCase{"WhiteWithoutColours", "a_Colors",
                [](double, double) {
                    return Rgba{1, 1, 1, 1};
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Colours that are not affine over the grid, so that a triangle over other vertices than the
// cell's own shows: vertex i = row * 4 + col gets (col / 3, row / 3, (7 i mod 16) / 15).
std::vector<float> gridColors() {
    std::vector<float> colors(64);
    for (int i = 0; i < 16; ++i) {
        colors[4 * i] = (i % 4) / 3.0f;
        colors[4 * i + 1] = (i / 4) / 3.0f;
        colors[4 * i + 2] = ((7 * i) % 16) / 15.0f;
        colors[4 * i + 3] = 1;
    }
    return colors;
}

Rgba colorOf(const std::vector<float>& colors, int vertex) {
    return {colors[4 * vertex], colors[4 * vertex + 1], colors[4 * vertex + 2],
            colors[4 * vertex + 3]};
}

Rgba blend(const Rgba& a, double wa, const Rgba& b, double wb, const Rgba& c, double wc) {
    return {a.r * wa + b.r * wb + c.r * wc, a.g * wa + b.g * wb + c.g * wc,
            a.b * wa + b.b * wb + c.b * wc, a.a * wa + b.a * wb + c.a * wc};
}

// The colour GL interpolates at (x, y) on the triangle of grid vertices a, b, c.
Rgba onTriangle(const std::vector<float>& colors, int a, int b, int c, double x, double y) {
    auto px = [](int v) { return kColumnX[v % 4]; };
    auto py = [](int v) { return kRowY[v / 4]; };
    const double det = (px(b) - px(a)) * (py(c) - py(a)) - (px(c) - px(a)) * (py(b) - py(a));
    const double wb = ((x - px(a)) * (py(c) - py(a)) - (px(c) - px(a)) * (y - py(a))) / det;
    const double wc = ((px(b) - px(a)) * (y - py(a)) - (x - px(a)) * (py(b) - py(a))) / det;
    return blend(colorOf(colors, a), 1 - wb - wc, colorOf(colors, b), wb, colorOf(colors, c), wc);
}

// A cell between rows r, r + 1 and columns c, c + 1 is drawn as two triangles split along its
// diagonal from the bottom-left to the top-right vertex.
Rgba onCell(const std::vector<float>& colors, double x, double y) {
    int col = 0, row = 0;
    while (col < 2 && x > kColumnX[col + 1]) ++col;
    while (row < 2 && y < kRowY[row + 1]) ++row;
    const int tl = row * 4 + col, tr = tl + 1, bl = tl + 4, br = bl + 1;
    const double s = (x - kColumnX[col]) / (kColumnX[col + 1] - kColumnX[col]);
    const double t = (kRowY[row] - y) / (kRowY[row] - kRowY[row + 1]);
    return s + t <= 1 ? onTriangle(colors, tl, bl, tr, x, y) : onTriangle(colors, bl, tr, br, x, y);
}

using NinePatchColorFrames = NinePatchDrawGLTest;

TEST_F(NinePatchColorFrames, VertexColoursFillTheCellsAndTheJoiningTrianglesAreCulled) {
    NinePatch patch(kBorderW, kBorderH, kWidth, kHeight, 0, 1, 0, 1);
    patch.setLive(true);
    const std::vector<float> colors = gridColors();
    patch.setColorArray(colors.data());
    patch.populateBuffer();
    // The untextured panel shader: the vertex colour times Material, white without a material.
    ShaderState& shader = builtInShader(ShaderType::NINEPATCHNOTEXTURE);
    ASSERT_TRUE(glIsEnabled(GL_CULL_FACE));
    frame(patch, &shader);
    for (const auto& probe : cellProbes()) {
        const double x = unitsAt(probe.first), y = unitsAt(probe.second);
        expectPixel(probe.first, probe.second, onCell(colors, x, y), "cell colour");
    }
    expectPixel(62, 32, {0, 0, 0, 1}, "right of the panel");
    expectPixel(32, 4, {0, 0, 0, 1}, "below the panel");

    // Without culling the joining triangle from vertex 3 over 7 to 4, drawn after the top row
    // of cells, covers their lower right half; the probe sits in the top middle cell.
    const int probeX = 40, probeY = 49;
    const double x = unitsAt(probeX), y = unitsAt(probeY);
    const Rgba cell = onCell(colors, x, y);
    const Rgba joining = onTriangle(colors, 3, 7, 4, x, y);
    ASSERT_GT(std::fabs(cell.b - joining.b) + std::fabs(cell.g - joining.g), 0.1)
        << "the probe must tell the two apart";
    glDisable(GL_CULL_FACE);
    frame(patch, &shader);
    glEnable(GL_CULL_FACE);
    expectPixel(probeX, probeY, joining, "joining triangle without culling");
    frame(patch, &shader);
    expectPixel(probeX, probeY, cell, "cell with culling");
    patch.setLive(false);
}

TEST_F(NinePatchColorFrames, ColoursSetWhileLiveShowAfterTheNextUpload) {
    NinePatch patch(kBorderW, kBorderH, kWidth, kHeight, 0, 1, 0, 1);
    patch.setLive(true);
    ShaderState& shader = builtInShader(ShaderType::NINEPATCHNOTEXTURE);
    const std::vector<float> colors = gridColors();
    patch.setColorArray(colors.data());
    // The buffer still holds the white vertices of the last upload.
    frame(patch, &shader);
    expectPixel(32, 32, {1, 1, 1, 1}, "before the upload");

    patch.setSize(kBorderW, kBorderH, kWidth, kHeight, 0, 1, 0, 1);
    frame(patch, &shader);
    for (const auto& probe : cellProbes()) {
        const double x = unitsAt(probe.first), y = unitsAt(probe.second);
        expectPixel(probe.first, probe.second, onCell(colors, x, y), "after setSize");
    }
    patch.setLive(false);
}

}  // namespace
