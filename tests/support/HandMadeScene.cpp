/*
 * Turns hand-filled scenes into file bytes and exact-size buffers for the readers.
 */
#include "HandMadeScene.h"

#include <gtest/gtest.h>

namespace testsupport {

Bytes writeScene(const PodSceneData& scene, const PodWriteOptions& options) {
    PodBytes out;
    EXPECT_TRUE(PodWriter(options).write(scene, out));
    return Bytes(out.data(), out.data() + out.size());
}

std::unique_ptr<char[]> exactCopy(const Bytes& bytes) {
    std::unique_ptr<char[]> exact(new char[bytes.size() > 0 ? bytes.size() : 1]);
    // An empty vector may return null from data(), which memcpy must not get.
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    return exact;
}

}  // namespace testsupport
