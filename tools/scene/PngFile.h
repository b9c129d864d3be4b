// Writes 8-bit RGBA images as PNG files (zlib-compressed, no filtering): enough for the
// textures the scene tool puts beside its model files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scene {

// rgba: width * height * 4 bytes, rows top first. False when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace scene
