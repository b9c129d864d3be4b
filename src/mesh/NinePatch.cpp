/*
 * Builds a bordered rectangle as a grid of interleaved vertices with one triangle strip over it,
 * draws it and tests rays against it. Size, border and texture bounds go through storeSize(),
 * setUVbounds() and calculateMargin() into createIndexedMeshUsingTriStrips(), in that order,
 * because each step reads what the earlier ones stored. The resulting arrays feed two consumers:
 * the vertex buffer, refreshed by populateBuffer() while live, and a cached triangle list for
 * picking, built on demand and dropped by setSize(). Drawing goes either through direct GL calls
 * or, when the render manager has an active shadow, through drawLean().
 */
#include "mesh/NinePatch.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "geometry/RayTriangle.h"
#include "mesh/VertexAttributes.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "shading/ShaderState.h"

namespace {

constexpr const char* kTag = "NinePatch";
// 24 strip entries make 22 triangles: two for each of the nine cells and, at each of the two
// changes of row pair, two joining triangles that lie across the rectangle. Those come out
// clockwise seen from +z (the cells counter-clockwise), so back-face culling removes them from
// the picture; picking does not cull and still meets them.
constexpr int kTrianglesInStrip = NinePatch::kNumIndices - 2;

// With a vertex buffer bound, GL takes the pointer argument as a byte offset into that buffer.
// Float offset 12 therefore becomes the pointer value 48.
const void* attribOffset(int floatOffset) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(floatOffset * 4));
}

void pointArray(GLint location, GLint size, int floatOffset, const char* label) {
    pointAttribute(location, size, GL_FLOAT, NinePatch::kStrideBytes, attribOffset(floatOffset));
    glErrorCheck(label);
}

// A size that is not positive (or not a number) would divide the border by zero.
float usableSize(float size) {
    // A NaN compares false with zero, so this one test catches zero, negative and NaN sizes alike.
    return size > 0.0f ? size : NinePatch::kFallbackSize;
}

}  // namespace

// The border fractions are copied into mBorderFracX0 and mBorderFracY0 after storeSize() has
// computed them and before the vertices are built, since texture set 0 is made from the copies. No
// later code here writes them again. The first mesh is white because no colours can have been set
// yet.
NinePatch::NinePatch(float borderWidth, float borderHeight, float width, float height, float uLeft,
                     float uRight, float vTop, float vBottom)
    : VertexBufferGeometry(kFloatsPerVertex, "NinePatch.setLive()") {
    mData = mVertices;
    mNumVertices = kNumVertices;
    storeSize(borderWidth, borderHeight, width, height);
    mBorderFracX0 = mBorderFracX;
    mBorderFracY0 = mBorderFracY;
    setUVbounds(uLeft, uRight, vTop, vBottom);
    calculateMargin(borderWidth, borderHeight);
    createIndexedMeshUsingTriStrips(false);
}

NinePatch::~NinePatch() {
    releaseNames();
}

// ---------------------------------------------------------------- generation

void NinePatch::storeSize(float borderWidth, float borderHeight, float width, float height) {
    // The fractions are taken from the corrected size, not the arguments. With width 0 and border
    // 16, mWidth becomes 128 and the fraction 0.125.
    mWidth = usableSize(width);
    mHeight = usableSize(height);
    mBorderFracX = borderWidth / mWidth;
    mBorderFracY = borderHeight / mHeight;
}

void NinePatch::setSize(float borderWidth, float borderHeight, float width, float height,
                        float uLeft, float uRight, float vTop, float vBottom) {
    // The pick list holds copies of positions and texture coordinates, and
    // initializeTriangleBuffer() does nothing while a list exists. Without this call, picks would
    // go on hitting the old rectangle.
    dropTriangles();
    storeSize(borderWidth, borderHeight, width, height);
    setUVbounds(uLeft, uRight, vTop, vBottom);
    calculateMargin(borderWidth, borderHeight);
    createIndexedMeshUsingTriStrips(mHasColors);
    // A live panel draws from the vertex buffer, not from mVertices, so the rebuilt vertices have
    // no effect on screen until they are uploaded.
    if (mLive) populateBuffer();
}

