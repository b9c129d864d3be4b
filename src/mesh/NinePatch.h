// A nine-patch panel: a flat width x height rectangle in z = 0, centred on the origin and facing
// +z, cut into 3 x 3 cells by a border whose size in object units does not stretch with the
// panel. It generates its own 4 x 4 vertices and 24-entry index strip, with three texture
// coordinate sets per vertex for the nine-patch shaders and optional per-vertex colours, and
// answers picks with the coordinate inside its texture rectangle.
//
// The object owns all of its data: the vertex and index arrays are fixed-size members and the
// pick list is allocated at the first pick after construction or setSize(). The vertex buffer
// exists only while live; going not live or destroying the object deletes it, in the context
// current at that moment. After a context loss the name is forgotten without a GL call and the
// panel is not live; setLive(true) uploads its vertices again.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

#include "mesh/VertexBufferGeometry.h"

class GlStateShadow;
class ShaderState;

class NinePatch : public VertexBufferGeometry {
public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 4;
    static constexpr int kNumVertices = kColumns * kRows;
    // Position 3, normal 3, colour 4, then texture coordinate sets 0, 1 and 2 of 2 floats each.
    static constexpr int kFloatsPerVertex = 16;
    static constexpr int kStrideBytes = 4 * kFloatsPerVertex;
    static constexpr int kNumIndices = 2 * kColumns * (kRows - 1);
    static constexpr int kNumColorFloats = 4 * kNumVertices;
    // Float offsets within a vertex.
    static constexpr int kPositionOffset = 0;
    static constexpr int kNormalOffset = 3;
    static constexpr int kColorOffset = 6;
    static constexpr int kTexCoord0Offset = 10;
    static constexpr int kTexCoord1Offset = 12;
    static constexpr int kTexCoord2Offset = 14;
    // What a width or height that is not positive becomes.
    static constexpr float kFallbackSize = 128.0f;

    // The texture rectangle runs from (uLeft, vTop) at the top-left corner of the panel to
    // (uRight, vBottom) at its bottom-right corner.
    NinePatch(float borderWidth, float borderHeight, float width, float height, float uLeft,
              float uRight, float vTop, float vBottom);
    ~NinePatch() override;

    // ---- generation
    // New size, border and texture rectangle. Texture set 0 keeps the border fractions of
    // construction time; sets 1 and 2 and the positions follow the new ones. Colours that were
    // set stay. Uploads at once and recomputes the bound while live.
    void setSize(float borderWidth, float borderHeight, float width, float height, float uLeft,
                 float uRight, float vTop, float vBottom);
    // The border in texture-rectangle units, from the stored size and bounds.
    void calculateMargin(float borderWidth, float borderHeight);
    // Stores the bounds only; the vertices are rebuilt by the next setSize().
    void setUVbounds(float uLeft, float uRight, float vTop, float vBottom);
    // Rewrites every vertex and the index strip; the colours are the set ones with useColors,
    // white otherwise.
    void createIndexedMeshUsingTriStrips(bool useColors);
    // r, g, b, a for each of the 16 vertices. Taken only while live, and kept for the vertices
    // of later setSize() calls; they reach GL at the next upload (setSize() while live, or going
    // live again), not at this call. While not live the colours are dropped.
    void setColorArray(const float* colors);

    // ---- GL side
    // Copies the 16 vertices into the vertex buffer and recomputes the bound; nothing when not
    // live.
    void populateBuffer() override;
    // Draws the strip with the shape's shader state. Needs a shader with the nine-patch inputs:
    // every attribute the program keeps is fed; those it dropped (location -1) are skipped.
    void draw(Shape3D* shape, Camera* camera, int pass) override;

    // Every vertex carries a colour, white unless a colour array was set.
    bool hasVertexColor() override { return true; }

    // ---- picking. The list holds the 22 triangles of the strip, the two joining triangles of
    // each change of row included, as position and texture set 1: a pick reports the coordinate
    // inside the texture rectangle (uvt[0..1]) and t (uvt[2]), and the hit point.
    bool intersect(vector3 origin, vector3 direction, float* uvt, float* point) override;
    bool intersectNearest(vector3 origin, vector3 direction, float* uvt, float* point) override;
    // Triangle t of the strip as three 5-float records at out + o0, o1, o2 (odd triangles with
    // their first two vertices swapped, as GL draws them); false and nothing written when out
    // is null or t is outside the strip.
    bool getTriangle(int t, float* out, int o0, int o1, int o2) const;
    bool getTriangleStrip(int t, float* out, int o0, int o1, int o2) const;
    void initializeTriangleBuffer();

    // ---- queries
    GLenum getMode() const { return mMode; }
    int getNumStrips() const { return mNumStrips; }
    int getNumIndices() const { return mNumIndices; }
    const float* getVertices() const { return mVertices; }
    // The floats of vertex row * 4 + col.
    const float* getVertex(int row, int col) const {
        return mVertices + (row * mColumns + col) * kFloatsPerVertex;
    }
    const uint16_t* getIndices() const { return mIndices; }
    float getWidth() const { return mWidth; }
    float getHeight() const { return mHeight; }
    float getBorderFracX() const { return mBorderFracX; }
    float getBorderFracY() const { return mBorderFracY; }
    float getBorderFracX0() const { return mBorderFracX0; }
    float getBorderFracY0() const { return mBorderFracY0; }
    float getMarginU() const { return mMarginU; }
    float getMarginV() const { return mMarginV; }
    bool hasColors() const { return mHasColors; }
    const float* getColors() const { return mColors; }

private:
    // Size and fractions shared by the constructor and setSize().
    void storeSize(float borderWidth, float borderHeight, float width, float height);
    void writeVertexRecord(int vertex, float* out) const;
    // draw() with lean's shadow: the same inputs fed through it, no check of its own.
    void drawLean(Shape3D* shape, Camera* camera, int pass, ShaderState& shader,
                  GlStateShadow& lean);

    int mNumStrips = 1;
    GLenum mMode = GL_TRIANGLE_STRIP;
    int mColumns = kColumns;
    int mRows = kRows;
    int mNumIndices = kNumIndices;
    float mVertices[kNumVertices * kFloatsPerVertex] = {};
    uint16_t mIndices[kNumIndices] = {};
    float mBorderFracX = 0;
    float mBorderFracY = 0;
    float mWidth = 0;
    float mHeight = 0;
    float mMarginU = 0;
    float mMarginV = 0;
    float mBorderFracX0 = 0;
    float mBorderFracY0 = 0;
    float mULeft = 0;
    float mVTop = 0;
    float mURight = 0;
    float mVBottom = 0;
    bool mHasColors = false;
    float mColors[kNumColorFloats] = {};
};
