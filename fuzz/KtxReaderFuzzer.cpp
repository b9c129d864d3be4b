// libFuzzer target: KtxImage::read on arbitrary bytes. Besides "no crash, no sanitizer
// report", an accepted file must keep the reader's promises: every level lies inside the
// bytes given (each byte is read here, so the address sanitizer sees any that does not), its
// sides halve from the header's down to 1, its size is its format's for those sides, and a
// refused file has a reason and no levels.
// Built by scripts/fuzz.sh only (clang, -fsanitize=fuzzer,address,undefined).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "texture/KtxImage.h"

namespace {

#define FUZZ_REQUIRE(condition, what)                                                        \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "KtxReaderFuzzer: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

volatile unsigned sSink;

uint32_t halved(uint32_t side, int level) {
    return side >> level > 0 ? side >> level : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KtxImage ktx;
    if (!ktx.read(data, size)) {
        FUZZ_REQUIRE(ktx.failureReason()[0] != '\0', "refused without a reason");
        FUZZ_REQUIRE(ktx.levelCount() == 0, "refused with levels");
        return 0;
    }
    FUZZ_REQUIRE(ktx.failureReason()[0] == '\0', "accepted with a reason");
    FUZZ_REQUIRE(ktx.internalFormat() == kKtxEtc1Rgb8, "accepted an unknown format");
    FUZZ_REQUIRE(ktx.levelCount() >= 1 && ktx.levelCount() <= kKtxMaxLevels, "level count");
    unsigned sum = 0;
    for (int i = 0; i < ktx.levelCount(); ++i) {
        const KtxLevel& level = ktx.level(i);
        FUZZ_REQUIRE(level.width == halved(ktx.width(), i), "level width");
        FUZZ_REQUIRE(level.height == halved(ktx.height(), i), "level height");
        const uint64_t blocks = uint64_t((level.width + 3) / 4) * ((level.height + 3) / 4);
        FUZZ_REQUIRE(level.size == blocks * 8, "level size is not its format's");
        FUZZ_REQUIRE(level.data >= data && level.size <= size &&
                         size_t(level.data - data) <= size - level.size,
                     "level outside the file");
        for (uint32_t b = 0; b < level.size; ++b) sum += level.data[b];
    }
    sSink = sum;
    return 0;
}
