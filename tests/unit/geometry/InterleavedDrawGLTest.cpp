// Drawing InterleavedGeometryBuffers through a shape on real GL, with the draw calls and the
// attribute switches recorded on their way to the driver (support/recorder/GlCallRecorder.h):
//  - one glDrawArrays without indices (also of 0 vertices), one glDrawElements per strip in
//    strip order with that strip's element buffer, 16- and 32-bit;
//  - attribute arrays: enabled and pointed by the layout, disabled afterwards; an array the
//    shader does not accept (normals) is neither enabled nor disabled; locations the program
//    lacks are skipped;
//  - the MVP uniform is view-projection x world;
//  - a missing shader state, a shader without program, geometry that is not live, and an
//    unknown mode that GL refuses with a pending GL exception;
//  - every built-in shader type draws without a GL error;
//  - a frame: the quad with packed ARGB corners, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "TestMeshLoader.h"
#include "bridge/Handle.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"
#include "support/LogCapture.h"
#include "support/ShapeDrawing.h"
#include "support/recorder/GlCallRecorder.h"

using geometrytest::TestMeshLoader;
using testsupport::GlCall;
using testsupport::GlCallRecording;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// Each test fills the fixture's one geometry, makes it live where the case calls for it, builds a
// shader, and then draws through the fixture's shape. Recordings and log captures start only after
// that preparation, so they hold what the draw itself did. The results are then compared with the
// recorded calls, the captured log, state queried back from GL, or pixels. The order matters: data
// has to be set before the geometry goes live, and recording must start before the draw. The
// shape, camera and geometry are shared by the helpers and the test bodies, and gtest builds them
// anew for each test.
constexpr int kFloats = InterleavedGeometryBuffers::kDefaultFloatsPerVertex;

// Every input contributes to the output, so that the driver keeps all four attributes.
constexpr const char* kAllInputsVertex =
    "attribute vec4 a_Position;\n"
    "attribute vec3 a_Normals;\n"
    "attribute vec4 a_Colors;\n"
    "attribute vec2 a_TexCoords;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying vec4 v_Color;\n"
    "void main() {\n"
    "    gl_Position = u_MVPMatrix * a_Position;\n"
    "    v_Color = a_Colors * 0.5 + vec4(a_Normals * 0.25, 0.0) + vec4(a_TexCoords, 0.0, 0.0);\n"
    "}\n";
constexpr const char* kAllInputsFragment =
    "precision mediump float;\n"
    "varying vec4 v_Color;\n"
    "void main() { gl_FragColor = v_Color; }\n";

// Joins the GL fixture, which brings the context and render manager, with the drawing helpers that
// supply shape, camera and target. The suites named Attributes, Refusals and Frame are aliases of
// this class, so a change here reaches them all.
class DrawGLTest : public geometrytest::GeometryGLTest, public testsupport::ShapeDrawing {
protected:
    // The base runs first because setUpDrawing needs its renderManager. If setting up the drawing
    // fails, the assertion returns before the shape is touched.
    void SetUp() override {
        GeometryGLTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(setUpDrawing("geometry", renderManager.get()));
        shape.setGeometryBuffer(&geometry);
        shape.setWorldTransform(matrix4x4::Identity());
        shape.setLive(true, renderManager.get());
    }
    // Undone in reverse: the geometry is switched off while the base fixture's GL context still
    // exists. Tests that never made it live pass through here too, so setLive(false) has to cope
    // with that.
    void TearDown() override {
        tearDownDrawing();
        geometry.setLive(false);
        GeometryGLTest::TearDown();
    }

    // The flags alone say which inputs the state accepts; the GLSL text is the same each time. A
    // test can thus leave an input unaccepted although the linked program still has its attribute,
    // a different case from a location of -1.
    ShaderState& customShader(long flags) {
        return liveShader(std::make_unique<ShaderState>(kAllInputsVertex, kAllInputsFragment, flags,
                                                        cachePath().c_str()));
    }

public:
    // These members are public because the set-up lambdas of the draw cases are not members and
    // reach them through a fixture reference. Being fields, the arrays are still there when the
    // draw comes, after the set-up function has returned.
    InterleavedGeometryBuffers geometry;
    // Eight vertices, the count handOverStrips passes on; the highest index used below is 6.
    std::vector<float> vertices = std::vector<float>(8 * kFloats, 0.0f);
    uint16_t shortIndices[7] = {0, 1, 2, 3, 4, 5, 6};
    // The two triangles of a quad written as a list: 0, 1, 2 and 2, 1, 3.
    uint32_t intIndices[6] = {0, 1, 2, 2, 1, 3};
};

