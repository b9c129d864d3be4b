/*
 * Turns a parsed scene into node matrices for a chosen frame. A read builds the frame state and
 * then flushes it, which fills the frame-0 table the world-matrix calls rely on. A frame number
 * becomes a key index and a blend; the channel evaluators turn these into scale, rotation and
 * translation, the local matrix joins them, and the chain walk carries the result through the
 * ancestors to world space. The frame state is shared by these steps: it holds the current frame,
 * the cached matrices and their stamps, and scratch space that even const evaluations write to.
 */
#include "pod/PodModel.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "pod/PodReader.h"

namespace {

matrix4x4 identity() {
    return matrix4x4::Identity();
}

// Keys of a channel to use: k0 and k1 interpolated by blend (k1 == k0 when there is nothing
// to interpolate).
struct KeyPick {
    long long k0;
    long long k1;
    float blend;
};

// With 10 frames, index 8 and blend 0.25 give keys 8 and 9 blended by 0.25, while index 9 or above
// gives key 9 alone. A channel that is not animated stores a single static key, so it must stay on
// key 0 at every frame.
KeyPick pickKeys(bool animated, int frameIndex, float blend, unsigned int numFrames) {
    if (!animated) return {0, 0, 0.0f};
    const long long last = numFrames > 0 ? (long long)numFrames - 1 : 0;
    // Past the last key (or before the first) there is no next key to blend towards.
    if (frameIndex < 0) return {0, 0, 0.0f};
    if (frameIndex >= last) return {last, last, 0.0f};
    return {frameIndex, frameIndex + 1, blend};
}

// Index entries are float offsets, not key numbers. For k = 2 and a key size of 3, the unindexed
// key starts at float 6; with index[2] = 3 it starts at float 3 and can share its values with
// another key.
const float* keyAt(const float* keys, const int* index, unsigned int keySize, long long k) {
    return index != nullptr ? keys + index[k] : keys + (size_t)k * keySize;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The x, y, z of a channel of three values a key (position, scale): key k0 as stored, or
// blended towards k1.
vector3 keyedXyz(const float* keys, const int* index, unsigned int keySize, const KeyPick& p) {
    const float* a = keyAt(keys, index, keySize, p.k0);
    if (p.k1 == p.k0) return vector3{a[0], a[1], a[2]};
    const float* b = keyAt(keys, index, keySize, p.k1);
    return vector3{lerp(a[0], b[0], p.blend), lerp(a[1], b[1], p.blend), lerp(a[2], b[2], p.blend)};
}

}  // namespace

// ---------------------------------------------------------------- quaternions

void QuaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    if (t < 0.0f || t > 1.0f) {
        out = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quaternion c = b;
    if (d < 0.0f) {
        // The shorter of the two arcs between the same pair of rotations.
        c = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Rounding can push the dot product of two unit quaternions to 1 or just above, where acos
    // gives NaN or the division below has a zero sine. The two rotations then practically
    // coincide, so a is returned.
    if (d < 1.0f) {
        const float theta = std::acos(d);
        if (theta != 0.0f) {
            const float s = std::sin(theta);
            // The weights follow the angle instead of t itself: for theta = 90 degrees and t = 0.5
            // both are sin(45) / sin(90), about 0.707, where a plain blend would use 0.5.
            const float fa = std::sin((1.0f - t) * theta) / s;
            const float fb = std::sin(t * theta) / s;
            Quaternion r = {a.x * fa + c.x * fb, a.y * fa + c.y * fb, a.z * fa + c.z * fb,
                            a.w * fa + c.w * fb};
            // Brings the result back to unit length, which the matrix conversion takes for
            // granted: it does not divide by the length itself.
            const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
            if (length != 0.0f) r = {r.x / length, r.y / length, r.z / length, r.w / length};
            out = r;
            return;
        }
    }
    out = a;
}

// Translation sits in elements 12 to 14, and the signs of the w terms belong to this layout. With
// z = w = 0.7071, a quarter turn, m[1] becomes -1 and m[4] becomes 1; swapping the signs would
// turn the other way.
void MatrixRotationQuaternionF(matrix4x4& out, const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float* m = out.m;
    m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m[1] = 2.0f * x * y - 2.0f * z * w;
    m[2] = 2.0f * x * z + 2.0f * y * w;
    m[3] = 0.0f;
    m[4] = 2.0f * x * y + 2.0f * z * w;
    m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m[6] = 2.0f * y * z - 2.0f * x * w;
    m[7] = 0.0f;
    m[8] = 2.0f * x * z - 2.0f * y * w;
    m[9] = 2.0f * y * z + 2.0f * x * w;
    m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// ---------------------------------------------------------------- lifecycle

PodModel::PodModel() : PodSceneData() {}

PodModel::~PodModel() {
    release();
}

// Also clears up after a createFrameState that stopped halfway: the zeroed struct leaves
// unallocated members null, which free accepts. The pointer is reset so that a second release,
// such as the destructor's, does not free it again.
void PodModel::release() {
    podFreeScene(*this);
    if (mFrameState != nullptr) {
        std::free(mFrameState->cachedFrame);
        std::free(mFrameState->worldCache);
        std::free(mFrameState->worldAtFrame0);
        std::free(mFrameState->chain);
        std::free(mFrameState);
        mFrameState = nullptr;
    }
}

// A scene without nodes succeeds with null arrays. On failure the arrays already allocated stay
// attached to mFrameState, and the caller must call release.
bool PodModel::createFrameState() {
    mFrameState = static_cast<PodFrameState*>(std::calloc(1, sizeof(PodFrameState)));
    if (mFrameState == nullptr) return false;
    if (numNodes == 0) return true;
    mFrameState->cachedFrame = static_cast<float*>(std::calloc(numNodes, sizeof(float)));
    mFrameState->worldCache = static_cast<matrix4x4*>(std::calloc(numNodes, sizeof(matrix4x4)));
    mFrameState->worldAtFrame0 = static_cast<matrix4x4*>(std::calloc(numNodes, sizeof(matrix4x4)));
    mFrameState->chain = static_cast<int*>(std::calloc(numNodes, sizeof(int)));
    return mFrameState->cachedFrame != nullptr && mFrameState->worldCache != nullptr &&
           mFrameState->worldAtFrame0 != nullptr && mFrameState->chain != nullptr;
}

int PodModel::readFromMemory(const char* data, unsigned int size, char* options,
                             unsigned int optionsSize, char* history, unsigned int historySize) {
    release();
    PodReader reader(reinterpret_cast<const unsigned char*>(data), size, options, optionsSize,
                     history, historySize);
    const bool read = reader.read(*this);
    // Copied before the reader goes out of scope, so the message outlives it.
    std::snprintf(mReadFailure, sizeof(mReadFailure), "%s", reader.failureReason());
    if (!read || !createFrameState()) {
        if (read) std::snprintf(mReadFailure, sizeof(mReadFailure), "no memory for the frames");
        release();
        return 1;
    }
    // The new tables are still zeroed at this point. Without the flush, frame 0 would be answered
    // with all-zero world matrices.
    flushCache();
    return 0;
}

// ---------------------------------------------------------------- frames and keys

PodModel::Keys PodModel::keysAt(float f) const {
    if (numFrames == 0) return {0, 0.0f};
    // Truncation of a NaN or of a value outside int is undefined; such frames pick the first
    // or the last key.
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return {f > 0.0f ? INT_MAX : 0, 0.0f};
    // A frame of 2.75 gives index 2 and blend 0.75.
    const int index = static_cast<int>(f);
    return {index, f - static_cast<float>(index)};
}

PodModel::Keys PodModel::currentKeys() const {
    if (mFrameState == nullptr) return {0, 0.0f};
    return {mFrameState->frameIndex, mFrameState->blend};
}

void PodModel::setFrame(float frame) {
    if (mFrameState == nullptr) return;
    const Keys k = keysAt(frame);
    mFrameState->frame = frame;
    mFrameState->frameIndex = k.frameIndex;
    mFrameState->blend = k.blend;
}

void PodModel::scaling(matrix4x4& out, const PodNodeData& node, Keys k) const {
    out = identity();
    if (node.scale == nullptr) return;
    const KeyPick p =
        pickKeys(node.animationFlags & POD_ANIM_SCALE, k.frameIndex, k.blend, numFrames);
    const vector3 s = keyedXyz(node.scale, node.scaleIndex, kPodScaleKeySize, p);
    out.m[0] = s.x;
    out.m[5] = s.y;
    out.m[10] = s.z;
}

void PodModel::rotation(Quaternion& out, const PodNodeData& node, Keys k) const {
    out = {0.0f, 0.0f, 0.0f, 1.0f};
    if (node.rotation == nullptr) return;
    const KeyPick p =
        pickKeys(node.animationFlags & POD_ANIM_ROTATION, k.frameIndex, k.blend, numFrames);
    const float* a = keyAt(node.rotation, node.rotationIndex, kPodRotationKeySize, p.k0);
    const Quaternion qa = {a[0], a[1], a[2], a[3]};
    // A single key is passed on as stored, without the normalising that the interpolated path
    // does.
    if (p.k1 == p.k0) {
        out = qa;
        return;
    }
    const float* b = keyAt(node.rotation, node.rotationIndex, kPodRotationKeySize, p.k1);
    QuaternionSlerp(out, qa, Quaternion{b[0], b[1], b[2], b[3]}, p.blend);
}

void PodModel::translation(matrix4x4& out, const PodNodeData& node, Keys k) const {
    out = identity();
    if (node.position == nullptr) return;
    const KeyPick p =
        pickKeys(node.animationFlags & POD_ANIM_POSITION, k.frameIndex, k.blend, numFrames);
    const vector3 t = keyedXyz(node.position, node.positionIndex, kPodPositionKeySize, p);
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
}

void PodModel::localMatrix(matrix4x4& out, const PodNodeData& node, Keys k) const {
    // Matrix keys take precedence: when a node has them, its scale, rotation and position keys are
    // ignored.
    if (node.matrix != nullptr) {
        // Matrix keys are not interpolated.
        const KeyPick p =
            pickKeys(node.animationFlags & POD_ANIM_MATRIX, k.frameIndex, 0.0f, numFrames);
        std::memcpy(out.m, keyAt(node.matrix, node.matrixIndex, kPodMatrixKeySize, p.k0),
                    sizeof out.m);
        return;
    }
    matrix4x4 s, r, t, sr;
    scaling(s, node, k);
    Quaternion q;
    rotation(q, node, k);
    MatrixRotationQuaternionF(r, q);
    translation(t, node, k);
    // The first operand is applied first: scale, then rotation, then translation. Any other order
    // would scale or rotate the node's position as well.
    MatrixMultiplyF(sr, s, r);
    MatrixMultiplyF(out, sr, t);
}

void PodModel::getScalingMatrix(matrix4x4& out, const PodNodeData& node) const {
    scaling(out, node, currentKeys());
}
void PodModel::getScalingMatrix(matrix4x4& out, const PodNodeData& node, float f) const {
    scaling(out, node, keysAt(f));
}
void PodModel::getRotationQuaternion(Quaternion& out, const PodNodeData& node) const {
    rotation(out, node, currentKeys());
}
void PodModel::getRotationQuaternion(Quaternion& out, const PodNodeData& node, float f) const {
    rotation(out, node, keysAt(f));
}
void PodModel::getRotationMatrix(matrix4x4& out, const PodNodeData& node) const {
    Quaternion q;
    rotation(q, node, currentKeys());
    MatrixRotationQuaternionF(out, q);
}
void PodModel::getRotationMatrix(matrix4x4& out, const PodNodeData& node, float f) const {
    Quaternion q;
    rotation(q, node, keysAt(f));
    MatrixRotationQuaternionF(out, q);
}
void PodModel::getTranslationMatrix(matrix4x4& out, const PodNodeData& node) const {
    translation(out, node, currentKeys());
}
void PodModel::getTranslationMatrix(matrix4x4& out, const PodNodeData& node, float f) const {
    translation(out, node, keysAt(f));
}

// ---------------------------------------------------------------- world matrices

long PodModel::nodeIndexOf(const PodNodeData& node) const {
    // Nodes are recognised by address, so a copy of a node's data gives -1 even if its contents
    // are equal.
    if (nodes == nullptr || &node < nodes || &node >= nodes + numNodes) return -1;
    return static_cast<long>(&node - nodes);
}

// Suppose node 5 has parent 2, whose parent is 0, and 0 is already stamped. The walk collects 5
// and 2 and stops at 0; the second loop starts from table[0], computes 2, then 5, and stores both.
// The chain scratch belongs to the model, so two evaluations on one model must not overlap.
void PodModel::evaluateChain(unsigned int node, Keys k, matrix4x4* table, float* stamp, float mark,
                             matrix4x4& out) const {
    // World = local, then the parent's world. Evaluated from the topmost ancestor that has no
    // valid entry yet downwards, so that each entry is the parent's entry times the local
    // matrix, exactly as a recursion would form it, and no node is evaluated twice.
    int* chain = mFrameState->chain;
    unsigned int depth = 0;
    int j = static_cast<int>(node);
    // The depth limit keeps writes inside chain, which has one entry per node, and ends the walk
    // even if parent links form a loop.
    while (j >= 0 && depth < numNodes && !(table != nullptr && stamp[j] == mark)) {
        chain[depth++] = j;
        j = nodes[j].parentIndex;
    }
    matrix4x4 world;
    bool haveParent = j >= 0 && table != nullptr && stamp[j] == mark;
    if (haveParent) world = table[j];
    for (unsigned int d = depth; d-- > 0;) {
        matrix4x4 local;
        localMatrix(local, nodes[chain[d]], k);
        if (haveParent) {
            MatrixMultiplyF(world, local, world);
        } else {
            world = local;
            haveParent = true;
        }
        if (table != nullptr) {
            table[chain[d]] = world;
            stamp[chain[d]] = mark;
        }
    }
    out = world;
}

void PodModel::getWorldMatrixNoCache(matrix4x4& out, const PodNodeData& node) const {
    const long i = nodeIndexOf(node);
    if (i < 0 || mFrameState == nullptr) {
        // Not a node of a read model: there is no chain to walk.
        localMatrix(out, node, currentKeys());
        return;
    }
    // With no table the walk runs up to the root and nothing is stored, so the mark is not used.
    evaluateChain(static_cast<unsigned int>(i), currentKeys(), nullptr, nullptr, 0.0f, out);
}

void PodModel::getWorldMatrix(matrix4x4& out, const PodNodeData& node) {
    const long i = nodeIndexOf(node);
    if (i < 0 || mFrameState == nullptr) {
        getWorldMatrixNoCache(out, node);
        return;
    }
    const float frame = mFrameState->frame;
    // This table is not written when other frames are evaluated, so frame 0 stays a plain lookup
    // and leaves the cached matrices of another frame intact.
    if (frame == 0.0f) {
        out = mFrameState->worldAtFrame0[i];
        return;
    }
    // The frame number itself is the stamp, so setFrame has nothing to clear: entries stamped with
    // another frame fail the comparison and are recomputed.
    evaluateChain(static_cast<unsigned int>(i), currentKeys(), mFrameState->worldCache,
                  mFrameState->cachedFrame, frame, out);
}

void PodModel::flushCache() {
    if (mFrameState == nullptr) return;
    mFrameState->frame = 0.0f;
    mFrameState->blend = 0.0f;
    mFrameState->frameIndex = 0;
    for (unsigned int i = 0; i < numNodes; ++i) {
        // NaN equals no mark, not even itself, so this invalidates the entry for whatever frame
        // comes next.
        mFrameState->cachedFrame[i] = std::numeric_limits<float>::quiet_NaN();
    }
    matrix4x4 unused;
    for (unsigned int i = 0; i < numNodes; ++i) {
        // Called for what it stores in worldCache. Parents are filled in along the way, so nodes
        // may appear in any order in the array.
        evaluateChain(i, Keys{0, 0.0f}, mFrameState->worldCache, mFrameState->cachedFrame, 0.0f,
                      unused);
    }
    if (numNodes > 0) {
        // A separate copy is needed because later frames overwrite worldCache. The guard avoids
        // passing null arrays to memcpy.
        std::memcpy(mFrameState->worldAtFrame0, mFrameState->worldCache,
                    numNodes * sizeof(matrix4x4));
    }
}

matrix4x4 PodModel::getBoneWorldMatrix(const PodNodeData& meshNode, const PodNodeData& boneNode) {
    const float remembered = mFrameState != nullptr ? mFrameState->frame : 0.0f;
    // Both bind matrices must be taken at frame 0, so the shared frame is moved there and put back
    // before the bone's current matrix is read.
    setFrame(0.0f);
    matrix4x4 bone0, mesh0, meshInBone;
    getWorldMatrix(bone0, boneNode);
    getWorldMatrix(mesh0, meshNode);
    // Takes a point from the mesh to the bone's own space at frame 0. If the current frame is also
    // 0, the bone's matrix cancels its inverse and the result is the mesh node's frame-0 matrix.
    MatrixMultiplyF(meshInBone, mesh0, bone0.inverse());
    setFrame(remembered);
    matrix4x4 boneNow, result;
    getWorldMatrix(boneNow, boneNode);
    MatrixMultiplyF(result, meshInBone, boneNow);
    return result;
}

vector4 PodModel::getLightDirection(unsigned int light) {
    // The sum is widened to 64 bits so that it cannot wrap around and pass the test. With 4 mesh
    // nodes, light 1 is node 5, which needs at least 6 nodes.
    if (light >= numLights || uint64_t(numMeshNodes) + light >= numNodes) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    matrix4x4 w;
    getWorldMatrix(w, nodes[numMeshNodes + light]);
    // Not normalised: a world scale of 2 along the node's y axis gives a vector of length 2.
    return {-w.m[4], -w.m[5], -w.m[6], 0.0f};
}
