// The shader-state bin's workload, shared by its benchmark and by the test that proves the hand
// loop issues the same GL calls: shapes over small indexed meshes (cubes) with eight programs,
// all inside the frustum of a camera with pick regions, and the hand-written loop that issues,
// for the same shapes sorted by program, exactly the GL calls the bin's frame issues.
//
// Needs a current GL ES 2.0 context for its whole life; the shader states write their program
// caches into cacheDir, which the caller owns.
#pragma once

#include <GLES2/gl2.h>
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "math/Matrix4x4.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"

namespace benchsupport {

class BinScene {
public:
    static constexpr int kPrograms = 8;
    static constexpr int kMeshes = 8;

    // FLAT: the eight meshes first, then the shapes one after the other, so that consecutive
    // shapes lie side by side in memory. INTERLEAVED: as an app builds a scene over time, each
    // shape has a mesh of its own, and every mesh and shape (with its state array) is allocated
    // between other objects of the app (a node and a block of a random size before each).
    enum Layout { FLAT = 0, INTERLEAVED = 1 };

    BinScene(JNIEnv* env, int shapeCount, const std::string& cacheDir, unsigned seed = 7,
             Layout layout = FLAT);
    ~BinScene();
    BinScene(const BinScene&) = delete;
    BinScene& operator=(const BinScene&) = delete;

    // The shapes grouped by shader state, in the order the bin draws them when filled with this
    // list or with shuffledShapes(): by key, equal keys in shuffled order.
    const std::vector<Shape3D*>& sortedShapes() const { return mSorted; }
    // The same shapes shuffled.
    const std::vector<Shape3D*>& shuffledShapes() const { return mShuffled; }
    Camera& camera() { return mCamera; }
    RenderManager& renderManager() { return *mRenderManager; }

    // One frame of the hand-written loop over sortedShapes(): what the bin issues, without the
    // bin, the frustum test, the render manager or the shape and geometry classes in between.
    void drawHandLoop();

private:
    struct HandDraw {
        GLuint program;
        GLint mvpLocation;
        GLint positionLocation;
        GLuint vertexBuffer;
        GLuint indexBuffer;
        GLsizei indexCount;
        GLenum mode;
        GLenum indexType;
        GLsizei stride;
        const matrix4x4* world;
    };

    std::unique_ptr<RenderManager> mRenderManager;
    Es2ActivityNativeRenderTarget mTarget;
    Camera mCamera;
    std::vector<std::string> mCacheFiles;
    std::vector<std::unique_ptr<ShaderState>> mShaders;
    std::vector<float> mVertices;
    std::vector<std::unique_ptr<InterleavedGeometryBuffers>> mMeshes;
    std::vector<std::unique_ptr<Shape3D>> mShapes;
    // The app's other objects of the interleaved layout.
    std::vector<std::unique_ptr<Node>> mOtherNodes;
    std::vector<std::unique_ptr<unsigned char[]>> mOtherBlocks;
    std::vector<Shape3D*> mSorted;
    std::vector<Shape3D*> mShuffled;
    std::vector<HandDraw> mHandDraws;
    GLuint mCurrentProgram = 0;
};

}  // namespace benchsupport