// Passes strips over in the form the geometry expects: two malloc'ed arrays, one of pointers and
// one of counts, which it takes ownership of. The index data itself stays the caller's. The two
// vectors must be equally long, since the loop runs over strips and reads sizes at the same
// position, and data must hold 8 vertices.
void handOverStrips(InterleavedGeometryBuffers& g, GLenum mode, float* data,
                    std::vector<void*> strips, std::vector<int> sizes, GLenum type) {
    void** pointers = static_cast<void**>(std::malloc(sizeof(void*) * strips.size()));
    int* counts = static_cast<int*>(std::malloc(sizeof(int) * sizes.size()));
    for (size_t i = 0; i < strips.size(); ++i) {
        pointers[i] = strips[i];
        counts[i] = sizes[i];
    }
    g.setInterleavedIndexedBuffer(mode, data, 8, pointers, static_cast<int>(strips.size()), counts,
                                  type);
}

// ---------------------------------------------------------------- draw calls

struct DrawCase {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture anything; what they need comes
    // through the two arguments.
    void (*setUp)(DrawGLTest& t, InterleavedGeometryBuffers& g);
    // Expected draw calls: name, mode, count, index type; element buffers are strip i's.
    std::vector<GlCall> calls;
};

// The index type stays 0 for glDrawArrays, where the test does not compare it.
GlCall drawCall(const char* name, GLenum mode, GLsizei count, GLenum type = 0) {
    GlCall c;
    c.name = name;
    c.mode = mode;
    c.count = count;
    c.type = type;
    return c;
}

class DrawCalls : public DrawGLTest, public ::testing::WithParamInterface<DrawCase> {
public:
    // The set-up lambdas downcast their fixture reference to DrawCalls to get here. The cast is
    // valid because the test passes its own *this, which is a DrawCalls.
    float* data() { return vertices.data(); }
};

