// Decomposed transform in which nodes hold their local and world transforms: a general 3x3
// linear part (column-major, not necessarily orthonormal), a per-axis scale kept apart from
// it, a translation, and flags naming the parts that are not neutral. With flags 0 the
// transform is the identity and multiply() does not read the other fields.
//
// Whoever writes a part sets its bit by exact comparison with the neutral value (1.0 / 0.0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // The same product written straight into out, which must be neither a nor b: the per-node
    // step of the transform update, where a copy through a temporary would cost more than the
    // arithmetic.
    static inline void compose(const Transform3D& a, const Transform3D& b, Transform3D& out);

    // Column c is rotation column c times scale[c] (scale before rotation), translation in
    // 12..14. Reads the fields whatever the flags say.
    matrix4x4 toMatrix4x4() const;
    inline void toMatrix4x4(matrix4x4& out) const;

    inline void setNeutral();

private:
    // A rotation column and the word after it (the next column's first, or translation[0]
    // after the last): four lanes of the compiler's vector type.
    typedef float Column __attribute__((vector_size(16)));
    // By reference, never by value: a 32-bit build without SSE passes vectors another way.
    static inline void loadColumn(const Transform3D& t, int c, Column& out);
    static inline void storeColumn(Transform3D& t, int c, const Column& value);
};

inline void Transform3D::loadColumn(const Transform3D& t, int c, Column& out) {
    std::memcpy(&out, reinterpret_cast<const unsigned char*>(&t) + 3 * sizeof(float) * c,
                sizeof out);
}

inline void Transform3D::storeColumn(Transform3D& t, int c, const Column& value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&t) + 3 * sizeof(float) * c, &value, sizeof value);
}

inline void Transform3D::setNeutral() {
    for (float& e : rotation) e = 0.0f;
    rotation[0] = rotation[4] = rotation[8] = 1.0f;
    translation[0] = translation[1] = translation[2] = 0.0f;
    scale[0] = scale[1] = scale[2] = 1.0f;
    flags = 0;
}

inline void Transform3D::compose(const Transform3D& a, const Transform3D& b, Transform3D& out) {
    if (a.flags == 0) {
        if (b.flags == 0) {
            out.setNeutral();
        } else {
            out = b;
        }
        return;
    }
    if (b.flags == 0) {
        out = a;
        return;
    }
    for (int i = 0; i < 3; ++i) out.scale[i] = a.scale[i] * b.scale[i];

    const bool aRotates = (a.flags & ROTATION) != 0;
    const bool bRotates = (b.flags & ROTATION) != 0;
    if (aRotates && bRotates) {
        // Column by column in four lanes: each lane computes what the scalar expression
        // l[row] * r[3c] + l[3 + row] * r[3c + 1] + l[6 + row] * r[3c + 2] does, in the same
        // order, so the result is the same to the bit.
        Column l0, l1, l2;
        loadColumn(a, 0, l0);
        loadColumn(a, 1, l1);
        loadColumn(a, 2, l2);
        const float* r = b.rotation;
        Column product[3];
        for (int c = 0; c < 3; ++c) {
            product[c] = l0 * r[3 * c] + l1 * r[3 * c + 1] + l2 * r[3 * c + 2];
        }
        // In order: the fourth lane of each store falls on the next column, or on the first
        // translation word, which is written below in every case.
        for (int c = 0; c < 3; ++c) storeColumn(out, c, product[c]);
    } else if (aRotates || bRotates) {
        const float* source = aRotates ? a.rotation : b.rotation;
        for (int i = 0; i < 9; ++i) out.rotation[i] = source[i];
    } else {
        for (float& e : out.rotation) e = 0.0f;
        out.rotation[0] = out.rotation[4] = out.rotation[8] = 1.0f;
    }

    if (b.flags & TRANSLATION) {
        const float x = b.translation[0], y = b.translation[1], z = b.translation[2];
        if (aRotates) {
            const float* m = a.rotation;
            out.translation[0] = m[0] * x + m[3] * y + m[6] * z;
            out.translation[1] = m[1] * x + m[4] * y + m[7] * z;
            out.translation[2] = m[2] * x + m[5] * y + m[8] * z;
        } else {
            out.translation[0] = x;
            out.translation[1] = y;
            out.translation[2] = z;
        }
        if (a.flags & SCALE) {
            for (int i = 0; i < 3; ++i) out.translation[i] *= a.scale[i];
        }
    } else {
        out.translation[0] = out.translation[1] = out.translation[2] = 0.0f;
    }
    if (a.flags & TRANSLATION) {
        for (int i = 0; i < 3; ++i) out.translation[i] += a.translation[i];
    }
    out.flags = a.flags | b.flags;
}

inline void Transform3D::toMatrix4x4(matrix4x4& out) const {
    float* m = out.m;
    const bool unitScale = scale[0] == 1.0f && scale[1] == 1.0f && scale[2] == 1.0f;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            m[4 * c + r] = unitScale ? rotation[3 * c + r] : rotation[3 * c + r] * scale[c];
        }
        m[4 * c + 3] = 0.0f;
    }
    m[12] = translation[0];
    m[13] = translation[1];
    m[14] = translation[2];
    m[15] = 1.0f;
}

// Nodes and the managed side exchange this as 16 consecutive words, the rotation first (where
// loadColumn() and storeColumn() find it).
static_assert(sizeof(Transform3D) == 16 * 4, "Transform3D must stay 16 words");
static_assert(offsetof(Transform3D, rotation) == 0, "the rotation must open the transform");
