// What the shape-drawing GL tests draw with: a 64 x 64 target seen by a camera at the origin
// looking down -z with a 90 degree field of view (two units in front of it the window spans 4
// units, 16 pixels a unit), one shape, and the shader states of the test, whose program caches
// are files in a temporary folder. A fixture derives from it beside its GL fixture and calls
// setUpDrawing() and tearDownDrawing() from its own SetUp() and TearDown(); what the shape draws
// and where it stands are the fixture's.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"

class RenderManager;

namespace testsupport {

class ShapeDrawing {
public:
    // Makes the folder /tmp/lumenx-<name>-XXXXXX and the camera live; the shape is not yet.
    void setUpDrawing(const char* name, RenderManager* renderManager);
    // Takes the shader off the shape and the shader states off GL, then removes the cache files
    // and their folder.
    void tearDownDrawing();

    // A new cache file name in the folder.
    std::string cachePath();
    // The state made live and kept until the test ends.
    ShaderState& liveShader(std::unique_ptr<ShaderState> state);
    ShaderState& builtInShader(int type);
    // Pass 0 of the shape with that shader, through the camera.
    void drawWith(ShaderState* shader);
    static GLint attribEnabled(GLint index);

    Es2ActivityNativeRenderTarget target;
    Camera camera;
    Shape3D shape;
    std::vector<std::unique_ptr<ShaderState>> shaders;
    std::string cacheDir;
    std::vector<std::string> cacheFiles;

private:
    RenderManager* mRenderManager = nullptr;
};

}  // namespace testsupport