TEST_P(DrawCalls, OnePerStripOrOneWithoutIndices) {
    GetParam().setUp(*this, geometry);
    geometry.setLive(true);
    ShaderState& shader = customShader(CUSTOM_COLORS);
    // Started after the geometry went live and the shader was built, so their GL calls are not in
    // the record.
    GlCallRecording recording;
    drawWith(&shader);
    std::vector<GlCall> draws;
    for (const GlCall& c : recording.calls()) {
        if (c.name == "glDrawArrays" || c.name == "glDrawElements") draws.push_back(c);
    }
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(draws.size(), GetParam().calls.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        const GlCall& want = GetParam().calls[i];
        EXPECT_EQ(draws[i].name, want.name) << i;
        EXPECT_EQ(draws[i].mode, want.mode) << i;
        EXPECT_EQ(draws[i].count, want.count) << i;
        EXPECT_EQ(draws[i].first, 0) << i;
        if (want.name == "glDrawElements") {
            EXPECT_EQ(draws[i].type, want.type) << i;
            // Each strip has an element buffer of its own, so reading starts at byte 0 for the
            // later strips too.
            EXPECT_EQ(draws[i].offset, 0u) << i;
            // Draw i must use the buffer of strip i. Strips drawn in the wrong order, or all from
            // one buffer, would fail here even if their counts were equal.
            EXPECT_EQ(draws[i].elementBuffer,
                      static_cast<GLint>(geometry.getIndexBufferName(static_cast<int>(i))))
                << i;
        }
    }
    // Starting from -1 keeps a query that writes nothing from passing as "no buffer bound".
    GLint arrayBinding = -1;
    GLint elementBinding = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBinding);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBinding);
    // The draw has to leave both targets unbound: with a buffer still bound, GL would take a later
    // client-side pointer for an offset into that buffer.
    EXPECT_EQ(arrayBinding, 0);
    EXPECT_EQ(elementBinding, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Data, DrawCalls,
    ::testing::Values(DrawCase{"QuadWithoutIndices",
                               [](DrawGLTest&, InterleavedGeometryBuffers& g) {
                                   g.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
                               },
                               {drawCall("glDrawArrays", GL_TRIANGLE_STRIP, 4)}},
                      DrawCase{"ZeroVertices",
                               [](DrawGLTest& t, InterleavedGeometryBuffers& g) {
                                   // Zero vertices are not skipped: the call is still issued, with
                                   // a count of 0.
                                   g.setInterleavedBuffer(GL_TRIANGLES,
                                                          static_cast<DrawCalls&>(t).data(), 0);
                               },
                               {drawCall("glDrawArrays", GL_TRIANGLES, 0)}},
                      DrawCase{
                          "TwoSixteenBitStrips",
                          [](DrawGLTest& t, InterleavedGeometryBuffers& g) {
                              auto& d = static_cast<DrawCalls&>(t);
                              // Splits the seven indices in two: the first strip takes 0 to 3, the
                              // second starts at element 4 and takes 4 to 6. The different
                              // lengths, 4 and 3, make a swap visible in the counts as well.
                              handOverStrips(g, GL_TRIANGLE_STRIP, d.data(),
                                             {d.shortIndices, d.shortIndices + 4}, {4, 3},
                                             GL_UNSIGNED_SHORT);
                          },
                          {drawCall("glDrawElements", GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT),
                           drawCall("glDrawElements", GL_TRIANGLE_STRIP, 3, GL_UNSIGNED_SHORT)}},
                      DrawCase{"ThirtyTwoBitList",
                               [](DrawGLTest& t, InterleavedGeometryBuffers& g) {
                                   auto& d = static_cast<DrawCalls&>(t);
                                   handOverStrips(g, GL_TRIANGLES, d.data(), {d.intIndices}, {6},
                                                  GL_UNSIGNED_INT);
                               },
                               {drawCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT)}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- attribute arrays

using Attributes = DrawGLTest;

TEST_F(Attributes, LayoutArraysAreEnabledPointedAndDisabledAgain) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    geometry.setLive(true);
    // All three optional inputs are accepted, so each array of the layout should show up in the
    // draw.
    ShaderState& shader = customShader(CUSTOM_NORMALS | CUSTOM_COLORS | CUSTOM_TEXCOORDS);
    const GLuint p = static_cast<GLuint>(shader.locations.positionLoc);
    const GLuint n = static_cast<GLuint>(shader.locations.normalLoc);
    const GLuint c = static_cast<GLuint>(shader.locations.colorLoc);
    const GLuint uv = static_cast<GLuint>(shader.locations.texCoord0Loc);
    // A location of -1 cast to GLuint would become 4294967295, and the lists below would be built
    // on a meaningless index.
    ASSERT_GE(shader.locations.normalLoc, 0);
    GlCallRecording recording;
    drawWith(&shader);
    // Builds the text the recorder uses for a switch, for example "glEnableVertexAttribArray(0)"
    // for index 0.
    auto sw = [](const char* what, GLuint index) {
        return std::string(what) + "(" + std::to_string(index) + ")";
    };
    // The comparison is exact and ordered: enabling goes position, normal, colour, texture
    // coordinate, while disabling goes position, texture coordinate, normal, colour. GL itself
    // does not mind the order, but reordering the switches in the draw means changing this list.
    EXPECT_EQ(recording.attributeSwitches(),
              (std::vector<std::string>{
                  sw("glEnableVertexAttribArray", p), sw("glEnableVertexAttribArray", n),
                  sw("glEnableVertexAttribArray", c), sw("glEnableVertexAttribArray", uv),
                  sw("glDisableVertexAttribArray", p), sw("glDisableVertexAttribArray", uv),
                  sw("glDisableVertexAttribArray", n), sw("glDisableVertexAttribArray", c)}));
    const std::vector<GlCall> pointers = recording.named("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 4u);
    // Offsets follow from the sizes at 4 bytes a float: the normal comes after 3 floats at 12, the
    // colour after 6 at 24, the texture coordinate after 10 at 40. Its 2 floats end at 48, which
    // is the stride.
    const struct {
        GLuint index;
        GLint size;
        uintptr_t offset;
    } expected[4] = {{p, 3, 0}, {n, 3, 12}, {c, 4, 24}, {uv, 2, 40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pointers[i].index, expected[i].index) << i;
        EXPECT_EQ(pointers[i].size, expected[i].size) << i;
        EXPECT_EQ(pointers[i].offset, expected[i].offset) << i;
        EXPECT_EQ(pointers[i].stride, 48) << i;
        EXPECT_EQ(pointers[i].type, static_cast<GLenum>(GL_FLOAT)) << i;
    }
    // Asks GL itself this time, so the check does not rest on the recorded switches alone.
    for (GLuint index : {p, n, c, uv}) EXPECT_EQ(attribEnabled(index), GL_FALSE) << index;
}

TEST_F(Attributes, AnArrayTheShaderDoesNotAcceptIsLeftAsItWas) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    geometry.setLive(true);
    // Normals are missing from the flags only; the program still reads a_Normals, which the next
    // lines confirm by asking GL for its location.
    ShaderState& shader = customShader(CUSTOM_COLORS | CUSTOM_TEXCOORDS);
    EXPECT_FALSE(shader.acceptsVertexNormals());
    const GLint normals = glGetAttribLocation(shader.getProgram(), "a_Normals");
    ASSERT_GE(normals, 0);
    // Someone else's normal array, enabled and pointing into a buffer of its own.
    GLuint own = 0;
    glGenBuffers(1, &own);
    glBindBuffer(GL_ARRAY_BUFFER, own);
    const float values[4 * 3] = {};
    glBufferData(GL_ARRAY_BUFFER, sizeof values, values, GL_STATIC_DRAW);
    glVertexAttribPointer(static_cast<GLuint>(normals), 3, GL_FLOAT, GL_FALSE, 12,
                          reinterpret_cast<const void*>(4));
    glEnableVertexAttribArray(static_cast<GLuint>(normals));
    // The attribute keeps the buffer that was bound when glVertexAttribPointer was called, so
    // unbinding here does not detach it. The draw then starts with no array buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GlCallRecording recording;
    drawWith(&shader);
    for (const GlCall& c : recording.calls()) {
        // The name fragment matches the enable, disable and pointer calls alike, so one condition
        // covers every way the recorded draw could have touched the array.
        if (c.name.find("VertexAttrib") != std::string::npos) {
            EXPECT_NE(c.index, static_cast<GLuint>(normals)) << c.name;
        }
    }
    EXPECT_EQ(attribEnabled(normals), GL_TRUE);
    GLint binding = 0;
    glGetVertexAttribiv(static_cast<GLuint>(normals), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING,
                        &binding);
    // Checks the buffer as well as the enabled bit: an array that was re-pointed and left enabled
    // would pass the check above but name the geometry's buffer here.
    EXPECT_EQ(binding, static_cast<GLint>(own));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(static_cast<GLuint>(normals), GL_VERTEX_ATTRIB_ARRAY_POINTER,
                              &pointer);
    EXPECT_EQ(pointer, reinterpret_cast<void*>(4));
    // Switched off before its buffer is deleted, so no enabled array is left behind for the
    // teardown.
    glDisableVertexAttribArray(static_cast<GLuint>(normals));
    glDeleteBuffers(1, &own);
}

TEST_F(Attributes, TheLoadersLayoutGivesStrideAndOffsets) {
    // 16 floats a vertex: normal at byte 0, position at 16, colour at 28, uv at 56.
    std::vector<float> wide(8 * 16, 0.0f);
    // The layout differs from the default in order, stride and gaps, so values still taken from
    // the default would show.
    TestMeshLoader loader;
    loader.vertices = wide.data();
    loader.indices = shortIndices;
    loader.numVertices = 8;
    loader.stripSizes = {6};
    // 16 floats of 4 bytes. The position ends where the colour starts, 16 + 12 = 28; the colour
    // ends at 44, and the texture coordinate, 56 + 8, fills the vertex up to 64.
    loader.vertexStride = 64;
    loader.positionOffset = 16;
    loader.normalOffset = 0;
    loader.colorOffset = 28;
    loader.uvOffset = 56;
    geometry.setInterleavedBuffer(&loader);
    geometry.setLive(true);
    // Normals are accepted by the shader, so only the loader's offset can be the reason they are
    // left out.
    ShaderState& shader = customShader(CUSTOM_NORMALS | CUSTOM_COLORS | CUSTOM_TEXCOORDS);
    GlCallRecording recording;
    drawWith(&shader);
    const std::vector<GlCall> pointers = recording.named("glVertexAttribPointer");
    // An offset of 0 means no normals here.
    ASSERT_EQ(pointers.size(), 3u);
    EXPECT_EQ(pointers[0].index, static_cast<GLuint>(shader.locations.positionLoc));
    EXPECT_EQ(pointers[0].offset, 16u);
    EXPECT_EQ(pointers[1].index, static_cast<GLuint>(shader.locations.colorLoc));
    EXPECT_EQ(pointers[1].offset, 28u);
    EXPECT_EQ(pointers[2].index, static_cast<GLuint>(shader.locations.texCoord0Loc));
    EXPECT_EQ(pointers[2].offset, 56u);
    for (const GlCall& c : pointers) EXPECT_EQ(c.stride, 64);
}

TEST_F(Attributes, LocationsTheProgramLacksAreSkipped) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    geometry.setLive(true);
    // The unlit, untextured text drops normals and texture coordinates.
    ShaderState& shader = builtInShader(ShaderType::NOLITNOTEXTURE);
    // These two are the premise of the test: if the program had kept either attribute, the counts
    // below would not be 2.
    ASSERT_EQ(shader.locations.normalLoc, -1);
    ASSERT_EQ(shader.locations.texCoord0Loc, -1);
    GlCallRecording recording;
    drawWith(&shader);
    // The two that remain are position and colour. Enables and disables must match, or an array
    // would stay on after the draw.
    EXPECT_EQ(recording.named("glEnableVertexAttribArray").size(), 2u);
    EXPECT_EQ(recording.named("glDisableVertexAttribArray").size(), 2u);
    EXPECT_EQ(recording.named("glDrawArrays").size(), 1u);
}

