/*
 * Turns the bytes of a model file held in memory into a filled scene, or into a reason why they
 * were refused. The data is a run of blocks, each led by a tag and a length; read walks the top
 * level, readScene the scene, and one method per section kind walks the nested blocks up to that
 * section's end marker. They all share one position, which moves only past bytes known to be
 * there. Array sizes are noted in mExtents along the way, so that podCheckScene can test the
 * finished scene before fixed-point values are converted.
 */
#include "pod/PodReader.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/Log.h"
#include "pod/PodSceneCheck.h"
#include "pod/PodTags.h"

namespace {

// A section needs at least its opening and its end marker, so a count of sections can never
// exceed the remaining bytes divided by this; checked before the array is allocated.
constexpr size_t kMinSectionBytes = 16;

// Builds the value byte by byte, so p needs no alignment and the host's byte order does not
// matter. The bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
uint32_t loadU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The file is little-endian; on a little-endian device the bytes are used as stored.
void copyLittleEndian(void* dst, const unsigned char* src, size_t length, unsigned int unit) {
    // On a big-endian host the plain copy comes first and the units are then reversed in place in
    // dst, so src is never written to.
    std::memcpy(dst, src, length);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    unsigned char* d = static_cast<unsigned char*>(dst);
    // Single bytes have no order to reverse. The loop stops at the last whole unit: with unit 4
    // and length 10 the units at 0 and 4 are reversed, and bytes 8 and 9 stay as stored.
    if (unit > 1) {
        for (size_t i = 0; i + unit <= length; i += unit) {
            for (unsigned int a = 0, b = unit - 1; a < b; ++a, --b) {
                const unsigned char t = d[i + a];
                d[i + a] = d[i + b];
                d[i + b] = t;
            }
        }
    }
#else
    (void)unit;
#endif
}

// copyLittleEndian of a block of 16- or 32-bit indices, in pieces small enough to be still in the
// nearest cache when their largest index is looked for: the check of a large mesh's indices
// then costs no second trip through memory.
PodIndexSummary copyIndices(unsigned char* dst, const unsigned char* src, size_t length,
                            unsigned int unit) {
    // Must stay a multiple of 4, or an index could be split between two pieces and be swapped and
    // compared wrongly. A block of 40000 bytes is handled as 16384, 16384 and 7232.
    constexpr size_t kPiece = 16 * 1024;
    uint32_t largest = 0;
    for (size_t at = 0; at < length; at += kPiece) {
        const size_t n = length - at < kPiece ? length - at : kPiece;
        copyLittleEndian(dst + at, src + at, n, unit);
        // Anything but unit 2 is read as 32-bit, so the caller may pass only index types of 2 or 4
        // bytes. The division drops a trailing partial index from the search, though its bytes are
        // copied. The search must follow the copy, since it reads the host-order values in dst.
        const uint32_t piece = unit == 2 ? podLargestIndex<uint16_t>(dst + at, n / 2)
                                         : podLargestIndex<uint32_t>(dst + at, n / 4);
        largest = piece > largest ? piece : largest;
    }
    // An empty block also counts as known, with 0 as its largest index.
    return {true, largest};
}

// Null stands for a count of 0 as well as for failure, so a caller for whom 0 is valid must deal
// with it beforehand, as allocateSections and the texture-coordinate count in readMesh do.
template <class T>
T* allocateZeroed(uint64_t count) {
    // As PodScratchArray::allocate: a count a 32-bit size_t cannot hold is refused, not cut.
    return count > 0 && count <= SIZE_MAX / sizeof(T)
               ? static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)))
               : nullptr;
}

// For the section kinds that keep no extents of their own while read.
struct NoExtents {
    // Stands in for a PodScratchArray, so that allocateSections can make the same call for kinds
    // with and without extents.
    bool allocate(uint64_t) { return true; }
};
// For the section kinds whose defaults are all zero.
template <class T>
void zeroIsDefault(T&) {}

// The array of one section kind, made when its count block is read: count zeroed entries set
// to the kind's defaults, and as many extents where the kind keeps them; nothing for 0.
template <class T, class Extents>
bool allocateSections(uint32_t count, T*& array, unsigned int& number, Extents& extents,
                      void (*setDefaults)(T&)) {
    if (count == 0) return true;
    // The pointer is stored at once and the count only at the end. If the extents or the array
    // cannot be had, number keeps its old value, and readScene never takes a section for entries
    // whose defaults or extents are missing.
    if ((array = allocateZeroed<T>(count)) == nullptr) return false;
    if (!extents.allocate(count)) return false;
    for (uint32_t i = 0; i < count; ++i) setDefaults(array[i]);
    number = count;
    return true;
}

}  // namespace

// Keeps the pointers without copying, so data and both text buffers must stay valid while read
// runs. Null data counts as an empty file whatever size says: the first readMarker then fails and
// read reports that there is no version block.
PodReader::PodReader(const unsigned char* data, size_t size, char* options,
                     unsigned int optionsSize, char* history, unsigned int historySize)
    : mData(data),
      mSize(data != nullptr ? size : 0),
      mOptions(options),
      mOptionsSize(optionsSize),
      mHistory(history),
      mHistorySize(historySize) {}

