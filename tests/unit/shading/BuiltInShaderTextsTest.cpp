// The built-in texts are the program-binary cache's key: a changed character silently turns
// every cache file written from it into a rebuild. Each text and each type's pair of texts is
// pinned by its 64-bit FNV-1a hash.
//
// The expected values were computed from the texts and the type table of commit 48605cd (before
// the per-draw feeding moved into the type table), by hashing each text with the fnv1a() below.
// A deliberate edit of a text must update its value here, and it invalidates existing caches.
#include <gtest/gtest.h>

#include <cstdint>

#include "shading/ShaderLibrary.h"
#include "shading/ShaderType.h"

namespace {

// Hashes shader texts byte by byte and compares the results with two tables of constants. The
// first test walks the named texts. The second asks builtInShader() for each listed type and
// hashes the two sources it returns, so a type wired to a text with another hash fails even when
// no text has changed. Both tests just read data and need no GL context. fnv1a() expects a
// non-null text ending in a NUL, and that NUL is not hashed.
uint64_t fnv1a(const char* text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (; *text != '\0'; ++text) {
        // The cast keeps the result the same where plain char is signed. Without it a byte such as
        // 0xE9 would be sign-extended to 0xFFFFFFFFFFFFFFE9 and flip the upper 56 bits of the hash
        // as well.
        hash ^= static_cast<unsigned char>(*text);
        // The product wraps modulo 2^64, which is well defined for an unsigned type. The XOR has
        // to come before the multiplication: the reverse order is plain FNV-1 and gives other
        // values than those in the tables.
        hash *= 0x100000001b3ull;
    }
    // An empty text skips the loop and returns the start value 0xcbf29ce484222325, so a text that
    // became empty still fails against its row.
    return hash;
}

// One named text with its pinned hash. The name serves just to identify the row in a failure
// message.
struct TextCase {
    const char* name;
    const char* text;
    uint64_t hash;
};

// Equal hashes in two rows are intended: gVertexShaderColorNoLitNoTexture and
// gVertexShaderColorNoLitNoMat share one, and so do gVertexShaderNinePatchDefault and
// gVertexShaderNinePatchPanel. Changing one text of such a pair means updating its own row and
// leaving the other alone.
const TextCase kTexts[] = {
    {"gVertexShaderColorNoLit", gVertexShaderColorNoLit, 0x1546d6a88a63dfd5ull},
    {"gVertexShaderColorNoLitNoTexture", gVertexShaderColorNoLitNoTexture, 0x5fd7fe668902a4b9ull},
    {"gVertexShaderColorNoLitNoMat", gVertexShaderColorNoLitNoMat, 0x5fd7fe668902a4b9ull},
    {"gVertexShaderPhong", gVertexShaderPhong, 0x1db767a8005061f3ull},
    {"gVertexShaderPerVertex", gVertexShaderPerVertex, 0x0270e6a8cffb82a7ull},
    {"gVertexShaderPerVertexAlphaLight", gVertexShaderPerVertexAlphaLight, 0x3d1880b867a46707ull},
    {"gVertexShaderPerVertexNoColor", gVertexShaderPerVertexNoColor, 0x1a4c34a293a61783ull},
    {"gVertexShaderCompositPerVertex", gVertexShaderCompositPerVertex, 0x946f3a4d20550929ull},
    {"gVertexShaderCompositPerVertexMask", gVertexShaderCompositPerVertexMask,
     0xf3fe04248d0282ebull},
    {"gVertexShaderNinePatchDefault", gVertexShaderNinePatchDefault, 0x3a4b9b7a96e9b6e5ull},
    {"gVertexShaderNinePatchPanel", gVertexShaderNinePatchPanel, 0x3a4b9b7a96e9b6e5ull},
    {"gVertexNinePatchNoTexture", gVertexNinePatchNoTexture, 0xa6fe17f49570c6c5ull},
    {"gVertexShaderSphereMap", gVertexShaderSphereMap, 0x913cf6f02135a907ull},
    {"gVertexShaderPhongSkinned", gVertexShaderPhongSkinned, 0x3185973901d65484ull},
    {"gFragmentShaderColorNoLit", gFragmentShaderColorNoLit, 0x7e15e27a10e02e05ull},
    {"gFragmentShaderColorNoLitAlphaDesat", gFragmentShaderColorNoLitAlphaDesat,
     0x88a91e09c64be495ull},
    {"gFragmentShaderColorNoLitAlphaDesatModulate", gFragmentShaderColorNoLitAlphaDesatModulate,
     0x74c19f732b1c062full},
    {"gFragmentShaderColorNoLitAdd", gFragmentShaderColorNoLitAdd, 0xbb7b01caabd06538ull},
    {"gFragmentShaderColorNoLitNoMaterial", gFragmentShaderColorNoLitNoMaterial,
     0xcd12de1f902f046dull},
    {"gFragmentShaderColorNoLitNoTexture", gFragmentShaderColorNoLitNoTexture,
     0xbdea8060a403d7b3ull},
    {"gFragmentShaderNinePatchDefault", gFragmentShaderNinePatchDefault, 0xd99ca20cc001ef96ull},
    {"gFragmentNinePatchNoTexture", gFragmentNinePatchNoTexture, 0x2c66594e0e288265ull},
    {"gFragmentShaderPhong", gFragmentShaderPhong, 0xddd5bd086c7a393full},
    {"gFragmentShaderPhongSpecMask", gFragmentShaderPhongSpecMask, 0xcd27c68ca6b1bfeeull},
    {"gFragmentShaderPPAtten", gFragmentShaderPPAtten, 0x3e3a40ceeb98ca3aull},
    {"gFragmentShaderPerVertex", gFragmentShaderPerVertex, 0x5dfa1e714b544a91ull},
    {"gFragmentShaderPerVertexNoColor", gFragmentShaderPerVertexNoColor, 0x000b3f9004f7fe60ull},
    {"gFragmentShaderSpecMaskPerVertex", gFragmentShaderSpecMaskPerVertex, 0xf954fdb4a4c86ff8ull},
    {"gFragmentShaderPerVertexAlphaLight", gFragmentShaderPerVertexAlphaLight,
     0xca806eb28a96c138ull},
    {"gFragmentShaderQuadPanel", gFragmentShaderQuadPanel, 0xe54ff63699cdbbebull},
    {"gFragmentShaderCompositPerVertexDropShadow", gFragmentShaderCompositPerVertexDropShadow,
     0x92bd607b5c1c7449ull},
    {"gFragmentShaderCompositPerVertexDropShadowMask",
     gFragmentShaderCompositPerVertexDropShadowMask, 0x5acb4655d4a2939aull},
    {"gFragmentShaderCompositPerVertexLighting", gFragmentShaderCompositPerVertexLighting,
     0xfd6ca444f26e89e2ull},
    {"gFragmentShaderNinePatchPanel", gFragmentShaderNinePatchPanel, 0x4858c133c48fdc38ull},
    {"gFragmentShaderSphereMap", gFragmentShaderSphereMap, 0xecff077e930b1c93ull},
};

// The type is held as the int that is passed to builtInShader() and printed when a row fails.
struct PairCase {
    int type;
    uint64_t vertexHash;
    uint64_t fragmentHash;
};

// The hashes repeat those in kTexts, so an edited text needs new values in both tables, once for
// each type that uses it. For example, gFragmentShaderPhong (0xddd5bd086c7a393f) appears here
// under PHONG and PHONG_SKINNED, and gVertexShaderColorNoLit (0x1546d6a88a63dfd5) under four
// types.
const PairCase kPairs[] = {
    {ShaderType::DEFAULT, 0x1546d6a88a63dfd5ull, 0x7e15e27a10e02e05ull},
    {ShaderType::NOLITNOTEXTURE, 0x5fd7fe668902a4b9ull, 0xbdea8060a403d7b3ull},
    {ShaderType::PHONG, 0x1db767a8005061f3ull, 0xddd5bd086c7a393full},
    {ShaderType::ENVMAP, 0x913cf6f02135a907ull, 0xecff077e930b1c93ull},
    {ShaderType::PHONGSPECMASK, 0x1db767a8005061f3ull, 0xcd27c68ca6b1bfeeull},
    {ShaderType::PHONGATTEN, 0x1db767a8005061f3ull, 0x3e3a40ceeb98ca3aull},
    {ShaderType::NOLITNOMAT, 0x5fd7fe668902a4b9ull, 0xcd12de1f902f046dull},
    {ShaderType::PERVERTEX, 0x0270e6a8cffb82a7ull, 0x5dfa1e714b544a91ull},
    {ShaderType::COMPOSITWIDGET, 0x946f3a4d20550929ull, 0x92bd607b5c1c7449ull},
    {ShaderType::ALPHADESAT, 0x1546d6a88a63dfd5ull, 0x88a91e09c64be495ull},
    {ShaderType::NOLITADD, 0x1546d6a88a63dfd5ull, 0xbb7b01caabd06538ull},
    {ShaderType::NINEPATCH, 0x3a4b9b7a96e9b6e5ull, 0xd99ca20cc001ef96ull},
    {ShaderType::NINEPATCHVERTEXLIGHT, 0x946f3a4d20550929ull, 0xfd6ca444f26e89e2ull},
    {ShaderType::NINEPATCHNOTEXTURE, 0xa6fe17f49570c6c5ull, 0x2c66594e0e288265ull},
    {ShaderType::COMPOSITWIDGETMASK, 0xf3fe04248d0282ebull, 0x5acb4655d4a2939aull},
    {ShaderType::NINEPATCHPANEL, 0x3a4b9b7a96e9b6e5ull, 0x4858c133c48fdc38ull},
    {ShaderType::ALPHADESATMODULATE, 0x1546d6a88a63dfd5ull, 0x74c19f732b1c062full},
    {ShaderType::PERVERTEXALPHALIGHT, 0x3d1880b867a46707ull, 0xca806eb28a96c138ull},
    {ShaderType::QUADPANEL, 0x0270e6a8cffb82a7ull, 0xe54ff63699cdbbebull},
    {ShaderType::PERVERTEXNOCOLOR, 0x1a4c34a293a61783ull, 0x000b3f9004f7fe60ull},
    {ShaderType::SPECMASKPERVERTEX, 0x0270e6a8cffb82a7ull, 0xf954fdb4a4c86ff8ull},
    {ShaderType::PHONG_SKINNED, 0x3185973901d65484ull, 0xddd5bd086c7a393full},
};

TEST(BuiltInShaderTexts, EveryTextHashesAsBefore) {
    // EXPECT lets the loop go on after a mismatch, so one run names every text that changed.
    for (const TextCase& c : kTexts) EXPECT_EQ(fnv1a(c.text), c.hash) << c.name;
}

TEST(BuiltInShaderTexts, EveryTypeBuildsTheSamePairOfTexts) {
    for (const PairCase& c : kPairs) {
        const BuiltInShader* shader = builtInShader(c.type);
        // A null result ends the test here, because the next lines dereference the pointer. The
        // rows after it are then not checked.
        ASSERT_NE(shader, nullptr) << "type " << c.type;
        // The two halves are checked separately, so the failing line tells whether the vertex or
        // the fragment text of the type differs.
        EXPECT_EQ(fnv1a(shader->vertexSource), c.vertexHash) << "type " << c.type;
        EXPECT_EQ(fnv1a(shader->fragmentSource), c.fragmentHash) << "type " << c.type;
    }
}

}  // namespace
