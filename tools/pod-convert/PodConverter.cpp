/*
 * Converts an assimp scene into the arrays of a POD scene, with convert() driving every step. It
 * first numbers the triangle meshes, then flattens the node tree into mEntries, picks the frame
 * count and, for skinned scenes, works out a bind pose. Nodes are written next, because that step
 * fills mPodIndex, which the meshes need to name their bones as POD nodes. Materials, lights and
 * cameras follow, the last two in mEntries order so that they match the indices the nodes already
 * hold. What POD cannot hold is recorded through note() and the work goes on; a false return stops
 * the conversion.
 */
#include "PodConverter.h"

#include <assimp/commonMetaData.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "AssimpImport.h"
#include "TextureConverter.h"
#include "pod/PodLayout.h"

namespace {

// The values double as the sort key in fillNodes(), so their order is the order of the node kinds
// in the written scene.
constexpr int kMesh = 0, kLight = 1, kCamera = 2, kOther = 3;
// Used only when the options give no rate and the source's ticks per second are too high to be
// read as a frame rate.
constexpr float kDefaultFps = 30.0f;
constexpr unsigned int kGlSrcAlpha = 0x0302, kGlOneMinusSrcAlpha = 0x0303, kGlFuncAdd = 0x8006;

// Zero-filled C memory; no constructor runs, so a field nobody sets later reads as zero. A count
// of 0 gives null, so a caller may treat null as a failure only when it asked for at least one
// element.
template <class T>
T* allocate(size_t count) {
    return count > 0 ? static_cast<T*>(std::calloc(count, sizeof(T))) : nullptr;
}

// The copy is made with malloc and includes the closing zero byte; the result is null when memory
// runs out.
char* copyString(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out != nullptr) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// A vector too short to have a direction gives the fallback, which is returned as it is and must
// therefore already have unit length. A length that is not a number fails the comparison too and
// also ends in the fallback.
aiVector3D normalized(aiVector3D v, const aiVector3D& fallback) {
    const float length = v.Length();
    return length > 1e-12f ? v / length : fallback;
}

// A rotation whose columns are the given axes, with a translation.
aiMatrix4x4 frame(const aiVector3D& x, const aiVector3D& y, const aiVector3D& z,
                  const aiVector3D& t) {
    // aiMatrix4x4 takes its elements row by row, so each axis is spread over the three rows to
    // form a column, and the translation fills the fourth.
    return aiMatrix4x4(x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z, 0, 0, 0, 1);
}

// Any unit vector perpendicular to v.
aiVector3D perpendicular(const aiVector3D& v) {
    // The helper axis must not be parallel to v, or the cross product would vanish. For a unit v
    // with |x| of 0.9 or more, y is at most about 0.44, so the y axis is far enough away. Example:
    // v = (1, 0, 0) picks (0, 1, 0) and gives (0, 0, -1).
    const aiVector3D axis = std::fabs(v.x) < 0.9f ? aiVector3D(1, 0, 0) : aiVector3D(0, 1, 0);
    return normalized(axis ^ v, aiVector3D(0, 0, 1));
}

// POD lights shine along their node's -y: the child frame turns -y onto the light's direction.
aiMatrix4x4 lightFrame(const aiLight& light) {
    // A light without a direction, as a point light may be, is treated as shining along -z, so the
    // frame is still a proper rotation.
    const aiVector3D y = -normalized(light.mDirection, aiVector3D(0, 0, -1));
    // Takes out the part of the up vector that lies along y, which leaves z at a right angle to y.
    // When nothing is left, because up is zero or parallel to y, the next line takes any
    // perpendicular instead.
    aiVector3D up = light.mUp - y * (light.mUp * y);
    const aiVector3D z = normalized(up, perpendicular(y));
    // With x = y ^ z the three axes are right-handed, so the frame holds no mirroring that
    // Decompose() would have to turn into a negative scale.
    return frame(y ^ z, y, z, light.mPosition);
}

// POD cameras look along their node's -y with -z up.
aiMatrix4x4 cameraFrame(const aiCamera& camera, const aiVector3D& position) {
    // The position is a parameter instead of being read from the camera, because collectNode() may
    // have replaced it with zero.
    const aiVector3D look = normalized(camera.mLookAt, aiVector3D(0, 0, -1));
    aiVector3D up = camera.mUp - look * (camera.mUp * look);
    up = normalized(up, perpendicular(look));
    // Both axes are negated because the view runs along -y and up along -z; the cross product
    // below then completes a right-handed frame.
    const aiVector3D y = -look, z = -up;
    return frame(y ^ z, y, z, position);
}

// Index of the last key at or before the given time, or 0 when the time lies before the first key.
// Keys must be in ascending time order. With keys at 0, 10 and 20, a time of 15 gives 1; of
// several keys at the same time the last is chosen.
template <class Key>
size_t keyBefore(const Key* keys, unsigned int count, double ticks) {
    size_t i = 0;
    while (i + 1 < count && keys[i + 1].mTime <= ticks) ++i;
    return i;
}

// Linear interpolation between the two keys around the time, held constant before the first key
// and after the last. At least one key is required, since keys[i] is read even when count is 0;
// animatedLocal() checks that before calling.
aiVector3D sampleVector(const aiVectorKey* keys, unsigned int count, double ticks) {
    const size_t i = keyBefore(keys, count, ticks);
    if (i + 1 >= count || ticks <= keys[i].mTime) return keys[i].mValue;
    const double span = keys[i + 1].mTime - keys[i].mTime;
    // The share of the way to the next key: with keys at 10 and 20 and a time of 15, t is 0.5.
    const float t = span > 0 ? float((ticks - keys[i].mTime) / span) : 0.0f;
    return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * t;
}

// Same key choice and end handling as sampleVector(), but the blend is spherical so that the turn
// runs at an even speed between the keys.
aiQuaternion sampleRotation(const aiQuatKey* keys, unsigned int count, double ticks) {
    const size_t i = keyBefore(keys, count, ticks);
    if (i + 1 >= count || ticks <= keys[i].mTime) return keys[i].mValue;
    const double span = keys[i + 1].mTime - keys[i].mTime;
    const float t = span > 0 ? float((ticks - keys[i].mTime) / span) : 0.0f;
    aiQuaternion out;
    aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, t);
    // Brings the result back to unit length, since rounding in the blend can move it slightly away
    // from that.
    return out.Normalize();
}

// One bone's pull on one vertex. The weight is the file's own value until fillMesh() has finished
// dropping influences and rescales what is left to a sum of 1.
struct Influence {
    int bone;  // index into the mesh's bones
    float weight;
};

}  // namespace

