// The built-in default scene of the demo, made in code: a tiled floor; a stand whose
// turntable (an animated group) carries a bobbing crate with a moon hanging from it (a mesh
// node that parents another); a skinned character of two bone batches that waves, turns its
// head and steps; two blended glass panes; a key point light, a directional fill light and a
// camera. 24 frames loop.
//
// The textures it names are made here too, as RGBA images, so that the writer can put them
// beside the model file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pod/PodSceneData.h"

namespace scene {

constexpr unsigned int kDefaultSceneFrames = 24;

struct RgbaImage {
    std::string name;  // file name as the scene's texture list gives it
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first
};

// Fills scene (which must be empty) with calloc'd arrays; free it with podFreeScene.
void buildDefaultScene(PodSceneData& scene);

// Every texture the scene names, in the order of its texture list.
std::vector<RgbaImage> defaultSceneTextures();

}  // namespace scene
