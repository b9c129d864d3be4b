#include "render/SequencedState.h"

#include <atomic>

namespace {

// States are made on any GL thread; only uniqueness and increase matter, not ordering against
// other memory, so relaxed increments do.
std::atomic<uint64_t> sNextCreationSequence{1};

}  // namespace

SequencedState::SequencedState()
    : mCreationSequence(sNextCreationSequence.fetch_add(1, std::memory_order_relaxed)) {}