// ---------------------------------------------------------------- matrices

TEST_F(Attributes, TheMvpUniformIsViewProjectionTimesWorld) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    geometry.setLive(true);
    matrix4x4 world;
    MatrixTranslationF(world, 0.5f, -0.25f, -3.0f);
    // Replaces the identity set in SetUp, under which a draw that ignored the world matrix would
    // still pass.
    shape.setWorldTransform(world);
    ShaderState& shader = customShader(CUSTOM_COLORS);
    drawWith(&shader);
    // View-projection stands on the left. With a translation as world and a projecting camera the
    // product taken the other way round differs, so a swap is caught.
    const matrix4x4 expected = *camera.getViewProjectionMatrix() * world;
    float sent[16] = {};
    // Reads the value back from the program, so it covers the upload too. Comparing element by
    // element without transposing also fixes the memory order in which the matrix is sent.
    glGetUniformfv(shader.getProgram(), shader.locations.mvpMatrixLoc, sent);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(sent[i], expected.m[i]) << i;
        EXPECT_FLOAT_EQ(geometry.getMvpMatrix().m[i], expected.m[i]) << i;
    }
}

// ---------------------------------------------------------------- what draws nothing

using Refusals = DrawGLTest;

TEST_F(Refusals, NoShaderStateIsLoggedAndNothingDrawn) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    geometry.setLive(true);
    LogCapture log;
    GlCallRecording recording;
    // Calls the geometry directly instead of going through drawWith, which would give the shape a
    // shader state.
    geometry.draw(&shape, &camera, 0);
    // The whole log is compared, so a second line would fail the test just as a missing one would.
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "InterleavedGeometryBuffers",
                                                  "Shader state = NULL"}}));
    EXPECT_TRUE(recording.calls().empty());
}