// Gives the angle across the longer side of the image: the horizontal one for a wide picture, the
// vertical one for a tall picture. The two branches differ in what assimp stores in mHorizontalFOV
// for the format, and tangents are used because angles do not scale with the aspect ratio.
float podFieldOfView(const aiCamera& camera, bool gltf) {
    const float aspect = camera.mAspect;  // width / height; 0 when the file gives none
    if (gltf) {
        // For glTF the stored angle is the vertical one multiplied by the aspect ratio, so a
        // division recovers it. With aspect 2 and a stored angle of 2.0, vertical is 1.0 and the
        // result below is 2 * atan(tan(0.5) * 2), about 1.66 radians.
        const float vertical = aspect > 0 ? camera.mHorizontalFOV / aspect : camera.mHorizontalFOV;
        if (aspect <= 1.0f) return vertical;
        return 2.0f * std::atan(std::tan(0.5f * vertical) * aspect);
    }
    // A wide or square picture already has the wanted angle, and without an aspect ratio nothing
    // can be converted. A tall one, say aspect 0.5 with an angle of 1.0, becomes about 1.66
    // radians.
    if (aspect <= 0 || aspect >= 1.0f) return camera.mHorizontalFOV;
    return 2.0f * std::atan(std::tan(0.5f * camera.mHorizontalFOV) / aspect);
}

PodConverter::PodConverter(const aiScene& scene, const ConvertOptions& options)
    : mScene(scene), mOptions(options) {}

// Each line is kept once, in the order of first appearance, so callers can report from inside
// loops over triangles or keys without flooding the list.
void PodConverter::note(const std::string& line) {
    if (std::find(mNotes.begin(), mNotes.end(), line) == mNotes.end()) mNotes.push_back(line);
}

// Time of a written frame in the animation's own ticks. At 30 frames and 1000 ticks per second,
// the third frame after the start lies at 3 / 30 * 1000 = 100 ticks. Frames before the start are
// held at 0, and rounding cannot carry the last one past the duration.
double PodConverter::ticksAtFrame(int frame) const {
    if (mAnimation == nullptr) return 0.0;
    const double tps = mAnimation->mTicksPerSecond > 0 ? mAnimation->mTicksPerSecond : 25.0;
    const double ticks = double(frame - animationStart()) / mFps * tps;
    return std::min(std::max(ticks, 0.0), mAnimation->mDuration);
}

// ---------------------------------------------------------------- nodes

const aiNode* PodConverter::findNode(const aiString& name) const {
    // The map is filled by collectNode(), so a lookup has meaning only after collectNodes(). Null
    // means that no node has the name.
    const auto found = mNodeByName.find(name.C_Str());
    return found != mNodeByName.end() ? found->second : nullptr;
}

// Depth first, children in their order, with a stack of its own: a file's tree may be far
// deeper than the thread's stack would take in calls.
void PodConverter::collectNodes() {
    // The second value is the parent's index in mEntries, with -1 for the root.
    std::vector<std::pair<const aiNode*, int>> stack = {{mScene.mRootNode, -1}};
    while (!stack.empty()) {
        // The pair is copied out before pop_back() destroys it; a reference here would dangle.
        const auto [node, parent] = stack.back();
        stack.pop_back();
        const int self = collectNode(node, parent);
        // Children are pushed last to first so that the first one is popped next. Since a node is
        // entered before its children are pushed, a parent always has a lower index in mEntries
        // than its children, and computeBindPose() relies on that.
        for (unsigned int i = node->mNumChildren; i-- > 0;) {
            stack.emplace_back(node->mChildren[i], self);
        }
    }
}

// Appends the entries for one node and returns the index of the node's own entry, which its
// children use as parent. A node with exactly one mesh, no light and no camera is itself the mesh
// entry; otherwise it becomes a plain entry with one extra child for each mesh, light and camera.
// Needs mPodMesh, so the meshes must be numbered first.
int PodConverter::collectNode(const aiNode* node, int parent) {
    const std::string name = node->mName.C_Str();
    mNodeByName.emplace(name, node);  // the first of a name, as a search from the root finds
    int light = -1, camera = -1;
    for (unsigned int i = 0; i < mScene.mNumLights; ++i) {
        if (name == mScene.mLights[i]->mName.C_Str()) light = int(i);
    }
    for (unsigned int i = 0; i < mScene.mNumCameras; ++i) {
        if (name == mScene.mCameras[i]->mName.C_Str()) camera = int(i);
    }
    if (camera >= 0 && mScene.mCameras[camera]->mHorizontalFOV <= 0.0f) {
        // The renderer projects in perspective only; a view of angle 0 would show nothing.
        note("camera " + name + ": orthographic cameras have no POD form, left out");
        camera = -1;
    }
    const int self = int(mEntries.size());
    unsigned int drawn = 0;
    // Counts the meshes that have a POD number; each comparison adds 0 or 1.
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) drawn += mPodMesh[node->mMeshes[i]] >= 0;
    if (node->mNumMeshes == 1 && drawn == 1 && light < 0 && camera < 0) {
        mEntries.push_back({name, parent, kMesh, int(node->mMeshes[0]), node, aiMatrix4x4()});
        return self;
    }
    mEntries.push_back({name, parent, kOther, -1, node, aiMatrix4x4()});
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        if (mPodMesh[node->mMeshes[i]] < 0) continue;
        // The number in the name is the place in the node's own mesh list, left-out meshes
        // included, so a node "car" whose second of three meshes holds lines gives "car#0" and
        // "car#2". The null node marks an entry that stays at its fixed transform, here the
        // identity.
        mEntries.push_back({name + "#" + std::to_string(i), self, kMesh, int(node->mMeshes[i]),
                            nullptr, aiMatrix4x4()});
    }
    if (light >= 0) {
        const aiLight& l = *mScene.mLights[light];
        if (l.mType == aiLightSource_AMBIENT || l.mType == aiLightSource_AREA) {
            note("light " + name + ": ambient and area lights have no POD form, left out");
        } else {
            // The light's position and direction go into the fixed transform of this child, so the
            // light follows its node's animation without keys of its own.
            mEntries.push_back({name + ".light", self, kLight, light, nullptr, lightFrame(l)});
        }
    }
    if (camera >= 0) {
        const aiCamera& c = *mScene.mCameras[camera];
        aiVector3D position = c.mPosition;
        // assimp's glTF importer copies the camera node's translation into the camera's own
        // position as well; taken as it is, the eye would sit at twice its node's offset.
        aiVector3D scale, translation;
        aiQuaternion rotation;
        node->mTransformation.Decompose(scale, rotation, translation);
        // The tolerance grows with the distance from the origin, because float precision shrinks
        // there: for a translation of length 9 it is 0.00001.
        if (mGltf && (position - translation).Length() <= 1e-6f * (1.0f + translation.Length()))
            position = aiVector3D(0, 0, 0);
        mEntries.push_back(
            {name + ".camera", self, kCamera, camera, nullptr, cameraFrame(c, position)});
    }
    return self;
}

