/*
 * Finds which cells of a screen grid a point or sphere falls into. setCamDef lets the base class
 * place the corners, then spans the dividing planes between them. The region tests walk the
 * columns from the left and the rows from the bottom, one band at a time, collecting a mask of
 * whole columns and a mask of whole rows. The AND of the two masks gives the cells.
 */
#include "geometry/spatial/FrustumRegionNxM.h"

#include <cstdint>

#include "geometry/spatial/SpatialVector.h"

using spatial::add;
using spatial::scaled;
using spatial::sub;

namespace {

// Point k of n equal steps from a to b; the step is taken per component first so the dividing
// lines fall on the same floats however many there are.
vector3 stepAlong(vector3 const& a, vector3 const& b, int k, int n) {
    const float count = static_cast<float>(n);
    const vector3 step = sub(b, a);
    // From x = -2 to 2 in 4 steps the unit is 1, so point 1 lies at x = -1.
    const vector3 unit{step.x / count, step.y / count, step.z / count};
    return add(a, scaled(unit, static_cast<float>(k)));
}

}  // namespace

bool FrustumRegionNxM::fitsRegionMask(int rows, int columns) {
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int.
    return static_cast<int64_t>(rows) * static_cast<int64_t>(columns) <= kMaxRegions;
}

FrustumRegionNxM::FrustumRegionNxM(int r, int c) : mRows(r), mColumns(c) {
    // A direction with a single band, or none, keeps a null array, which setCamDef checks before
    // filling it.
    if (mColumns > 1) mVertPlanes.reset(new Plane[mColumns - 1]);
    if (mRows > 1) mHorizPlanes.reset(new Plane[mRows - 1]);
}

FrustumRegionNxM::~FrustumRegionNxM() = default;

void FrustumRegionNxM::setCamDef(vector3 const& position, vector3 const& lookAt,
                                 vector3 const& up) {
    // Must run first, since the dividing planes are interpolated from the corners it computes.
    FrustumG::setCamDef(position, lookAt, up);

    // Each dividing plane runs through the eye: two points on the near rectangle and one on the
    // far one, ordered so that the normal points right (vertical) or up (horizontal).
    if (mVertPlanes) {
        for (int k = 1; k < mColumns; ++k) {
            mVertPlanes[k - 1].set3Points(
                stepAlong(nearTopLeft(), nearTopRight(), k, mColumns),
                stepAlong(nearBottomLeft(), nearBottomRight(), k, mColumns),
                stepAlong(farBottomLeft(), farBottomRight(), k, mColumns));
        }
    }
    if (mHorizPlanes) {
        // k counts the dividing lines from the top; the array runs from the bottom one.
        for (int k = 1; k < mRows; ++k) {
            // With 4 rows, the top line (k = 1) goes to index 2 and the bottom line (k = 3) to
            // index 0.
            mHorizPlanes[mRows - 1 - k].set3Points(
                stepAlong(nearTopLeft(), nearBottomLeft(), k, mRows),
                stepAlong(nearTopRight(), nearBottomRight(), k, mRows),
                stepAlong(farTopRight(), farBottomRight(), k, mRows));
        }
    }
    // The base call drew its revision before the dividing planes moved, so another is needed to
    // name the finished grid.
    noteGeometryChanged();
}

int FrustumRegionNxM::columnMask(int i) const {
    if (i < 0 || i >= mColumns) return 0;
    uint32_t mask = 0;
    for (int r = 0; r < mRows; ++r) {
        const int64_t bit = static_cast<int64_t>(r) * mColumns + i;
        // Bits only rise with r, so no later row can fit either. In a grid of 3 rows and 4
        // columns, column 1 gives bits 1, 5 and 9, or 0x222.
        if (bit >= kMaxRegions) break;
        mask |= 1u << bit;
    }
    // With cell 31 set the int is negative, so callers should test for bits or non-zero, not for a
    // value above 0.
    return static_cast<int>(mask);
}