TEST_F(Refusals, AShaderWithoutProgramDrawsNothingAndLogsNothing) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    geometry.setLive(true);
    // Constructed but never made live, so there is a state object without a program, which the
    // next assertion confirms.
    ShaderState unbuilt(kAllInputsVertex, kAllInputsFragment, 0, cachePath().c_str());
    ASSERT_EQ(unbuilt.getProgram(), 0u);
    shape.setState(&unbuilt, STATE_SHADER, 0);
    LogCapture log;
    GlCallRecording recording;
    geometry.draw(&shape, &camera, 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(recording.calls().empty());
    // The shape belongs to the fixture and outlives this local state, so its pointer is cleared
    // before the state goes out of scope.
    shape.setState(nullptr, STATE_SHADER, 0);
}

TEST_F(Refusals, NoCameraIsLoggedAndNothingDrawn) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    geometry.setLive(true);
    ShaderState& shader = customShader(CUSTOM_COLORS);
    // The shader has to be in place, or the draw would stop at the missing shader state and never
    // get to the camera.
    shape.setState(&shader, STATE_SHADER, 0);
    LogCapture log;
    GlCallRecording recording;
    geometry.draw(&shape, nullptr, 0);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogCapture::kError, "InterleavedGeometryBuffers",
                                                  "Camera = NULL"}}));
    EXPECT_TRUE(recording.calls().empty());
}