// Scales the border into texture units: with u from 0 to 0.5, border 20 and width 200, mMarginU is
// 0.5 * 20 / 200 = 0.05. It needs mWidth, mHeight and the bounds to be current. The sign follows
// the bounds, so a flipped texture rectangle gets a negative margin and its inner lines still fall
// inside it.
void NinePatch::calculateMargin(float borderWidth, float borderHeight) {
    mMarginU = (mURight - mULeft) * borderWidth / mWidth;
    mMarginV = (mVBottom - mVTop) * borderHeight / mHeight;
}

void NinePatch::setUVbounds(float uLeft, float uRight, float vTop, float vBottom) {
    mULeft = uLeft;
    mURight = uRight;
    mVTop = vTop;
    mVBottom = vBottom;
}

void NinePatch::createIndexedMeshUsingTriStrips(bool useColors) {
    const float w = mWidth;
    const float h = mHeight;
    const float fx = mBorderFracX;
    const float fy = mBorderFracY;
    // Column positions run left to right and row positions top to bottom. Width 200 with border 20
    // gives fx = 0.1 and columns at -100, -80, 80 and 100; at width 400 fx is 0.05 and the columns
    // are -200, -180, 180 and 200, so the border stays 20 wide.
    const float x[kColumns] = {-w / 2, -w / 2 + w * fx, w / 2 - w * fx, w / 2};
    // Set 0 uses the fractions of construction time, while set 2 below uses the current ones.
    // After growing from width 200 to 400 with border 20, set 0 still has its inner columns at 0.1
    // and 0.9, but set 2 has them at 0.05 and 0.95.
    const float s0[kColumns] = {0, mBorderFracX0, 1 - mBorderFracX0, 1};
    const float s1[kColumns] = {mULeft, mULeft + mMarginU, mURight - mMarginU, mURight};
    const float s2[kColumns] = {0, fx, 1 - fx, 1};
    const float y[kRows] = {h / 2, h / 2 - h * fy, -h / 2 + h * fy, -h / 2};
    const float t0[kRows] = {0, mBorderFracY0, 1 - mBorderFracY0, 1};
    const float t1[kRows] = {mVTop, mVTop + mMarginV, mVBottom - mMarginV, mVBottom};
    const float t2[kRows] = {0, fy, 1 - fy, 1};
    static constexpr float kWhite[4] = {1, 1, 1, 1};

    for (int row = 0; row < mRows; ++row) {
        for (int col = 0; col < mColumns; ++col) {
            const int vertex = row * mColumns + col;
            float* v = mVertices + vertex * kFloatsPerVertex;
            v[kPositionOffset] = x[col];
            v[kPositionOffset + 1] = y[row];
            v[kPositionOffset + 2] = 0;
            v[kNormalOffset] = 0;
            v[kNormalOffset + 1] = 0;
            v[kNormalOffset + 2] = 1;
            // All vertex floats are rewritten here, colours included, so the set colours have to
            // come from mColors; what setColorArray() wrote into the vertices is overwritten.
            std::memcpy(v + kColorOffset, useColors ? mColors + 4 * vertex : kWhite,
                        4 * sizeof(float));
            v[kTexCoord0Offset] = s0[col];
            v[kTexCoord0Offset + 1] = t0[row];
            v[kTexCoord1Offset] = s1[col];
            v[kTexCoord1Offset + 1] = t1[row];
            v[kTexCoord2Offset] = s2[col];
            v[kTexCoord2Offset + 1] = t2[row];
        }
    }

    // One strip down the rows: each pair of neighbouring rows contributes, column by column,
    // the vertex above and the one below.
    int i = 0;
    // Row pair k = 1 gives 0, 4, 1, 5, 2, 6, 3, 7 and k = 2 goes on with 4, 8, 5, 9 and so on,
    // eight entries for each of the three pairs. The joining triangles come from the seams:
    // entries 6 to 8 are 3, 7, 4 and entries 7 to 9 are 7, 4, 8.
    for (int k = 1; k < mRows; ++k) {
        for (int col = 0; col < mColumns; ++col) {
            mIndices[i++] = static_cast<uint16_t>((k - 1) * mColumns + col);
            mIndices[i++] = static_cast<uint16_t>(k * mColumns + col);
        }
    }
}