// ---------------------------------------------------------------- failure reason

bool PodReader::fail(const char* format, ...) {
    // The first reason wins. Inner code that knows the exact cause calls fail first, and the more
    // general message from describeBlockFailure further out is then ignored. The result is false
    // in both cases, so that callers can write return fail(...).
    if (mReason[0] != '\0') return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(mReason, sizeof(mReason), format, args);
    va_end(args);
    return false;
}

// Where a section stopped making sense: a block whose content does not fit its tag or the
// bytes left, or a file that ends before the section's end marker.
void PodReader::describeBlockFailure() {
    // This test has to come first: when a marker cannot be read, mLastTag and mLastMarker still
    // describe the block before it. An end marker as the last tag means that the section was
    // closed but its content did not add up, for example when a mesh counted two
    // texture-coordinate sets and held one.
    if (mEndedInMarker) {
        fail("the file ends at byte %zu, inside a section (no end marker)", mPos);
    } else if (mLastTag & kPodEndBit) {
        fail("section %u ending at byte %zu is incomplete", mLastTag & ~kPodEndBit, mLastMarker);
    } else {
        fail("block %u at byte %zu is damaged (bad length or content, or past the end)", mLastTag,
             mLastMarker);
    }
}

// Relies on the failed read not having moved the position, so remaining() still counts from just
// behind the marker. In a 100-byte file, a block whose marker is at byte 80 and whose length is 50
// is reported with 12 bytes left.
bool PodReader::failTopLevel(uint32_t length) {
    return fail("block %u at byte %zu is %u bytes long, %zu are left", mLastTag, mLastMarker,
                length, remaining());
}

// Returns true when all six numbers agree and false with a reason at the first that differs. The
// entries of read must be in the order of the kinds table: cameras, lights, meshes, nodes,
// textures, materials. In practice it catches missing sections, such as 3 meshes declared and 2
// read, because readScene already refuses a section beyond the declared count.
bool PodReader::failCountMismatch(const PodSceneData& scene, const unsigned int (&read)[6]) {
    const struct {
        const char* kind;
        unsigned int declared;
    } kinds[6] = {{"cameras", scene.numCameras},   {"lights", scene.numLights},
                  {"meshes", scene.numMeshes},     {"nodes", scene.numNodes},
                  {"textures", scene.numTextures}, {"materials", scene.numMaterials}};
    for (int i = 0; i < 6; ++i) {
        if (read[i] != kinds[i].declared) {
            return fail("the scene declares %u %s but holds %u", kinds[i].declared, kinds[i].kind,
                        read[i]);
        }
    }
    return true;
}

// ---------------------------------------------------------------- bounded source

bool PodReader::readBytes(void* out, size_t n) {
    // n is compared with what is left instead of adding it to the position, where a huge n could
    // wrap around and pass. On failure neither out nor the position changes.
    if (n > remaining()) return false;
    // An empty file may come with null data, which memcpy must not be given even for 0 bytes.
    if (n > 0) std::memcpy(out, mData + mPos, n);
    mPos += n;
    return true;
}

bool PodReader::skip(size_t n) {
    if (n > remaining()) return false;
    mPos += n;
    return true;
}

// A marker is 8 bytes, tag then length. The length is handed on unchecked; whoever consumes the
// block compares it with the bytes left. Running out of bytes is no error in itself: read takes it
// as the normal end of the file, while inside a section it makes the read fail. One to seven stray
// bytes at the end count as the end too.
bool PodReader::readMarker(uint32_t& tag, uint32_t& length) {
    mEndedInMarker = remaining() < 8;
    if (mEndedInMarker) return false;
    tag = loadU32(mData + mPos);
    length = loadU32(mData + mPos + 4);
    // Kept for the failure messages, which name the block by its tag and the offset of its marker,
    // not of its content.
    mLastTag = tag;
    mLastMarker = mPos;
    mPos += 8;
    return true;
}

// The block must be exactly 4 bytes long; a longer one is refused, not cut. On failure value is
// untouched, so a field keeps its default.
bool PodReader::readU32(uint32_t length, uint32_t& value) {
    if (length != 4 || remaining() < 4) return false;
    value = loadU32(mData + mPos);
    mPos += 4;
    return true;
}

bool PodReader::readI32(uint32_t length, int& value) {
    uint32_t v;
    if (!readU32(length, v)) return false;
    // The bits are kept, so FF FF FF FF in the file becomes -1.
    value = static_cast<int>(v);
    return true;
}

bool PodReader::readFloats(uint32_t length, float* out, unsigned int count) {
    // The length must match the field exactly: three floats need a block of 12 bytes, and 8 or 16
    // are refused. This is also what keeps the copy inside out, whose size is known only to the
    // caller.
    if (length != count * 4 || length > remaining()) return false;
    copyLittleEndian(out, mData + mPos, length, 4);
    mPos += length;
    return true;
}

