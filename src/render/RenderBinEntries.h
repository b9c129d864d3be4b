// Removal from a bin's contiguous array of holders, shared by the kinds that keep holders.
#pragma once

#include <algorithm>
#include <vector>

class Shape3D;

template <class Holder>
void removeFirstEntry(std::vector<Holder>& entries, Shape3D* shape) {
    auto found = std::find_if(entries.begin(), entries.end(),
                              [shape](const Holder& h) { return h.shape == shape; });
    if (found != entries.end()) entries.erase(found);
}