// Settles which animation is written, at what rate and in how many frames. A scene without
// animations leaves at once and therefore gets no bind-pose frame either, even if it has bones.
void PodConverter::chooseFrames() {
    if (mScene.mNumAnimations == 0) return;
    mAnimation = mScene.mAnimations[0];
    for (unsigned int i = 1; i < mScene.mNumAnimations; ++i) {
        note(std::string("animation ") + mScene.mAnimations[i]->mName.C_Str() +
             ": POD holds one animation, only the first is kept");
    }
    if (mAnimation->mNumMorphMeshChannels > 0 || mAnimation->mNumMeshChannels > 0) {
        note("animation: morph and mesh channels have no POD form, left out");
    }
    const double tps = mAnimation->mTicksPerSecond > 0 ? mAnimation->mTicksPerSecond : 25.0;
    // Frame-based formats give their frame rate as ticks per second; time-based ones (glTF's
    // milliseconds) give no frame rate.
    const float sourceFps = tps > 0 && tps <= 120 ? float(tps) : 0.0f;
    // The option wins, then the rate taken from the file, then the default. A file that gives 0
    // ticks per second was counted as 25 above and so ends up with 25 frames per second.
    mFps = mOptions.fps > 0 ? mOptions.fps : sourceFps > 0 ? sourceFps : kDefaultFps;
    const double seconds = mAnimation->mDuration / tps;
    // Both ends of the animation get a frame, hence the + 1: 60 ticks at 30 per second last 2
    // seconds and give 61 frames at 30 fps. The small addend keeps a product such as 59.9999999
    // from losing a frame to rounding.
    mFrames = int(std::floor(seconds * mFps + 1e-6)) + 1;
    // A single mesh with bones is enough to give the whole scene an extra frame, since all
    // animated nodes share one frame count.
    for (unsigned int m = 0; m < mScene.mNumMeshes; ++m) {
        if (mScene.mMeshes[m]->mNumBones > 0) mBindFrame = true;
    }
    if (mBindFrame) ++mFrames;
}

// The node's local transform at a time, taken from the first channel that carries its name; a node
// without a channel keeps its rest transform. Channels are matched by name, so nodes of the same
// name move alike.
aiMatrix4x4 PodConverter::animatedLocal(const aiNode* node, double ticks) const {
    if (mAnimation != nullptr) {
        for (unsigned int c = 0; c < mAnimation->mNumChannels; ++c) {
            const aiNodeAnim& ch = *mAnimation->mChannels[c];
            if (ch.mNodeName != node->mName) continue;
            // A channel may lack one of its three tracks; the missing part then comes from the
            // node's rest transform instead of a zero or identity value.
            aiVector3D restScale, restPosition;
            aiQuaternion restRotation;
            node->mTransformation.Decompose(restScale, restRotation, restPosition);
            const aiVector3D s = ch.mNumScalingKeys
                                     ? sampleVector(ch.mScalingKeys, ch.mNumScalingKeys, ticks)
                                     : restScale;
            const aiQuaternion r =
                ch.mNumRotationKeys ? sampleRotation(ch.mRotationKeys, ch.mNumRotationKeys, ticks)
                                    : restRotation;
            const aiVector3D p = ch.mNumPositionKeys
                                     ? sampleVector(ch.mPositionKeys, ch.mNumPositionKeys, ticks)
                                     : restPosition;
            return aiMatrix4x4(s, r, p);
        }
    }
    return node->mTransformation;
}

// The bones' world matrices at bind time are mesh-node world x offset^-1; the frame 0 local of
// a bone is its parent's bind world^-1 x its own. Other nodes keep their rest transform.
void PodConverter::computeBindPose() {
    std::unordered_map<const aiNode*, aiMatrix4x4> boneWorld;
    std::unordered_map<const aiNode*, aiMatrix4x4> restWorld;
    // Rest world matrices, parents first (the entries are in depth-first order).
    std::vector<const aiNode*> order;
    // Child entries made for meshes, lights and cameras have no node and are skipped; each real
    // node appears once, after its parent.
    for (const Entry& e : mEntries) {
        if (e.node != nullptr) order.push_back(e.node);
    }
    for (const aiNode* n : order) {
        restWorld[n] = n->mParent ? restWorld[n->mParent] * n->mTransformation : n->mTransformation;
    }
    for (const Entry& e : mEntries) {
        if (e.kind != kMesh) continue;
        const aiMesh& mesh = *mScene.mMeshes[e.object];
        // A mesh child has its parent's world.
        const aiNode* meshNode = e.node ? e.node : mEntries[e.parent].node;
        for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
            const aiNode* bone = findNode(mesh.mBones[b]->mName);
            // The first mesh that names a bone fixes its bind pose; later meshes that share the
            // bone do not change it.
            if (bone == nullptr || boneWorld.count(bone)) continue;
            aiMatrix4x4 offsetInverse = mesh.mBones[b]->mOffsetMatrix;
            offsetInverse.Inverse();
            // Chosen so that bone world x offset equals the mesh node's world, which leaves the
            // skinned vertices where the unskinned mesh would be. With translations along x only:
            // a mesh node at 5 and an offset of -2 put the bone at 5 + 2 = 7, and 7 - 2 is 5
            // again.
            boneWorld[bone] = restWorld[meshNode] * offsetInverse;
        }
    }
    std::unordered_map<const aiNode*, aiMatrix4x4> bindWorld;
    // Going parents first means a parent's bind world is known when its children need it. A node
    // that is no bone keeps its local transform but hangs on the parent's bind world, so something
    // attached to a bone moves with it.
    for (const aiNode* n : order) {
        const aiMatrix4x4 parent = n->mParent ? bindWorld[n->mParent] : aiMatrix4x4();
        const auto bone = boneWorld.find(n);
        if (bone == boneWorld.end()) {
            bindWorld[n] = parent * n->mTransformation;
            mBindLocal.emplace_back(n, n->mTransformation);
        } else {
            bindWorld[n] = bone->second;
            aiMatrix4x4 parentInverse = parent;
            parentInverse.Inverse();
            // Divides the parent out again, because POD keys are local: a bone at 7 below a parent
            // at 3 gets a local offset of 4.
            mBindLocal.emplace_back(n, parentInverse * bone->second);
        }
    }
}

// The one place that decides an entry's transform for a written frame: the fixed one for child
// entries, the bind pose for frame 0 of a skinned scene, the sampled animation otherwise.
// computeBindPose() must have run before frame 0 is asked for.
aiMatrix4x4 PodConverter::localAt(const Entry& e, int frame) const {
    if (e.node == nullptr) return e.fixed;
    if (mBindFrame && frame == 0) {
        for (const auto& b : mBindLocal) {
            if (b.first == e.node) return b.second;
        }
    }
    return animatedLocal(e.node, ticksAtFrame(frame));
}