bool PodReader::readString(uint32_t length, char*& out) {
    // An empty block could not even hold the terminator, so it is refused instead of giving an
    // empty name.
    if (length == 0 || length > remaining()) return false;
    // Names are handed to C string functions later: the terminator must lie inside the block.
    if (std::memchr(mData + mPos, 0, length) == nullptr) return false;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy == nullptr) return false;
    std::memcpy(copy, mData + mPos, length);
    // The old string is released only once the new one is complete. A repeated block thus replaces
    // the name without a leak, and a failed one leaves the earlier name in place. The copy comes
    // from malloc and belongs to the structure that holds out.
    std::free(out);
    out = copy;
    mPos += length;
    return true;
}

template <class T>
bool PodReader::readArray(uint32_t length, T*& out, uint64_t& entries) {
    // The copy swaps units of 4 bytes on a big-endian host, which would scramble elements of
    // another size.
    static_assert(sizeof(T) == 4, "POD arrays hold 32-bit values");
    if (length > remaining()) return false;
    // Trailing bytes that do not make up a value are left out but still passed over: a block of 14
    // bytes gives 3 entries copied from 12 bytes, and the position moves by 14.
    const uint64_t count = length / 4;
    const size_t bytes = length - length % 4;  // at most the 32-bit length: fits any size_t
    T* copy = nullptr;
    if (count > 0) {
        copy = static_cast<T*>(std::malloc(bytes));
        if (copy == nullptr) return false;
        copyLittleEndian(copy, mData + mPos, bytes, 4);
    }
    // Array and entry count change together, after the last step that can fail, so entries always
    // describes the array in out. An empty block gives a null array with 0 entries and also drops
    // an array read earlier.
    std::free(out);
    out = copy;
    entries = count;
    mPos += length;
    return true;
}

bool PodReader::readCount(uint32_t length, uint32_t& count) {
    // The value itself has already been consumed when remaining() is evaluated. With 160 bytes
    // left, a count of 10 passes and 11 is refused, so the size of the file bounds what a count
    // can make the reader allocate.
    return readU32(length, count) && count <= remaining() / kMinSectionBytes;
}

// ---------------------------------------------------------------- top level

bool PodReader::skipTopLevel(uint32_t length, char* buffer, unsigned int bufferSize) {
    if (length > remaining()) return false;
    if (buffer != nullptr && bufferSize > 0) {
        // Only as much as fits is kept: a 600-byte block with a 256-byte buffer gives its first
        // 256 bytes, while the position still moves by 600. No terminator is added, and the buffer
        // beyond the copied bytes is not touched.
        const size_t n = length < bufferSize ? length : bufferSize;
        std::memcpy(buffer, mData + mPos, n);
    }
    mPos += length;
    return true;
}

bool PodReader::read(PodSceneData& scene) {
    // Clears the reason, since fail keeps the first one it is given. The position and the extents
    // are not reset here, so a PodReader is good for one pass over its data.
    mReason[0] = '\0';
    bool versionSeen = false;
    bool sceneRead = false;
    uint32_t tag, length;
    while (readMarker(tag, length)) {
        // Tested before the tag is acted on, because in such a file the length beside it is
        // reversed as well and could not be used to pass over the block.
        if (tag == kPodSwappedVersionTag) {
            loge_impl("PodModel",
                      "Error: Endianness mismatch between the .pod file and the platform.\n");
            return fail("the file was written in the other byte order");
        }
        // readScene consumes the end marker of its own section, so one that turns up here stands
        // outside a scene. It ends the reading without an error, and whatever follows it is
        // ignored.
        if (tag == (kPodScene | kPodEndBit)) break;
        switch (tag) {
            case kPodVersion: {
                char version[kPodVersionLength];
                // The length test must stay to the left of readBytes: version has room for exactly
                // kPodVersionLength bytes.
                if (length != kPodVersionLength || !readBytes(version, length)) {
                    return fail("version block of %u bytes at byte %zu (11 expected)", length,
                                mLastMarker);
                }
                // Compares all 11 bytes, the 10 visible characters and the terminator.
                if (std::memcmp(version, kPodVersionString, kPodVersionLength) != 0) {
                    return fail("version block does not hold \"AB.POD.2.0\"");
                }
                versionSeen = true;
                break;
            }
            case kPodScene:
                // A second scene would refill arrays that are already counted and checked.
                if (sceneRead) return fail("a second scene section at byte %zu", mLastMarker);
                if (!readScene(scene)) {
                    // Gives a reason only if readScene has not already left a more exact one, such
                    // as a count mismatch.
                    describeBlockFailure();
                    return false;
                }
                sceneRead = true;
                break;
            case kPodExportOptions:
                if (!skipTopLevel(length, mOptions, mOptionsSize)) return failTopLevel(length);
                break;
            case kPodHistory:
                if (!skipTopLevel(length, mHistory, mHistorySize)) return failTopLevel(length);
                break;
            default:
                if (!skip(length)) return failTopLevel(length);
                break;
        }
    }
    // Both blocks must have turned up by now, but their order is not enforced.
    if (!versionSeen) return fail("no version block");
    if (!sceneRead) return fail("no scene section");
    // Also after an early top-level end marker: an unconverted fixed-point scene would hand
    // integers on as floats.
    if (scene.flags & kPodSceneFixedPoint) {
        // Must come after podCheckScene, which readScene ran before it succeeded: the conversion
        // works from the same extents that were checked there. The flag is cleared afterwards so
        // that nobody takes the values for fixed-point again.
        podConvertFixedPoint(scene, mExtents);
        scene.flags &= ~kPodSceneFixedPoint;
    }
    return true;
}

