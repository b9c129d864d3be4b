// A scene with known values for the feeding tests: a camera whose view turns 90 degrees about z
// and moves (1, 2, 3), a shape scaled 2 along x at (0, 0, -2), textures on units 0 to 3 with
// distinct tile, shadow, sheen and UV values, a material, lights, and a render target ambient.
// The values are picked so that every source and every matrix layout gives a different number;
// the expected ones below are worked out by hand from them.
//
// Reading back goes through GL: every active uniform of a program is first set to a sentinel,
// so a uniform the feeding did not send is told apart from one it sent.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "shading/Light.h"
#include "shading/LightState.h"
#include "shading/MaterialState.h"
#include "shading/ShaderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlContext.h"
#include "support/RenderManagerTest.h"
#include "texture/Texture2DState.h"
#include "texture/TextureImage.h"
#include "unit/shading/ShadingTestSupport.h"

namespace uniformstest {

using Values = std::vector<float>;

constexpr float kSentinel = -7.0f;
constexpr int kSentinelUnit = 7;

// Column-major. view: x -> y, y -> -x, then translation (1, 2, 3).
const float kView[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
// Shape world: scale (2, 1, 1), translation (0, 0, -2).
const float kWorld[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
// view * world, and transpose(inverse(3x3 of it)) = R * S^-1.
const Values kModelView = {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 1, 1};
const Values kNormalMatrix = {0, 0.5f, 0, -1, 0, 0, 0, 0, 1};
// The eye in world space: -R^T t. (The view's own translation is (1, 2, 3).)
const Values kEyeWorld = {-2, 1, -3};
const Values kWorld3x3 = {2, 0, 0, 0, 1, 0, 0, 0, 1};

const Values kSceneAmbient = {0.05f, 0.1f, 0.15f};

// Per texture unit: tile, shadow offset, sheen offset; unit 0 and 2 carry UV transforms.
struct TextureValues {
    float tile[2];
    float shadow[2];
    float sheen[2];
};
const TextureValues kTextures[4] = {
    {{2, 3}, {0.9f, 0.8f}, {0.11f, 0.12f}},
    {{4, 5}, {0.1f, 0.2f}, {0.21f, 0.22f}},
    {{6, 7}, {0.7f, 0.6f}, {0.31f, 0.32f}},
    {{8, 9}, {0.5f, 0.4f}, {0.3f, 0.7f}},
};
// Unit 0: rotation x -> y, scale (2, 3, 1), translation (0.25, 0.5, 0): column i of the
// rotation times scale i, translation last.
const Values kUv0 = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1};
// Unit 2: no rotation, scale (1, 0.5, 1), translation (0.75, 0, 0).
const Values kUv2 = {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.75f, 0, 0, 1};

// Material: diffuse (1, 0, 0) with alpha 0.5.
const Values kMaterialAmbient = {0.1f, 0.2f, 0.3f};
const Values kMaterialDiffuse = {1, 0, 0, 0.5f};
const Values kMaterialSpecular = {0.4f, 0.5f, 0.6f};
constexpr float kMaterialShininess = 8;

inline matrix4x4 matrixOf(const float (&m)[16]) {
    matrix4x4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i];
    return out;
}

inline matrix4x4 translation(float x, float y, float z) {
    matrix4x4 out;
    MatrixTranslationF(out, x, y, z);
    return out;
}

// One active uniform as GL reports it.
struct ActiveUniform {
    std::string name;  // without a trailing "[0]"
    GLenum type;
    GLint location;
};

inline std::vector<ActiveUniform> activeUniforms(GLuint program) {
    std::vector<ActiveUniform> out;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        std::string n = name;
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        out.push_back({n, type, glGetUniformLocation(program, name)});
    }
    return out;
}

