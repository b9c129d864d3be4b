/*
 * Draws one geometry with a table of states per pass, and answers culling and picking queries
 * about it. draw() gives the pass's table to the render manager, then lets the geometry draw; the
 * culling and bound queries use a world bound recomputed only when the transform or the geometry's
 * bound has changed. The shape owns its tables but neither the states nor the geometry: holds
 * linked into their lists call back here when one is destroyed, and the pointers are cleared.
 * Table edits raise a process-wide counter, since they invalidate the bins' order.
 */
#include "render/Shape3D.h"

#include <cmath>

#include "bridge/Log.h"
#include "geometry/GeometryBuffers.h"
#include "geometry/spatial/FrustumRegionNxM.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "render/State.h"

namespace {

// m * (x, y, z, w) for a column vector.
vector4 transformed(const matrix4x4& m, const vector4& v) {
    // The matrix is stored by columns, with the translation in e[12] to e[14]. Under a pure
    // translation by (5, 0, 0), the point (1, 2, 3, 1) gets x = 6, while the direction (1, 2, 3,
    // 0) keeps x = 1.
    const float* e = m.m;
    return {e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12] * v.w,
            e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13] * v.w,
            e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14] * v.w,
            e[3] * v.x + e[7] * v.y + e[11] * v.z + e[15] * v.w};
}