// ---------------------------------------------------------------- scene

bool PodReader::readScene(PodSceneData& scene) {
    // Each counter holds the number of sections of its kind read so far, which is also the index
    // of the entry the next one fills.
    unsigned int cameras = 0, lights = 0, meshes = 0, nodes = 0, textures = 0, materials = 0;
    bool cameraCount = false, lightCount = false, meshCount = false, nodeCount = false;
    bool textureCount = false, materialCount = false;
    uint32_t tag, length;
    NoExtents noExtents;
    // A second count for the same kind would drop sections already read into the first array;
    // no well-formed file has one.
    auto counted = [&](bool& seen, auto*& array, unsigned int& number, auto& extents,
                       auto setDefaults) {
        uint32_t count = 0;
        if (seen || !readCount(length, count)) return false;
        // A separate flag is needed because a count of 0 leaves the array null and the number
        // unchanged; neither would show that a count has been seen.
        seen = true;
        return allocateSections(count, array, number, extents, setDefaults);
    };
    for (;;) {
        // Unlike in read, running out of data here is a failure, since only the end marker
        // completes a scene.
        if (!readMarker(tag, length)) return false;
        switch (tag) {
            case kPodScene | kPodEndBit: {
                const unsigned int sections[6] = {cameras, lights,   meshes,
                                                  nodes,   textures, materials};
                // The counts are compared first, so podCheckScene sees a scene in which every
                // declared entry has been filled from the file.
                if (!failCountMismatch(scene, sections)) return false;
                if (!podCheckScene(scene, mExtents)) {
                    return fail("the scene's indices, offsets or keys point outside its data");
                }
                return true;
            }
            case kPodBackgroundColor:
                if (!readFloats(length, scene.backgroundColor, 3)) return false;
                break;
            case kPodAmbientColor:
                if (!readFloats(length, scene.ambientColor, 3)) return false;
                break;
            case kPodNumCameras:
                if (!counted(cameraCount, scene.cameras, scene.numCameras, mExtents.cameras,
                             zeroIsDefault<PodCameraData>)) {
                    return false;
                }
                break;
            case kPodNumLights:
                if (!counted(lightCount, scene.lights, scene.numLights, noExtents,
                             zeroIsDefault<PodLightData>)) {
                    return false;
                }
                break;
            case kPodNumMeshes:
                if (!counted(meshCount, scene.meshes, scene.numMeshes, mExtents.meshes,
                             podInitMesh)) {
                    return false;
                }
                break;
            case kPodNumNodes:
                if (!counted(nodeCount, scene.nodes, scene.numNodes, mExtents.nodes,
                             zeroIsDefault<PodNodeData>)) {
                    return false;
                }
                break;
            case kPodNumMeshNodes:
                if (!readU32(length, scene.numMeshNodes)) return false;
                break;
            case kPodNumTextures:
                if (!counted(textureCount, scene.textures, scene.numTextures, noExtents,
                             zeroIsDefault<PodTextureData>)) {
                    return false;
                }
                break;
            case kPodNumMaterials:
                if (!counted(materialCount, scene.materials, scene.numMaterials, noExtents,
                             podInitMaterial)) {
                    return false;
                }
                break;
            case kPodNumFrames:
                if (!readU32(length, scene.numFrames)) return false;
                break;
            case kPodSceneFlags:
                if (!readU32(length, scene.flags)) return false;
                break;
            case kPodCamera:
                // Keeps the index inside the array made from the count block. It also enforces the
                // order: a scene that starts with zero counts has no room for a section arriving
                // before its count.
                if (cameras >= scene.numCameras) return false;
                if (!readCamera(scene.cameras[cameras], mExtents.cameras[cameras])) return false;
                ++cameras;
                break;
            case kPodLight:
                // The range test has to be evaluated first, as the entry is only formed when it
                // passes.
                if (lights >= scene.numLights || !readLight(scene.lights[lights])) return false;
                ++lights;
                break;
            case kPodMesh:
                if (meshes >= scene.numMeshes) return false;
                if (!readMesh(scene.meshes[meshes], mExtents.meshes[meshes])) return false;
                ++meshes;
                break;
            case kPodNode:
                if (nodes >= scene.numNodes) return false;
                if (!readNode(scene.nodes[nodes], mExtents.nodes[nodes])) return false;
                ++nodes;
                break;
            case kPodTexture:
                if (textures >= scene.numTextures || !readTexture(scene.textures[textures])) {
                    return false;
                }
                ++textures;
                break;
            case kPodMaterial:
                if (materials >= scene.numMaterials || !readMaterial(scene.materials[materials])) {
                    return false;
                }
                ++materials;
                break;
            default:
                // Unknown tags are passed over by their length, so extra blocks do not make the
                // scene unreadable, but one reaching past the end of the data does.
                if (!skip(length)) return false;
                break;
        }
    }
}