TEST_F(Refusals, GeometryThatIsNotLiveDrawsNothing) {
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, 0, 0, 0, 0);
    // Everything but the geometry is ready here: setLive(true) is left out on purpose, and the
    // shader has a program.
    ShaderState& shader = customShader(CUSTOM_COLORS);
    LogCapture log;
    GlCallRecording recording;
    drawWith(&shader);
    EXPECT_TRUE(log.contains("InterleavedGeometryBuffers", "Geometry is not live"));
    EXPECT_TRUE(recording.named("glDrawArrays").empty());
    // Without the draw call an enabled array would serve nothing, so the refusal has to come
    // before the attributes are set up.
    EXPECT_TRUE(recording.named("glEnableVertexAttribArray").empty());
}

TEST_F(Refusals, AnUnknownModeFailsTheDrawWithAGlException) {
    geometry.setInterleavedBuffer(getGlMode(9), vertices.data(), 3);
    geometry.setLive(true);
    ShaderState& shader = customShader(CUSTOM_COLORS);
    LogCapture log;
    drawWith(&shader);
    EXPECT_TRUE(log.contains("DrawArrays", "GL_INVALID_ENUM\n"));
    // The exception is taken off env before the test goes on, since JNI permits few calls while
    // one is pending.
    const std::string exception = testsupport::takePendingException(env);
    EXPECT_NE(exception.find("GL_ERROR DrawArrays GL_INVALID_ENUM"), std::string::npos)
        << exception;
    // The draw still ran to its end.
    EXPECT_EQ(attribEnabled(shader.locations.positionLoc), GL_FALSE);
}

// ---------------------------------------------------------------- built-in types

class BuiltInTypes : public DrawGLTest, public ::testing::WithParamInterface<int> {};

