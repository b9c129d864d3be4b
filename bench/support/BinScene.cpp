/*
 * Sets up a repeatable scene of small cubes with the library's own classes, then replays its
 * drawing with plain GL calls. The constructor makes the render manager, camera and shaders live,
 * creates the meshes and shapes, and sorts the shapes by shader. From that order it records one
 * plain struct per shape with the GL names, locations and world matrix that drawHandLoop reads
 * back. One random generator feeds every choice, so the order of the draws from it is part of what
 * a seed means.
 */
#include "BinScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "math/TransformFlags.h"

namespace benchsupport {
namespace {

// The constructor looks up both names by string for the hand loop. a_Position is a vec4 fed with
// three floats; GL fills in w as 1.
const char* const kVertexSource =
    "attribute vec4 a_Position;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "void main() { gl_Position = u_MVPMatrix * a_Position; }\n";

// Eight programs that differ in their colour only.
std::string fragmentSource(int k) {
    // The ".0" after %d matters: GLSL ES 1.00 does not convert int to float. For k = 3 the red
    // value is 3.0 / 8.0 = 0.375.
    char text[160];
    std::snprintf(text, sizeof text,
                  "precision mediump float;\n"
                  "void main() { gl_FragColor = vec4(%d.0 / 8.0, 0.5, 1.0, 1.0); }\n",
                  k);
    return text;
}

// A unit cube in the default 12-float layout (position, normal, colour, u, v), 36 indices.
void cubeVertices(std::vector<float>& out) {
    // The low three bits of v pick the corner: v = 5 (binary 101) gives x = 0.5, y = -0.5, z =
    // 0.5. kCubeIndices relies on this numbering.
    for (int v = 0; v < 8; ++v) {
        const float vertex[12] = {(v & 1) ? 0.5f : -0.5f,
                                  (v & 2) ? 0.5f : -0.5f,
                                  (v & 4) ? 0.5f : -0.5f,
                                  0,
                                  0,
                                  1,
                                  1,
                                  1,
                                  1,
                                  1,
                                  0,
                                  0};
        out.insert(out.end(), vertex, vertex + 12);
    }
}

// Two triangles per face. The first six indices use corners 0 to 3, whose bit 2 is clear, so they
// form the face at z = -0.5.
const GLushort kCubeIndices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

}  // namespace

BinScene::BinScene(JNIEnv* env, int shapeCount, const std::string& cacheDir, unsigned seed,
                   Layout layout)
    : mRenderManager(std::make_unique<RenderManager>(env, nullptr, 0, 0, 0)) {
    mRenderManager->init();
    mCamera.setFrustum(1.0f, 100.0f, 1.5707964f);
    mCamera.setRenderTarget(&mTarget);
    mTarget.setSize(64, 64);
    mCamera.setPickRegionSize(1, 1);
    mCamera.setWorldTransform(matrix4x4::Identity());
    // Live as an app's camera is: the bins' own entry (drawPass) reaches the render manager.
    mCamera.setLive(true, mRenderManager.get());
    mCamera.setActiveCameraPass(0);

    for (int k = 0; k < kPrograms; ++k) {
        mCacheFiles.push_back(cacheDir + "/program" + std::to_string(k) + ".bin");
        const std::string fragment = fragmentSource(k);
        mShaders.push_back(std::make_unique<ShaderState>(kVertexSource, fragment.c_str(), 0,
                                                         mCacheFiles.back().c_str()));
        mShaders.back()->setLive(true, mRenderManager.get());
    }

    cubeVertices(mVertices);
    auto makeCube = [this] {
        auto mesh = std::make_unique<InterleavedGeometryBuffers>();
        // The strip arrays are malloc'ed: the geometry takes them over and frees them.
        void** strips = static_cast<void**>(std::malloc(sizeof(void*)));
        int* counts = static_cast<int*>(std::malloc(sizeof(int)));
        strips[0] = const_cast<GLushort*>(kCubeIndices);
        counts[0] = 36;
        // Every mesh is given the same vertex array, so mVertices must be filled before the first
        // cube is made and not grow afterwards.
        mesh->setInterleavedIndexedBuffer(GL_TRIANGLES, mVertices.data(), 8, strips, 1, counts,
                                          GL_UNSIGNED_SHORT);
        mesh->setLive(true);
        mMeshes.push_back(std::move(mesh));
        // The raw pointer stays valid when mMeshes grows, because only the owning pointers move.
        return mMeshes.back().get();
    };
    if (layout == FLAT) {
        for (int k = 0; k < kMeshes; ++k) makeCube();
    }

    std::mt19937 random(seed);
    std::uniform_real_distribution<float> across(-3.0f, 3.0f);
    std::uniform_real_distribution<float> depth(-20.0f, -10.0f);
    std::uniform_int_distribution<int> blockSize(16, 512);
    auto allocateOthers = [&] {
        mOtherNodes.push_back(std::make_unique<Node>());
        mOtherBlocks.push_back(std::make_unique<unsigned char[]>(blockSize(random)));
    };
    for (int i = 0; i < shapeCount; ++i) {
        InterleavedGeometryBuffers* mesh = nullptr;
        if (layout == INTERLEAVED) {
            // The block sizes come from the shared generator, so the same seed places shapes
            // differently in the two layouts.
            allocateOthers();
            mesh = makeCube();
            allocateOthers();
        } else {
            mesh = mMeshes[random() % kMeshes].get();
        }
        auto shape = std::make_unique<Shape3D>();
        shape->setGeometryBuffer(mesh);
        shape->setState(mShaders[random() % kPrograms].get(), STATE_SHADER, 0);
        Transform3D local = Transform3D::neutral();
        // Separate statements fix the order of the three draws; as arguments of one call their
        // order would be unspecified.
        local.translation[0] = across(random);
        local.translation[1] = across(random);
        local.translation[2] = depth(random);
        local.scale[0] = local.scale[1] = local.scale[2] = 0.05f;
        // The fields were written directly, so the flags have to be brought up to date before the
        // transform is handed over.
        recomputeFlags(local);
        shape->setLocalTransform(local);
        shape->computeTransform(false);
        shape->setLive(true, mRenderManager.get());
        mShapes.push_back(std::move(shape));
    }

    for (auto& shape : mShapes) mShuffled.push_back(shape.get());
    std::shuffle(mShuffled.begin(), mShuffled.end(), random);
    // The bin's stable sort of the shuffled list: what it draws whether it was filled with this
    // list or with the shuffled one.
    mSorted = mShuffled;
    // Given A, B, C with sequences 2, 1, 2, the result is B, A, C: ties keep their shuffled order.
    std::stable_sort(mSorted.begin(), mSorted.end(), [](Shape3D* a, Shape3D* b) {
        return static_cast<ShaderState*>(a->getState(STATE_SHADER, 0))->creationSequence() <
               static_cast<ShaderState*>(b->getState(STATE_SHADER, 0))->creationSequence();
    });

    for (Shape3D* shape : mSorted) {
        auto* shader = static_cast<ShaderState*>(shape->getState(STATE_SHADER, 0));
        auto* mesh = static_cast<InterleavedGeometryBuffers*>(shape->getGeometryBuffer());
        // Read only after the shaders and meshes went live. The names are captured once, so they
        // hold only as long as those objects keep their GL resources.
        const GLuint program = shader->getProgram();
        mHandDraws.push_back({program, glGetUniformLocation(program, "u_MVPMatrix"),
                              glGetAttribLocation(program, "a_Position"), mesh->getVbo(),
                              mesh->getIndexBufferName(0), mesh->getIndexCount(0), mesh->getMode(),
                              mesh->getIndexType(), mesh->getStrideBytes(),
                              shape->getWorldTransform()});
    }
}

// Runs before any member is destroyed, so the render manager is still there for the shaders and
// camera. It is declared first and therefore destroyed last.
BinScene::~BinScene() {
    for (auto& mesh : mMeshes) mesh->setLive(false);
    for (auto& shader : mShaders) shader->setLive(false, mRenderManager.get());
    mCamera.setLive(false, mRenderManager.get());
    for (const std::string& file : mCacheFiles) std::remove(file.c_str());
}

// Per program change: the program and its error read. Per shape: the vertex buffer, the
// model-view-projection matrix, the position array, the draw from the element buffer, each
// step followed by the error read the library makes there (the custom constants step has one
// of its own), then the position array off and both buffers unbound.
void BinScene::drawHandLoop() {
    const matrix4x4 viewProjection = *mCamera.getViewProjectionMatrix();
    for (const HandDraw& d : mHandDraws) {
        // mCurrentProgram carries over between calls: if all shapes share one program, later
        // frames skip glUseProgram. That holds only while the same program stays bound between
        // calls.
        if (d.program != mCurrentProgram) {
            glUseProgram(d.program);
            glGetError();
            mCurrentProgram = d.program;
        }
        glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
        glGetError();
        // World is applied first, then view and projection. The matrix is read through a pointer
        // each frame, not from a copy.
        const matrix4x4 mvp = viewProjection * *d.world;
        glUniformMatrix4fv(d.mvpLocation, 1, GL_FALSE, mvp.m);
        glGetError();
        glEnableVertexAttribArray(static_cast<GLuint>(d.positionLocation));
        // The null pointer means offset 0 in the bound vertex buffer, where the position starts,
        // so the bind must come first. The stride steps over the other nine floats.
        glVertexAttribPointer(static_cast<GLuint>(d.positionLocation), 3, GL_FLOAT, GL_FALSE,
                              d.stride, nullptr);
        glGetError();
        glGetError();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indexBuffer);
        glDrawElements(d.mode, d.indexCount, d.indexType, nullptr);
        glGetError();
        glDisableVertexAttribArray(static_cast<GLuint>(d.positionLocation));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

}  // namespace benchsupport