// ---------------------------------------------------------------- small sections

bool PodReader::readCamera(PodCameraData& camera, PodCameraExtents& extents) {
    // The caller has already consumed the opening marker; the loop runs until the matching end
    // marker. The other section methods work the same way: a block that is absent leaves the
    // default set by allocateSections, a repeated one overwrites the earlier value, and the first
    // bad block ends the whole read.
    uint32_t tag, length;
    for (;;) {
        if (!readMarker(tag, length)) return false;
        bool ok = true;
        switch (tag) {
            case kPodCamera | kPodEndBit: return true;
            case kPodCamTarget: ok = readI32(length, camera.targetIndex); break;
            case kPodCamFov: ok = readFloats(length, &camera.fov, 1); break;
            case kPodCamFar: ok = readFloats(length, &camera.farPlane, 1); break;
            case kPodCamNear: ok = readFloats(length, &camera.nearPlane, 1); break;
            // The number of keys is noted in the extents because the camera structure has no place
            // for it.
            case kPodCamFovKeys: ok = readArray(length, camera.fovKeys, extents.fovKeys); break;
            default: ok = skip(length); break;
        }
        if (!ok) return false;
    }
}

// Blocks the file leaves out keep the value 0, since the lights start zeroed.
bool PodReader::readLight(PodLightData& light) {
    uint32_t tag, length;
    for (;;) {
        if (!readMarker(tag, length)) return false;
        bool ok = true;
        switch (tag) {
            case kPodLight | kPodEndBit: return true;
            case kPodLightTarget: ok = readI32(length, light.targetIndex); break;
            case kPodLightColor: ok = readFloats(length, light.color, 3); break;
            case kPodLightType: ok = readU32(length, light.type); break;
            case kPodLightConstant: ok = readFloats(length, &light.constantAttenuation, 1); break;
            case kPodLightLinear: ok = readFloats(length, &light.linearAttenuation, 1); break;
            case kPodLightQuadratic: ok = readFloats(length, &light.quadraticAttenuation, 1); break;
            case kPodLightFalloffAngle: ok = readFloats(length, &light.falloffAngle, 1); break;
            case kPodLightFalloffExponent:
                ok = readFloats(length, &light.falloffExponent, 1);
                break;
            default: ok = skip(length); break;
        }
        if (!ok) return false;
    }
}

bool PodReader::readTexture(PodTextureData& texture) {
    uint32_t tag, length;
    for (;;) {
        if (!readMarker(tag, length)) return false;
        bool ok = true;
        switch (tag) {
            case kPodTexture | kPodEndBit: return true;
            case kPodTexFileName: ok = readString(length, texture.fileName); break;
            default: ok = skip(length); break;
        }
        if (!ok) return false;
    }
}

// Missing blocks keep what podInitMaterial has set. Texture numbers are stored as they come,
// negative ones included; no range is tested at this point.
bool PodReader::readMaterial(PodMaterialData& m) {
    uint32_t tag, length;
    for (;;) {
        if (!readMarker(tag, length)) return false;
        bool ok = true;
        switch (tag) {
            case kPodMaterial | kPodEndBit: return true;
            case kPodMatName: ok = readString(length, m.name); break;
            case kPodMatDiffuseTexture: ok = readI32(length, m.diffuseTexture); break;
            case kPodMatOpacity: ok = readFloats(length, &m.opacity, 1); break;
            case kPodMatAmbient: ok = readFloats(length, m.ambient, 3); break;
            case kPodMatDiffuse: ok = readFloats(length, m.diffuse, 3); break;
            case kPodMatSpecular: ok = readFloats(length, m.specular, 3); break;
            case kPodMatShininess: ok = readFloats(length, &m.shininess, 1); break;
            case kPodMatEffectFile: ok = readString(length, m.effectFile); break;
            case kPodMatEffectName: ok = readString(length, m.effectName); break;
            case kPodMatAmbientTexture: ok = readI32(length, m.ambientTexture); break;
            case kPodMatSpecularColorTexture: ok = readI32(length, m.specularColorTexture); break;
            case kPodMatSpecularLevelTexture: ok = readI32(length, m.specularLevelTexture); break;
            case kPodMatBumpTexture: ok = readI32(length, m.bumpTexture); break;
            case kPodMatEmissiveTexture: ok = readI32(length, m.emissiveTexture); break;
            case kPodMatGlossinessTexture: ok = readI32(length, m.glossinessTexture); break;
            case kPodMatOpacityTexture: ok = readI32(length, m.opacityTexture); break;
            case kPodMatReflectionTexture: ok = readI32(length, m.reflectionTexture); break;
            case kPodMatRefractionTexture: ok = readI32(length, m.refractionTexture); break;
            case kPodMatBlendSrcRgb: ok = readU32(length, m.blendSrcRgb); break;
            case kPodMatBlendSrcAlpha: ok = readU32(length, m.blendSrcAlpha); break;
            case kPodMatBlendDstRgb: ok = readU32(length, m.blendDstRgb); break;
            case kPodMatBlendDstAlpha: ok = readU32(length, m.blendDstAlpha); break;
            case kPodMatBlendOpRgb: ok = readU32(length, m.blendOpRgb); break;
            case kPodMatBlendOpAlpha: ok = readU32(length, m.blendOpAlpha); break;
            case kPodMatBlendColor: ok = readFloats(length, m.blendColor, 4); break;
            case kPodMatBlendFactor: ok = readFloats(length, m.blendFactor, 4); break;
            case kPodMatFlags: ok = readU32(length, m.flags); break;
            default: ok = skip(length); break;
        }
        if (!ok) return false;
    }
}