// Writes the node array and its transform keys. False means only that an allocation failed, and
// convert() reports it as such.
bool PodConverter::fillNodes(PodSceneData& scene) {
    // POD's order: mesh nodes, light nodes, camera nodes, the rest; stable within each kind.
    std::vector<int> order(mEntries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return mEntries[a].kind < mEntries[b].kind; });
    mPodIndex.assign(mEntries.size(), -1);
    // The inverse of order, from an mEntries index to a POD node index. Entries of the kinds
    // other, mesh, light, mesh give order 1, 3, 2, 0 and therefore mPodIndex 3, 0, 2, 1. Every
    // reference to a node in the written scene has to go through this table.
    for (size_t i = 0; i < order.size(); ++i) mPodIndex[order[i]] = int(i);

    std::vector<bool> animated(mEntries.size(), false);
    if (mAnimation != nullptr) {
        std::vector<bool> isBone(mEntries.size(), false);
        for (size_t i = 0; i < mEntries.size(); ++i) {
            const aiNode* n = mEntries[i].node;
            // Child entries without a node never move by themselves; their motion comes from the
            // parent.
            if (n == nullptr) continue;
            for (unsigned int c = 0; c < mAnimation->mNumChannels; ++c) {
                if (mAnimation->mChannels[c]->mNodeName == n->mName) animated[i] = true;
            }
            // With a bind-pose frame every node whose bind local differs from its rest moves.
            if (mBindFrame && !(localAt(mEntries[i], 0).Equal(n->mTransformation, 1e-6f))) {
                animated[i] = true;
            }
        }
    }

    scene.numNodes = unsigned(mEntries.size());
    scene.nodes = allocate<PodNodeData>(mEntries.size());
    if (scene.nodes == nullptr) return false;
    // These counters run in mEntries order, the same order in which convert() later fills the
    // light and camera arrays. Changing one of the two loops alone would connect nodes to the
    // wrong lights or cameras.
    unsigned int lights = 0, cameras = 0;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const Entry& e = mEntries[i];
        PodNodeData& n = scene.nodes[mPodIndex[i]];
        n.name = copyString(e.name);
        // The parent is stored as an mEntries index and has to be translated, since sorting by
        // kind moved the nodes.
        n.parentIndex = e.parent >= 0 ? mPodIndex[e.parent] : -1;
        n.materialIndex = -1;
        if (e.kind == kMesh) {
            n.index = mPodMesh[e.object];
            n.materialIndex = int(mScene.mMeshes[e.object]->mMaterialIndex);
            ++scene.numMeshNodes;
        } else if (e.kind == kLight) {
            n.index = int(lights++);
        } else if (e.kind == kCamera) {
            n.index = int(cameras++);
        } else {
            n.index = -1;
        }
        // A still node stores one key; a moving one stores a key for every frame, the bind-pose
        // frame included.
        const unsigned int keys = animated[i] ? unsigned(mFrames) : 1;
        n.position = allocate<float>(size_t(keys) * kPodPositionKeySize);
        n.rotation = allocate<float>(size_t(keys) * kPodRotationKeySize);
        n.scale = allocate<float>(size_t(keys) * kPodScaleKeySize);
        if (n.name == nullptr || n.position == nullptr || n.rotation == nullptr ||
            n.scale == nullptr) {
            return false;
        }
        // All three tracks are flagged together, because the loop below writes position, rotation
        // and scale for each frame even if the source moves only one of them.
        n.animationFlags = animated[i] ? POD_ANIM_POSITION | POD_ANIM_ROTATION | POD_ANIM_SCALE : 0;
        for (unsigned int k = 0; k < keys; ++k) {
            aiVector3D s, p;
            aiQuaternion r;
            localAt(e, animated[i] ? int(k) : 0).Decompose(s, r, p);
            // Decompose() expresses a reflection as negative scale, so the sign reveals it. The
            // check runs per key, but note() keeps the line once.
            if (s.x < 0 || s.y < 0 || s.z < 0) note("node " + e.name + ": mirrored transform");
            float* pk = n.position + k * kPodPositionKeySize;
            pk[0] = p.x, pk[1] = p.y, pk[2] = p.z;
            float* rk = n.rotation + k * kPodRotationKeySize;
            // POD's quaternion rule gives the transpose: store the conjugate.
            rk[0] = -r.x, rk[1] = -r.y, rk[2] = -r.z, rk[3] = r.w;
            float* sk = n.scale + k * kPodScaleKeySize;
            sk[0] = s.x, sk[1] = s.y, sk[2] = s.z;
        }
    }
    return true;
}

// ---------------------------------------------------------------- meshes