// Drops w without dividing by it, which suits points whose w is 1 and directions whose w is 0.
vector3 xyz(const vector4& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

std::atomic<uint64_t> Shape3D::sStateTableEdits{0};

// One per distinct state in the tables, however many slots and passes name it, chained from
// mStateHolds and owned by the shape.
struct Shape3D::StateHold {
    StateHold(Shape3D* shape, State* held) : hold(shape, &Shape3D::stateLost), state(held) {}
    Hold hold;
    State* state;
    StateHold* next = nullptr;
};

Shape3D::Shape3D()
    : mWorldBound(vector3{0, 0, 0}, 0.0f),
      mCachedGeometryBound(vector3{0, 0, 0}, 0.0f),
      mInverseWorldMatrix(matrix4x4::Identity()) {}

Shape3D::~Shape3D() {
    mBins.dropAll();
    for (int pass = 0; pass < PASS_COUNT; ++pass) delete[] mStateTable[pass];
    while (mStateHolds != nullptr) {
        StateHold* hold = mStateHolds;
        // The next pointer is read before the hold that contains it is deleted.
        mStateHolds = hold->next;
        delete hold;
    }
}

// The result tells whether the shape was live, that is, whether it lost something in use.
bool Shape3D::geometryLost(void* owner, Hold&) {
    Shape3D* shape = static_cast<Shape3D*>(owner);
    shape->mGeometry = nullptr;
    shape->forgetGeometryBound();
    return shape->mLive;
}

bool Shape3D::renderManagerLost(void* owner, Hold&) {
    Shape3D* shape = static_cast<Shape3D*>(owner);
    // Node's record only: the shape's own live flag and states stay for the next setLive.
    shape->Node::setLive(false, nullptr);
    return false;
}

bool Shape3D::stateLost(void* owner, Hold& lost) {
    Shape3D* shape = static_cast<Shape3D*>(owner);
    // link addresses the pointer that leads to the current hold, so the head of the list is
    // unlinked like any other entry.
    for (StateHold** link = &shape->mStateHolds; *link != nullptr; link = &(*link)->next) {
        StateHold* hold = *link;
        if (&hold->hold != &lost) continue;
        for (State** states : shape->mStateTable) {
            if (states == nullptr) continue;
            for (int slot = 0; slot < STATE_COUNT; ++slot) {
                if (states[slot] == hold->state) states[slot] = nullptr;
            }
        }
        *link = hold->next;
        // lost refers to the Hold inside this object and must not be used from here on.
        delete hold;
        // The bins' order by states no longer holds.
        sStateTableEdits.fetch_add(1, std::memory_order_relaxed);
        return shape->mLive;
    }
    return false;
}

bool Shape3D::listsState(const State* state) const {
    for (State** states : mStateTable) {
        if (states == nullptr) continue;
        for (int slot = 0; slot < STATE_COUNT; ++slot) {
            if (states[slot] == state) return true;
        }
    }
    return false;
}

// Brings the holds in line with the tables: first drops those whose state is no longer listed,
// then adds the lacking ones. If a table goes from {A, B} to {B, C, C}, A's hold is deleted, B's
// stays, the first C gets a hold and the second finds it. Listed states must still exist, since
// attaching calls into them.
void Shape3D::syncStateHolds() {
    for (StateHold** link = &mStateHolds; *link != nullptr;) {
        StateHold* hold = *link;
        if (listsState(hold->state)) {
            link = &hold->next;
            continue;
        }
        *link = hold->next;
        delete hold;
    }
    for (State** states : mStateTable) {
        if (states == nullptr) continue;
        for (int slot = 0; slot < STATE_COUNT; ++slot) {
            State* state = states[slot];
            if (state == nullptr) continue;
            StateHold* hold = mStateHolds;
            while (hold != nullptr && hold->state != state) hold = hold->next;
            if (hold != nullptr) continue;
            hold = new StateHold(this, state);
            hold->hold.attach(&state->holders());
            hold->next = mStateHolds;
            mStateHolds = hold;
        }
    }
}

void Shape3D::forgetGeometryBound() {
    mWorldBound.setPosition(vector3{0, 0, 0});
    mWorldBound.setRadius(0.0f);
    mCachedGeometryBound.setPosition(vector3{0, 0, 0});
    mCachedGeometryBound.setRadius(0.0f);
    // The flag forces a recompute for the next geometry, whatever its bound is.
    mBoundDirty = true;
    mRegionsRevision = 0;
}

void Shape3D::setLive(bool live, RenderManager* renderManager) {
    Node::setLive(live, renderManager);
    RenderManager::recordIn(mRenderManagerHold, renderManager);
    mLive = live;
}

void Shape3D::setWorldTransform(const matrix4x4& world) {
    Node::setWorldTransform(world);
    mInverseWorldMatrix = world.inverse();
    mBoundDirty = true;
    mMaxScale = 1.0f;
    if (mWorldTransform.flags & Transform3D::SCALE) {
        const float* s = mWorldTransform.scale;
        // The largest absolute axis scale, so that a sphere scaled by it still covers an unevenly
        // scaled or mirrored shape: (1, -3, 2) gives 3. Without the SCALE flag it stays 1.
        mMaxScale = std::fmax(std::fabs(s[0]), std::fmax(std::fabs(s[1]), std::fabs(s[2])));
    }
}

void Shape3D::setGeometryBuffer(GeometryBuffers* geometry) {
    mGeometry = geometry;
    mGeometryHold.attach(geometry != nullptr ? &geometry->holders() : nullptr);
    // A cached copy that no real bound equals, so the next use recomputes the world bound.
    mCachedGeometryBound.setPosition(vector3{0, 0, 0});
    mCachedGeometryBound.setRadius(0.0f);
}

// Takes ownership of the array, which must come from new[] and hold STATE_COUNT entries; a
// rejected one is therefore freed here. Null empties the pass.
void Shape3D::setStates(State** states, int pass) {
    if (!isValidPass(pass)) {
        loge_impl("Shape3D", "Pass %d is out of range", pass);
        delete[] states;
        return;
    }
    // The array already in place may be passed again, for instance after its entries were edited;
    // it is then kept, and the counter and the holds are still brought up to date.
    if (mStateTable[pass] != states) delete[] mStateTable[pass];
    mStateTable[pass] = states;
    sStateTableEdits.fetch_add(1, std::memory_order_relaxed);
    syncStateHolds();
}

void Shape3D::setState(State* state, int slot, int pass) {
    if (!isValidPass(pass) || !isValidSlot(slot)) {
        loge_impl("Shape3D", "State slot %d of pass %d is out of range", slot, pass);
        return;
    }
    if (mStateTable[pass] == nullptr) {
        // Clearing a slot of a pass without a table creates none, so draw() goes on treating that
        // pass as having no states.
        if (state == nullptr) return;
        mStateTable[pass] = new State*[STATE_COUNT]();
    }
    State* const previous = mStateTable[pass][slot];
    mStateTable[pass][slot] = state;
    sStateTableEdits.fetch_add(1, std::memory_order_relaxed);
    if (previous != state) syncStateHolds();
}

// Returns false only when the geometry or the shader state was lost with the context. A pass
// without states and a shape that is not live are logged and return true.
bool Shape3D::draw(int pass, Camera* camera) {
    mCurrentCamera = camera;
    // The table itself: the render manager takes a writable array.
    State** states = isValidPass(pass) ? mStateTable[pass] : nullptr;
    if (states == nullptr) {
        loge_impl("Shape3D::draw", "Shape has no states for pass %d", pass);
        return true;
    }
    RenderManager* renderManager = getRenderManager();
    if (renderManager == nullptr) {
        loge_impl("Shape3D::draw", "Shape is not live");
        mCurrentCamera = nullptr;
        return true;
    }
    // Asked before setStates(), so that a skipped shape leaves the render manager's slots as they
    // were.
    if (const char* reason = lostWithContext(states)) {
        // Once, not every frame: after a context loss the app may draw before everything is
        // live again, and a line per shape per frame would bury the one that matters.
        if (!mNotLiveLogged) logw_impl("Shape3D::draw", "%s", reason);
        mNotLiveLogged = true;
        mCurrentCamera = nullptr;
        return false;
    }
    // Rearms the message, so that a later context loss is logged once again.
    mNotLiveLogged = false;
    renderManager->setStates(states, this);
    // The states are in place by now. A shape without geometry still applies its states but draws
    // nothing.
    if (mGeometry != nullptr) mGeometry->draw(this, camera, pass);
    mCurrentCamera = nullptr;
    return true;
}

bool Shape3D::drawAlone(int pass, Camera* camera) {
    // The span has to be a named local: a temporary would end before draw() begins.
    LeanSpan lean(getRenderManager(), "Shape3D::draw");
    return draw(pass, camera);
}

const char* Shape3D::lostWithContext(State** states) const {
    if (mGeometry != nullptr && mGeometry->lostWithContext()) {
        return "Shape not drawn: its geometry is not live since the GL context was lost";
    }
    const State* shader = states[STATE_SHADER];
    if (shader != nullptr && shader->lostWithContext()) {
        return "Shape not drawn: its shader state is not live since the GL context was lost";
    }
    return nullptr;
}

void Shape3D::refreshWorldBound() {
    // Without a geometry or a bound, the previous world bound is kept.
    if (mGeometry == nullptr) return;
    Bound* bound = mGeometry->getBound();
    if (bound == nullptr) return;
    // The flag covers a moved shape. The comparison covers a geometry whose bound took new values,
    // which it need not announce to the shape.
    if (!mBoundDirty && !geometryBoundChanged(*bound)) return;
    if (bound->getBoundType() == Sphere::kBoundType) {
        const Sphere& sphere = static_cast<const Sphere&>(*bound);
        mCachedGeometryBound.setPosition(sphere.getPosition());
        mCachedGeometryBound.setRadius(sphere.getRadius());
    }
    mWorldBound.set(*bound, mWorldMatrix, mMaxScale);
    mBoundDirty = false;
    // The region mask was worked out for the old bound, so its recorded revision is dropped.
    mRegionsRevision = 0;
}

// Sphere::operator!= for the sphere every geometry has, without its virtual calls: this runs
// for every shape in every bin on every frame.
bool Shape3D::geometryBoundChanged(const Bound& bound) const {
    if (bound.getBoundType() != Sphere::kBoundType) return bound != mCachedGeometryBound;
    const Sphere& s = static_cast<const Sphere&>(bound);
    const Sphere& cached = mCachedGeometryBound;
    // Written as a negated equality so that a NaN in either sphere counts as a change.
    return !(s.radius == cached.radius && s.center.x == cached.center.x &&
             s.center.y == cached.center.y && s.center.z == cached.center.z);
}

// The reference is to the shape's own bound, so a later refresh changes what the caller sees
// through it.
Sphere& Shape3D::getWorldBound() {
    refreshWorldBound();
    return mWorldBound;
}

int Shape3D::inFrustum(vector3& center, float radius, Camera* camera) {
    FrustumRegionNxM* regions = camera != nullptr ? camera->getPickRegions() : nullptr;
    // With no camera or no regions there is nothing to test against, and the last mask is
    // returned.
    if (regions == nullptr) return mRegionMask;
    regions->sphereInFrustum(center, radius, mRegionMask);
    // Computed for a sphere of the caller's, not the world bound.
    mRegionsRevision = 0;
    return mRegionMask;
}

// The mask is kept while neither the world bound nor the regions changed: the test depends on
// nothing else, and most shapes of a frame stand still before a camera that stands still.
int Shape3D::inFrustum(Camera* camera) {
    refreshWorldBound();
    if (mWorldBound.getBoundType() != Sphere::kBoundType) return mRegionMask;
    FrustumRegionNxM* regions = camera != nullptr ? camera->getPickRegions() : nullptr;
    if (regions == nullptr) return mRegionMask;
    const uint64_t revision = regions->revision();
    // The refresh above has to come first, because it resets the recorded revision when the bound
    // changed. With 7 recorded and the regions still at 7, a shape that moved now holds 0, so the
    // test runs again; one that stood still returns its mask here.
    if (revision == mRegionsRevision) return mRegionMask;
    vector3 center = mWorldBound.getPosition();
    regions->sphereInFrustum(center, mWorldBound.getRadius(), mRegionMask);
    mRegionsRevision = revision;
    return mRegionMask;
}

// A coarse test: the ray is taken from eye to world space and tried against the world bound alone,
// so it can succeed where the geometry itself is missed.
bool Shape3D::hitTest(Camera* camera, vector4 origin, vector3 direction) {
    if (camera == nullptr) return false;
    refreshWorldBound();
    const matrix4x4& eyeToWorld = *camera->getInverseWorldTransform();
    const vector4 worldOrigin = transformed(eyeToWorld, origin);
    const vector4 worldDirection =
        transformed(eyeToWorld, vector4{direction.x, direction.y, direction.z, 0.0f});
    return mWorldBound.intersect(xyz(worldOrigin), xyz(worldDirection));
}

bool Shape3D::hitTest(Camera* camera, vector4 origin, vector3 direction, float* uvt, float* point) {
    if (camera == nullptr || mGeometry == nullptr) return false;
    // The product applies right to left, eye to world and then world to object, so one ray is
    // transformed instead of all the vertices. The direction is not normalised again: under a
    // world scale of 2, a unit direction arrives with length 0.5.
    const matrix4x4 eyeToObject = mInverseWorldMatrix * *camera->getInverseWorldTransform();
    const vector4 objectOrigin = transformed(eyeToObject, origin);
    const vector4 objectDirection =
        transformed(eyeToObject, vector4{direction.x, direction.y, direction.z, 0.0f});
    return mGeometry->intersect(xyz(objectOrigin), xyz(objectDirection), uvt, point);
}

// Builds the same object-space ray as the hitTest() above, but asks the geometry for its nearest
// intersection.
bool Shape3D::pickNearest(Camera* camera, vector4 origin, vector3 direction, float* uvt,
                          float* point) {
    if (camera == nullptr || mGeometry == nullptr) return false;
    const matrix4x4 eyeToObject = mInverseWorldMatrix * *camera->getInverseWorldTransform();
    const vector4 objectOrigin = transformed(eyeToObject, origin);
    const vector4 objectDirection =
        transformed(eyeToObject, vector4{direction.x, direction.y, direction.z, 0.0f});
    return mGeometry->intersectNearest(xyz(objectOrigin), xyz(objectDirection), uvt, point);
}

bool Shape3D::project(Camera* camera, vector3 point, vector3& out) {
    if (camera == nullptr) return false;
    // Passing the world matrix along means that point is given in the shape's own space.
    return camera->project(point, out, &mWorldMatrix);
}

float* Shape3D::getBoneTransform(int batch) const {
    // batch is used as an index as it comes, so the caller keeps it within the palettes given to
    // setBoneTransforms().
    return mHasBones ? mBoneTransforms[batch] : nullptr;
}

// Palettes may come without their inverse transposes (unlit skinning needs none).
float* Shape3D::getBoneTransformIT(int batch) const {
    return mHasBones && mBoneTransformsIT != nullptr ? mBoneTransformsIT[batch] : nullptr;
}

// Only the pointers are stored, so the caller's arrays must stay valid while the shape uses them.
// Null palettes switch bones off, and both getters then return null, even if inverse transposes
// were given.
void Shape3D::setBoneTransforms(float** palettes, float** inverseTransposePalettes) {
    mBoneTransforms = palettes;
    mBoneTransformsIT = inverseTransposePalettes;
    mHasBones = palettes != nullptr;
}