// ---------------------------------------------------------------- node

bool PodReader::readNode(PodNodeData& node, PodNodeExtents& extents) {
    // Older files give a static transform (5004-5006) instead of one-key channels.
    bool hasStatic = false;
    // Together these make the identity transform: no offset, a unit quaternion with w last, and
    // scale 1. They fill the channels for which the file gives neither keys nor a static value.
    // The static values are held here until the end marker because key arrays, which take
    // precedence, may still follow.
    float staticPosition[3] = {0.0f, 0.0f, 0.0f};
    float staticRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float staticScale[3] = {1.0f, 1.0f, 1.0f};
    bool given[3] = {false, false, false};
    uint32_t tag, length;
    for (;;) {
        if (!readMarker(tag, length)) return false;
        if (tag == (kPodNode | kPodEndBit)) break;
        bool ok = true;
        switch (tag) {
            case kPodNodeIndex: ok = readI32(length, node.index); break;
            case kPodNodeName: ok = readString(length, node.name); break;
            case kPodNodeMaterial: ok = readI32(length, node.materialIndex); break;
            case kPodNodeParent: ok = readI32(length, node.parentIndex); break;
            case kPodNodeStaticPosition:
                ok = readFloats(length, staticPosition, 3);
                hasStatic = given[POD_KEYS_POSITION] = true;
                break;
            case kPodNodeStaticRotation:
                ok = readFloats(length, staticRotation, 4);
                hasStatic = given[POD_KEYS_ROTATION] = true;
                break;
            case kPodNodeStaticScale:
                ok = readFloats(length, staticScale, 3);
                hasStatic = given[POD_KEYS_SCALE] = true;
                break;
            case kPodNodePositionKeys:
                ok = readArray(length, node.position, extents.keyFloats[POD_KEYS_POSITION]);
                break;
            case kPodNodeRotationKeys:
                ok = readArray(length, node.rotation, extents.keyFloats[POD_KEYS_ROTATION]);
                break;
            case kPodNodeScaleKeys:
                ok = readArray(length, node.scale, extents.keyFloats[POD_KEYS_SCALE]);
                break;
            case kPodNodeMatrixKeys:
                ok = readArray(length, node.matrix, extents.keyFloats[POD_KEYS_MATRIX]);
                break;
            case kPodNodeAnimationFlags: ok = readU32(length, node.animationFlags); break;
            case kPodNodePositionIndex:
                ok = readArray(length, node.positionIndex, extents.indexEntries[POD_KEYS_POSITION]);
                break;
            case kPodNodeRotationIndex:
                ok = readArray(length, node.rotationIndex, extents.indexEntries[POD_KEYS_ROTATION]);
                break;
            case kPodNodeScaleIndex:
                ok = readArray(length, node.scaleIndex, extents.indexEntries[POD_KEYS_SCALE]);
                break;
            case kPodNodeMatrixIndex:
                ok = readArray(length, node.matrixIndex, extents.indexEntries[POD_KEYS_MATRIX]);
                break;
            default: ok = skip(length); break;
        }
        if (!ok) return false;
    }
    // Without a static block the arrays stay as read, and channels without keys stay null. With
    // even one, all three of position, rotation and scale end up with keys.
    if (!hasStatic) return true;

    // keys and index are references, so the loop below writes straight into the node.
    struct Channel {
        float*& keys;
        int*& index;
        const float* value;
        unsigned int valueSize;
        unsigned int keySize;
        unsigned int flag;
    };
    // The order must follow PodKeyChannel, because c also indexes given, the extents and the bits
    // of defaultKeys.
    Channel channels[3] = {
        {node.position, node.positionIndex, staticPosition, 3, kPodPositionKeySize,
         POD_ANIM_POSITION},
        {node.rotation, node.rotationIndex, staticRotation, 4, kPodRotationKeySize,
         POD_ANIM_ROTATION},
        {node.scale, node.scaleIndex, staticScale, 3, kPodScaleKeySize, POD_ANIM_SCALE},
    };
    for (unsigned int c = 0; c < 3; ++c) {
        Channel& ch = channels[c];
        // Real keys win over a static value, and the channel is marked as animated. A channel that
        // gets its one key below does not have its flag set here.
        if (ch.keys != nullptr) {
            node.animationFlags |= ch.flag;
            continue;
        }
        // A key can take more floats than the static value supplies; the zeroed allocation covers
        // the rest. keySize must not be less than valueSize, or the copy would overrun.
        ch.keys = allocateZeroed<float>(ch.keySize);
        if (ch.keys == nullptr) return false;
        std::memcpy(ch.keys, ch.value, ch.valueSize * sizeof(float));
        // The one static key sits at offset 0; an index array left without keys would point
        // the evaluation elsewhere.
        std::free(ch.index);
        ch.index = nullptr;
        // The extents have to follow the arrays just replaced: no index entries, and exactly one
        // key's worth of floats.
        extents.indexEntries[c] = 0;
        extents.keyFloats[c] = ch.keySize;
        // Marks the identity values made above, which are real floats even in a fixed-point file
        // and must not be converted. If only a static position is given and there are no key
        // arrays, bits 1 and 2 are set and defaultKeys becomes 6. A value that came from the file
        // is not marked.
        if (!given[c]) extents.defaultKeys |= 1u << c;
    }
    return true;
}

