/*
 * Prepares a camera, a target and a temporary folder, and keeps the test's shader states until
 * teardown. setUpDrawing comes first, because liveShader and tearDownDrawing use the render
 * manager it stores. builtInShader chains cachePath and liveShader, and its result can go to
 * drawWith.
 */
#include "ShapeDrawing.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "render/RenderManager.h"

namespace testsupport {

void ShapeDrawing::setUpDrawing(const char* name, RenderManager* renderManager) {
    mRenderManager = renderManager;
    std::string pattern = std::string("/tmp/lumenx-") + name + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it gets the string's own writable buffer.
    const char* dir = mkdtemp(pattern.data());
    ASSERT_NE(dir, nullptr);
    cacheDir = dir;
    camera.setFrustum(1.0f, 100.0f, 1.5707964f);
    camera.setRenderTarget(&target);
    target.setSize(64, 64);
    camera.setPickRegionSize(1, 1);
    camera.setWorldTransform(matrix4x4::Identity());
    camera.setLive(true, renderManager);
}

void ShapeDrawing::tearDownDrawing() {
    shape.setState(nullptr, STATE_SHADER, 0);
    for (auto& s : shaders) s->setLive(false, mRenderManager);
    // A name whose file was never written just fails to unlink; rmdir needs the folder empty.
    for (const std::string& f : cacheFiles) unlink(f.c_str());
    rmdir(cacheDir.c_str());
}

std::string ShapeDrawing::cachePath() {
    // The count before the push numbers the file: program0, then program1.
    cacheFiles.push_back(cacheDir + "/program" + std::to_string(cacheFiles.size()));
    return cacheFiles.back();
}

ShaderState& ShapeDrawing::liveShader(std::unique_ptr<ShaderState> state) {
    state->setLive(true, mRenderManager);
    shaders.push_back(std::move(state));
    // The reference survives later growth of the vector, which moves the pointers and not the
    // states.
    return *shaders.back();
}

ShaderState& ShapeDrawing::builtInShader(int type) {
    auto state = std::make_unique<ShaderState>(cachePath().c_str());
    state->setShaderType(type);
    return liveShader(std::move(state));
}

void ShapeDrawing::drawWith(ShaderState* shader) {
    shape.setState(shader, STATE_SHADER, 0);
    camera.setActiveCameraPass(0);
    shape.draw(0, &camera);
}

GLint ShapeDrawing::attribEnabled(GLint index) {
    // Stays -1 when GL rejects the index.
    GLint enabled = -1;
    glGetVertexAttribiv(static_cast<GLuint>(index), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled;
}

}  // namespace testsupport