bool PodConverter::fillMesh(const aiMesh& mesh, PodMeshData& out) {
    // Fills one POD mesh in stages: check the faces, gather influences, split into bone batches,
    // build vertices, lay out and write the channels, then indices and batch tables. Unusable
    // input returns false with mError set; a failed allocation returns false with mError
    // untouched, and convert() then supplies the message. fillNodes() must have run, because the
    // batch tables use mPodIndex.
    const std::string name = mesh.mName.C_Str();
    if (mesh.mNumAnimMeshes > 0)
        note("mesh " + name + ": morph targets have no POD form, left out");
    for (unsigned int c = 1; c < AI_MAX_NUMBER_OF_COLOR_SETS; ++c) {
        if (mesh.HasVertexColors(c))
            note("mesh " + name + ": POD holds one colour set, the others are left out");
    }
    // Counts the sets present without a gap from set 0 on; counting stops at the first missing
    // one.
    unsigned int uvSets = 0;
    while (uvSets < AI_MAX_NUMBER_OF_TEXTURECOORDS && mesh.HasTextureCoords(uvSets)) ++uvSets;
    for (unsigned int u = 0; u < uvSets; ++u) {
        if (mesh.mNumUVComponents[u] > 2)
            note("mesh " + name + ": 3D texture coordinates keep u and v");
    }

    // Everything below reads three corners a face, each naming a vertex.
    const unsigned int vertexCount = mesh.mNumVertices;
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        bool inside = face.mNumIndices == 3;
        for (unsigned int c = 0; inside && c < 3; ++c) inside = face.mIndices[c] < vertexCount;
        if (!inside) {
            mError = "mesh " + name + ": face " + std::to_string(f) +
                     " is not a triangle of its vertices";
            return false;
        }
    }

    // A two-sided material's faces are written twice: the renderer culls back faces, so the
    // back of a thin surface gets triangles of its own, wound the other way, on copies of the
    // vertices (numbers vertexCount and up) whose normals point the other way.
    const bool twoSided = mesh.mMaterialIndex < mTwoSided.size() && mTwoSided[mesh.mMaterialIndex];
    const unsigned int faceCount = mesh.mNumFaces * (twoSided ? 2 : 1);
    // Gives the vertex number for a corner of a written face. Back faces follow the real ones and
    // read the corners in reverse to turn the winding. With 2 faces and 4 vertices, face 0 = (0,
    // 1, 2) returns as face 2 = (6, 5, 4). Taking a result modulo vertexCount leads back to the
    // source vertex.
    auto corner = [&](unsigned int f, unsigned int c) {
        return f < mesh.mNumFaces ? mesh.mFaces[f].mIndices[c]
                                  : mesh.mFaces[f - mesh.mNumFaces].mIndices[2 - c] + vertexCount;
    };

    // ---- influences: the strongest 4 of each vertex, renormalised
    std::vector<std::vector<Influence>> influences(mesh.mNumBones > 0 ? vertexCount : 0);
    for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
        const aiBone& bone = *mesh.mBones[b];
        // A batch lists its bones as POD node indices, so a bone without a node could not be
        // written there.
        if (findNode(bone.mName) == nullptr) {
            note("mesh " + name + ": bone " + bone.mName.C_Str() +
                 " names no node, its influences are left out");
            continue;
        }
        for (unsigned int w = 0; w < bone.mNumWeights; ++w) {
            const aiVertexWeight& vw = bone.mWeights[w];
            if (vw.mVertexId < vertexCount && vw.mWeight > 0) {
                influences[vw.mVertexId].push_back({int(b), vw.mWeight});
            }
        }
    }
    // The largest influence count of any vertex sets the width of the weight and index channels
    // for the whole mesh. Later drops do not lower it, so some places may simply stay at weight 0.
    int influenceCount = 0;
    for (auto& list : influences) {
        // Strongest first, so that the cut to the maximum below drops the weakest.
        std::sort(list.begin(), list.end(),
                  [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
        if (list.size() > size_t(kPodConvertMaxInfluences)) list.resize(kPodConvertMaxInfluences);
        influenceCount = std::max(influenceCount, int(list.size()));
    }

    // ---- batches: each triangle's bones, triangles ordered by them (those sharing bones side
    // by side), then a new batch wherever the next triangle's bones would not fit
    const int maxBones = mOptions.maxBonesPerBatch;
    std::vector<std::vector<int>> batchBones;    // mesh bone indices per batch
    std::vector<int> batchFirst;                 // first triangle (in the written order)
    std::vector<unsigned int> order(faceCount);  // written triangle -> source face
    for (unsigned int f = 0; f < faceCount; ++f) order[f] = f;
    std::vector<int> triangleBatch(faceCount, 0);  // by written triangle
    if (mesh.mNumBones > 0) {
        // The distinct bones a face needs. Front and back copies of a vertex share one influence
        // list, hence the modulo. The result is sorted so that faces with the same set of bones
        // compare equal when the triangles are ordered.
        auto bonesOf = [&](unsigned int f) {
            std::vector<int> needed;
            for (unsigned int c = 0; c < 3; ++c) {
                for (const Influence& in : influences[corner(f, c) % vertexCount]) {
                    if (std::find(needed.begin(), needed.end(), in.bone) == needed.end()) {
                        needed.push_back(in.bone);
                    }
                }
            }
            std::sort(needed.begin(), needed.end());
            return needed;
        };
        std::vector<std::vector<int>> triangleBones(faceCount);
        for (unsigned int f = 0; f < faceCount; ++f) {
            std::vector<int> needed = bonesOf(f);
            // A triangle alone needing more bones than a batch holds loses its weakest ones.
            while (int(needed.size()) > maxBones) {
                // Starts above 1, the largest weight a normalised vertex can have, so that any
                // such influence is found.
                float weakest = 2.0f;
                int vertex = -1;
                size_t slot = 0;
                for (unsigned int c = 0; c < 3; ++c) {
                    auto& list = influences[corner(f, c) % vertexCount];
                    for (size_t s = 0; s < list.size(); ++s) {
                        // A corner's last influence is never taken, or the vertex would follow no
                        // bone at all. A triangle can therefore always be brought down to three
                        // bones, one per corner.
                        if (list.size() > 1 && list[s].weight < weakest) {
                            weakest = list[s].weight;
                            vertex = int(corner(f, c) % vertexCount);
                            slot = s;
                        }
                    }
                }
                if (vertex < 0) break;
                // The list belongs to the vertex, so the influence also disappears for every other
                // triangle that shares it. Removing an element keeps the strongest-first order.
                influences[vertex].erase(influences[vertex].begin() + long(slot));
                note("mesh " + name + ": influences dropped so that each triangle fits a batch");
                needed = bonesOf(f);
            }
            if (int(needed.size()) > maxBones) {
                mError = "mesh " + name + ": triangle " + std::to_string(f) + " needs " +
                         std::to_string(needed.size()) +
                         " bones even with one influence per corner, more than a batch holds";
                return false;
            }
            triangleBones[f] = needed;
        }
        // Earlier triangles may name a bone a later drop took from a shared corner: their batch
        // then has a slot no corner uses, which is harmless.
        std::stable_sort(order.begin(), order.end(), [&](unsigned int a, unsigned int b) {
            // Lists compare element by element, so {0, 1} comes before {0, 1, 2} and that before
            // {1}. Triangles with equal lists keep the file's order because the sort is stable.
            return triangleBones[a] < triangleBones[b];
        });
        // Greedy packing: the batch grows while the union of bones fits. With a limit of 4 and
        // triangles needing {0, 1}, {1, 2} and {2, 5, 6}, the first two share {0, 1, 2}; the third
        // would make five bones, so it opens a batch with {2, 5, 6} and batchFirst becomes 0, 2.
        std::vector<int> current;
        for (unsigned int t = 0; t < faceCount; ++t) {
            const std::vector<int>& needed = triangleBones[order[t]];
            std::vector<int> merged = current;
            for (int b : needed) {
                if (std::find(merged.begin(), merged.end(), b) == merged.end()) merged.push_back(b);
            }
            if (batchFirst.empty() || int(merged.size()) > maxBones) {
                // A batch's palette is stored only when the next batch opens, since until then it
                // may still grow.
                if (!batchFirst.empty()) batchBones.push_back(current);
                batchFirst.push_back(int(t));
                merged = needed;
            }
            current = merged;
            triangleBatch[t] = int(batchFirst.size()) - 1;
        }
        // The last batch has no successor to store it. After this, batchBones and batchFirst have
        // the same length.
        if (!batchFirst.empty()) batchBones.push_back(current);
        for (auto& list : influences) {
            // Done only after all drops, because each of them takes weight away. Remaining weights
            // of 0.5 and 0.3 become 0.625 and 0.375; a vertex without influences stays empty.
            float sum = 0;
            for (const Influence& in : list) sum += in.weight;
            for (Influence& in : list) in.weight = sum > 0 ? in.weight / sum : 0;
        }
    }
    // Records for each written triangle the face it came from, one list per converted mesh in POD
    // order. Numbers from mNumFaces up stand for the back side of a two-sided face.
    mSourceFaces.push_back(order);

    // ---- vertices: one per (source vertex, batch)
    std::vector<std::pair<unsigned int, int>> vertices;  // source vertex, batch
    // The batch is part of the key because a vertex stores slots of its batch's palette, not bone
    // numbers. A vertex used by two batches is written twice, as the same bone may sit in a
    // different slot in each.
    std::map<std::pair<unsigned int, int>, unsigned int> vertexOf;
    std::vector<uint32_t> indices;
    indices.reserve(size_t(faceCount) * 3);
    for (unsigned int t = 0; t < faceCount; ++t) {
        for (unsigned int c = 0; c < 3; ++c) {
            const std::pair<unsigned int, int> key(corner(order[t], c), triangleBatch[t]);
            auto found = vertexOf.find(key);
            if (found == vertexOf.end()) {
                found = vertexOf.emplace(key, unsigned(vertices.size())).first;
                vertices.push_back(key);
            }
            indices.push_back(found->second);
        }
    }
    if (mesh.mNumBones == 0) {
        // Keep vertices no face uses too, in their order: counts then equal assimp's.
        vertices.clear();
        for (unsigned int v = 0; v < vertexCount * (twoSided ? 2 : 1); ++v) {
            vertices.emplace_back(v, 0);
        }
        // Every vertex now sits at its own number, so the corner numbers serve as indices
        // directly.
        indices.clear();
        for (unsigned int f = 0; f < faceCount; ++f) {
            for (unsigned int c = 0; c < 3; ++c) indices.push_back(corner(f, c));
        }
    }

    // ---- layout
    unsigned int offset = 0;
    // At this stage data holds the byte offset inside one interleaved vertex and not an address;
    // podChannelOffset() reads it back when the vertices are written. The order of the calls is
    // the layout: positions, normals and one UV set land at 0, 12 and 24 and give a stride of 32.
    auto place = [&](PodChannel& ch, unsigned int type, unsigned int n, unsigned int bytes) {
        ch.type = type;
        ch.n = n;
        ch.data = reinterpret_cast<unsigned char*>(uintptr_t(offset));
        offset += bytes;
    };
    place(out.positions, POD_TYPE_FLOAT, 3, 12);
    if (mesh.HasNormals()) place(out.normals, POD_TYPE_FLOAT, 3, 12);
    out.numUvSets = uvSets;
    out.uvs = allocate<PodChannel>(uvSets);
    if (uvSets > 0 && out.uvs == nullptr) return false;
    for (unsigned int u = 0; u < uvSets; ++u) place(out.uvs[u], POD_TYPE_FLOAT, 2, 8);
    if (mesh.HasTangentsAndBitangents()) {
        place(out.tangents, POD_TYPE_FLOAT, 3, 12);
        place(out.binormals, POD_TYPE_FLOAT, 3, 12);
    }
    if (mesh.HasVertexColors(0)) place(out.colors, POD_TYPE_FLOAT, 4, 16);
    if (influenceCount > 0) {
        place(out.boneWeights, POD_TYPE_FLOAT, unsigned(influenceCount),
              4 * unsigned(influenceCount));
        // The slots take 4 bytes whatever the influence count, which keeps the stride a multiple
        // of 4 for the float channels of the next vertex. Three influences use 12 + 4 bytes, with
        // one byte left over.
        place(out.boneIndices, POD_TYPE_UNSIGNED_BYTE, unsigned(influenceCount), 4);
    }
    const unsigned int stride = offset;
    PodChannel* channels[] = {&out.positions, &out.normals,     &out.tangents,   &out.binormals,
                              &out.colors,    &out.boneWeights, &out.boneIndices};
    // The stride is known only after the last channel has been placed, so it is filled in
    // afterwards, and only for channels that exist.
    for (PodChannel* ch : channels) {
        if (ch->n != 0) ch->stride = stride;
    }
    for (unsigned int u = 0; u < uvSets; ++u) out.uvs[u].stride = stride;

    out.numVertices = unsigned(vertices.size());
    out.numFaces = faceCount;
    // The extra byte avoids a request for zero bytes, which may return null and would look like a
    // lack of memory. The zero fill also matters: slots that no influence uses are never written
    // below.
    out.interleaved = static_cast<unsigned char*>(std::calloc(vertices.size() * stride + 1, 1));
    if (out.interleaved == nullptr) return false;
    for (size_t v = 0; v < vertices.size(); ++v) {
        unsigned char* base = out.interleaved + v * stride;
        // Splits the written vertex number into the source vertex and its side; numbers from
        // vertexCount up are back copies, whose normal and bitangent are negated.
        const unsigned int src = vertices[v].first % vertexCount;
        const float side = vertices[v].first < vertexCount ? 1.0f : -1.0f;
        auto put = [&](const PodChannel& ch, const float* values, unsigned int n) {
            std::memcpy(base + podChannelOffset(ch), values, n * 4);
        };
        const float p[3] = {mesh.mVertices[src].x, mesh.mVertices[src].y, mesh.mVertices[src].z};
        put(out.positions, p, 3);
        if (mesh.HasNormals()) {
            const aiVector3D& sn = mesh.mNormals[src];
            const float n[3] = {side * sn.x, side * sn.y, side * sn.z};
            put(out.normals, n, 3);
        }
        for (unsigned int u = 0; u < uvSets; ++u) {
            // POD's v runs down the image, assimp's up.
            const float uv[2] = {mesh.mTextureCoords[u][src].x,
                                 1.0f - mesh.mTextureCoords[u][src].y};
            put(out.uvs[u], uv, 2);
        }
        if (mesh.HasTangentsAndBitangents()) {
            const float t[3] = {mesh.mTangents[src].x, mesh.mTangents[src].y,
                                mesh.mTangents[src].z};
            // With the normal turned, the tangent frame keeps its handedness.
            const float b[3] = {side * mesh.mBitangents[src].x, side * mesh.mBitangents[src].y,
                                side * mesh.mBitangents[src].z};
            put(out.tangents, t, 3);
            put(out.binormals, b, 3);
        }
        if (mesh.HasVertexColors(0)) {
            const aiColor4D& c = mesh.mColors[0][src];
            const float rgba[4] = {c.r, c.g, c.b, c.a};
            put(out.colors, rgba, 4);
        }
        if (influenceCount > 0) {
            // Places beyond the vertex's own influences stay at weight 0, so the slot 0 they name
            // has no effect.
            float weights[kPodConvertMaxInfluences] = {};
            unsigned char* slots = base + podChannelOffset(out.boneIndices);
            const std::vector<int>& palette = batchBones[vertices[v].second];
            const auto& list = influences[src];
            for (size_t i = 0; i < list.size(); ++i) {
                weights[i] = list[i].weight;
                // The place in the batch's palette, which fits a byte because convert() limits a
                // batch to 8 bones. The bone is always found: palettes were built from lists that
                // later drops could only shorten.
                slots[i] = uint8_t(std::find(palette.begin(), palette.end(), list[i].bone) -
                                   palette.begin());
            }
            put(out.boneWeights, weights, unsigned(influenceCount));
        }
    }

    // ---- indices
    const bool wide = vertices.size() > 65536;
    // Up to 65536 vertices the highest index is 65535, which still fits 16 bits; one vertex more
    // needs the 32-bit form.
    out.faces.type = wide ? POD_TYPE_INT : POD_TYPE_UNSIGNED_SHORT;
    out.faces.n = 1;
    out.faces.stride = wide ? 4 : 2;
    out.faces.data =
        static_cast<unsigned char*>(std::malloc(indices.size() * out.faces.stride + 1));
    if (out.faces.data == nullptr) return false;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (wide) {
            const uint32_t v = indices[i];
            std::memcpy(out.faces.data + 4 * i, &v, 4);
        } else {
            const uint16_t v = uint16_t(indices[i]);
            std::memcpy(out.faces.data + 2 * i, &v, 2);
        }
    }

    // ---- bone batches, bones as POD node indices
    if (!batchFirst.empty()) {
        const size_t batches = batchFirst.size();
        out.numBatches = int(batches);
        out.maxBonesPerBatch = maxBones;
        // A flat table with a fixed row of maxBones entries per batch: slot 2 of batch 1 with a
        // limit of 8 is entry 10. Rows may be only partly used, and batchBoneCounts tells how far.
        out.batchBones = allocate<int>(batches * size_t(maxBones));
        out.batchBoneCounts = allocate<int>(batches);
        out.batchOffsets = allocate<int>(batches);
        if (!out.batchBones || !out.batchBoneCounts || !out.batchOffsets) return false;
        for (size_t b = 0; b < batches; ++b) {
            // Offsets count triangles in the written order, not indices or bytes.
            out.batchOffsets[b] = batchFirst[b];
            out.batchBoneCounts[b] = int(batchBones[b].size());
            for (size_t k = 0; k < batchBones[b].size(); ++k) {
                const aiNode* bone = findNode(mesh.mBones[batchBones[b][k]]->mName);
                int pod = -1;
                for (size_t e = 0; e < mEntries.size() && bone; ++e) {
                    // Only a node's own entry has a node pointer, so a bone is never confused with
                    // a mesh, light or camera child placed below it.
                    if (mEntries[e].node == bone) pod = mPodIndex[e];
                }
                if (pod < 0) {
                    mError = "mesh " + name + ": bone " +
                             mesh.mBones[batchBones[b][k]]->mName.C_Str() +
                             " is no node of the scene";
                    return false;
                }
                out.batchBones[b * size_t(maxBones) + k] = pod;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- materials

void PodConverter::fillMaterial(const aiMaterial& m, PodMaterialData& out,
                                std::vector<std::string>& textures) {
    aiString name;
    // A material without a name gets an empty one instead of failing.
    const std::string label = m.Get(AI_MATKEY_NAME, name) == AI_SUCCESS ? name.C_Str() : "";
    out.name = copyString(label);
    aiColor3D c;
    // A material without a diffuse colour (IQM's, for one) shows its texture unchanged.
    out.diffuse[0] = out.diffuse[1] = out.diffuse[2] = 1.0f;
    // Get() leaves its target alone when the property is missing, so the assignment depends on
    // success; a missing colour keeps the value set before.
    if (m.Get(AI_MATKEY_COLOR_AMBIENT, c) == AI_SUCCESS)
        out.ambient[0] = c.r, out.ambient[1] = c.g, out.ambient[2] = c.b;
    if (m.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
        out.diffuse[0] = c.r, out.diffuse[1] = c.g, out.diffuse[2] = c.b;
    if (m.Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS)
        out.specular[0] = c.r, out.specular[1] = c.g, out.specular[2] = c.b;
    float f;
    if (m.Get(AI_MATKEY_SHININESS, f) == AI_SUCCESS) out.shininess = f;
    out.opacity = m.Get(AI_MATKEY_OPACITY, f) == AI_SUCCESS ? f : 1.0f;
    // Ordinary alpha blending, source times alpha plus target times one minus alpha, is set only
    // for materials that are not fully opaque.
    if (out.opacity < 1.0f) {
        out.flags = 1;
        out.blendSrcRgb = out.blendSrcAlpha = kGlSrcAlpha;
        out.blendDstRgb = out.blendDstAlpha = kGlOneMinusSrcAlpha;
        out.blendOpRgb = out.blendOpAlpha = kGlFuncAdd;
    }
    // Returns the index of the material's first texture of a kind, adding it to the list when it
    // is new, or -1 when there is none to write. mTextureSources and textures grow together, so a
    // place in one is valid in the other; this holds only while every material is given the same
    // textures list.
    auto textureIndex = [&](aiTextureType type) {
        aiString path;
        if (m.GetTexture(type, 0, &path) != AI_SUCCESS) return -1;
        const std::string file = path.C_Str();
        const bool embedded =
            file.empty() || file[0] == '*' || mScene.GetEmbeddedTexture(file.c_str()) != nullptr;
        if (file.empty() || (embedded && !mOptions.embeddedTextures)) {
            note("material " + label + ": embedded textures have no POD form, left out");
            return -1;
        }
        // Textures are compared by source path, so materials that use the same image share one
        // entry.
        auto found = std::find(mTextureSources.begin(), mTextureSources.end(), file);
        if (found != mTextureSources.end()) return int(found - mTextureSources.begin());
        mTextureSources.push_back(file);
        // An embedded texture keeps its source reference as name, while a file's name goes through
        // podTextureName().
        textures.push_back(embedded ? file : podTextureName(file));
        return int(textures.size()) - 1;
    };
    int twoSided = 0;
    // Only the note is made here; the doubling itself happens in fillMesh(), guided by mTwoSided.
    if (m.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS && twoSided != 0) {
        note("material " + label +
             ": two-sided; its back faces are written as triangles of their own, wound the "
             "other way");
    }
    out.diffuseTexture = textureIndex(aiTextureType_DIFFUSE);
    // The base colour takes the diffuse place only if no diffuse texture could be used; the height
    // map below stands in for a missing normal map in the same way.
    if (out.diffuseTexture < 0) out.diffuseTexture = textureIndex(aiTextureType_BASE_COLOR);
    out.ambientTexture = textureIndex(aiTextureType_AMBIENT);
    out.specularColorTexture = textureIndex(aiTextureType_SPECULAR);
    out.bumpTexture = textureIndex(aiTextureType_NORMALS);
    if (out.bumpTexture < 0) out.bumpTexture = textureIndex(aiTextureType_HEIGHT);
    out.emissiveTexture = textureIndex(aiTextureType_EMISSIVE);
    out.glossinessTexture = textureIndex(aiTextureType_SHININESS);
    out.opacityTexture = textureIndex(aiTextureType_OPACITY);
    out.reflectionTexture = textureIndex(aiTextureType_REFLECTION);
    const struct {
        aiTextureType type;
        const char* what;
    } dropped[] = {{aiTextureType_METALNESS, "metalness"},
                   {aiTextureType_DIFFUSE_ROUGHNESS, "roughness"},
                   {aiTextureType_AMBIENT_OCCLUSION, "ambient occlusion"},
                   {aiTextureType_LIGHTMAP, "light map"},
                   {aiTextureType_UNKNOWN, "unknown-kind (e.g. metallic-roughness)"},
                   {aiTextureType_SHEEN, "sheen"},
                   {aiTextureType_CLEARCOAT, "clear-coat"},
                   {aiTextureType_TRANSMISSION, "transmission"}};
    for (const auto& d : dropped) {
        if (m.GetTextureCount(d.type) > 0) {
            note("material " + label + ": " + d.what + " maps have no POD form, left out");
        }
    }
}

// ---------------------------------------------------------------- the scene

bool PodConverter::convert(PodSceneData& scene) {
    // Meant to be called once per converter, because the mesh numbers, node entries and two-sided
    // flags are appended to lists that are not cleared here. After a false return the scene may be
    // partly filled.
    if (mOptions.maxBonesPerBatch < 1 || mOptions.maxBonesPerBatch > 8) {
        mError = "--max-bones-per-batch must be 1 to 8 (the renderer's palette holds 8)";
        return false;
    }
    if (mScene.mRootNode == nullptr) {
        mError = "the scene has no nodes";
        return false;
    }
    // Triangle meshes only; SortByPType has given points and lines meshes of their own.
    unsigned int meshes = 0;
    for (unsigned int m = 0; m < mScene.mNumMeshes; ++m) {
        const aiMesh& mesh = *mScene.mMeshes[m];
        const bool triangles = (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0;
        // Left-out meshes get -1 and the others count up without gaps: triangles, lines, triangles
        // give 0, -1, 1. collectNodes() reads this table, so it has to be complete before the tree
        // is walked.
        mPodMesh.push_back(triangles ? int(meshes++) : -1);
        if (!triangles) {
            note(std::string("mesh ") + mesh.mName.C_Str() +
                 ": points and lines have no POD form (triangle lists), left out");
        }
    }
    if (mScene.mMetaData != nullptr) {
        // Any format name that begins with glTF counts. The flag must be set before
        // collectNodes(), which uses it for camera positions; the field of view depends on it as
        // well.
        aiString format;
        mGltf = mScene.mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format) &&
                std::strncmp(format.C_Str(), "glTF", 4) == 0;
    }
    // The order is fixed: chooseFrames() decides whether a bind frame exists, computeBindPose()
    // needs the collected entries, and fillNodes() needs the frame count and the bind pose.
    collectNodes();
    chooseFrames();
    if (mBindFrame) computeBindPose();
    if (mBindFrame)
        note("frame 0 holds the skinned meshes' bind pose; the animation starts at frame 1");
    // A scene without animation reports 0 frames, although each node still holds one key with its
    // rest transform.
    scene.numFrames = unsigned(mAnimation != nullptr ? mFrames : 0);
    if (!fillNodes(scene)) {
        mError = "out of memory";
        return false;
    }
    // Gathered before the meshes are filled, because fillMesh() needs the flag to decide whether
    // to write a mesh's faces twice.
    for (unsigned int i = 0; i < mScene.mNumMaterials; ++i) {
        int twoSided = 0;
        mTwoSided.push_back(mScene.mMaterials[i]->Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS &&
                            twoSided != 0);
    }
    scene.numMeshes = meshes;
    scene.meshes = allocate<PodMeshData>(meshes);
    for (unsigned int i = 0; i < mScene.mNumMeshes; ++i) {
        if (mPodMesh[i] < 0) continue;
        PodMeshData& out = scene.meshes[mPodMesh[i]];
        podInitMesh(out);
        if (!fillMesh(*mScene.mMeshes[i], out)) {
            // An empty mError is how fillMesh() signals a failed allocation; a more precise
            // message is left as it is.
            if (mError.empty()) mError = "out of memory";
            return false;
        }
    }
    // One list for all materials, so that the indices from fillMaterial() count through the whole
    // scene.
    std::vector<std::string> textures;
    scene.numMaterials = mScene.mNumMaterials;
    scene.materials = allocate<PodMaterialData>(mScene.mNumMaterials);
    for (unsigned int i = 0; i < mScene.mNumMaterials; ++i) {
        podInitMaterial(scene.materials[i]);
        fillMaterial(*mScene.mMaterials[i], scene.materials[i], textures);
    }
    scene.numTextures = unsigned(textures.size());
    scene.textures = allocate<PodTextureData>(textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
        scene.textures[i].fileName = copyString(textures[i]);

    // Lights and cameras in the order of their nodes.
    for (size_t e = 0; e < mEntries.size(); ++e) {
        // Counted first, so that both arrays can be allocated at their full size.
        if (mEntries[e].kind == kLight) ++scene.numLights;
        if (mEntries[e].kind == kCamera) ++scene.numCameras;
    }
    scene.lights = allocate<PodLightData>(scene.numLights);
    scene.cameras = allocate<PodCameraData>(scene.numCameras);
    unsigned int l = 0, c = 0;
    // Must follow mEntries from front to back, as fillNodes() did when it handed out the light and
    // camera indices.
    for (const Entry& e : mEntries) {
        if (e.kind == kLight) {
            const aiLight& src = *mScene.mLights[e.object];
            PodLightData& out = scene.lights[l++];
            // No target node is named; the direction lies in the rotation that lightFrame() gave
            // the light's node.
            out.targetIndex = -1;
            out.color[0] = src.mColorDiffuse.r, out.color[1] = src.mColorDiffuse.g,
            out.color[2] = src.mColorDiffuse.b;
            // Directional lights become 1, spot lights 2 and the rest 0. Ambient and area lights
            // never get this far, since collectNode() makes no entry for them.
            out.type = src.mType == aiLightSource_DIRECTIONAL ? 1
                       : src.mType == aiLightSource_SPOT      ? 2
                                                              : 0;
            out.constantAttenuation = src.mAttenuationConstant;
            out.linearAttenuation = src.mAttenuationLinear;
            out.quadraticAttenuation = src.mAttenuationQuadratic;
            out.falloffAngle = src.mAngleOuterCone;
            out.falloffExponent = 1.0f;
        } else if (e.kind == kCamera) {
            const aiCamera& src = *mScene.mCameras[e.object];
            PodCameraData& out = scene.cameras[c++];
            out.targetIndex = -1;
            out.fov = podFieldOfView(src, mGltf);
            out.nearPlane = src.mClipPlaneNear;
            out.farPlane = src.mClipPlaneFar;
        }
    }
    if (mScene.mNumTextures > 0 && !mOptions.embeddedTextures)
        note("the file's embedded images are not written (POD names texture files)");
    return true;
}