// ---------------------------------------------------------------- mesh

bool PodReader::readChannel(uint32_t openTag, bool offsetOnly, PodChannel& channel, uint64_t& bytes,
                            PodIndexSummary* indices) {
    // The description and the location of the data are only collected while the section is read;
    // channel is changed after the end marker, when type and data are both known whatever their
    // order.
    uint32_t type = 0, n = 0, stride = 0;
    const unsigned char* data = nullptr;
    uint32_t dataLength = 0;
    bool hasData = false;
    uint32_t tag, length;
    for (;;) {
        if (!readMarker(tag, length)) return false;
        if (tag == (openTag | kPodEndBit)) break;
        bool ok = true;
        switch (tag) {
            case kPodDataType: ok = readU32(length, type); break;
            case kPodDataComponents: ok = readU32(length, n); break;
            case kPodDataStride: ok = readU32(length, stride); break;
            case kPodDataBytes:
                // How the bytes are read depends on the type, which may still follow.
                data = mData + mPos;
                // data points into the file's bytes without a copy. skip checks that the whole
                // block is there, and if it is not, the method returns before data is used.
                dataLength = length;
                hasData = true;
                ok = skip(length);
                break;
            default: ok = skip(length); break;
        }
        if (!ok) return false;
    }

    // With offsetOnly the old data value is an offset and not memory, so it must not be freed.
    // Nothing is lost by that, because readMesh refuses interleaved bytes once a vertex channel
    // holds memory of its own.
    if (!offsetOnly) std::free(channel.data);
    channel = PodChannel{};
    bytes = 0;
    // The largest index stays unknown unless copyIndices runs below, so a result from an earlier
    // section cannot describe the new data.
    if (indices != nullptr) *indices = PodIndexSummary{false, 0};
    // An unknown type has no element size to read the data by: the channel is absent.
    if (type < 1 || type > POD_TYPE_LAST) return true;
    channel.type = type;
    channel.n = n;
    channel.stride = stride;
    if (offsetOnly) {
        if (hasData) {
            // The offset into the interleaved bytes is kept in the pointer field: a stored 12
            // becomes the pointer value 12, which may be neither dereferenced nor freed. bytes
            // stays 0, since the channel owns no data.
            if (dataLength != 4) return false;
            channel.data = reinterpret_cast<unsigned char*>(uintptr_t(loadU32(data)));
        }
        return true;
    }
    // A section without data is accepted and leaves a typed channel with a null pointer and 0
    // bytes.
    if (hasData && dataLength > 0) {
        channel.data = static_cast<unsigned char*>(std::malloc(dataLength));
        if (channel.data == nullptr) return false;
        if (indices != nullptr && (type == POD_TYPE_UNSIGNED_SHORT || type == POD_TYPE_INT)) {
            *indices = copyIndices(channel.data, data, dataLength, podDataTypeSize(type));
        } else {
            copyLittleEndian(channel.data, data, dataLength, podDataTypeSize(type));
        }
        bytes = dataLength;
    }
    return true;
}

