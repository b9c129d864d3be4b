/*
 * Prints a loaded POD scene as one JSON object or as indented text, without changing the scene.
 * The two writers walk the same scene arrays and share the helpers that turn type codes, node
 * positions, vertex channels and animation keys into printable facts, so a change to one of those
 * helpers shows in both outputs. Nodes are told apart by their position alone: mesh nodes first,
 * then lights, then cameras, then the rest. The JSON side depends on call order, a key before each
 * value inside an object and an end for each begin; the text side writes straight to the stream.
 * The bound and totals come from members that must be filled in before either writer runs.
 */
#include "PodInfo.h"

#include <algorithm>
#include <cstdint>

#include "JsonWriter.h"
#include "pod/PodSceneData.h"

namespace {

// Looks the code up by position, so the names must stay in the order of the type codes, with one
// entry for each code up to POD_TYPE_LAST. The bound check keeps a larger code from indexing past
// the table; such a code prints as "unknown".
const char* typeName(unsigned int type) {
    static const char* const kNames[] = {
        "none",      "float",  "int32",    "uint16",     "rgba8",      "argb8",
        "d3dcolor",  "ubyte4", "dec3n",    "fixed16_16", "uint8",      "int16",
        "int16norm", "int8",   "int8norm", "uint8norm",  "uint16norm",
    };
    return type <= POD_TYPE_LAST ? kNames[type] : "unknown";
}

// The kind follows from the range that i falls in, tested in ascending order so that each test
// needs only its upper end. With 3 mesh nodes, 2 lights and 1 camera, nodes 0-2 are "mesh", 3-4
// "light", 5 "camera" and 6 onwards "other".
const char* nodeKind(const PodSceneData& s, unsigned int i) {
    if (i < s.numMeshNodes) return "mesh";
    if (i < s.numMeshNodes + s.numLights) return "light";
    if (i < s.numMeshNodes + s.numLights + s.numCameras) return "camera";
    return "other";
}

// Codes outside 0-2 come out as "unknown"; the JSON output also writes the raw code, so the value
// is not lost there.
const char* lightType(unsigned int type) {
    switch (type) {
        case 0: return "point";
        case 1: return "directional";
        case 2: return "spot";
        default: return "unknown";
    }
}

// Returns null when the mesh has no index data, and callers rely on that: JSON writes it as null,
// the text as "no". POD_TYPE_INT is reported as "uint32" here although typeName calls it "int32",
// because indices are read as unsigned.
const char* indexType(const PodChannel& faces) {
    if (faces.data == nullptr) return nullptr;
    if (faces.type == POD_TYPE_UNSIGNED_SHORT) return "uint16";
    if (faces.type == POD_TYPE_INT) return "uint32";
    return typeName(faces.type);
}

// The vertex channels of a mesh, named as podinfo prints them.
struct NamedChannel {
    const char* name;
    // Points into the mesh that was passed in, so the entry is good only as long as that mesh is.
    const PodChannel* channel;
    unsigned int uvSet;  // for "uv"
};

// Fills out with the channels that are present, in a fixed order: the geometry, the uv sets, then
// colours and bone data. A component count of 0 marks a channel as absent. Returns how many
// entries were written; channels that no longer fit in capacity are left out, so the later ones go
// first.
int channelsOf(const PodMeshData& m, NamedChannel* out, int capacity) {
    int n = 0;
    const NamedChannel fixed[] = {{"positions", &m.positions, 0},
                                  {"normals", &m.normals, 0},
                                  {"tangents", &m.tangents, 0},
                                  {"binormals", &m.binormals, 0}};
    for (const NamedChannel& c : fixed) {
        if (c.channel->n != 0 && n < capacity) out[n++] = c;
    }
    for (unsigned int u = 0; u < m.numUvSets; ++u) {
        // u is kept as the set's own number, so an empty set leaves a gap instead of renumbering
        // those after it: with set 0 empty and set 1 filled, the one entry says uvSet 1.
        if (m.uvs[u].n != 0 && n < capacity) out[n++] = {"uv", &m.uvs[u], u};
    }
    const NamedChannel rest[] = {{"colors", &m.colors, 0},
                                 {"boneIndices", &m.boneIndices, 0},
                                 {"boneWeights", &m.boneWeights, 0}};
    for (const NamedChannel& c : rest) {
        if (c.channel->n != 0 && n < capacity) out[n++] = c;
    }
    return n;
}

// Keys of one animated node channel: how many the frames reach, and each component's range.
struct KeyRange {
    const char* name;
    // The number of frames, not of distinct stored keys: an index array of {0, 16, 32, 16} gives 4
    // although it reaches only three matrices.
    unsigned int count;
    unsigned int components;
    // Sized for a matrix, the widest channel. Only the first "components" entries of min and max
    // are set; the others hold no value and must not be printed.
    float min[16];
    float max[16];
};

// Writes one range per animated channel and returns their number. There are four channels, so out
// needs room for four entries; a new row in the table means larger arrays in both callers.
int keyRangesOf(const PodSceneData& s, const PodNodeData& node, KeyRange* out) {
    const struct {
        const char* name;
        unsigned int flag;
        const float* keys;
        // Where present, holds for each frame the offset of its key counted in floats, not in
        // keys.
        const int* index;
        unsigned int keySize;
        unsigned int used;  // components worth showing
    } channels[] = {
        {"position", POD_ANIM_POSITION, node.position, node.positionIndex, kPodPositionKeySize, 3},
        {"rotation", POD_ANIM_ROTATION, node.rotation, node.rotationIndex, kPodRotationKeySize, 4},
        {"scale", POD_ANIM_SCALE, node.scale, node.scaleIndex, kPodScaleKeySize, 3},
        {"matrix", POD_ANIM_MATRIX, node.matrix, node.matrixIndex, kPodMatrixKeySize, 16},
    };
    int n = 0;
    for (const auto& c : channels) {
        // A channel needs its flag, its keys and at least one frame. Without a frame the loop
        // below would never set min and max, and the caller would print unset floats.
        if ((node.animationFlags & c.flag) == 0 || c.keys == nullptr || s.numFrames == 0) continue;
        KeyRange& r = out[n++];
        r.name = c.name;
        r.count = s.numFrames;
        r.components = c.used;
        // A read scene holds a key for every frame of an animated channel.
        for (unsigned int k = 0; k < s.numFrames; ++k) {
            // With the index array {0, 16, 32, 16}, frame 2 reads the matrix that starts at float
            // 32 and frame 3 goes back to the one at 16. Without an index array the keys lie one
            // after another, keySize floats apart; the cast makes that product size_t, so that a
            // long animation does not wrap it at 32 bits where size_t is wider.
            const float* key =
                c.index != nullptr ? c.keys + c.index[k] : c.keys + size_t(k) * c.keySize;
            for (unsigned int i = 0; i < c.used; ++i) {
                // Frame 0 seeds both ends, so a range that lies wholly above or below zero is not
                // stretched to include it. Values 1, 1, 2, 1 over four frames give min 1 and max
                // 2.
                r.min[i] = k == 0 ? key[i] : std::min(r.min[i], key[i]);
                r.max[i] = k == 0 ? key[i] : std::max(r.max[i], key[i]);
            }
        }
    }
    return n;
}

// ---------------------------------------------------------------- JSON

void jsonNode(JsonWriter& j, const PodSceneData& s, unsigned int i) {
    const PodNodeData& node = s.nodes[i];
    j.beginObject();
    j.key("index");
    j.number(int64_t(i));
    j.key("name");
    j.string(node.name);
    j.key("parent");
    j.number(int64_t(node.parentIndex));
    j.key("kind");
    j.string(nodeKind(s, i));
    // Nodes past the cameras carry no object, so their index is replaced by -1. The material below
    // is kept for mesh nodes alone in the same way.
    const bool carries = i < s.numMeshNodes + s.numLights + s.numCameras;
    j.key("object");
    j.number(int64_t(carries ? node.index : -1));
    j.key("material");
    j.number(int64_t(i < s.numMeshNodes ? node.materialIndex : -1));
    j.key("animation");
    j.beginObject();
    j.key("position");
    // The argument converts to bool, so whichever bit the flag uses, a set one becomes true. These
    // four values report the flags alone; the "keys" array below also needs key data and frames,
    // so it can hold fewer channels than are true here.
    j.boolean(node.animationFlags & POD_ANIM_POSITION);
    j.key("rotation");
    j.boolean(node.animationFlags & POD_ANIM_ROTATION);
    j.key("scale");
    j.boolean(node.animationFlags & POD_ANIM_SCALE);
    j.key("matrix");
    j.boolean(node.animationFlags & POD_ANIM_MATRIX);
    j.endObject();
    KeyRange ranges[4];
    const int n = keyRangesOf(s, node, ranges);
    j.key("keys");
    j.beginArray();
    for (int r = 0; r < n; ++r) {
        j.beginObject();
        j.key("channel");
        j.string(ranges[r].name);
        j.key("count");
        j.number(int64_t(ranges[r].count));
        j.key("min");
        j.floats(ranges[r].min, int(ranges[r].components));
        j.key("max");
        j.floats(ranges[r].max, int(ranges[r].components));
        j.endObject();
    }
    j.endArray();
    j.endObject();
}

void jsonMesh(JsonWriter& j, const PodMeshData& m, unsigned int i) {
    const bool interleaved = m.interleaved != nullptr;
    j.beginObject();
    j.key("index");
    j.number(int64_t(i));
    j.key("vertices");
    j.number(int64_t(m.numVertices));
    j.key("faces");
    j.number(int64_t(m.numFaces));
    j.key("interleaved");
    j.boolean(interleaved);
    j.key("vertexStride");
    // Interleaved channels share one vertex record, so the stride of the positions stands for the
    // whole mesh. Separate channels each have their own, listed per channel below, and 0 is
    // written here.
    j.number(int64_t(interleaved ? m.positions.stride : 0));
    j.key("uvSets");
    j.number(int64_t(m.numUvSets));
    NamedChannel channels[16];
    const int n = channelsOf(m, channels, 16);
    j.key("channels");
    j.beginArray();
    for (int c = 0; c < n; ++c) {
        const PodChannel& ch = *channels[c].channel;
        j.beginObject();
        j.key("name");
        j.string(channels[c].name);
        j.key("uvSet");
        // The first letter is enough to recognise a uv channel, as no other name channelsOf gives
        // begins with 'u'. A new channel name with that letter would be taken for a uv set here
        // and in textMesh.
        if (channels[c].name[0] == 'u') {
            j.number(int64_t(channels[c].uvSet));
        } else {
            j.null();
        }
        j.key("type");
        j.string(typeName(ch.type));
        j.key("typeCode");
        j.number(int64_t(ch.type));
        j.key("components");
        j.number(int64_t(ch.n));
        j.key("stride");
        j.number(int64_t(ch.stride));
        j.key("offset");
        // In an interleaved mesh the data pointer carries an offset into the vertex record. With
        // separate channels it is a real address, which means nothing to a reader of the output,
        // so null is written.
        if (interleaved) {
            j.number(int64_t(podChannelOffset(ch)));
        } else {
            j.null();
        }
        j.endObject();
    }
    j.endArray();
    j.key("indices");
    j.beginObject();
    j.key("type");
    j.string(indexType(m.faces));
    j.key("count");
    // Counted only where there is index data, so a mesh without any shows type null and count 0.
    j.number(int64_t(m.faces.data != nullptr ? podCountIndices(m) : 0));
    j.endObject();
    j.key("strips");
    j.integers(m.stripLengths, m.numStrips);
    j.key("boneBatches");
    j.beginObject();
    j.key("count");
    j.number(int64_t(m.numBatches));
    j.key("maxBones");
    j.number(int64_t(m.maxBonesPerBatch));
    j.key("bones");
    // How many bones each batch uses, not which ones. Two batches with bones {0, 1} and {0, 1, 2}
    // that start at triangles 0 and 2 give "bones" [2, 3] and "firstTriangles" [0, 2]. A null
    // array comes out as an empty list.
    j.integers(m.batchBoneCounts, unsigned(m.numBatches));
    j.key("firstTriangles");
    j.integers(m.batchOffsets, unsigned(m.numBatches));
    j.endObject();
    j.endObject();
}

void jsonMaterial(JsonWriter& j, const PodMaterialData& m, unsigned int i) {
    j.beginObject();
    j.key("index");
    j.number(int64_t(i));
    j.key("name");
    j.string(m.name);
    j.key("ambient");
    j.floats(m.ambient, 3);
    j.key("diffuse");
    j.floats(m.diffuse, 3);
    j.key("specular");
    j.floats(m.specular, 3);
    j.key("shininess");
    j.number(m.shininess);
    j.key("opacity");
    j.number(m.opacity);
    // The indices are written as stored, with no check against the scene's texture count, so one
    // that names no texture still shows up in the output.
    const struct {
        const char* name;
        int index;
    } textures[] = {{"diffuse", m.diffuseTexture},
                    {"ambient", m.ambientTexture},
                    {"specularColor", m.specularColorTexture},
                    {"specularLevel", m.specularLevelTexture},
                    {"bump", m.bumpTexture},
                    {"emissive", m.emissiveTexture},
                    {"glossiness", m.glossinessTexture},
                    {"opacity", m.opacityTexture},
                    {"reflection", m.reflectionTexture},
                    {"refraction", m.refractionTexture}};
    j.key("textures");
    j.beginObject();
    for (const auto& t : textures) {
        j.key(t.name);
        j.number(int64_t(t.index));
    }
    j.endObject();
    j.key("blend");
    j.beginObject();
    j.key("enabled");
    // Only the exact value 1 counts as blending on, as in textMaterial. The factors and operations
    // below are written either way, so their presence does not mean that blending is enabled.
    j.boolean(m.flags == 1);
    const struct {
        const char* name;
        unsigned int value;
    } blend[] = {{"srcRgb", m.blendSrcRgb}, {"srcAlpha", m.blendSrcAlpha},
                 {"dstRgb", m.blendDstRgb}, {"dstAlpha", m.blendDstAlpha},
                 {"opRgb", m.blendOpRgb},   {"opAlpha", m.blendOpAlpha}};
    for (const auto& b : blend) {
        j.key(b.name);
        j.number(int64_t(b.value));
    }
    j.key("color");
    j.floats(m.blendColor, 4);
    j.key("factor");
    j.floats(m.blendFactor, 4);
    j.endObject();
    j.key("effectFile");
    j.string(m.effectFile);
    j.key("effectName");
    j.string(m.effectName);
    j.endObject();
}

void jsonCamera(JsonWriter& j, const PodSceneData& s, unsigned int i) {
    const PodCameraData& c = s.cameras[i];
    j.beginObject();
    j.key("index");
    j.number(int64_t(i));
    j.key("node");
    // Camera nodes follow the mesh and light nodes, the order nodeKind relies on: with 3 mesh
    // nodes and 2 lights, camera 0 is node 5.
    j.number(int64_t(s.numMeshNodes + s.numLights + i));
    j.key("target");
    j.number(int64_t(c.targetIndex));
    j.key("fov");
    j.number(c.fov);
    j.key("near");
    j.number(c.nearPlane);
    j.key("far");
    j.number(c.farPlane);
    j.key("fovKeys");
    // Tells only whether the field of view is animated; the keys themselves are not written, and
    // "fov" above is the single stored value.
    j.boolean(c.fovKeys != nullptr);
    j.endObject();
}

void jsonLight(JsonWriter& j, const PodSceneData& s, unsigned int i) {
    const PodLightData& l = s.lights[i];
    j.beginObject();
    j.key("index");
    j.number(int64_t(i));
    j.key("node");
    // Light nodes come straight after the mesh nodes, so with 3 of those light 1 is node 4.
    j.number(int64_t(s.numMeshNodes + i));
    j.key("target");
    j.number(int64_t(l.targetIndex));
    j.key("type");
    j.string(lightType(l.type));
    j.key("typeCode");
    j.number(int64_t(l.type));
    j.key("color");
    j.floats(l.color, 3);
    // Gathered into one array because floats() takes consecutive values; the order constant,
    // linear, quadratic is what a reader of the JSON must count on.
    const float attenuation[3] = {l.constantAttenuation, l.linearAttenuation,
                                  l.quadraticAttenuation};
    j.key("attenuation");
    j.floats(attenuation, 3);
    j.key("falloffAngle");
    j.number(l.falloffAngle);
    j.key("falloffExponent");
    j.number(l.falloffExponent);
    j.endObject();
}

// ---------------------------------------------------------------- text

void printFloats(std::FILE* out, const float* v, int n) {
    std::fputc('(', out);
    for (int i = 0; i < n; ++i) std::fprintf(out, i ? ", %g" : "%g", double(v[i]));
    std::fputc(')', out);
}

void textNode(std::FILE* out, const PodSceneData& s, unsigned int i) {
    const PodNodeData& node = s.nodes[i];
    // A missing name becomes an empty string, since passing null for %s is undefined. The JSON
    // output keeps the difference by writing null.
    std::fprintf(out, "  node %u \"%s\": parent %d, %s", i, node.name ? node.name : "",
                 node.parentIndex, nodeKind(s, i));
    // Mesh nodes show their mesh and material, lights and cameras just their object; for other
    // nodes nothing is added, where the JSON has -1.
    if (i < s.numMeshNodes)
        std::fprintf(out, " %d, material %d", node.index, node.materialIndex);
    else if (i < s.numMeshNodes + s.numLights + s.numCameras)
        std::fprintf(out, " %d", node.index);
    if (node.animationFlags != 0) {
        std::fprintf(out, ", animated:%s%s%s%s",
                     node.animationFlags & POD_ANIM_POSITION ? " position" : "",
                     node.animationFlags & POD_ANIM_ROTATION ? " rotation" : "",
                     node.animationFlags & POD_ANIM_SCALE ? " scale" : "",
                     node.animationFlags & POD_ANIM_MATRIX ? " matrix" : "");
    }
    std::fputc('\n', out);
    KeyRange ranges[4];
    const int n = keyRangesOf(s, node, ranges);
    for (int r = 0; r < n; ++r) {
        std::fprintf(out, "    %s keys: %u, from ", ranges[r].name, ranges[r].count);
        printFloats(out, ranges[r].min, int(ranges[r].components));
        std::fputs(" to ", out);
        printFloats(out, ranges[r].max, int(ranges[r].components));
        std::fputc('\n', out);
    }
}

void textMesh(std::FILE* out, const PodMeshData& m, unsigned int i) {
    const bool interleaved = m.interleaved != nullptr;
    std::fprintf(out, "  mesh %u: %u vertices, %u faces, %s", i, m.numVertices, m.numFaces,
                 interleaved ? "interleaved" : "separate channels");
    if (interleaved) std::fprintf(out, " (stride %u)", m.positions.stride);
    // Null stands for no index data and is tested twice below: it selects the word "no" and keeps
    // podCountIndices from being called, so the line reads "no indices 0".
    const char* indices = indexType(m.faces);
    std::fprintf(out, ", %s indices %u", indices ? indices : "no",
                 indices ? podCountIndices(m) : 0);
    if (m.numStrips != 0) std::fprintf(out, ", %u strips", m.numStrips);
    std::fputc('\n', out);
    NamedChannel channels[16];
    const int n = channelsOf(m, channels, 16);
    for (int c = 0; c < n; ++c) {
        const PodChannel& ch = *channels[c].channel;
        std::fprintf(out, "    %s", channels[c].name);
        // The set number is joined to the name, giving "uv0" or "uv1".
        if (channels[c].name[0] == 'u') std::fprintf(out, "%u", channels[c].uvSet);
        std::fprintf(out, ": %s x %u, stride %u", typeName(ch.type), ch.n, ch.stride);
        if (interleaved) std::fprintf(out, ", offset %u", unsigned(podChannelOffset(ch)));
        std::fputc('\n', out);
    }
    if (m.numBatches > 0) {
        std::fprintf(out, "    bone batches: %d (at most %d bones), bones:", m.numBatches,
                     m.maxBonesPerBatch);
        // The null test sits in the loop condition, so a mesh with batches but no counts still
        // gets its line, with nothing after "bones:".
        for (int b = 0; b < m.numBatches && m.batchBoneCounts; ++b) {
            std::fprintf(out, " %d", m.batchBoneCounts[b]);
        }
        std::fputc('\n', out);
    }
}

void textMaterial(std::FILE* out, const PodMaterialData& m, unsigned int i) {
    std::fprintf(out, "  material %u \"%s\": ambient ", i, m.name ? m.name : "");
    printFloats(out, m.ambient, 3);
    std::fputs(", diffuse ", out);
    printFloats(out, m.diffuse, 3);
    std::fputs(", specular ", out);
    printFloats(out, m.specular, 3);
    std::fprintf(out, ", shininess %g, opacity %g, diffuse texture %d", double(m.shininess),
                 double(m.opacity), m.diffuseTexture);
    // A shorter form than the JSON: only the colour factors and operation are shown, in
    // hexadecimal, and only while blending is on. The alpha ones and the other texture slots are
    // left to the JSON output.
    if (m.flags == 1) {
        std::fprintf(out, ", blend 0x%X/0x%X op 0x%X", m.blendSrcRgb, m.blendDstRgb, m.blendOpRgb);
    }
    std::fputc('\n', out);
}

}  // namespace

