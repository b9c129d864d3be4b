// The math of the library's texts, per family (unlit, nine-patch, sphere map, per-pixel lit,
// per-vertex lit, composite): each case builds the type's program through ShaderState, draws
// one full-window quad with raw GL (known uniforms, small NEAREST textures, constant vertex
// colour), reads the pixels back and compares them with the type's formula evaluated here.
//
// Geometry: the quad spans clip space with MVPMatrix = identity, model z = 0, normal (0, 0, 1),
// g_Texture0 from (0, 0) to (1, 1). MVMatrix moves it to eye-space z = -2 (MVITMatrix stays the
// identity), so the eye-space point of a pixel is (ndc.x, ndc.y, -2). The per-vertex cases put
// the light at the eye: all four corners then see the same light, the interpolated D and S are
// constant and are evaluated at one corner.
//
// Tolerance: 2 of 255 per channel, one for the 8-bit rounding of the framebuffer and one for
// float differences between the driver and this evaluation.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ShadingTestSupport.h"
#include "shading/ShaderState.h"
#include "support/GlContext.h"

namespace {

// ---------------------------------------------------------------- a little vector math

struct V2 {
    // Plain aggregates without constructors, so the formulas below can build vectors from braces
    // in a return or an argument list.
    float x, y;
};
struct V3 {
    float x, y, z;
};
struct V4 {
    float x, y, z, w;
};

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Vector times vector works component by component, as in GLSL. That is how a texel is tinted by a
// light or material colour; a scalar product needs dot().
V3 operator*(V3 a, V3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
V3 operator*(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
V3 operator*(float s, V3 a) {
    return a * s;
}
V3 operator-(V3 a) {
    return {-a.x, -a.y, -a.z};
}
V4 operator+(V4 a, V4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
V4 operator*(V4 a, V4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
V4 operator*(V4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
V4 operator*(float s, V4 a) {
    return a * s;
}
float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(V3 a) {
    return std::sqrt(dot(a, a));
}
// The argument must not be the zero vector: the division by its length would turn the components
// into NaN, and those would run through the whole expected value.
V3 normalize(V3 a) {
    return a * (1.0f / length(a));
}
V4 v4(V3 v, float w) {
    return {v.x, v.y, v.z, w};
}
V3 rgb(V4 v) {
    return {v.x, v.y, v.z};
}
V3 splat3(float s) {
    return {s, s, s};
}
float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}
V4 clamp01(V4 v) {
    return {clamp01(v.x), clamp01(v.y), clamp01(v.z), clamp01(v.w)};
}
// The same definition as GLSL's reflect: i points towards the surface and n must have unit length.
// With n = (0, 0, 1) only the z component changes sign, so (0, 0, -1) comes back as (0, 0, 1).
V3 reflect(V3 i, V3 n) {
    return i - 2.0f * dot(n, i) * n;
}

// ---------------------------------------------------------------- case description

struct Texture {
    int width = 0;  // 0: nothing bound on the unit
    int height = 0;
    // Four bytes per texel and width * height texels. Both sample() and glTexImage2D read that
    // many without checking, so the list has to match the dimensions.
    std::vector<uint8_t> rgba;
    GLenum wrap = GL_CLAMP_TO_EDGE;
};

// A single texel gives the same colour at any coordinate, which takes texture coordinates out of
// the comparison where a case is about something else.
Texture solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {1, 1, {r, g, b, a}};
}

// Rows from the bottom (t = 0) up, as glTexImage2D takes them.
Texture grid(int width, int height, std::vector<uint8_t> rgba, GLenum wrap = GL_CLAMP_TO_EDGE) {
    return {width, height, std::move(rgba), wrap};
}

// GL's NEAREST lookup of the texture at uv.
V4 sample(const Texture& t, V2 uv) {
    // Repeat keeps only the fractional part, so 1.25 and -0.75 both become 0.25. The clamp then
    // holds coordinates at or beyond the edges on the first or last texel: 1.0 in a texture two
    // wide gives index 2, which is cut to 1.
    auto index = [&t](float c, int size) {
        if (t.wrap == GL_REPEAT) c -= std::floor(c);
        return std::min(size - 1, std::max(0, static_cast<int>(std::floor(c * size))));
    };
    // Rows are stored one after the other from t = 0. In a 2x2 texture uv (0.75, 0.25) selects
    // column 1 of row 0, so i = 4 * (0 * 2 + 1) = 4, the second texel of the bottom row.
    const int i = 4 * (index(uv.y, t.height) * t.width + index(uv.x, t.width));
    return {t.rgba[i] / 255.0f, t.rgba[i + 1] / 255.0f, t.rgba[i + 2] / 255.0f,
            t.rgba[i + 3] / 255.0f};
}

struct Uniform {
    // Not owned; the tables here point it at string literals.
    const char* name;
    std::vector<float> values;  // 1..4: float..vec4, 9: mat3, 16: mat4
};

// Matrices are listed column by column, as GL takes them. These two must stay above the tables
// that copy them, because globals of one source file are initialised from top to bottom.
const std::vector<float> kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const std::vector<float> kIdentity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Sent to every program before the case's own; names a program lacks are skipped.
const Uniform kDefaults[] = {
    {"MVPMatrix", kIdentity4},  {"MVMatrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1}},
    {"MVITMatrix", kIdentity3}, {"MMatrix", kIdentity3},
    {"UVMatrix", kIdentity4},   {"Tile1", {1, 1}},
    {"Tile", {1, 1}},           {"ShadowOff", {0, 0}},
    {"PlastoOffset", {0, 0}},
};

// Declared ahead because the function type takes a PixelCase while PixelCase itself stores such a
// function.
struct PixelCase;
using Expectation = V4 (*)(const PixelCase&, V2 ndc, V2 uv);

struct PixelCase {
    const char* name;
    int type;
    std::vector<Texture> textures;  // by unit
    std::vector<Uniform> uniforms;
    V4 vertexColor;
    // Computes the unclamped colour for one pixel; the test clamps it to 0..1 before comparing.
    Expectation expected;
    V2 texCoord1 = {0.5f, 0.5f};  // g_Texture1, the same at every corner
    V2 texCoord2 = {0.5f, 0.5f};  // g_Texture2

    // The value GL ends up with: the case's last setting, else the default.
    const std::vector<float>& values(const char* name) const {
        // Searched from the back so that a later entry wins, just as a later glUniform call
        // overwrites an earlier one. In the alpha-light case Material is listed twice, and the
        // appended one with alpha 0.3 is found first.
        for (auto u = uniforms.rbegin(); u != uniforms.rend(); ++u) {
            if (std::string(u->name) == name) return u->values;
        }
        for (const Uniform& u : kDefaults) {
            if (std::string(u.name) == name) return u.values;
        }
        // Sixteen zeros are enough for the largest reader, mul4(), so a uniform that nobody set
        // can be read through any of the accessors below.
        static const std::vector<float> kZero(16, 0.0f);  // GL's link-time value
        return kZero;
    }
    // These accessors index without a size check: the uniform must be listed with at least as many
    // values as the accessor reads.
    float u1(const char* n) const { return values(n)[0]; }
    V2 u2(const char* n) const { return {values(n)[0], values(n)[1]}; }
    V3 u3(const char* n) const { return {values(n)[0], values(n)[1], values(n)[2]}; }
    V4 u4(const char* n) const {
        const auto& v = values(n);
        return {v[0], v[1], v[2], v[3]};
    }
    // Column-major product: element (r, c) lies at m[4 * c + r]. The UVMatrix {0, 1, 0, 0, -1, 0,
    // ...} takes (0.25, 0) to (0, 0.25), a quarter turn counter-clockwise; with rows and columns
    // swapped it would turn the other way.
    V4 mul4(const char* matrix, V4 v) const {
        const auto& m = values(matrix);
        const float in[4] = {v.x, v.y, v.z, v.w};
        float out[4] = {};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) out[r] += m[4 * c + r] * in[c];
        }
        return {out[0], out[1], out[2], out[3]};
    }
    // The same column-major layout as mul4(), with a stride of three.
    V3 mul3(const char* matrix, V3 v) const {
        const auto& m = values(matrix);
        const float in[3] = {v.x, v.y, v.z};
        float out[3] = {};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) out[r] += m[3 * c + r] * in[c];
        }
        return {out[0], out[1], out[2]};
    }
    V4 tex(int unit, V2 uv) const {
        // The size test covers units past the end of the list, the width test a gap left inside
        // it; bindTextures() leaves both kinds of unit without a texture.
        if (unit >= static_cast<int>(textures.size()) || textures[unit].width == 0) {
            return {0, 0, 0, 1};  // an incomplete texture samples opaque black
        }
        return sample(textures[unit], uv);
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PixelCase. A failing case is then printed by its name rather than as raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

// ---------------------------------------------------------------- the formulas

const V3 kNormal = {0, 0, 1};
// The quad's model z is 0, so the -2 is the translation in the default MVMatrix. Change the two
// together, or the expected lighting no longer belongs to the drawn geometry.
V3 eyePoint(V2 ndc) {
    return {ndc.x, ndc.y, -2.0f};
}

struct PointLight {
    float NdotL;
    float s;  // the highlight before any colouring
};

// Blinn-Phong with everything in eye space. n must have unit length, and neither p nor the light
// may make a normalised vector zero, so p must differ from both the origin and lightPosition.
PointLight pointLight(V3 n, V3 p, V3 lightPosition, float shininess) {
    const V3 L = normalize(lightPosition - p);
    // The eye is the origin of eye space, so the direction to it is simply the negated point.
    const V3 E = -normalize(p);
    const float NdotL = std::max(dot(n, L), 0.0f);
    float s = 0.0f;
    // Without this condition a light behind the surface could still leave a highlight, since the
    // half vector may lean towards the normal even when L does not.
    if (NdotL > 0.0f) s = std::pow(std::max(dot(n, normalize(L + E)), 0.0f), shininess);
    return {NdotL, s};
}

// The per-vertex stage: D = NdotL·LightColor + ambient, S = specularScale·s·LightColor, at the
// corner (1, 1); every corner sees the light at the eye alike.
struct VertexLight {
    // D scales the base texel and S is added as highlight; the formulas differ in what they mask
    // or tint with each.
    V3 D, S;
};
// Only valid for a light that all four corners see alike, such as one at the eye. There L equals
// E, so the highlight is NdotL to the power of the shininess. The corner (1, 1, -2) gives NdotL =
// 2 / sqrt(6) = 0.816, and shininess 4 makes s = 0.444.
VertexLight vertexLight(const PixelCase& c, float specularScale = 1.0f) {
    const PointLight l =
        pointLight(kNormal, eyePoint({1, 1}), rgb(c.u4("LightPosition")), c.u1("cShininess"));
    const V3 lightColor = c.u3("LightColor");
    return {l.NdotL * lightColor + c.u3("ambientColor"), specularScale * l.s * lightColor};
}

V2 centredUv(const PixelCase& c, V2 uv, V2 tile) {
    // Subtracting 0.5 first makes the matrix and the tiling act about the middle of the texture; w
    // = 1 lets a translation in UVMatrix take effect. With tile 2, uv.x = 0.875 becomes 0.375 * 2
    // + 0.5 = 1.25, which repeat wraps to 0.25.
    const V4 w = c.mul4("UVMatrix", {uv.x - 0.5f, uv.y - 0.5f, 0, 1});
    return {w.x * tile.x + 0.5f, w.y * tile.y + 0.5f};
}

// Unlit: t·colour·Material with t read at the UV-transformed, tiled coordinate.
V4 unlit(const PixelCase& c, V2, V2 uv) {
    return c.tex(0, centredUv(c, uv, c.u2("Tile1"))) * c.vertexColor * c.u4("Material");
}

V4 unlitNoTexture(const PixelCase& c, V2, V2) {
    return c.vertexColor * c.u4("Material");
}

// Neither Material nor the vertex colour takes part. The case passes a vertex colour of 0.2, so a
// shader that multiplied by it would miss the expected value clearly.
V4 unlitNoMaterial(const PixelCase& c, V2, V2 uv) {
    return c.tex(0, uv);
}

// The weights add up to 1, so white gives 1 and black gives 0. The texel (200, 100, 50) gives (60
// + 59 + 5.5) / 255 = 0.488.
float luminance(V4 t) {
    return dot(rgb(t), {0.3f, 0.59f, 0.11f});
}

V4 alphaDesat(const PixelCase& c, V2, V2 uv) {
    V4 col = c.tex(0, uv);
    // The texel's own alpha is discarded. The white case stores alpha 0 and the black one 255, so
    // a shader that kept the stored alpha would fail both. White ends at 1 * 0.8 * 0.5 = 0.4 after
    // colour and material.
    col.w = luminance(col);
    return col * c.vertexColor * c.u4("Material");
}

V4 alphaDesatModulate(const PixelCase& c, V2, V2 uv) {
    V4 col = c.tex(0, uv);
    // The inverse of alphaDesat(): dark texels become opaque and bright ones vanish, again without
    // regard to the stored alpha.
    col.w = 1.0f - luminance(col);
    return col * c.vertexColor * c.u4("Material");
}

V4 unlitAdd(const PixelCase& c, V2, V2 uv) {
    const V4 t = c.tex(0, uv), m = c.u4("Material");
    // Material is added to the colour but multiplies the alpha. In the case, green is (0.6 + 0.2)
    // * 0.5 = 0.4 and alpha is 0.8 * 0.5 = 0.4.
    return v4(rgb(t) + rgb(m), t.w * m.w) * c.vertexColor;
}

V4 ninePatch(const PixelCase& c, V2, V2 uv) {
    return c.tex(0, uv) * c.u4("Material");
}

V4 ninePatchNoTexture(const PixelCase& c, V2, V2) {
    return c.vertexColor * c.u4("Material");
}

V4 ninePatchPanel(const PixelCase& c, V2, V2 uv) {
    const V4 m = c.u4("Material");
    // Only the base is tinted, and Material's alpha is held back here because it belongs to the
    // final alpha alone.
    const V4 base = c.tex(0, uv) * v4(rgb(m), 1.0f);
    const V4 top = c.tex(1, uv);
    V4 out = top * top.w + base * (1.0f - top.w);
    // Replaces the alpha that the blend produced, so it has to follow it. The top layer's alpha
    // acts only as blend weight: the result is 200 / 255 * 0.6 = 0.47 whatever the top holds.
    out.w = base.w * m.w;
    return out;
}

// Sphere map, evaluated at the pixel's own model point. The texts reflect per vertex and
// interpolate; the cases are laid out so that both land in the same environment texel.
V4 sphereMap(const PixelCase& c, V2 ndc, V2 uv) {
    // The direction runs from the eye to the point. With the eye at (-100, 0, 10) it is about
    // (0.995, 0, -0.1) at the centre; the reflection keeps x, so the map is read at s = 0.998 and
    // t = 0.5, the right texel of the middle row.
    const V3 e = normalize(V3{ndc.x, ndc.y, 0.0f} - c.u3("EyePosModel"));
    const V3 r = c.mul3("MMatrix", reflect(e, kNormal));
    const V4 t = c.tex(0, uv);
    const V4 env = c.tex(1, {r.x * 0.5f + 0.5f, r.y * 0.5f + 0.5f});
    // The sum is clamped before the tint. A sum of 1.4 under a vertex colour of 0.6 gives 0.6,
    // whereas clamping afterwards would leave 0.84.
    V4 out = clamp01(t + env) * c.vertexColor;
    // Neither the environment nor the vertex colour reaches the alpha, which stays that of the
    // base texel.
    out.w = t.w;
    return out;
}

// Per pixel: the light step at the pixel's eye-space point; the ambient colour counts twice.
V4 phong(const PixelCase& c, V2 ndc, V2 uv) {
    const V4 t = c.tex(0, uv), m = c.u4("Material");
    const V3 lightColor = c.u3("LightColor"), ambient = c.u3("ambientColor");
    const PointLight l =
        pointLight(kNormal, eyePoint(ndc), rgb(c.u4("LightPosition")), c.u1("cShininess"));
    const V3 D = l.NdotL * lightColor + ambient;
    // The highlight is added after the texel, so the texture does not tint it. The light colour
    // then multiplies the sum once more: the diffuse part carries it squared, the highlight once.
    const V3 color = rgb(t) * (D + ambient) + splat3(l.s);
    return v4(color * lightColor * rgb(m), t.w * m.w);
}

// The light behind the surface: no highlight, D = ambient, so rgb = t·2·ambient·light·material.
V4 phongLightBehind(const PixelCase& c, V2, V2 uv) {
    const V4 t = c.tex(0, uv), m = c.u4("Material");
    // Written without pointLight(), so the case tests the back-facing branch against a closed
    // form. For red this is 180 * 2 * 0.1 * 0.9 * 0.9 = 29.2 of 255.
    return v4(rgb(t) * 2.0f * c.u3("ambientColor") * c.u3("LightColor") * rgb(m), t.w * m.w);
}

V4 phongSpecMask(const PixelCase& c, V2 ndc, V2 uv) {
    const V4 t = c.tex(0, uv), mask = c.tex(1, uv);
    const PointLight l =
        pointLight(kNormal, eyePoint(ndc), rgb(c.u4("LightPosition")), c.u1("cShininess"));
    // Unlike phong(), the ambient colour counts once and the light colour only multiplies the
    // finished sum. The mask scales the highlight per channel, so its blue of 0 removes the
    // highlight from blue.
    const V3 color = rgb(t) * (splat3(l.NdotL) + c.u3("ambientColor")) + l.s * rgb(mask);
    return v4(color, t.w) * v4(c.u3("LightColor"), 1.0f) * c.u4("Material");
}

V4 phongAtten(const PixelCase& c, V2 ndc, V2 uv) {
    const V3 p = eyePoint(ndc), lp = rgb(c.u4("LightPosition"));
    // The factor is 100 divided by the distance, so it brightens below 100 units. The case's light
    // at z = 48 is 50 units from the surface at z = -2, which makes it 2 at the centre.
    const float a = 1.0f / (length(p - lp) * 0.01f);
    const float NdotL = std::max(dot(kNormal, normalize(lp - p)), 0.0f);
    // The attenuation scales alpha as well as colour: 128 / 255 * 2 is about 1.004, which the
    // comparison clamps to 1. No highlight or ambientColor enters; the 0.3 terms take the place of
    // the ambient light.
    const V4 col = c.tex(0, uv) * a * (V4{2, 3, 3, 1} * NdotL + V4{0.3f, 0.3f, 0.3f, 0.0f});
    return col * v4(c.u3("LightColor"), 1.0f) * c.u4("Material");
}

V4 perVertex(const PixelCase& c, V2, V2 uv) {
    const VertexLight l = vertexLight(c);
    const V4 t = c.tex(0, uv);
    // Material and vertex colour multiply the highlight too, since it is already part of the sum.
    // Light leaves the alpha alone.
    return v4(rgb(t) * l.D + l.S, t.w) * c.u4("Material") * c.vertexColor;
}

// perVertex() without the last factor; the case's vertex colour of 0.2 makes a stray
// multiplication visible.
V4 perVertexNoColor(const PixelCase& c, V2, V2 uv) {
    const VertexLight l = vertexLight(c);
    const V4 t = c.tex(0, uv);
    return v4(rgb(t) * l.D + l.S, t.w) * c.u4("Material");
}

V4 specMaskPerVertex(const PixelCase& c, V2, V2 uv) {
    const VertexLight l = vertexLight(c);
    const V4 t = c.tex(0, uv), mask = c.tex(1, uv);
    // The mask acts on the highlight alone; the diffuse part is the same as in perVertex().
    return v4(rgb(t) * l.D + l.S * rgb(mask), t.w) * c.u4("Material") * c.vertexColor;
}

V4 perVertexAlphaLight(const PixelCase& c, V2, V2 uv) {
    // The highlight's strength is the length of its colour vector. With kEyeLight that is 0.444 *
    // sqrt(0.36 + 0.25 + 0.16) = 0.39. Added to the case's material alpha of 0.3 it gives 0.69; on
    // the shared set's 0.9 the result would exceed 1 and the clamp would hide the light's share.
    const float magnitude = clamp01(length(vertexLight(c).S));
    return c.tex(0, uv) * (c.u4("Material") + V4{0, 0, 0, magnitude});
}

V4 quadPanel(const PixelCase& c, V2, V2 uv) {
    const VertexLight l = vertexLight(c);
    const V4 m = c.u4("Material");
    const V4 base = c.tex(0, uv);
    // Material tints only the top layer, and its alpha also changes the weight used in the blend
    // below.
    const V4 top = c.tex(1, uv) * m;
    const V4 col = top * top.w + base * (1.0f - top.w);
    // Lighting comes after the blend, so both layers receive it. The 1 and the 0 in the fourth
    // components keep the blended alpha unchanged.
    V4 out = col * v4(l.D, 1.0f) + v4(l.S, 0.0f);
    // The alpha is scaled by Material's red, not by its alpha. With red 0 the pixel has alpha 0
    // while green and blue keep their values.
    out.w = out.w * m.x;
    return out;
}

V2 add(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}

V4 compositDropShadow(const PixelCase& c, V2, V2 uv) {
    const VertexLight l = vertexLight(c);
    const V2 uv0 = centredUv(c, uv, {1, 1});
    // The content is read at a coordinate that is constant over the quad, so one case sees a
    // single content texel. The shadow is the same texture read at an offset: 0.25 + 0.5 = 0.75
    // moves from the transparent half of kContentHalves to the opaque one.
    const V2 uv1 = c.texCoord1, uv2 = add(c.texCoord1, c.u2("ShadowOff"));
    const V4 t = c.tex(0, uv0);
    const V4 mask = c.tex(2, uv0);
    const V4 content = c.tex(1, uv1) * v4(l.D, 1.0f) + v4(l.S, 0.0f);
    const V4 shadow = c.tex(1, uv2);
    // Scales the alpha too, so PlastoOffset.y weakens both the sheen's colour and its weight in
    // the margin. At the default of 0 the sheen would disappear entirely.
    const V4 sheen = c.tex(3, uv0) * c.u2("PlastoOffset").y;
    const V3 specMask = l.S * rgb(mask);
    const V3 margin = rgb(sheen) * sheen.w + (1.0f - sheen.w) * rgb(t);
    // Any shadow alpha above zero halves the highlight; the amount does not matter.
    const V3 colour = margin * l.D + specMask * (shadow.w > 0.0f ? 0.5f : 1.0f);
    V4 out = content * content.w + (1.0f - content.w) * v4(colour, 1.0f);
    // Uses the highlight before halving, so a shadow changes the colour but not the alpha. The sum
    // can pass 1: without content it is 0.784 + 0.653 = 1.437, which the case's vertex alpha of
    // 0.5 brings down to 0.72, below the clamp.
    out.w = t.w + content.w + specMask.x;
    return out * c.u4("Material") * c.vertexColor;
}

V4 compositDropShadowMask(const PixelCase& c, V2, V2 uv) {
    // This type's highlight is four times as strong, hence the scale. The case's LightColor 0.3
    // and shininess 8 give S = 4 * 0.198 * 0.3 = 0.237.
    const VertexLight l = vertexLight(c, 4.0f);
    const V2 uv0 = centredUv(c, uv, {1, 1});
    const V4 t = c.tex(0, uv0);
    const V4 mask = c.tex(2, uv0);
    // By precedence the vertex colour tints only the highlight on the content, not the lit content
    // texel; the final product below does not use it either.
    V4 content = c.tex(1, c.texCoord1) * v4(l.D, 1.0f) + v4(l.S, 0.0f) * c.vertexColor;
    // Mask red gates the content and mask blue the highlight. The content's alpha becomes 0.6 *
    // 128 / 255 = 0.30, and this must happen before the blend that uses it as weight.
    content.w = content.w * mask.x;
    const V3 specMask = l.S * mask.z;
    const V3 colour = rgb(t) * l.D + specMask;
    V4 out = content * content.w + (1.0f - content.w) * v4(colour, 1.0f);
    out.w = t.w + content.w + specMask.x;
    return out * c.u4("Material");
}

V4 compositLighting(const PixelCase& c, V2, V2 uv) {
    const VertexLight l = vertexLight(c);
    const V4 t = c.tex(0, centredUv(c, uv, {1, 1}));
    const V4 content = c.tex(1, c.texCoord1);
    V4 out = t * v4(l.D, 1.0f) + v4(l.S, 1.0f);
    // Once there is any content, it is blended over the unlit base, so D drops out completely; the
    // highlight is added in both branches.
    if (content.w > 0.0f) out = content * content.w + (1.0f - content.w) * t + v4(l.S, 1.0f);
    // Overwrites the alpha of either branch, including the 1 that came in with the highlight.
    out.w = t.w + content.w;
    return out * c.u4("Material");
}

// ---------------------------------------------------------------- the cases

const Texture kQuadrants = grid(2, 2,
                                {255, 0, 0, 255, 0, 255, 0, 255,  // bottom row
                                 0, 0, 255, 255, 255, 255, 255, 128});
// Four different channel values, so that swapped channels cannot go unnoticed.
const Texture kBase = solid(180, 160, 140, 200);
const Texture kTop = solid(50, 100, 250, 128);
// Nine distinct texels; the centre one is what a head-on reflection reads.
const Texture kEnvironment =
    grid(3, 3, {10,  20,  30,  255, 40,  50,  60,  255, 70,  80,  90,  255,
                100, 110, 120, 255, 130, 140, 150, 255, 160, 170, 180, 255,
                190, 200, 210, 255, 220, 230, 240, 255, 25,  35,  45,  255});

// The light sits at the eye, as vertexLight() requires. A case that moved it would need an
// interpolated D and S, which the formulas here do not compute.
const std::vector<Uniform> kEyeLight = {{"LightPosition", {0, 0, 0, 1}},
                                        {"LightColor", {0.6f, 0.5f, 0.4f}},
                                        {"ambientColor", {0.1f, 0.1f, 0.1f}},
                                        {"cShininess", {4}},
                                        {"Material", {1.0f, 0.9f, 0.8f, 0.9f}}};

// Appends instead of replacing: a name may then occur twice, and both values() and the upload let
// the last one count. The base is taken by value, so the shared sets stay unchanged.
std::vector<Uniform> with(std::vector<Uniform> base, std::vector<Uniform> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Holds no LightPosition; a case has to add its own, or the zero vector puts the light at the eye.
const std::vector<Uniform> kPhongLight = {{"Material", {0.9f, 0.8f, 1.0f, 0.75f}},
                                          {"ambientColor", {0.1f, 0.05f, 0.1f}},
                                          {"LightColor", {0.9f, 0.8f, 0.7f}},
                                          {"cShininess", {8}}};

// Shininess 1 makes the highlight equal to NdotL, so S = 0.816 * 0.8 = 0.653. PlastoOffset
// replaces the default of zero, which would remove the sheen.
const std::vector<Uniform> kCompositeLight = {
    {"LightPosition", {0, 0, 0, 1}},        {"LightColor", {0.8f, 0.8f, 0.8f}},
    {"ambientColor", {0.1f, 0.1f, 0.1f}},   {"cShininess", {1}},
    {"Material", {1.0f, 0.9f, 0.8f, 1.0f}}, {"PlastoOffset", {0.0f, 0.5f}}};
// Content texture: transparent on the left half, opaque on the right.
const Texture kContentHalves = grid(2, 1, {0, 0, 0, 0, 90, 60, 30, 255});

// The texture's position in a case's list is its unit, and so decides which sampler reads it. This
// table copies the constants above while it is initialised, so they must remain defined before it.
const PixelCase kCases[] = {
    // unlit
    {"DefaultTintsTexelByColourAndMaterial",
     DEFAULT,
     {kQuadrants},
     {{"Material", {0.5f, 1.0f, 0.8f, 0.6f}}},
     {1.0f, 0.5f, 1.0f, 1.0f},
     unlit},
    {"DefaultTileTwoRepeatsAboutTheCentre",
     DEFAULT,
     {grid(2, 2, kQuadrants.rgba, GL_REPEAT)},
     {{"Material", {1, 1, 1, 1}}, {"Tile1", {2, 2}}},
     {1, 1, 1, 1},
     unlit},
    {"DefaultUvMatrixTurnsAboutTheCentre",
     DEFAULT,
     {kQuadrants},
     {{"Material", {1, 1, 1, 1}}, {"UVMatrix", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
     {1, 1, 1, 1},
     unlit},
    {"NoLitNoTextureIsColourTimesMaterial",
     NOLITNOTEXTURE,
     {},
     {{"Material", {0.5f, 0.25f, 1.0f, 0.5f}}},
     {0.8f, 0.6f, 0.4f, 1.0f},
     unlitNoTexture},
    {"NoLitNoMatIgnoresTheVertexColour",
     NOLITNOMAT,
     {kBase},
     {},
     {0.2f, 0.2f, 0.2f, 0.2f},
     unlitNoMaterial},
    {"AlphaDesatWhiteTexelIsOpaque",
     ALPHADESAT,
     {solid(255, 255, 255, 0)},
     {{"Material", {1, 1, 1, 0.5f}}},
     {1, 1, 1, 0.8f},
     alphaDesat},
    {"AlphaDesatBlackTexelIsTransparent",
     ALPHADESAT,
     {solid(0, 0, 0, 255)},
     {{"Material", {1, 1, 1, 0.5f}}},
     {1, 1, 1, 0.8f},
     alphaDesat},
    {"AlphaDesatGreyTexelWeighsItsChannels",
     ALPHADESAT,
     {solid(200, 100, 50, 255)},
     {{"Material", {0.9f, 1, 1, 1}}},
     {1, 0.8f, 1, 1},
     alphaDesat},
    {"AlphaDesatModulateWhiteTexelIsTransparent",
     ALPHADESATMODULATE,
     {solid(255, 255, 255, 0)},
     {{"Material", {1, 1, 1, 0.5f}}},
     {1, 1, 1, 0.8f},
     alphaDesatModulate},
    {"AlphaDesatModulateBlackTexelIsOpaque",
     ALPHADESATMODULATE,
     {solid(0, 0, 0, 0)},
     {{"Material", {1, 1, 1, 0.5f}}},
     {1, 1, 1, 0.8f},
     alphaDesatModulate},
    {"NoLitAddBrightensAndHalvesAlpha",
     NOLITADD,
     {solid(102, 153, 26, 204)},
     {{"Material", {0.2f, 0.2f, 0.2f, 0.5f}}},
     {1.0f, 0.5f, 1.0f, 1.0f},
     unlitAdd},
    // nine-patch
    {"NinePatchTintsTexelByMaterial",
     NINEPATCH,
     {kBase},
     {{"Material", {0.5f, 0.8f, 1.0f, 0.7f}}},
     {0.1f, 0.1f, 0.1f, 0.1f},
     ninePatch},
    {"NinePatchPanelLaysTopOverTintedBase",
     NINEPATCHPANEL,
     {kBase, kTop},
     {{"Material", {0.5f, 1.0f, 0.8f, 0.6f}}},
     {1, 1, 1, 1},
     ninePatchPanel},
    {"NinePatchNoTextureIsColourTimesMaterial",
     NINEPATCHNOTEXTURE,
     {},
     {{"Material", {0.5f, 1.0f, 0.25f, 0.5f}}},
     {0.8f, 0.6f, 0.4f, 0.9f},
     ninePatchNoTexture},
    // sphere map
    {"EnvMapHeadOnReflectionReadsTheMapCentre",
     ENVMAP,
     {solid(40, 20, 10, 180), kEnvironment},
     {{"EyePosModel", {0, 0, 5}}},
     {1.0f, 0.8f, 0.6f, 1.0f},
     sphereMap},
    {"EnvMapSidewaysEyeReadsTheRightEdge",
     ENVMAP,
     {solid(40, 20, 10, 180), kEnvironment},
     {{"EyePosModel", {-100, 0, 10}}},
     {1.0f, 0.8f, 0.6f, 1.0f},
     sphereMap},
    // per-pixel lit
    {"PhongLightInFront",
     PHONG,
     {kBase},
     with(kPhongLight, {{"LightPosition", {0.6f, -0.4f, -1.0f, 1.0f}}}),
     {1, 1, 1, 1},
     phong},
    {"PhongLightBehindLeavesTwiceTheAmbient",
     PHONG,
     {kBase},
     with(kPhongLight, {{"LightPosition", {0.0f, 0.0f, -10.0f, 1.0f}}}),
     {1, 1, 1, 1},
     phongLightBehind},
    {"PhongSpecMaskMasksTheHighlight",
     PHONGSPECMASK,
     {kBase, solid(255, 128, 0, 255)},
     with(kPhongLight, {{"LightPosition", {0.6f, -0.4f, -1.0f, 1.0f}}}),
     {1, 1, 1, 1},
     phongSpecMask},
    {"PhongAttenBrightensNearerThanOneHundred",
     PHONGATTEN,
     {solid(26, 13, 13, 128)},
     {{"LightPosition", {0.0f, 0.0f, 48.0f, 1.0f}},
      {"LightColor", {1.0f, 0.5f, 1.0f}},
      {"Material", {1.0f, 1.0f, 0.5f, 1.0f}}},
     {1, 1, 1, 1},
     phongAtten},
    // per-vertex lit
    {"PerVertexLitTexelTimesMaterialAndColour",
     PERVERTEX,
     {kBase},
     kEyeLight,
     {0.9f, 1.0f, 0.8f, 1.0f},
     perVertex},
    {"PerVertexNoColorIgnoresTheVertexColour",
     PERVERTEXNOCOLOR,
     {kBase},
     kEyeLight,
     {0.2f, 0.2f, 0.2f, 0.2f},
     perVertexNoColor},
    {"SpecMaskPerVertexMasksTheHighlight",
     SPECMASKPERVERTEX,
     {kBase, solid(255, 64, 128, 255)},
     kEyeLight,
     {0.9f, 1.0f, 0.8f, 1.0f},
     specMaskPerVertex},
    {"PerVertexAlphaLightChangesOnlyTheAlpha",
     PERVERTEXALPHALIGHT,
     {kBase},
     with(kEyeLight, {{"Material", {1.0f, 0.9f, 0.8f, 0.3f}}}),
     {1, 1, 1, 1},
     perVertexAlphaLight},
    {"QuadPanelLaysTintedTopOverLitBase",
     QUADPANEL,
     {kBase, kTop},
     with(kEyeLight, {{"Material", {0.7f, 0.9f, 0.8f, 1.0f}}}),
     {1, 1, 1, 1},
     quadPanel},
    {"QuadPanelMaterialRedZeroIsTransparent",
     QUADPANEL,
     {kBase, kTop},
     with(kEyeLight, {{"Material", {0.0f, 0.9f, 0.8f, 1.0f}}}),
     {1, 1, 1, 1},
     quadPanel},
    // composite
    {"CompositWidgetWithoutShadowKeepsTheHighlight",
     COMPOSITWIDGET,
     {kBase, kContentHalves, solid(255, 255, 255, 255), solid(100, 200, 50, 128)},
     with(kCompositeLight, {{"ShadowOff", {0.0f, 0.0f}}}),
     {1, 1, 1, 0.5f},
     compositDropShadow,
     {0.25f, 0.5f}},
    {"CompositWidgetShadowHalvesTheHighlight",
     COMPOSITWIDGET,
     {kBase, kContentHalves, solid(255, 255, 255, 255), solid(100, 200, 50, 128)},
     with(kCompositeLight, {{"ShadowOff", {0.5f, 0.0f}}}),
     {1, 1, 1, 0.5f},
     compositDropShadow,
     {0.25f, 0.5f}},
    {"CompositWidgetContentCoversTheBase",
     COMPOSITWIDGET,
     {kBase, kContentHalves, solid(255, 255, 255, 255), solid(100, 200, 50, 128)},
     with(kCompositeLight, {{"ShadowOff", {0.0f, 0.0f}}}),
     {1, 1, 1, 0.5f},
     compositDropShadow,
     {0.75f, 0.5f}},
    {"CompositWidgetMaskGatesContentAndHighlight",
     COMPOSITWIDGETMASK,
     {kBase, solid(90, 60, 30, 153), solid(128, 0, 255, 255)},
     with(kCompositeLight, {{"LightColor", {0.3f, 0.3f, 0.3f}}, {"cShininess", {8}}}),
     {1.0f, 0.8f, 0.9f, 1.0f},
     compositDropShadowMask},
    {"NinePatchVertexLightContentReplacesTheLitBase",
     NINEPATCHVERTEXLIGHT,
     {kBase, solid(90, 60, 30, 153)},
     kCompositeLight,
     {1, 1, 1, 1},
     compositLighting},
    {"NinePatchVertexLightWithoutContentIsLit",
     NINEPATCHVERTEXLIGHT,
     {kBase, solid(90, 60, 30, 0)},
     kCompositeLight,
     {1, 1, 1, 1},
     compositLighting},
};

// ---------------------------------------------------------------- drawing

constexpr int kSize = 64;
// Spread over the four quadrants; none lies on a texel edge of the textures above.
const int kSamples[][2] = {{5, 5}, {20, 44}, {40, 12}, {60, 60}, {33, 30}, {10, 58}};

// glUniform writes to the current program, so the program passed here must already be in use.
void sendUniform(GLuint program, const Uniform& u) {
    const GLint at = glGetUniformLocation(program, u.name);
    if (at == -1) return;
    const float* v = u.values.data();
    // The number of values selects the call. A count that does not fit the type declared in the
    // shader raises a GL error, which the test's first glGetError check reports.
    switch (u.values.size()) {
        case 1: glUniform1fv(at, 1, v); break;
        case 2: glUniform2fv(at, 1, v); break;
        case 3: glUniform3fv(at, 1, v); break;
        case 4: glUniform4fv(at, 1, v); break;
        // OpenGL ES 2 accepts only GL_FALSE for the transpose argument, so the values have to be
        // column-major already.
        case 9: glUniformMatrix3fv(at, 1, GL_FALSE, v); break;
        case 16: glUniformMatrix4fv(at, 1, GL_FALSE, v); break;
        default: ADD_FAILURE() << "bad uniform size for " << u.name;
    }
}

class ShaderMath : public testsupport::GlTest, public ::testing::WithParamInterface<PixelCase> {
protected:
    // Runs after a failed ASSERT as well, so textures and bindings of a case that stopped early
    // are still released.
    void TearDown() override {
        // Covers the same four units to which the test assigns samplers; extend both together.
        for (GLuint unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        if (!mTextures.empty()) {
            glDeleteTextures(static_cast<GLsizei>(mTextures.size()), mTextures.data());
        }
        glUseProgram(0);
    }

    void bindTextures(const PixelCase& c) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t unit = 0; unit < c.textures.size(); ++unit) {
            const Texture& t = c.textures[unit];
            // The unit stays empty, which is the situation PixelCase::tex() answers with opaque
            // black.
            if (t.width == 0) continue;
            GLuint name = 0;
            glGenTextures(1, &name);
            // Recorded at once, so TearDown() deletes the texture even if a later check ends the
            // test.
            mTextures.push_back(name);
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, name);
            // Only level 0 is uploaded. GL's default minification filter expects mipmaps and would
            // leave the larger textures incomplete, hence black. NEAREST also matches the lookup
            // in sample().
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            // In plain OpenGL ES 2 repeat needs power-of-two sizes; the 3x3 environment map
            // depends on the clamp.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrap);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t.rgba.data());
        }
    }

    std::vector<GLuint> mTextures;
    // As a fixture member it outlives the ShaderState, which is local to the test body and is
    // given a path inside it.
    shadingtest::TempDir mDir;
};

TEST_P(ShaderMath, PixelsFollowTheFormula) {
    const PixelCase& c = GetParam();
    ShaderState state(mDir.file("math.bin").c_str());
    state.setShaderType(c.type);
    state.setLive(true, nullptr);
    const GLuint program = state.getProgram();
    ASSERT_NE(program, 0u);

    glUseProgram(program);
    // The defaults go first so that the case's own values overwrite them. values() resolves names
    // in the same order, which keeps the formula and the program on equal inputs.
    for (const Uniform& u : kDefaults) sendUniform(program, u);
    for (const Uniform& u : c.uniforms) sendUniform(program, u);
    // The index is the texture unit. Samplers start at unit 0 after linking, so without the loop
    // each of them would read the base texture.
    const char* const samplers[] = {"BaseTexture", "envMap", "MaskMap", "Plasto"};
    for (int unit = 0; unit < 4; ++unit) {
        const GLint at = glGetUniformLocation(program, samplers[unit]);
        if (at != -1) glUniform1i(at, unit);
    }
    bindTextures(c);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Strip order: bottom left, bottom right, top left, top right. The other arrays follow the
    // same order, which puts uv (0, 0) at clip (-1, -1) and lets row y of the readback match t.
    const float positions[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uv0[] = {0, 0, 1, 0, 0, 1, 1, 1};
    float colors[16], uv1[8], uv2[8];
    // Repeating one value at all four vertices makes the interpolated colour and extra coordinates
    // constant over the quad.
    for (int v = 0; v < 4; ++v) {
        const float color[4] = {c.vertexColor.x, c.vertexColor.y, c.vertexColor.z, c.vertexColor.w};
        std::copy(color, color + 4, colors + 4 * v);
        uv1[2 * v] = c.texCoord1.x;
        uv1[2 * v + 1] = c.texCoord1.y;
        uv2[2 * v] = c.texCoord2.x;
        uv2[2 * v + 1] = c.texCoord2.y;
    }
    struct Stream {
        const char* name;
        int size;
        const float* data;
    };
    const Stream streams[] = {{"g_Position", 3, positions}, {"g_Normals", 3, normals},
                              {"g_Colors", 4, colors},      {"g_Texture0", 2, uv0},
                              {"g_Texture1", 2, uv1},       {"g_Texture2", 2, uv2}};
    std::vector<GLint> enabled;
    for (const Stream& s : streams) {
        const GLint at = glGetAttribLocation(program, s.name);
        // A program has no location for an attribute it does not use, and -1 must not reach the
        // calls below.
        if (at == -1) continue;
        // These are client-side arrays: GL reads them at the draw call, so they must still be
        // alive then, and no array buffer may be bound, or the pointer would be taken as an offset
        // into it.
        glVertexAttribPointer(at, s.size, GL_FLOAT, GL_FALSE, 0, s.data);
        glEnableVertexAttribArray(at);
        enabled.push_back(at);
    }
    glViewport(0, 0, kSize, kSize);
    // Blending would mix the shader's alpha into the colour that is read back; depth test and
    // culling could drop the quad altogether.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The pointers lead to arrays on this function's stack, so the attributes must not stay
    // enabled for a later draw.
    for (GLint at : enabled) glDisableVertexAttribArray(at);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (const auto& at : kSamples) {
        const int x = at[0], y = at[1];
        // GL evaluates a fragment at the pixel's centre, hence the half. Pixel 5 lies at 5.5 / 32
        // - 1 = -0.828 in clip space and at 5.5 / 64 = 0.086 in uv.
        const V2 ndc = {(x + 0.5f) / (kSize / 2) - 1.0f, (y + 0.5f) / (kSize / 2) - 1.0f};
        const V2 uv = {(x + 0.5f) / kSize, (y + 0.5f) / kSize};
        // The framebuffer stores only 0 to 1, so the formula's sums above 1 are cut in the same
        // way before scaling to 255.
        const V4 e = clamp01(c.expected(c, ndc, uv));
        const float want[4] = {e.x * 255, e.y * 255, e.z * 255, e.w * 255};
        // glReadPixels returns rows from the bottom up, so y counts in the same direction as ndc.y
        // and uv.y.
        const uint8_t* got = &pixels[4 * (y * kSize + x)];
        // Within 2 of 255: the shader's float result is quantised to 8 bits and rounded by each
        // driver its own way (llvmpipe and softpipe both come within 0.54).
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(got[ch], want[ch], 2.0f) << "pixel (" << x << ", " << y << ") channel "
                                                 << "rgba"[ch];
        }
    }
    state.setLive(false, nullptr);
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(, ShaderMath, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
