// A frustum divided into rows x columns pick regions by rows - 1 horizontal and columns - 1
// vertical planes through the eye. Region answers are bit masks: cell (row, column) is bit
// row * columns + column, row 0 the top band and column 0 the left one as seen through the
// camera. Only the first 32 cells have a bit; cells beyond bit 31 are never reported, so a
// caller that needs every cell must keep rows * columns within fitsRegionMask. A grid with no
// cells (rows or columns <= 0) always answers 0.
//
// The grid size is fixed at construction; the object owns its dividing planes, which get
// their geometry at setCamDef (the same lifecycle as FrustumG).
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/spatial/FrustumG.h"

class FrustumRegionNxM : public FrustumG {
public:
    static constexpr int kMaxRegions = 32;
    static bool fitsRegionMask(int rows, int columns);

    FrustumRegionNxM(int rows, int columns);
    ~FrustumRegionNxM() override;

    void setCamDef(vector3 const& position, vector3 const& lookAt, vector3 const& up) override;

    // Writes the one-bit value of the cell the point projects into, whether or not the point
    // is inside the frustum (the six planes are not consulted); always returns INSIDE.
    int pointInFrustum(vector3 const& p, int& region) override;
    // Returns the six-plane classification and writes the cells the sphere reaches into, or 0
    // when it is OUTSIDE.
    int sphereInFrustum(vector3 const& center, float radius, int& region) override;
    using FrustumG::pointInFrustum;
    using FrustumG::sphereInFrustum;

    // Single-band steps of the two region tests. i counts columns from the left, j horizontal
    // bands from the bottom; plane is the dividing plane on the band's far side (right or
    // upper), null for the last band. The point forms OR the band's cells into mask and answer
    // whether the point lies in the band. The sphere forms OR the band's cells when the sphere
    // reaches into it and answer whether it lies entirely below the plane, which ends the scan.
    bool pointInVertRegion(int i, Plane* plane, vector3 const& p, int& mask) const;
    bool pointInHorizRegion(int j, Plane* plane, vector3 const& p, int& mask) const;
    bool sphereInVertRegion(int i, Plane* plane, vector3 const& center, float radius,
                            int& mask) const;
    bool sphereInHorizRegion(int j, Plane* plane, vector3 const& center, float radius,
                             int& mask) const;

    // Cells of column i (every row) and of row r (every column); 0 outside the grid.
    int columnMask(int i) const;
    int rowMask(int r) const;

    // Dividing planes, owned and written only by setCamDef: columns - 1 left to right with
    // normals pointing right, and rows - 1 bottom to top with normals pointing up; null when
    // there are none.
    const Plane* vertPlanes() const { return mVertPlanes.get(); }
    const Plane* horizPlanes() const { return mHorizPlanes.get(); }
    int rows() const { return mRows; }
    int columns() const { return mColumns; }

private:
    std::unique_ptr<Plane[]> mVertPlanes;
    std::unique_ptr<Plane[]> mHorizPlanes;
    int mRows;
    int mColumns;
};
