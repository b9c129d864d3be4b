// The default scene's textures, painted procedurally. Low-frequency patterns on purpose: the
// renderer samples without mipmaps, so fine detail would shimmer on the distant floor.
#include <algorithm>
#include <cmath>
#include <functional>

#include "DefaultScene.h"

namespace scene {
namespace {

// Channels are meant for 0 to 1 but may run over while painting; paint clamps them at the end.
struct Rgba {
    float r, g, b, a;
};

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}
float mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}
// Alpha is kept, and f may be above 1 to brighten.
Rgba shade(const Rgba& c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}
// Eases from 0 at e0 to 1 at e1 and stays flat outside. The edges must differ, as their distance
// is the divisor. smooth(0, 0.035, 0.0175) is 0.5.
float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Value noise on an integer lattice, smoothly interpolated; deterministic.
float lattice(int x, int y, int seed) {
    // Unsigned arithmetic, so negative coordinates and overflow wrap in a defined way and give the
    // same value on every run.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 16 bits and scales them to 0 to 1, both ends included.
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
float noise(float x, float y, int seed) {
    // floor and not a plain cast, so that -0.3 falls in cell -1 with fraction 0.7 and the pattern
    // does not mirror at zero.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    // The eased fractions have zero slope at lattice points, which avoids visible creases between
    // cells.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return mix(mix(lattice(ix, iy, seed), lattice(ix + 1, iy, seed), sx),
               mix(lattice(ix, iy + 1, seed), lattice(ix + 1, iy + 1, seed), sx), sy);
}
// Three octaves whose weights add up to 1, so the result stays within 0 to 1. It uses seed, seed +
// 1 and seed + 2.
float fbm(float x, float y, int seed) {
    return 0.55f * noise(x, y, seed) + 0.3f * noise(2 * x, 2 * y, seed + 1) +
           0.15f * noise(4 * x, 4 * y, seed + 2);
}

RgbaImage paint(const char* name, int width, int height,
                const std::function<Rgba(float u, float v)>& at) {
    RgbaImage image;
    image.name = name;
    image.width = width;
    image.height = height;
    // Widened to size_t before multiplying, so the product is not formed in int.
    image.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Samples pixel centres, so u and v never reach 0 or 1. At width 128 they run from
            // 0.0039 to 0.9961, which keeps int(u * 2) in floorTiles at 0 or 1.
            const Rgba c = at((x + 0.5f) / width, (y + 0.5f) / height);
            uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
            // Clamped before the cast, because a value above 255 would wrap around in a byte.
            p[0] = uint8_t(std::lround(clamp01(c.r) * 255));
            p[1] = uint8_t(std::lround(clamp01(c.g) * 255));
            p[2] = uint8_t(std::lround(clamp01(c.b) * 255));
            p[3] = uint8_t(std::lround(clamp01(c.a) * 255));
        }
    }
    return image;
}

// 2 x 2 stone tiles with soft grout; the floor repeats it.
Rgba floorTiles(float u, float v) {
    const Rgba light = {0.78f, 0.74f, 0.66f, 1}, dark = {0.42f, 0.45f, 0.52f, 1};
    const int tx = int(u * 2), ty = int(v * 2);
    Rgba c = ((tx + ty) & 1) ? dark : light;
    c = shade(c, 0.9f + 0.2f * fbm(u * 6, v * 6, 3));
    const float fu = u * 2 - tx, fv = v * 2 - ty;
    // Distance to the nearest tile edge in tile widths, from 0 to 0.5; the grout fades out within
    // 0.035 of it.
    const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
    return mix({0.22f, 0.21f, 0.2f, 1}, c, smooth(0.0f, 0.035f, edge));
}

// Planks in a frame with a diagonal brace.
Rgba crate(float u, float v) {
    const Rgba wood = {0.70f, 0.47f, 0.24f, 1}, frame = {0.50f, 0.31f, 0.14f, 1};
    // Noise is stretched eight times finer across v than along u, which draws streaks along the
    // planks.
    const float grain = 0.85f + 0.3f * fbm(u * 3, v * 24, 7);
    const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    const float brace = std::fabs(u - v);
    Rgba c = shade(wood, grain);
    const float plank = std::fmod(v * 4, 1.0f);
    c = mix(shade(c, 0.55f), c, smooth(0.0f, 0.05f, std::min(plank, 1 - plank)));
    // Later layers cover earlier ones: the brace lies over the planks, and the frame lies over the
    // ends of the brace.
    if (brace < 0.09f) c = shade(frame, grain);
    if (border < 0.12f) c = shade(frame, 0.9f + 0.2f * fbm(u * 20, v * 3, 8));
    const float seam = std::fabs(border - 0.12f);
    return mix(shade(c, 0.5f), c, smooth(0.0f, 0.015f, seam));
}