// The array must hold 64 floats, four for each of the 16 vertices; its length cannot be checked
// here. The colours go to two places: into the current vertices, so that no rebuild is needed, and
// into mColors for later rebuilds.
void NinePatch::setColorArray(const float* colors) {
    if (!mLive || colors == nullptr) return;
    for (int vertex = 0; vertex < mNumVertices; ++vertex) {
        std::memcpy(mVertices + vertex * kFloatsPerVertex + kColorOffset, colors + 4 * vertex,
                    4 * sizeof(float));
    }
    std::memcpy(mColors, colors, sizeof mColors);
    mHasColors = true;
}

// ---------------------------------------------------------------- GL buffer

void NinePatch::populateBuffer() {
    // Bound and buffer are refreshed together, so that a resized panel is not judged by the extent
    // of its former size.
    if (!mLive) return;
    uploadVertices();
    glErrorCheck("NinePatch.populateBuffer()");
    recomputeBound();
}

// ---------------------------------------------------------------- drawing

void NinePatch::draw(Shape3D* shape, Camera* camera, int pass) {
    ShaderState* shader = static_cast<ShaderState*>(shape->getState(STATE_SHADER, pass));
    if (shader == nullptr) {
        loge_impl(kTag, "Shader state = NULL");
        return;
    }
    if (camera == nullptr) {
        loge_impl(kTag, "Camera = NULL");
        return;
    }
    // Without a bound buffer the attribute offsets would be read as client addresses.
    if (!mLive) {
        loge_impl(kTag, "Geometry is not live");
        return;
    }

    const RenderManager* renderManager = shape->getRenderManager();
    // The shadow path is taken only after the null and live checks above, so drawLean() can rely
    // on a shader, a camera and a live buffer. A shape without a render manager takes the direct
    // path.
    if (GlStateShadow* lean = renderManager != nullptr ? renderManager->activeShadow() : nullptr) {
        drawLean(shape, camera, pass, *shader, *lean);
        return;
    }

    // The world transform stands on the right, so a vertex is moved into the world first and then
    // projected.
    mMvpMatrix = *camera->getViewProjectionMatrix() * *shape->getWorldTransform();
    // The buffer has to be bound before the pointArray() calls, because GL records the currently
    // bound array buffer with each attribute pointer.
    glBindBuffer(GL_ARRAY_BUFFER, mVbo);
    glErrorCheck("NinePatch::draw BindingBuffer");
    glUniformMatrix4fv(shader->locations.mvpMatrixLoc, 1, GL_FALSE, mMvpMatrix.m);
    glErrorCheck("NinePatch::draw Setting MVPMatrix");

    // Every nine-patch input is fed whatever the shader type says it accepts.
    enableAttribute(shader->locations.positionLoc);
    enableAttribute(shader->locations.texCoord0Loc);
    enableAttribute(shader->locations.texCoord1Loc);
    enableAttribute(shader->locations.texCoord2Loc);
    enableAttribute(shader->locations.normalLoc);
    enableAttribute(shader->locations.colorLoc);
    glErrorCheck("NinePatch::draw Enabling Vertex Attributes");

    pointArray(shader->locations.positionLoc, 3, kPositionOffset,
               "NinePatch::draw Setting Vertex Attrib Pointers 1");
    pointArray(shader->locations.normalLoc, 3, kNormalOffset,
               "NinePatch::draw Setting Vertex Attrib Pointers 2");
    pointArray(shader->locations.colorLoc, 4, kColorOffset,
               "NinePatch::draw Setting Vertex Attrib Pointers 3");
    pointArray(shader->locations.texCoord0Loc, 2, kTexCoord0Offset,
               "=================NinePatch::draw Setting Vertex Attrib Pointers "
               "4======================");
    pointArray(shader->locations.texCoord1Loc, 2, kTexCoord1Offset,
               "===============NinePatch::draw Setting Vertex Attrib Pointers "
               "5=======================");
    pointArray(shader->locations.texCoord2Loc, 2, kTexCoord2Offset,
               "===============NinePatch::draw Setting Vertex Attrib Pointers "
               "6=======================");

    // The generated strip never fails this; an index past the buffer would have GL read
    // beyond the 16 vertices, so such a strip is reported and not drawn.
    bool indicesInRange = true;
    for (int i = 0; i < mNumIndices; ++i) {
        if (mIndices[i] >= mNumVertices) {
            loge_impl(kTag, "Error in pIndex[%d] = %d, range is 0 to %d", i, mIndices[i],
                      mNumVertices);
            indicesInRange = false;
        }
    }

    if (indicesInRange) {
        shader->setShaderConstants(shape, camera, pass);
        // The indices are read from client memory: no element buffer is bound.
        glDrawElements(mMode, mNumIndices, GL_UNSIGNED_SHORT, mIndices);
        glErrorCheck("=====================DrawElements======================");
    }

    // In OpenGL ES 2 the enabled arrays are context state, not part of this geometry. Left on,
    // they would still be enabled for the next draw, whatever it binds. This also runs when a bad
    // index prevented the draw.
    disableAttribute(shader->locations.positionLoc);
    disableAttribute(shader->locations.texCoord0Loc);
    disableAttribute(shader->locations.texCoord1Loc);
    disableAttribute(shader->locations.texCoord2Loc);
    disableAttribute(shader->locations.normalLoc);
    disableAttribute(shader->locations.colorLoc);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Feeds the same matrix and six inputs as draw(), but binds through the shadow and makes no
// glErrorCheck() calls. It also does not unbind the vertex buffer at the end. Buffer binds added
// here should go through lean too, so that its record matches what GL has bound.
void NinePatch::drawLean(Shape3D* shape, Camera* camera, int pass, ShaderState& shader,
                         GlStateShadow& lean) {
    mMvpMatrix = *camera->getViewProjectionMatrix() * *shape->getWorldTransform();
    lean.bindArrayBuffer(mVbo);
    glUniformMatrix4fv(shader.locations.mvpMatrixLoc, 1, GL_FALSE, mMvpMatrix.m);
    const ProgramLocations& at = shader.locations;
    lean.beginArrays();
    lean.array(at.positionLoc, 3, GL_FLOAT, kStrideBytes, attribOffset(kPositionOffset));
    lean.array(at.normalLoc, 3, GL_FLOAT, kStrideBytes, attribOffset(kNormalOffset));
    lean.array(at.colorLoc, 4, GL_FLOAT, kStrideBytes, attribOffset(kColorOffset));
    lean.array(at.texCoord0Loc, 2, GL_FLOAT, kStrideBytes, attribOffset(kTexCoord0Offset));
    lean.array(at.texCoord1Loc, 2, GL_FLOAT, kStrideBytes, attribOffset(kTexCoord1Offset));
    lean.array(at.texCoord2Loc, 2, GL_FLOAT, kStrideBytes, attribOffset(kTexCoord2Offset));
    for (int i = 0; i < mNumIndices; ++i) {
        if (mIndices[i] >= mNumVertices) {
            loge_impl(kTag, "Error in pIndex[%d] = %d, range is 0 to %d", i, mIndices[i],
                      mNumVertices);
            // The array sequence opened by beginArrays() is closed on this early exit as well as
            // on the normal path.
            lean.endArrays();
            return;
        }
    }
    shader.setShaderConstants(shape, camera, pass);
    lean.endArrays();
    // The indices are read from client memory: no element buffer may be bound.
    lean.bindElementBuffer(0);
    glDrawElements(mMode, mNumIndices, GL_UNSIGNED_SHORT, mIndices);
}

// ---------------------------------------------------------------- picking

void NinePatch::writeVertexRecord(int vertex, float* out) const {
    const float* v = mData + vertex * kFloatsPerVertex;
    out[0] = v[kPositionOffset];
    out[1] = v[kPositionOffset + 1];
    out[2] = v[kPositionOffset + 2];
    out[3] = v[kTexCoord1Offset];
    out[4] = v[kTexCoord1Offset + 1];
}

bool NinePatch::getTriangle(int t, float* out, int o0, int o1, int o2) const {
    return getTriangleStrip(t, out, o0, o1, o2);
}

bool NinePatch::getTriangleStrip(int t, float* out, int o0, int o1, int o2) const {
    // Triangle t uses entries t to t + 2, so the last valid t is mNumIndices - 3, which is 21 for
    // 24 entries.
    if (out == nullptr || t < 0 || t >= mNumIndices - 2) return false;
    // GL flips every odd triangle of a strip to keep the winding of the even ones.
    const bool odd = (t & 1) != 0;
    // The strip starts 0, 4, 1, 5. Triangle 0 is 0, 4, 1; triangle 1 swaps its first two entries
    // and becomes 1, 4, 5, which turns the same way.
    const int v0 = mIndices[odd ? t + 1 : t];
    const int v1 = mIndices[odd ? t : t + 1];
    const int v2 = mIndices[t + 2];
    // All three vertices are checked before the first record is written, so a rejected triangle
    // leaves out untouched.
    if (v0 >= mNumVertices || v1 >= mNumVertices || v2 >= mNumVertices) return false;
    writeVertexRecord(v0, out + o0);
    writeVertexRecord(v1, out + o1);
    writeVertexRecord(v2, out + o2);
    return true;
}

void NinePatch::initializeTriangleBuffer() {
    if (mMode != GL_TRIANGLE_STRIP || mData == nullptr || mTriangles != nullptr) return;
    // If the allocation fails, mTriangles stays null and the next pick tries again.
    mTriangles.reset(new (std::nothrow) float[kTrianglesInStrip * kTriangleRecordFloats]);
    if (mTriangles == nullptr) return;
    int written = 0;
    for (int t = 0; t < kTrianglesInStrip; ++t) {
        const int o = written * kTriangleRecordFloats;
        // Records are placed by the number written, not by t, so a rejected triangle leaves no gap
        // and mNumTriangles matches the filled part of the list.
        if (getTriangle(t, mTriangles.get(), o, o + kVertexRecordFloats,
                        o + 2 * kVertexRecordFloats)) {
            ++written;
        }
    }
    mNumTriangles = written;
}

bool NinePatch::intersect(vector3 origin, vector3 direction, float* uvt, float* point) {
    // The list is built by the first pick that needs it and reused until dropTriangles(). The
    // count test then covers a list that could not be built or came out empty.
    if (mTriangles == nullptr) initializeTriangleBuffer();
    if (mNumTriangles < 1) return false;
    return intersectTriangleList(mTriangles.get(), mNumTriangles, origin, direction, uvt, point);
}

bool NinePatch::intersectNearest(vector3 origin, vector3 direction, float* uvt, float* point) {
    if (mTriangles == nullptr) initializeTriangleBuffer();
    if (mNumTriangles < 1) return false;
    return intersectTriangleListNearest(mTriangles.get(), mNumTriangles, origin, direction, uvt,
                                        point);
}