void PodInfo::textExtent(std::FILE* out) const {
    std::fprintf(out, "totals: %lu vertices, %lu triangles, %lu bones\n", mTotals.vertices,
                 mTotals.triangles, mTotals.bones);
    // Without a bound the box and sphere hold nothing worth printing, so the line says so and the
    // function ends there; the totals above are printed in both cases.
    if (!mHasBound) {
        std::fputs("bound at frame 0: none (no mesh vertices)\n", out);
        return;
    }
    std::fputs("bound at frame 0: box ", out);
    printFloats(out, mBound.min, 3);
    std::fputs(" to ", out);
    printFloats(out, mBound.max, 3);
    std::fputs(", sphere centre ", out);
    printFloats(out, mBound.center, 3);
    std::fprintf(out, " radius %g\n", double(mBound.radius));
}

// Adds two members to an object that the caller has already opened and will close. "bound" is
// written as null when there is none, so that the key is there for every scene.
void PodInfo::jsonExtent(JsonWriter& j) const {
    j.key("bound");
    if (!mHasBound) {
        j.null();
    } else {
        j.beginObject();
        j.key("frame");
        j.number(int64_t(0));
        j.key("min");
        j.floats(mBound.min, 3);
        j.key("max");
        j.floats(mBound.max, 3);
        j.key("center");
        j.floats(mBound.center, 3);
        j.key("radius");
        j.number(mBound.radius);
        j.endObject();
    }
    j.key("totals");
    j.beginObject();
    j.key("vertices");
    j.number(int64_t(mTotals.vertices));
    j.key("triangles");
    j.number(int64_t(mTotals.triangles));
    j.key("bones");
    j.number(int64_t(mTotals.bones));
    j.endObject();
}