int FrustumRegionNxM::rowMask(int r) const {
    if (r < 0 || r >= mRows || mColumns <= 0) return 0;
    const int64_t first = static_cast<int64_t>(r) * mColumns;
    if (first >= kMaxRegions) return 0;
    // Cuts off a row that runs past the last bit: with 10 columns, row 3 starts at bit 30 and
    // keeps 2 cells. A full run of 32 is spelled out below because shifting a 32-bit value by 32
    // is undefined.
    const int64_t bits = mColumns < kMaxRegions - first ? mColumns : kMaxRegions - first;
    const uint32_t run = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    return static_cast<int>(run << first);
}

bool FrustumRegionNxM::pointInVertRegion(int i, Plane* plane, vector3 const& p, int& mask) const {
    // A point exactly on the dividing plane moves on to the next band. The last band has no plane
    // and accepts whatever reaches it, which is what ends the caller's unbounded loop.
    if (plane != nullptr && !(plane->distance(p) < 0.0f)) return false;
    mask |= columnMask(i);
    return true;
}

bool FrustumRegionNxM::pointInHorizRegion(int j, Plane* plane, vector3 const& p, int& mask) const {
    if (plane != nullptr && !(plane->distance(p) < 0.0f)) return false;
    // Bands count from the bottom but rows from the top: with 3 rows, band 0 is row 2.
    mask |= rowMask(mRows - 1 - j);
    return true;
}

bool FrustumRegionNxM::sphereInVertRegion(int i, Plane* plane, vector3 const& center, float radius,
                                          int& mask) const {
    if (plane == nullptr) {
        mask |= columnMask(i);
        return false;
    }
    const float dist = plane->distance(center);
    // The scan gets here only if the sphere was not wholly left of the previous plane, so reaching
    // left of this one puts it in column i. With radius 1 and distances 0.5 and -3 to the first
    // two planes, columns 0 and 1 are marked and the scan stops.
    if (dist < radius) mask |= columnMask(i);
    return dist < -radius;
}

bool FrustumRegionNxM::sphereInHorizRegion(int j, Plane* plane, vector3 const& center, float radius,
                                           int& mask) const {
    if (plane == nullptr) {
        mask |= rowMask(mRows - 1 - j);
        return false;
    }
    const float dist = plane->distance(center);
    if (dist < radius) mask |= rowMask(mRows - 1 - j);
    return dist < -radius;
}

int FrustumRegionNxM::pointInFrustum(vector3 const& p, int& region) {
    // A grid without dividing planes() in a direction is one band: the scan ends at once.
    int columnBits = 0;
    for (int i = 0;; ++i) {
        Plane* plane = i < mColumns - 1 ? &mVertPlanes[i] : nullptr;
        if (pointInVertRegion(i, plane, p, columnBits)) break;
    }
    int rowBits = 0;
    for (int j = 0;; ++j) {
        Plane* plane = j < mRows - 1 ? &mHorizPlanes[j] : nullptr;
        if (pointInHorizRegion(j, plane, p, rowBits)) break;
    }
    // In a grid of 3 rows and 4 columns, column 2 (0x444) and row 1 (0x0F0) share only bit 6, or
    // 0x040.
    region = columnBits & rowBits;
    return INSIDE;
}

int FrustumRegionNxM::sphereInFrustum(vector3 const& center, float radius, int& region) {
    const int result = FrustumG::sphereInFrustum(center, radius);
    // Cleared before the early return, so a sphere outside the frustum reports no cells.
    region = 0;
    if (result == OUTSIDE) return result;

    int columnBits = 0;
    for (int i = 0;; ++i) {
        Plane* plane = i < mColumns - 1 ? &mVertPlanes[i] : nullptr;
        // The step returns false for the last band, so the null plane has to end the loop here.
        if (sphereInVertRegion(i, plane, center, radius, columnBits) || plane == nullptr) break;
    }
    int rowBits = 0;
    for (int j = 0;; ++j) {
        Plane* plane = j < mRows - 1 ? &mHorizPlanes[j] : nullptr;
        if (sphereInHorizRegion(j, plane, center, radius, rowBits) || plane == nullptr) break;
    }
    region = columnBits & rowBits;
    return result;
}