// White marble with grey veins.
Rgba marble(float u, float v) {
    const float t = std::sin((u * 3 + v * 1.5f + 2.5f * fbm(u * 4, v * 4, 11)) * 3.14159f);
    // Peaks where the sine crosses zero, and the sixth power keeps the vein thin: |t| = 0.1 gives
    // 0.53, while 0.5 gives only 0.016.
    const float vein = std::pow(1 - std::fabs(t), 6.0f);
    return mix({0.93f, 0.92f, 0.90f, 1}, {0.45f, 0.46f, 0.52f, 1}, vein * 0.8f);
}

// Banded gas giant; u around, v from pole to pole.
Rgba planet(float u, float v) {
    const float bands = std::sin((v * 9 + 0.6f * fbm(u * 8, v * 8, 5)) * 3.14159f);
    Rgba c = mix({0.95f, 0.82f, 0.62f, 1}, {0.80f, 0.42f, 0.22f, 1}, 0.5f + 0.5f * bands);
    // Doubling dv flattens the spot: it is solid up to 0.2 from its centre in u but only 0.1 in v.
    const float du = u - 0.3f, dv = (v - 0.6f) * 2;
    return mix(c, {0.72f, 0.25f, 0.15f, 1}, 1 - smooth(0.04f, 0.08f, du * du + dv * dv));
}

// Four quarters: shirt (top left), face (top right), skin (bottom left), trousers (bottom
// right). The character's boxes map into them.
Rgba character(float u, float v) {
    const Rgba skin = {0.96f, 0.76f, 0.60f, 1};
    if (v < 0.5f && u < 0.5f) {
        // Stripes are 1/16 of the image high, so the quarter holds eight, alternately full and
        // dimmed.
        const float stripe = std::fmod(v * 16, 2.0f) < 1.0f ? 1.0f : 0.86f;
        return shade({0.16f, 0.62f, 0.66f, 1}, stripe);
    }
    if (v < 0.5f) {
        const float x = (u - 0.5f) * 2, y = v * 2;  // face, 0..1
        Rgba c = skin;
        for (float ex : {0.32f, 0.68f}) {
            // Squared distance, so the limits below are squared radii: the white ends near 0.09
            // and the pupil near 0.055. The pupil is mixed in second to lie on top.
            const float d = (x - ex) * (x - ex) + (y - 0.42f) * (y - 0.42f);
            c = mix(c, {1, 1, 1, 1}, 1 - smooth(0.007f, 0.009f, d));
            c = mix(c, {0.1f, 0.12f, 0.2f, 1}, 1 - smooth(0.0025f, 0.0035f, d));
        }
        // The curve is at y = 0.72 in the middle and 0.664 at x = 0.3 and 0.7. As y grows
        // downward, the ends turn up into a smile.
        const float mouth = std::fabs(y - (0.72f - 1.4f * (x - 0.5f) * (x - 0.5f)));
        if (x > 0.3f && x < 0.7f) c = mix({0.65f, 0.22f, 0.2f, 1}, c, smooth(0.015f, 0.03f, mouth));
        const float hair = 0.2f + 0.04f * std::sin(x * 25);
        // Hair goes on last and covers all above a wavy line between y = 0.16 and 0.24.
        return mix({0.25f, 0.15f, 0.08f, 1}, c, smooth(hair - 0.01f, hair + 0.01f, y));
    }
    if (u < 0.5f) return shade(skin, 0.95f + 0.05f * noise(u * 20, v * 20, 2));
    return shade({0.20f, 0.26f, 0.45f, 1}, 0.9f + 0.15f * fbm(u * 10, v * 30, 4));
}

// Frosted glass: clearer in the middle, a brighter rim, one diagonal sheen.
Rgba glass(float u, float v) {
    const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    const float rim = 1 - smooth(0.03f, 0.07f, border);
    const float sheen = 1 - smooth(0.0f, 0.08f, std::fabs(u + v - 0.7f));
    // Reaches 1.2 where rim and sheen meet; paint clamps it to 1.
    const float a = 0.55f + 0.4f * rim + 0.25f * sheen;
    const float w = 0.85f + 0.15f * std::max(rim, sheen);
    return {w, w, w, a};
}

}  // namespace

// The names repeat the textures array in buildDefaultScene, in the same order. Change both
// together, or the model names an image that is not painted.
std::vector<RgbaImage> defaultSceneTextures() {
    return {
        paint("floor_tiles.png", 128, 128, floorTiles), paint("crate.png", 128, 128, crate),
        paint("marble.png", 128, 128, marble),          paint("planet.png", 128, 64, planet),
        paint("character.png", 256, 256, character),    paint("glass.png", 64, 64, glass),
    };
}

}  // namespace scene
