// Writes small KTX seed files for the KTX reader fuzzer into the folder given: full and
// partial ETC1 mip chains, both byte orders, with and without key/value data, odd sizes.
#include <cstdio>
#include <string>
#include <vector>

#include "support/KtxBuilder.h"

namespace {

// Each level halves both sides, never going below 1, and takes 8 bytes per 4x4 block, counting
// partial blocks as whole. For 5x3 with 3 levels the sizes are 5x3, 2x1 and 1x1, giving 16, 8 and
// 8 bytes. The fill byte differs per level, so levels can be told apart.
testsupport::KtxDescription chain(uint32_t w, uint32_t h, int levels) {
    testsupport::KtxDescription d;
    d.width = w;
    d.height = h;
    for (int i = 0; i < levels; ++i) {
        const uint32_t lw = w >> i ? w >> i : 1, lh = h >> i ? h >> i : 1;
        d.levels.emplace_back(((lw + 3) / 4) * ((lh + 3) / 4) * 8, uint8_t(0x40 + i));
    }
    return d;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and a failed final
    // flush counts as an error too.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Seed {
        const char* name;
        testsupport::KtxDescription description;
    };
    std::vector<Seed> seeds = {{"full-16x16", chain(16, 16, 5)},
                               {"partial-16x8", chain(16, 8, 2)},
                               {"odd-5x3", chain(5, 3, 3)},
                               {"single-4x4", chain(4, 4, 1)}};
    testsupport::KtxDescription swapped = chain(8, 8, 4);
    swapped.otherByteOrder = true;
    // The explicit length keeps the zero byte between key and value: 14 + 1 + 7 = 22. Without it
    // the string would end after the key.
    swapped.keyValues = {std::string("KTXorientation\0S=r,T=d", 22)};
    seeds.push_back({"swapped-8x8-keyvalue", swapped});
    for (const Seed& seed : seeds) {
        if (!write(folder + "/" + seed.name + ".ktx", testsupport::ktxFile(seed.description))) {
            std::fprintf(stderr, "cannot write %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