// Opens the one outer object, writes the scene's own values and then an array per kind of item.
// Empty arrays are still written, so the set of keys does not depend on the scene. Positions in
// "meshes", "materials" and "textures" are the numbers by which nodes and materials refer to them,
// so the loops must keep the scene's order.
void PodInfo::writeJson(std::FILE* out) const {
    const PodSceneData& s = mModel;
    JsonWriter j(out);
    j.beginObject();
    j.key("file");
    j.string(mFileName);
    j.key("frames");
    j.number(int64_t(s.numFrames));
    // The scene blocks this reader knows carry no frame rate.
    j.key("fps");
    j.null();
    j.key("flags");
    j.number(int64_t(s.flags));
    j.key("background");
    j.floats(s.backgroundColor, 3);
    j.key("ambient");
    j.floats(s.ambientColor, 3);
    jsonExtent(j);
    j.key("nodes");
    j.beginArray();
    for (unsigned int i = 0; i < s.numNodes; ++i) jsonNode(j, s, i);
    j.endArray();
    j.key("meshes");
    j.beginArray();
    for (unsigned int i = 0; i < s.numMeshes; ++i) jsonMesh(j, s.meshes[i], i);
    j.endArray();
    j.key("materials");
    j.beginArray();
    for (unsigned int i = 0; i < s.numMaterials; ++i) jsonMaterial(j, s.materials[i], i);
    j.endArray();
    j.key("textures");
    j.beginArray();
    for (unsigned int i = 0; i < s.numTextures; ++i) j.string(s.textures[i].fileName);
    j.endArray();
    j.key("cameras");
    j.beginArray();
    for (unsigned int i = 0; i < s.numCameras; ++i) jsonCamera(j, s, i);
    j.endArray();
    j.key("lights");
    j.beginArray();
    for (unsigned int i = 0; i < s.numLights; ++i) jsonLight(j, s, i);
    j.endArray();
    j.endObject();
    j.finish();
}

