// The KTX reader on files built in code and on the real ones beside the POD scenes:
//  - a full ETC1 mip chain reads in both byte orders, each level where the file keeps it;
//  - a header asking for 0 levels stores one; key/value data is skipped;
//  - the real textures read as the README of their folder describes them;
//  - a table of damaged files, each refused with the reason that names its fault.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/KtxBuilder.h"
#include "support/RealPodFiles.h"
#include "texture/KtxImage.h"

namespace {

using testsupport::KtxDescription;
using testsupport::ktxFile;
using testsupport::ktxHeaderWord;

// ETC1 needs 8 bytes per 4x4 block, at least one block per level.
uint32_t etc1Bytes(uint32_t w, uint32_t h) {
    // Rounding up to whole blocks keeps partial ones: 16x8 gives 4 * 2 * 8 = 64 bytes, and 2x1
    // still gives 1 * 1 * 8 = 8.
    return ((w + 3) / 4) * ((h + 3) / 4) * 8;
}

// A w x h ETC1 chain of `levels` levels, each level's bytes filled with its own number.
KtxDescription etc1Chain(uint32_t w, uint32_t h, int levels) {
    // `levels` is not checked against the size, so the caller picks a count that suits it: a 16x8
    // chain is full at 5.
    KtxDescription d;
    d.width = w;
    d.height = h;
    for (int i = 0; i < levels; ++i) {
        // The shorter side reaches 0 first and is held at 1: at level 4 of 16x8, 16 >> 4 is 1 but
        // 8 >> 4 is 0, so the level is 1x1.
        const uint32_t lw = w >> i ? w >> i : 1, lh = h >> i ? h >> i : 1;
        // Builds the level as (count, value), so the fill starts at 0x10 for level 0 and goes up
        // by one per level.
        d.levels.emplace_back(etc1Bytes(lw, lh), uint8_t(0x10 + i));
    }
    return d;
}

// Overwrites four bytes in place, lowest byte first, whatever the host's order. The vector is not
// grown, so at + 4 must not exceed its size.
void put32le(std::vector<uint8_t>& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
}

TEST(KtxImageTest, FullChainReadsInBothByteOrdersWithEachLevelWhereTheFileKeepsIt) {
    for (bool otherOrder : {false, true}) {
        KtxDescription d = etc1Chain(16, 8, 5);
        d.otherByteOrder = otherOrder;
        // The explicit length keeps the NUL between key and value: 14 + 1 + 7 = 22 bytes, where a
        // plain C string would stop at 14. As 4 + 22 = 26 is not a multiple of 4, KTX pads the
        // pair to 28, so the reader must skip the padding to find level 0.
        d.keyValues = {std::string("KTXorientation\0S=r,T=d", 22)};
        const std::vector<uint8_t> file = ktxFile(d);
        KtxImage ktx;
        ASSERT_TRUE(ktx.read(file.data(), file.size())) << ktx.failureReason();
        EXPECT_STREQ(ktx.failureReason(), "");
        EXPECT_EQ(ktx.swapped(), otherOrder);
        EXPECT_EQ(ktx.internalFormat(), kKtxEtc1Rgb8);
        EXPECT_EQ(ktx.width(), 16u);
        EXPECT_EQ(ktx.height(), 8u);
        ASSERT_EQ(ktx.levelCount(), 5);
        // Each side halves on its own and stops at 1, which is why the last two levels share a
        // height of 1.
        const uint32_t sizes[5][2] = {{16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
        for (int i = 0; i < 5; ++i) {
            const KtxLevel& level = ktx.level(i);
            EXPECT_EQ(level.width, sizes[i][0]) << i;
            EXPECT_EQ(level.height, sizes[i][1]) << i;
            // Fatal on mismatch, because the memcmp below reads level.size bytes from both
            // buffers.
            ASSERT_EQ(level.size, d.levels[i].size()) << i;
            // Inside the file, holding exactly that level's bytes.
            ASSERT_GE(level.data, file.data());
            // Levels are pointers into the caller's buffer, so `file` has to outlive `ktx`.
            ASSERT_LE(level.data + level.size, file.data() + file.size());
            // Levels 2, 3 and 4 are all 8 bytes long, so their size cannot tell them apart; the
            // fills 0x12, 0x13 and 0x14 do.
            EXPECT_EQ(std::memcmp(level.data, d.levels[i].data(), level.size), 0) << i;
        }
    }
}

TEST(KtxImageTest, HeaderAskingForNoLevelsStoresOne) {
    KtxDescription d = etc1Chain(8, 8, 1);
    const std::vector<uint8_t> one = ktxFile(d);
    std::vector<uint8_t> file = one;
    // Header word 10 is the mip level count. The level data stays in the file, so one level is
    // still there to be read.
    put32le(file, ktxHeaderWord(10), 0);
    KtxImage ktx;
    ASSERT_TRUE(ktx.read(file.data(), file.size())) << ktx.failureReason();
    EXPECT_EQ(ktx.levelCount(), 1);
}

TEST(KtxImageTest, RealTexturesReadAsEtc1WithFullMipChains) {
    const auto folder = testsupport::realPodFolder();
    // A checkout without the folder skips the test; a folder that lacks one of the listed files
    // does not.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no real files at " << folder;
    const struct {
        const char* file;
        uint32_t side;
        // A full chain has log2(side) + 1 levels: 512 is 2^9, giving 10, and 256 is 2^8, giving 9.
        int levels;
    } kFiles[] = {{"sf_vehicles_01.ktx", 512, 10},
                  {"BoxCharacter.ktx", 256, 9},
                  {"tex_arm.ktx", 256, 9},
                  {"tex_base.ktx", 256, 9}};
    for (const auto& f : kFiles) {
        // Declared inside the loop with `ktx`, so the bytes stay alive while its levels are
        // inspected.
        const std::vector<unsigned char> bytes = testsupport::fileBytes(folder / f.file);
        KtxImage ktx;
        ASSERT_TRUE(ktx.read(bytes.data(), bytes.size())) << f.file << ": " << ktx.failureReason();
        EXPECT_EQ(ktx.internalFormat(), kKtxEtc1Rgb8) << f.file;
        EXPECT_EQ(ktx.width(), f.side) << f.file;
        EXPECT_EQ(ktx.height(), f.side) << f.file;
        ASSERT_EQ(ktx.levelCount(), f.levels) << f.file;
        // The chain must end at 1x1, which still fills one 8-byte block.
        EXPECT_EQ(ktx.level(f.levels - 1).width, 1u) << f.file;
        EXPECT_EQ(ktx.level(f.levels - 1).size, 8u) << f.file;
    }
}

// ---------------------------------------------------------------- damaged files

struct Damage {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold no spaces
    // or punctuation.
    const char* name;
    // Edits the good file in place and may also shorten it.
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;  // what failureReason() must contain
};

// The good file: 16x16 ETC1, 5 levels (128, 32, 8, 8, 8 bytes), one key/value pair of 8 bytes.
std::vector<uint8_t> goodFile() {
    KtxDescription d = etc1Chain(16, 16, 5);
    // Length 8 counts the inner NUL: 3 + 1 + 4. With its 4-byte length word the pair takes 12
    // bytes and needs no padding.
    d.keyValues = {std::string("abc\0defg", 8)};
    return ktxFile(d);
}
// The KTX header is a 12-byte identifier, the endianness word at byte 12 and twelve more words: 12
// + 4 + 48 = 64.
constexpr size_t kKeyValueStart = 64;
// Byte 76, where level 0's size word lies; its pixels begin 4 bytes later. Changing the key/value
// pair in goodFile() moves this offset.
constexpr size_t kLevel0Start = kKeyValueStart + 4 + 8;

void cut(std::vector<uint8_t>& f, size_t n) {
    f.resize(n);
}

// Offsets and expected numbers follow from goodFile(). Pair length 9 needs 4 + 9 = 13 bytes where
// 12 are declared. Cutting 12 bytes off the end removes level 4 whole, its 4-byte size and 8-byte
// block. The lengths close to 2^32 would wrap if added to an offset in 32 bits, so they must be
// refused by comparison with what is left.
const Damage kDamages[] = {
    {"Empty", [](std::vector<uint8_t>& f) { f.clear(); }, "0 bytes are too few"},
    {"ShortHeader", [](std::vector<uint8_t>& f) { cut(f, 63); }, "63 bytes are too few"},
    {"WrongIdentifier", [](std::vector<uint8_t>& f) { f[5] = '2'; }, "identifier does not match"},
    {"EndiannessWordNeitherOrder", [](std::vector<uint8_t>& f) { put32le(f, 12, 0x04030200); },
     "endianness word 0x04030200"},
    {"UncompressedData", [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(0), 0x1401); },
     "uncompressed data (glType 0x1401"},
    {"UnsupportedCompressedFormat",
     [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(3), 0x9274); },
     "compressed format 0x9274 is not supported"},
    {"ZeroWidth", [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(5), 0); },
     "only 2D textures are supported (size 0x16x0)"},
    {"OneDimensional", [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(6), 0); },
     "only 2D textures"},
    {"ThreeDimensional", [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(7), 4); },
     "only 2D textures are supported (size 16x16x4)"},
    {"ArrayTexture", [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(8), 2); },
     "(2 elements, 1 faces)"},
    {"CubeMap", [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(9), 6); },
     "(0 elements, 6 faces)"},
    {"MoreLevelsThanTheSizeAllows",
     [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(10), 6); },
     "6 mip levels for a 16x16 texture (at most 5)"},
    {"HugeLevelCount", [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(10), 0xFFFFFFFF); },
     "4294967295 mip levels"},
    {"KeyValueDataPastTheEnd",
     [](std::vector<uint8_t>& f) { put32le(f, ktxHeaderWord(11), 0x7FFFFFF0); },
     "key/value data of 2147483632 bytes"},
    {"KeyValuePairPastItsData", [](std::vector<uint8_t>& f) { put32le(f, kKeyValueStart, 9); },
     "key/value pair of 9 bytes at byte 64"},
    {"KeyValuePairHugeLength",
     [](std::vector<uint8_t>& f) { put32le(f, kKeyValueStart, 0xFFFFFFFF); },
     "key/value pair of 4294967295 bytes"},
    {"KeyValueDataEndsInsideAPairLength",
     [](std::vector<uint8_t>& f) {
         // 14 bytes of key/value data: one 12-byte pair, then 2 bytes that cannot hold a length.
         put32le(f, ktxHeaderWord(11), 14);
     },
     "ends inside a pair length"},
    {"LevelSizeWrongForItsFormat", [](std::vector<uint8_t>& f) { put32le(f, kLevel0Start, 120); },
     "level 0 (16x16) holds 120 bytes, its format needs 128"},
    {"LevelSizeHuge", [](std::vector<uint8_t>& f) { put32le(f, kLevel0Start, 0xFFFFFFF8); },
     "level 0 (16x16) holds 4294967288 bytes"},
    {"TruncatedInsideLevel0", [](std::vector<uint8_t>& f) { cut(f, kLevel0Start + 4 + 100); },
     "level 0 needs 128 bytes but 100 are left"},
    {"TruncatedBeforeTheLastLevel", [](std::vector<uint8_t>& f) { cut(f, f.size() - 12); },
     "the file ends before level 4 (5 levels)"},
    {"SizeLargerThanItsLevels",
     [](std::vector<uint8_t>& f) {
         // Both sides change, so the file stays a valid 2D shape and 5 levels remain within the 7
         // that 64x64 allows. The fault then shows at level 0: 16 * 16 * 8 = 2048 bytes needed,
         // 128 stored.
         put32le(f, ktxHeaderWord(5), 64);
         put32le(f, ktxHeaderWord(6), 64);
     },
     "level 0 (64x64) holds 128 bytes, its format needs 2048"},
};

class KtxDamagedTest : public ::testing::TestWithParam<Damage> {};

TEST_P(KtxDamagedTest, IsRefusedWithTheReasonThatNamesItsFault) {
    std::vector<uint8_t> file = goodFile();
    {
        // Proves the undamaged file reads, so the refusal below can only come from the damage. The
        // scope ends `good` before the bytes its levels point to are changed.
        KtxImage good;
        ASSERT_TRUE(good.read(file.data(), file.size())) << good.failureReason();
    }
    GetParam().damage(file);
    KtxImage ktx;
    EXPECT_FALSE(ktx.read(file.data(), file.size()));
    // Matches a part of the message, so wording around the named fault may change without breaking
    // the table.
    EXPECT_NE(std::string(ktx.failureReason()).find(GetParam().reason), std::string::npos)
        << "reason: " << ktx.failureReason();
    // Holds for late faults too: when the file ends before level 4, the four levels ahead of it
    // must not stay visible.
    EXPECT_EQ(ktx.levelCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, KtxDamagedTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
