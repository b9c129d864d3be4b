#include "HandMadeScene.h"

#include <gtest/gtest.h>

namespace testsupport {

char* cstring(const char* s) {
    const size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    std::memcpy(p, s, n);
    return p;
}

Bytes writeScene(const PodSceneData& scene, const PodWriteOptions& options) {
    PodBytes out;
    EXPECT_TRUE(PodWriter(options).write(scene, out));
    return Bytes(out.data(), out.data() + out.size());
}

std::unique_ptr<char[]> exactCopy(const Bytes& bytes) {
    std::unique_ptr<char[]> exact(new char[bytes.size() > 0 ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    return exact;
}

}  // namespace testsupport