void PodInfo::writeText(std::FILE* out) const {
    const PodSceneData& s = mModel;
    std::fprintf(out,
                 "%s: %u nodes (%u with meshes), %u meshes, %u materials, %u textures, %u "
                 "cameras, %u lights, %u frames\n",
                 mFileName, s.numNodes, s.numMeshNodes, s.numMeshes, s.numMaterials, s.numTextures,
                 s.numCameras, s.numLights, s.numFrames);
    textExtent(out);
    std::fputs("background ", out);
    printFloats(out, s.backgroundColor, 3);
    std::fputs(", ambient ", out);
    printFloats(out, s.ambientColor, 3);
    // The leading line break ends the background and ambient line, which is still open at this
    // point.
    std::fputs("\nnodes:\n", out);
    for (unsigned int i = 0; i < s.numNodes; ++i) textNode(out, s, i);
    // Headings of empty sections are left out, unlike "nodes:" above, which is printed even for a
    // scene without nodes.
    if (s.numMeshes) std::fputs("meshes:\n", out);
    for (unsigned int i = 0; i < s.numMeshes; ++i) textMesh(out, s.meshes[i], i);
    if (s.numMaterials) std::fputs("materials:\n", out);
    for (unsigned int i = 0; i < s.numMaterials; ++i) textMaterial(out, s.materials[i], i);
    if (s.numTextures) std::fputs("textures:\n", out);
    for (unsigned int i = 0; i < s.numTextures; ++i) {
        std::fprintf(out, "  texture %u: %s\n", i,
                     s.textures[i].fileName ? s.textures[i].fileName : "");
    }
    for (unsigned int i = 0; i < s.numCameras; ++i) {
        const PodCameraData& c = s.cameras[i];
        // The node number is worked out as in jsonCamera and must change together with it. Cameras
        // and lights have no heading, so each line names its own kind.
        std::fprintf(out, "camera %u: node %u, target %d, fov %g rad, near %g, far %g\n", i,
                     s.numMeshNodes + s.numLights + i, c.targetIndex, double(c.fov),
                     double(c.nearPlane), double(c.farPlane));
    }
    for (unsigned int i = 0; i < s.numLights; ++i) {
        const PodLightData& l = s.lights[i];
        std::fprintf(out, "light %u: node %u, %s, target %d, colour ", i, s.numMeshNodes + i,
                     lightType(l.type), l.targetIndex);
        printFloats(out, l.color, 3);
        std::fputc('\n', out);
    }
}
