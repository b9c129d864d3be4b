// Texture2DState on Mesa's GL ES driver:
//  - a new state's values, and its sampling parameters read back with glGetTexParameteriv;
//  - a parameter GL rejects is reported under the bind's label;
//  - bindTexture targets the active unit, postDraw unbinds it;
//  - two states sharing one image: each bind applies its own wrap mode, seen in the samples;
//  - a state without a live image binds texture 0 and says so once;
//  - the live switch reaches State only when it changes.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "TextureTestSupport.h"
#include "bridge/GlError.h"
#include "render/RenderManager.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/LogCapture.h"
#include "texture/Texture2DState.h"
#include "texture/TextureImage.h"

using testsupport::LogCapture;
using testsupport::LogLine;
using texturetest::boundTextureParameter;
using texturetest::integer;
using texturetest::Rgba;

namespace {

class Texture2DStateGLTest : public testsupport::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        glActiveTexture(GL_TEXTURE0);
        image.setLive(true);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        glActiveTexture(GL_TEXTURE0);
        image.setLive(false);
    }
    TextureImage image;
};

struct Sampling {
    GLint minFilter, magFilter, wrapS, wrapT;
};

Sampling boundSampling() {
    return {boundTextureParameter(GL_TEXTURE_MIN_FILTER),
            boundTextureParameter(GL_TEXTURE_MAG_FILTER), boundTextureParameter(GL_TEXTURE_WRAP_S),
            boundTextureParameter(GL_TEXTURE_WRAP_T)};
}

void expectSampling(const Sampling& actual, const Sampling& expected) {
    EXPECT_EQ(actual.minFilter, expected.minFilter);
    EXPECT_EQ(actual.magFilter, expected.magFilter);
    EXPECT_EQ(actual.wrapS, expected.wrapS);
    EXPECT_EQ(actual.wrapT, expected.wrapT);
}

TEST_F(Texture2DStateGLTest, NewStateClampsFiltersLinearlyAndHasNeutralShaderValues) {
    Texture2DState state;
    EXPECT_EQ(state.getTileFactorx(), 1.0f);
    EXPECT_EQ(state.getTileFactory(), 1.0f);
    EXPECT_EQ(state.getShadowOffsetx(), 0.0f);
    EXPECT_EQ(state.getShadowOffsety(), 0.0f);
    EXPECT_EQ(state.getSheenOffsetx(), 0.0f);
    EXPECT_EQ(state.getSheenOffsety(), 1.0f);
    const Transform3D neutral = Transform3D::neutral();
    EXPECT_EQ(memcmp(&state.getUvTransform(), &neutral, sizeof neutral), 0);
    EXPECT_EQ(state.getTextureImage(), nullptr);

    // GL's own defaults differ (GL_REPEAT, GL_NEAREST_MIPMAP_LINEAR): the values are the state's.
    state.setTextureImage(&image);
    state.bindTexture();
    expectSampling(boundSampling(), {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
}

struct SamplingCase {
    const char* name;
    Sampling set;
};

void PrintTo(const SamplingCase& c, std::ostream* os) {
    *os << c.name;
}

const SamplingCase kSamplings[] = {
    {"RepeatNearest", {GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT}},
    {"MirroredMipmapped",
     {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT}},
    // s and t are kept apart, and so are the two filters.
    {"SAndTDiffer", {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE}},
};

class StateSampling : public Texture2DStateGLTest,
                      public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(StateSampling, BindAppliesEveryParameterToTheImage) {
    const Sampling& set = GetParam().set;
    Texture2DState state;
    state.setTextureImage(&image);
    state.setMinFilter(set.minFilter);
    state.setMagFilter(set.magFilter);
    state.setWrap(set.wrapS, set.wrapT);
    state.bindTexture();
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(image.getTextureId()));
    expectSampling(boundSampling(), set);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(, StateSampling, ::testing::ValuesIn(kSamplings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Texture2DStateGLTest, RejectedParameterIsReportedUnderTheBindLabel) {
    JNIEnv* env = testsupport::jniEnv();
    recordJavaVm(env, false);
    Texture2DState state;
    state.setTextureImage(&image);
    state.setMagFilter(GL_LINEAR_MIPMAP_LINEAR);  // only minification can use mipmaps
    LogCapture log;
    state.bindTexture();
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{
                  {LogCapture::kError, "Texture2DState glBindTexture", "GL_INVALID_ENUM\n"}}));
    EXPECT_EQ(testsupport::takePendingException(env),
              "com.veltrano.lumenx.GLException: GL_ERROR Texture2DState glBindTexture "
              "GL_INVALID_ENUM\n\n");
}

TEST_F(Texture2DStateGLTest, BindTargetsTheActiveUnitAndPostDrawUnbindsIt) {
    Texture2DState state;
    state.setTextureImage(&image);
    glActiveTexture(GL_TEXTURE2);
    state.bindTexture();
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(image.getTextureId()));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    glActiveTexture(GL_TEXTURE2);
    state.preDraw();  // the unit is chosen by the shader feeding, not here
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(image.getTextureId()));
    state.postDraw();
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
}

