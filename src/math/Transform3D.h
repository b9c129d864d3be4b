// Decomposed transform in which nodes hold their local and world transforms: a general 3x3
// linear part (column-major, not necessarily orthonormal), a per-axis scale kept apart from
// it, a translation, and flags naming the parts that are not neutral. With flags 0 the
// transform is the identity and multiply() does not read the other fields.
//
// Whoever writes a part sets its bit by exact comparison with the neutral value (1.0 / 0.0).
#pragma once

#include <cstdint>

#include "math/Matrix4x4.h"

struct Transform3D {
    static constexpr uint32_t ROTATION = 1u;     // rotation is not the identity
    static constexpr uint32_t SCALE = 2u;        // scale is not (1, 1, 1)
    static constexpr uint32_t TRANSLATION = 4u;  // translation is not (0, 0, 0)

    float rotation[9];
    float translation[3];
    float scale[3];
    uint32_t flags;

    // Identity rotation, zero translation, unit scale, flags 0.
    static Transform3D neutral();

    // out = this o b (b applied first); out may be this or b. Composes the scale as a separate
    // per-axis factor applied after the rotation, which is exact only for uniform scales.
    void multiply(const Transform3D& b, Transform3D& out) const;

    // Column c is rotation column c times scale[c] (scale before rotation), translation in
    // 12..14. Reads the fields whatever the flags say.
    matrix4x4 toMatrix4x4() const;
};

// Nodes and the managed side exchange this as 16 consecutive words.
static_assert(sizeof(Transform3D) == 16 * 4, "Transform3D must stay 16 words");
