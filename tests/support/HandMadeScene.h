// POD scene data filled in by a test: the C arrays and strings the scene structures own (freed
// by podFreeScene), the scene itself, its file as PodWriter writes it, and the exact-size heap
// copy the readers are given so that a read past the end of a file is seen by the address
// sanitizer.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "pod/PodSceneData.h"
#include "pod/PodWriter.h"
#include "podbuild/PodBuilders.h"

namespace testsupport {

using Bytes = std::vector<unsigned char>;

// calloc'd copies, as the scene structures own their arrays.
using podbuild::carray;
using podbuild::cstring;

// A scene filled by hand and freed with podFreeScene.
struct OwnedScene {
    PodSceneData s{};
    OwnedScene() = default;
    ~OwnedScene() { podFreeScene(s); }
    OwnedScene(const OwnedScene&) = delete;
    OwnedScene& operator=(const OwnedScene&) = delete;
};

// Writes with PodWriter; fails the calling test on a writer failure.
Bytes writeScene(const PodSceneData& scene, const PodWriteOptions& options = PodWriteOptions());
// A heap copy of exactly the bytes (one byte for none).
std::unique_ptr<char[]> exactCopy(const Bytes& bytes);

}  // namespace testsupport