// Texels: left column red, right column green. Drawn 4 pixels wide with u from 0 to 2, the
// pixel centres sample u = 0.25, 0.75, 1.25, 1.75, i.e. texel positions 0.5, 1.5, 2.5, 3.5 in
// a 2-texel-wide texture. GL_REPEAT folds 2.5 and 3.5 back to 0.5 and 1.5: red green red
// green. GL_MIRRORED_REPEAT mirrors them to 1.5 and 0.5: red green green red.
// GL_CLAMP_TO_EDGE holds the last texel: red green green green.
TEST_F(Texture2DStateGLTest, EachBindOfASharedImageSamplesWithThatStatesWrap) {
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    image.bindImage(0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, const_cast<uint8_t*>(texels));
    const Rgba R = {255, 0, 0, 255}, G = {0, 255, 0, 255};
    auto row = [](const Rgba& pixels) {
        return std::vector<Rgba>{texturetest::pixel(pixels, 0), texturetest::pixel(pixels, 1),
                                 texturetest::pixel(pixels, 2), texturetest::pixel(pixels, 3)};
    };
    Texture2DState repeat, mirrored;
    for (Texture2DState* s : {&repeat, &mirrored}) {
        s->setTextureImage(&image);
        s->setMinFilter(GL_NEAREST);
        s->setMagFilter(GL_NEAREST);
    }
    repeat.setWrap(GL_REPEAT, GL_REPEAT);
    mirrored.setWrap(GL_MIRRORED_REPEAT, GL_REPEAT);
    texturetest::TextureProbe probe(4, 1);

    repeat.bindTexture();
    EXPECT_EQ(row(probe.sample(2.0f)), (std::vector<Rgba>{R, G, R, G}));
    mirrored.bindTexture();
    EXPECT_EQ(row(probe.sample(2.0f)), (std::vector<Rgba>{R, G, G, R}));
    // Changed after the image was drawn, and after the other state drew it.
    repeat.setWrap(GL_CLAMP_TO_EDGE, GL_REPEAT);
    repeat.bindTexture();
    EXPECT_EQ(row(probe.sample(2.0f)), (std::vector<Rgba>{R, G, G, G}));
}

TEST_F(Texture2DStateGLTest, WithoutALiveImageBindsTextureZeroAndLogsOnce) {
    const LogLine missing{LogCapture::kError, "Texture2DState",
                          "bindTexture() without a live texture image, texture 0 bound"};
    Texture2DState state;
    LogCapture log;
    glBindTexture(GL_TEXTURE_2D, image.getTextureId());
    state.bindTexture();
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    state.bindTexture();
    EXPECT_EQ(log.lines(), std::vector<LogLine>{missing});

    // An image that is not live has no name either; setting an image re-arms the message.
    TextureImage notLive;
    state.setTextureImage(&notLive);
    glBindTexture(GL_TEXTURE_2D, image.getTextureId());
    state.bindTexture();
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{missing, missing}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Texture 0 samples as opaque black, so the shape shows that its texture is missing.
    texturetest::TextureProbe probe(1, 1);
    EXPECT_EQ(probe.sample(), (Rgba{0, 0, 0, 255}));
}

TEST_F(Texture2DStateGLTest, LiveSwitchReachesTheBaseOnlyWhenItChanges) {
    RenderManager rm(testsupport::jniEnv(), nullptr, 0, 0, 0);
    rm.init();
    Texture2DState state;
    State* slots[STATE_COUNT] = {&state};
    rm.setStates(slots, nullptr);

    // Not live already: withdrawing would be a change the state never asked for.
    state.setLive(false, &rm);
    EXPECT_EQ(rm.currentState(STATE_TEXTURE0), &state);

    state.setLive(true, &rm);
    EXPECT_TRUE(state.isLive());
    glBindTexture(GL_TEXTURE_2D, image.getTextureId());
    state.setLive(false, &rm);
    EXPECT_FALSE(state.isLive());
    EXPECT_EQ(rm.currentState(STATE_TEXTURE0), nullptr);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << "withdrawn through postDraw";
}

}  // namespace