// Vertex channels come in two forms, their own memory or offsets into one interleaved block, and
// which one applies depends on whether that block has already been read. The order of blocks
// within a mesh therefore matters.
bool PodReader::readMesh(PodMeshData& mesh, PodMeshExtents& extents) {
    bool uvCount = false;
    uint32_t tag, length;
    for (;;) {
        if (!readMarker(tag, length)) return false;
        if (tag == (kPodMesh | kPodEndBit)) break;
        // Worked out anew for each block, because the interleaved bytes may arrive in the middle
        // of the section and change how the channels after them are read.
        const bool interleaved = mesh.interleaved != nullptr;
        bool ok = true;
        switch (tag) {
            case kPodMeshNumVertices: ok = readU32(length, mesh.numVertices); break;
            case kPodMeshNumFaces: ok = readU32(length, mesh.numFaces); break;
            case kPodMeshNumUvSets: {
                uint32_t count;
                // A second count would overwrite both pointers and lose the channels already read
                // through them.
                if (uvCount || !readCount(length, count)) return false;
                uvCount = true;
                if (count > 0) {
                    mesh.uvs = allocateZeroed<PodChannel>(count);
                    extents.uvBytes = allocateZeroed<uint64_t>(count);
                    if (mesh.uvs == nullptr || extents.uvBytes == nullptr) return false;
                    // Set only when both arrays exist, because the kPodMeshUvs case indexes both
                    // of them on the strength of this number alone.
                    mesh.numUvSets = count;
                }
                break;
            }
            case kPodMeshFaces:
                // Faces keep their own memory even in an interleaved mesh, hence the fixed false.
                // They are also the one channel whose largest index is noted.
                ok = readChannel(tag, false, mesh.faces, extents.faceBytes, &extents.faceIndices);
                break;
            case kPodMeshStripLengths:
                ok = readArray(length, mesh.stripLengths, extents.stripEntries);
                break;
            case kPodMeshNumStrips: ok = readU32(length, mesh.numStrips); break;
            case kPodMeshPositions:
                ok = readChannel(tag, interleaved, mesh.positions,
                                 extents.vertexBytes[POD_CH_POSITIONS]);
                break;
            case kPodMeshNormals:
                ok = readChannel(tag, interleaved, mesh.normals,
                                 extents.vertexBytes[POD_CH_NORMALS]);
                break;
            case kPodMeshTangents:
                ok = readChannel(tag, interleaved, mesh.tangents,
                                 extents.vertexBytes[POD_CH_TANGENTS]);
                break;
            case kPodMeshBinormals:
                ok = readChannel(tag, interleaved, mesh.binormals,
                                 extents.vertexBytes[POD_CH_BINORMALS]);
                break;
            case kPodMeshUvs:
                // Sets are filled in file order, the first section going to uvs[0]. A set that
                // comes before the count block, or beyond the count, is refused.
                if (extents.uvSetsRead >= mesh.numUvSets) return false;
                ok = readChannel(tag, interleaved, mesh.uvs[extents.uvSetsRead],
                                 extents.uvBytes[extents.uvSetsRead]);
                ++extents.uvSetsRead;
                break;
            case kPodMeshColors:
                ok = readChannel(tag, interleaved, mesh.colors, extents.vertexBytes[POD_CH_COLORS]);
                break;
            case kPodMeshBoneIndices:
                ok = readChannel(tag, interleaved, mesh.boneIndices,
                                 extents.vertexBytes[POD_CH_BONE_INDICES]);
                break;
            case kPodMeshBoneWeights:
                ok = readChannel(tag, interleaved, mesh.boneWeights,
                                 extents.vertexBytes[POD_CH_BONE_WEIGHTS]);
                break;
            case kPodMeshInterleaved: {
                // Vertex channels read before the interleaved bytes hold their own memory; the
                // mesh could not tell them from offsets afterwards.
                const PodChannel* vertex[] = {&mesh.positions,  &mesh.normals, &mesh.tangents,
                                              &mesh.binormals,  &mesh.colors,  &mesh.boneIndices,
                                              &mesh.boneWeights};
                // For a repeated interleaved block the test must not run: the channels may by then
                // hold offsets, which are not null and would be mistaken for memory.
                if (!interleaved) {
                    for (const PodChannel* c : vertex) {
                        if (c->data != nullptr) return false;
                    }
                    for (unsigned int i = 0; i < mesh.numUvSets; ++i) {
                        if (mesh.uvs[i].data != nullptr) return false;
                    }
                }
                if (length > remaining()) return false;
                // Never null, even when empty: a non-null pointer is what marks the mesh as
                // interleaved.
                unsigned char* bytes =
                    static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
                if (bytes == nullptr) return false;
                std::memcpy(bytes, mData + mPos, length);
                mPos += length;
                // Replacing the block leaves the channels as they are, because they hold offsets
                // and not addresses within the old memory. The new size must be noted with it, as
                // it is the limit those offsets are measured against.
                std::free(mesh.interleaved);
                mesh.interleaved = bytes;
                extents.interleavedBytes = length;
                break;
            }
            case kPodMeshBatchBones:
                ok = readArray(length, mesh.batchBones, extents.batchBoneEntries);
                break;
            case kPodMeshBatchBoneCounts:
                ok = readArray(length, mesh.batchBoneCounts, extents.batchCountEntries);
                break;
            case kPodMeshBatchOffsets:
                ok = readArray(length, mesh.batchOffsets, extents.batchOffsetEntries);
                break;
            case kPodMeshMaxBones: ok = readI32(length, mesh.maxBonesPerBatch); break;
            case kPodMeshNumBatches: ok = readI32(length, mesh.numBatches); break;
            case kPodMeshUnpackMatrix: ok = readFloats(length, mesh.unpackMatrix, 16); break;
            default: ok = skip(length); break;
        }
        if (!ok) return false;
    }
    // Too many sets were refused above, so this catches too few: a count of 2 with one set read
    // fails. As the last marker was the mesh's end marker, the failure is reported as an
    // incomplete section.
    return extents.uvSetsRead == mesh.numUvSets;
}
