// Plain float vectors in which the library speaks geometry. They are aggregates on purpose:
// brace-initialised, copied member-wise, never allocated on their own.
#pragma once

struct matrix3x3;
struct matrix4x4;

struct vector2 {
    float x, y;
};

struct vector3 {
    float x, y, z;

    // Transposed product: out[i] = sum_j m[3i + j] * v[j], i.e. the vector taken as a row.
    vector3 operator*(const matrix3x3& m) const;
    // Same product in place; all three inputs are read before anything is written.
    vector3& operator*=(const matrix3x3& m);
};

struct vector4 {
    float x, y, z, w;

    // Transposed product, as for vector3: out[i] = sum_j m[4i + j] * v[j].
    vector4 operator*(const matrix4x4& m) const;

    // Unit axes as homogeneous directions (w = 0). Constant-initialised, so they are ready
    // before any code of the library runs.
    static const vector4 X;
    static const vector4 Y;
    static const vector4 Z;
};

// out = in / |in|. The root is taken in double precision; a zero vector is not guarded
// against and yields non-finite components.
void Vec3NormalizeF(vector3& out, const vector3& in);
float Vec3DotProductF(const vector3& a, const vector3& b);
// out = a x b; out may be a or b.
void Vec3CrossProductF(vector3& out, const vector3& a, const vector3& b);