inline int componentCount(GLenum type) {
    switch (type) {
        case GL_FLOAT:
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE: return 1;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: return 2;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: return 3;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
        case GL_FLOAT_MAT2: return 4;
        case GL_FLOAT_MAT3: return 9;
        case GL_FLOAT_MAT4: return 16;
    }
    return 0;
}

inline bool isIntegerType(GLenum type) {
    switch (type) {
        case GL_INT:
        case GL_INT_VEC2:
        case GL_INT_VEC3:
        case GL_INT_VEC4:
        case GL_BOOL:
        case GL_BOOL_VEC2:
        case GL_BOOL_VEC3:
        case GL_BOOL_VEC4:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE: return true;
    }
    return false;
}

// Sets every active uniform of the current program to the sentinel (samplers to unit 7, bools
// to true: a bool cannot hold -7).
inline void fillWithSentinels(GLuint program) {
    for (const ActiveUniform& u : activeUniforms(program)) {
        const float f[16] = {kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel,
                             kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel,
                             kSentinel, kSentinel, kSentinel, kSentinel};
        const int unit = kSentinelUnit;
        const int ints[4] = {-7, -7, -7, -7};
        switch (u.type) {
            case GL_FLOAT: glUniform1fv(u.location, 1, f); break;
            case GL_FLOAT_VEC2: glUniform2fv(u.location, 1, f); break;
            case GL_FLOAT_VEC3: glUniform3fv(u.location, 1, f); break;
            case GL_FLOAT_VEC4: glUniform4fv(u.location, 1, f); break;
            case GL_FLOAT_MAT2: glUniformMatrix2fv(u.location, 1, GL_FALSE, f); break;
            case GL_FLOAT_MAT3: glUniformMatrix3fv(u.location, 1, GL_FALSE, f); break;
            case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, f); break;
            case GL_SAMPLER_2D:
            case GL_SAMPLER_CUBE: glUniform1i(u.location, unit); break;
            case GL_INT:
            case GL_BOOL: glUniform1iv(u.location, 1, ints); break;
            case GL_INT_VEC2:
            case GL_BOOL_VEC2: glUniform2iv(u.location, 1, ints); break;
            case GL_INT_VEC3:
            case GL_BOOL_VEC3: glUniform3iv(u.location, 1, ints); break;
            case GL_INT_VEC4:
            case GL_BOOL_VEC4: glUniform4iv(u.location, 1, ints); break;
        }
    }
}

// What a uniform holds now, as floats (ints converted).
inline Values readUniform(GLuint program, const ActiveUniform& u) {
    const int n = componentCount(u.type);
    Values out(static_cast<size_t>(n));
    if (isIntegerType(u.type)) {
        GLint ints[16] = {};
        glGetUniformiv(program, u.location, ints);
        for (int i = 0; i < n; ++i) out[i] = static_cast<float>(ints[i]);
    } else {
        GLfloat floats[16] = {};
        glGetUniformfv(program, u.location, floats);
        for (int i = 0; i < n; ++i) out[i] = floats[i];
    }
    return out;
}

// The sentinel as readUniform returns it for this type.
inline Values sentinelOf(const ActiveUniform& u) {
    if (u.type == GL_SAMPLER_2D || u.type == GL_SAMPLER_CUBE) return Values{kSentinelUnit};
    if (u.type == GL_BOOL) return Values{1};
    return Values(static_cast<size_t>(componentCount(u.type)), kSentinel);
}

inline ::testing::AssertionResult near(const Values& expected, const Values& actual) {
    bool same = expected.size() == actual.size();
    for (size_t i = 0; same && i < expected.size(); ++i) {
        same = std::fabs(expected[i] - actual[i]) <= 1e-5f;
    }
    if (same) return ::testing::AssertionSuccess();
    auto text = [](const Values& v) {
        std::string s = "(";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
        return s + ")";
    };
    return ::testing::AssertionFailure()
           << "expected " << text(expected) << ", got " << text(actual);
}

class FeedingGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        testsupport::frameOnScreen(camera, target, 64);
        target.setAmbientColor(kSceneAmbient[0], kSceneAmbient[1], kSceneAmbient[2]);
        camera.setWorldTransform(matrixOf(kView));
        shape.setWorldTransform(matrixOf(kWorld));

        for (int i = 0; i < 4; ++i) {
            images[i].setLive(true);
            Texture2DState& t = textures[i];
            t.setTextureImage(&images[i]);
            t.setTileFactor(kTextures[i].tile[0], kTextures[i].tile[1]);
            t.shadowOffset(kTextures[i].shadow[0], kTextures[i].shadow[1]);
            t.sheenOffset(kTextures[i].sheen[0], kTextures[i].sheen[1]);
        }
        Transform3D uv0 = Transform3D::neutral();
        const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) uv0.rotation[i] = rotation[i];
        uv0.scale[0] = 2;
        uv0.scale[1] = 3;
        uv0.translation[0] = 0.25f;
        uv0.translation[1] = 0.5f;
        uv0.flags = Transform3D::ROTATION | Transform3D::SCALE | Transform3D::TRANSLATION;
        textures[0].setUvTransform(uv0);
        Transform3D uv2 = Transform3D::neutral();
        uv2.scale[1] = 0.5f;
        uv2.translation[0] = 0.75f;
        uv2.flags = Transform3D::SCALE | Transform3D::TRANSLATION;
        textures[2].setUvTransform(uv2);

        material.setAmbientColor(kMaterialAmbient[0], kMaterialAmbient[1], kMaterialAmbient[2]);
        material.setDiffuseColor(kMaterialDiffuse[0], kMaterialDiffuse[1], kMaterialDiffuse[2]);
        material.setAlpha(kMaterialDiffuse[3]);
        material.setSpecularColor(kMaterialSpecular[0], kMaterialSpecular[1], kMaterialSpecular[2]);
        material.setShininess(kMaterialShininess);

        // Unit 7 holds a texture of its own, so that a sampler left at the sentinel is seen.
        glGenTextures(1, &sentinelTexture);
    }

    void TearDown() override {
        glDeleteTextures(1, &sentinelTexture);
        for (TextureImage& image : images) image.setLive(false);
        if (shader) shader->setLive(false, renderManager.get());
        RenderManagerGLTest::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Builds the state, makes its program current with every uniform at the sentinel and every
    // texture unit 0..3 bound to the sentinel texture.
    GLuint build(std::unique_ptr<ShaderState> state) {
        shader = std::move(state);
        shader->setLive(true, renderManager.get());
        const GLuint program = shader->getProgram();
        EXPECT_NE(program, 0u) << (shader->getLastCompileError() ? shader->getLastCompileError()
                                                                 : "no compile log");
        glUseProgram(program);
        fillWithSentinels(program);
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, sentinelTexture);
        }
        return program;
    }

    // A cache file of its own for each state a test makes.
    std::string binaryPath() { return dir.file("program" + std::to_string(++mPrograms) + ".bin"); }

    void useTextures(std::initializer_list<int> units) {
        for (int unit : units) shape.setState(&textures[unit], STATE_TEXTURE0 + unit, 0);
    }

    static GLint boundTexture(int unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    Values read(const char* name) {
        for (const ActiveUniform& u : activeUniforms(shader->getProgram())) {
            if (u.name == name) return readUniform(shader->getProgram(), u);
        }
        ADD_FAILURE() << name << " is not active in the program";
        return {};
    }

    Es2ActivityNativeRenderTarget target;
    Camera camera;
    Shape3D shape;
    TextureImage images[4];
    Texture2DState textures[4];
    MaterialState material;
    LightState lights;
    GLuint sentinelTexture = 0;
    shadingtest::TempDir dir;
    std::unique_ptr<ShaderState> shader;

private:
    int mPrograms = 0;
};

}  // namespace uniformstest