TEST_P(BuiltInTypes, DrawWithoutAGlError) {
    // A packed colour of -1 has all 32 bits set, which is opaque white at each corner.
    geometry.setQuadGeom(1, 1, 0, 0, 1, 1, -1, -1, -1, -1);
    geometry.setLive(true);
    ShaderState& shader = builtInShader(GetParam());
    // Fatal, because a shader without a program draws nothing and raises no error, so the error
    // checks below would prove nothing.
    ASSERT_NE(shader.getProgram(), 0u);
    GlCallRecording recording;
    drawWith(&shader);
    EXPECT_EQ(recording.named("glDrawArrays").size(), 1u);
    EXPECT_EQ(testsupport::takePendingException(env), "");
    // The draw turns errors it reads into exceptions, checked above; this catches one that was
    // raised but still waits in GL's queue.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Range excludes its end, so the types are 0 to 20. A new built-in type is covered only once the
// bound is raised.
INSTANTIATE_TEST_SUITE_P(Types, BuiltInTypes, ::testing::Range(0, 21),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

// ---------------------------------------------------------------- a frame

using Frame = DrawGLTest;

struct Rgb {
    double r, g, b;
};

// Channels are scaled to 0..1 and alpha is dropped: 0xFF00FF00 gives {0, 1, 0}.
Rgb unpacked(unsigned argb) {
    return {((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0};
}

// Interpolates across a triangle by barycentric weights; the three weights must add up to 1, or
// the result is brighter or darker than the corners allow.
Rgb mix(const Rgb& a, double wa, const Rgb& b, double wb, const Rgb& c, double wc) {
    return {a.r * wa + b.r * wb + c.r * wc, a.g * wa + b.g * wb + c.g * wc,
            a.b * wa + b.b * wb + c.b * wc};
}

TEST_F(Frame, QuadCornersFromPackedArgbReachThePixels) {
    // Four different colours, so swapped corners or swapped red and blue channels change the
    // expected pixels.
    const unsigned bottomLeft = 0xFFFF0000u, bottomRight = 0xFF00FF00u, topRight = 0xFF0000FFu,
                   topLeft = 0xFFFFFFFFu;
    // A 2 x 2 quad 2 units in front of the camera: with a 90 degree field of view the window
    // spans 4 units there, so the quad covers window pixels 16..47 in x and y.
    Java_com_veltrano_lumenx_renderer_nativees2_Es2InterleavedGeometryBuffers_createQuadImpl(
        env, nullptr, toHandle(&geometry), 2, 2, 0, 0, 1, 1, static_cast<jint>(bottomLeft),
        static_cast<jint>(bottomRight), static_cast<jint>(topRight), static_cast<jint>(topLeft));
    geometry.setLive(true);
    matrix4x4 world;
    MatrixTranslationF(world, 0, 0, -2);
    shape.setWorldTransform(world);
    ShaderState& shader = builtInShader(ShaderType::NOLITNOTEXTURE);
    // Black, so that a pixel the quad does not cover reads 0 in all three colour channels.
    target.setClearColor(0, 0, 0, 1);

    camera.preDraw(nullptr);
    drawWith(&shader);
    // glReadPixels reads whatever framebuffer is bound at that time, so the probes below must come
    // before any further rendering.
    camera.postDraw(nullptr);

    // The unlit, untextured shader outputs the interpolated vertex colour times Material,
    // which is white without a material state. The strip's first triangle is bottom-left,
    // bottom-right, top-left; the second top-left, bottom-right, top-right.
    const Rgb bl = unpacked(bottomLeft), br = unpacked(bottomRight), tr = unpacked(topRight),
              tl = unpacked(topLeft);
    // One probe near each corner, one close to the centre and two beyond the diagonal, so both
    // triangles are sampled.
    const int probes[][2] = {{18, 18}, {45, 18}, {18, 45}, {45, 45}, {31, 31}, {40, 24}, {24, 40}};
    // Within 2 of 255: the interpolated colour is quantised to 8 bits, and a rasterizer may round
    // the interpolation and the conversion its own way (llvmpipe, softpipe and a strict ES 2.0
    // context all come within 0.5).
    for (const auto& probe : probes) {
        // Pixel centres lie at half coordinates and the quad starts at 16 and is 32 wide. Probe
        // {40, 24} gives s = 24.5 / 32 = 0.765625 and t = 8.5 / 32 = 0.265625.
        const double s = (probe[0] + 0.5 - 16) / 32.0;
        const double t = (probe[1] + 0.5 - 16) / 32.0;
        // The diagonal s + t = 1 separates the triangles. For {40, 24} the sum is 1.03125, so the
        // second applies: top-left 0.234375, bottom-right 0.734375, top-right 0.03125, about 60,
        // 247 and 68 in bytes. Probes {18, 45} and {45, 18} lie exactly on the diagonal, where
        // both formulas give the same colour.
        const Rgb want = s + t <= 1 ? mix(bl, 1 - s - t, br, s, tl, t)
                                    : mix(tl, 1 - s, br, 1 - t, tr, s + t - 1);
        unsigned char pixel[4] = {};
        glReadPixels(probe[0], probe[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_NEAR(pixel[0], want.r * 255, 2.0) << probe[0] << "," << probe[1];
        EXPECT_NEAR(pixel[1], want.g * 255, 2.0) << probe[0] << "," << probe[1];
        EXPECT_NEAR(pixel[2], want.b * 255, 2.0) << probe[0] << "," << probe[1];
        // Alpha is compared exactly because all four corners have 0xFF, so interpolating has
        // nothing to change.
        EXPECT_EQ(pixel[3], 255) << probe[0] << "," << probe[1];
    }
    // Outside the quad the clear colour stays.
    for (const auto& outside : {std::pair<int, int>{8, 32}, {32, 56}, {15, 15}, {48, 48}}) {
        unsigned char pixel[4] = {};
        glReadPixels(outside.first, outside.second, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[2], 0);
    }
}

}  // namespace
