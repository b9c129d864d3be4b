#include "scene/Node.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "bridge/Log.h"
#include "scene/Modifier.h"
#include "scene/WalkStack.h"

// A tree of nodes is bound by memory: a node must not grow past what it costs now.
static_assert(sizeof(void*) != 8 || sizeof(Node) <= 360, "Node grew");

namespace {

// The nodes dirtied on a thread whose marks are not made yet (Node::markDirty).
constexpr unsigned kPendingCapacity = 4096;
// The slot of a visit that gives no bit back: a forced one, or where the computation started.
constexpr unsigned kNoSlot = 0xff;
// How a visit goes through the children: every one (the node was recomputed), every one that
// has work (the summary cannot be trusted here), the ones the summary names, the positions
// past the summary's own bits.
enum Phase : uint8_t { kForced, kPinned, kSummary, kOverflow };

}  // namespace

struct Node::Visit {
    // Null once the node died in a callback during the visit.
    Node* node;
    // The next position (kPinned, kOverflow) or slot (kSummary) to look at.
    uint32_t next;
    uint8_t slot;
    uint8_t phase;
    bool childrenComputedDue;
};

// Every computation of a thread shares one stack of visits, which grows to the deepest tree the
// thread computed and stays, so that a frame allocates nothing; a computation started from a
// callback continues it above the one that called back.
struct Node::PerThread {
    // The three descriptions of a child's position must agree: every slot fits mSlot, and the
    // summary has a bit for every slot.
    static_assert(kOverflowSlot < (1u << kSlotBits), "mSlot cannot hold kOverflowSlot");
    static_assert(kOverflowSlot < sizeof(ChildMask) * CHAR_BIT,
                  "the summary has no bit for kOverflowSlot");
    static_assert(kNoSlot > kOverflowSlot && kNoSlot <= UINT8_MAX, "kNoSlot is a slot");

    // Written by this thread alone; another thread that destroys a node listed here takes it
    // out (takeOut), so the entries and the count are atomics, read and written relaxed (plain
    // moves) except around a making of the marks, which busy announces.
    std::atomic<Node*> marks[kPendingCapacity];
    std::atomic<unsigned> markCount{0};
    std::atomic<bool> busy{false};
    // Every thread's lists, for takeOut; linked and unlinked under sThreadsMutex.
    PerThread* nextThread = nullptr;
    WalkStack<Visit> visits;
    // Computations in progress (a callback may start one inside another), and the nodes that
    // died during them: a node whose own step ran a callback is looked for here only when
    // deaths moved meanwhile, so that the common step pays one comparison for it.
    unsigned computing = 0;
    unsigned deaths = 0;
    WalkStack<const Node*> died;
    // died is missing some: memory ran out while recording.
    bool diedIncomplete = false;

    __attribute__((noinline, cold)) bool hasDied(const Node* node) const {
        if (diedIncomplete) return true;
        for (size_t at = 0; at < died.size(); ++at) {
            if (died[at] == node) return true;
        }
        return false;
    }

    // The calling thread's, once made: what every access reads, without the guard that the
    // owner's destructor brings.
    static thread_local PerThread* sCurrent;

    ~PerThread() {
        // The thread exits: whoever takes its trees next finds their summaries complete.
        sCurrent = nullptr;
        makeMarks(*this);
        std::lock_guard<std::mutex> lock(sThreadsMutex);
        for (PerThread** at = &sThreads; *at != nullptr; at = &(*at)->nextThread) {
            if (*at == this) {
                *at = nextThread;
                break;
            }
        }
    }

    bool holds(const Node* node) const {
        const unsigned count = markCount.load(std::memory_order_relaxed);
        for (unsigned at = 0; at < count; ++at) {
            if (marks[at].load(std::memory_order_relaxed) == node) return true;
        }
        return false;
    }

    // node dies on a thread whose list does not hold it: the list that does forgets it, and
    // node is not freed while that list's thread may be reading it (busy).
    static void takeOut(const Node* node, const PerThread* except) {
        std::lock_guard<std::mutex> lock(sThreadsMutex);
        for (PerThread* thread = sThreads; thread != nullptr; thread = thread->nextThread) {
            if (thread == except) continue;
            const unsigned count = thread->markCount.load(std::memory_order_acquire);
            for (unsigned at = 0; at < count; ++at) {
                Node* expected = const_cast<Node*>(node);
                if (thread->marks[at].compare_exchange_strong(expected, nullptr)) {
                    while (thread->busy.load()) std::this_thread::yield();
                    return;
                }
            }
        }
    }

    static std::mutex sThreadsMutex;
    static PerThread* sThreads;
};

thread_local Node::PerThread* Node::PerThread::sCurrent = nullptr;
std::mutex Node::PerThread::sThreadsMutex;
Node::PerThread* Node::PerThread::sThreads = nullptr;

Node::PerThread* Node::perThread() {
    if (PerThread::sCurrent != nullptr) return PerThread::sCurrent;
    // Its destructor runs when the thread exits.
    static thread_local std::unique_ptr<PerThread> tOwner;
    tOwner.reset(new (std::nothrow) PerThread());
    PerThread::sCurrent = tOwner.get();
    if (tOwner == nullptr) {
        loge_impl("Node", "No memory for the lists of marks of a thread");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(PerThread::sThreadsMutex);
    tOwner->nextThread = PerThread::sThreads;
    PerThread::sThreads = tOwner.get();
    return PerThread::sCurrent;
}

Node::Node()
    : mDirty(true),
      mSubtreePinned(false),
      mHasModifiers(false),
      mSlot(kOverflowSlot),
      mMarkPending(false),
      mWorldMatrix(matrix4x4::Identity()),
      mLocalTransform(Transform3D::neutral()),
      mCombinedLocalTransform(Transform3D::neutral()),
      mWorldTransform(Transform3D::neutral()) {}

Node::~Node() {
    PerThread* thread = PerThread::sCurrent;
    // The list must not keep a freed node: this thread's makes its marks; another thread's (a
    // node destroyed where it was not last changed, as a cleaner thread does) forgets it.
    if (mMarkPending && (thread == nullptr || !thread->holds(this))) {
#ifdef NR_ASSERTS
        loge_impl("Node",
                  "Node %p destroyed while its mark waits in another thread's list: a tree is "
                  "used by one thread at a time",
                  static_cast<void*>(this));
#endif
        PerThread::takeOut(this, thread);
    }
    if (thread != nullptr) {
        // Nor a computation that a callback of this one destroyed it in.
        if (mMarkPending && thread->holds(this)) makePendingMarks(*thread);
        if (thread->computing != 0) leaveWalks(*thread);
    }
    // Every array that holds the node, not only the recorded parent's: a child added to a
    // second parent without leaving the first is listed by both.
    if (mListedBy != nullptr) mListedBy->eraseChild(this);
    if (mRare != nullptr) {
        for (Node* parent : mRare->alsoListedBy) parent->eraseChild(this);
    }
    for (Node* child : mChildren) {
        child->removeListing(this);
        child->pinFormerParent(this);
        child->pointAt(nullptr);
    }
    // Nodes that name this one as parent without being in its array (setParent alone): their
    // pointer would dangle, and the next mark or computation would follow it.
    while (mFirstReferrer != nullptr) mFirstReferrer->pointAt(nullptr);
    pointAt(nullptr);
    if (mRare != nullptr) {
        for (Modifier* modifier : mRare->modifiers) modifier->setOwner(nullptr);
    }
    // Without this the global reference to the peer would outlive the node forever.
    releaseCallback(nullptr);
}

void Node::handlePreModifiers(Transform3D& transform) {
    if (!mHasModifiers) return;
    Transform3D current = transform;
    for (Modifier* modifier : mRare->modifiers) {
        if (modifier->preModify(current, transform)) current = transform;
    }
}

void Node::handlePostModifiers(Transform3D& transform) {
    if (!mHasModifiers) return;
    Transform3D current = transform;
    for (Modifier* modifier : mRare->modifiers) {
        if (modifier->postModify(current, transform)) current = transform;
    }
}

void Node::setWorldTransform(const matrix4x4& world) {
    // computeTransform hands over the node's own matrix, already written.
    if (&world != &mWorldMatrix) mWorldMatrix = world;
    notifyTransformChanged();
}

void Node::setLive(bool live, RenderManager* renderManager) {
    mRenderManager = renderManager;
    if (live) markDirty();
}

void Node::computeTransform(bool force) {
    PerThread* thread = perThread();
    if (thread == nullptr) return;
    const size_t base = thread->visits.size();
    ++thread->computing;
    visit(*thread, this, force, kNoSlot);
    walk(*thread, base);
    if (--thread->computing == 0) {
        thread->died.clear();
        thread->diedIncomplete = false;
    }
}

// Inlined into walk, where it runs for every node the computation reaches.
__attribute__((always_inline)) inline bool Node::visit(PerThread& thread, Node* node, bool force,
                                                       unsigned slot) {
    if (!node->mDirty && !force) {
        makeMarks(thread);
        if (node->mChildrenToVisit == 0 && !node->mSubtreePinned) return false;
        const Phase phase = node->mSubtreePinned ? kPinned : kSummary;
        if (!thread.visits.push(Visit{node, 0, static_cast<uint8_t>(slot), phase, false})) {
            cannotGoDeeper(thread, node);
            return false;
        }
        // The tree is bound by memory latency: the children about to be visited are asked for
        // together instead of one after the other.
        for (unsigned pending = node->mChildrenToVisit & ((1u << kOverflowSlot) - 1u); pending != 0;
             pending &= pending - 1u) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(pending));
            if (at < node->mChildren.size()) __builtin_prefetch(node->mChildren[at]);
        }
        // Every child is looked at; the ones left with work give their bits back.
        if (phase == kPinned) node->mChildrenToVisit = 0;
        return true;
    }
    // The callback may compute, edit or destroy nodes, this one included.
    const unsigned deaths = thread.deaths;
    const bool due = node->updateWorldTransform();
    if (thread.deaths != deaths && thread.hasDied(node)) {
        if (slot != kNoSlot) makeMarks(thread);
        return false;
    }
    // Most nodes are leaves: they are done here, without a visit of their own.
    if (node->mChildren.empty()) {
        finish(thread, node, slot, due);
        return false;
    }
    if (!thread.visits.push(Visit{node, 0, static_cast<uint8_t>(slot), kForced, due})) {
        cannotGoDeeper(thread, node);
        return false;
    }
    return true;
}

inline void Node::finish(PerThread& thread, Node* node, unsigned slot, bool due) {
    node->mDirty = false;
    if (due) node->childrenComputed();
    if (slot == kNoSlot) return;
    // The marks are made on the way in (visit) and after every child: a node that a callback
    // dirtied further on is found in this pass. Only work left below keeps the bit: the
    // child's own flag is clear, and a pinned child has its parent pinned too.
    makeMarks(thread);
    Node* parent = thread.visits.top().node;
    if (parent != nullptr && node->mChildrenToVisit != 0) {
        parent->mChildrenToVisit |= slotBit(slot);
    }
}

void Node::cannotGoDeeper(PerThread& thread, Node* node) {
    loge_impl("Node", "computeTransform: no memory to go %zu nodes deep; %p stays dirty",
              thread.visits.size(), static_cast<void*>(node));
    node->mDirty = true;
    node->markAncestors();
}

inline Node* Node::nextChild(Visit& visit) {
    Node* node = visit.node;
    const std::vector<Node*>& children = node->mChildren;
    if (visit.phase == kPinned) {
        while (visit.next < children.size()) {
            const size_t at = visit.next++;
            if (children[at]->needsVisit()) return children[at];
        }
        return nullptr;
    }
    if (visit.phase == kSummary) {
        // Only the children the summary names, in array order. Each bit is cleared before its
        // child runs: a callback that dirties a node during the pass sets the bits again, and
        // a bit set further on is still reached in this pass.
        while (visit.next < kOverflowSlot) {
            const unsigned pending = node->mChildrenToVisit & (~0u << visit.next);
            if (pending == 0) return nullptr;
            const unsigned at = static_cast<unsigned>(__builtin_ctz(pending));
            if (at == kOverflowSlot) break;
            node->mChildrenToVisit &= static_cast<ChildMask>(~(1u << at));
            visit.next = at + 1;
            if (at < children.size() && children[at]->needsVisit()) return children[at];
        }
        if ((node->mChildrenToVisit & slotBit(kOverflowSlot)) == 0) return nullptr;
        node->mChildrenToVisit &= static_cast<ChildMask>(~slotBit(kOverflowSlot));
        visit.phase = kOverflow;
        visit.next = kOverflowSlot;
    }
    while (visit.next < children.size()) {
        const size_t at = visit.next++;
        if (children[at]->needsVisit()) return children[at];
    }
    return nullptr;
}

void Node::walk(PerThread& thread, size_t base) {
    while (thread.visits.size() > base) {
        // The children of one visit are taken in a loop of their own until one leaves a visit
        // of its own: a leaf or a clean child costs no round through this loop. A callback
        // may move the stack and destroy the node: the visit is found again by its place.
        const size_t at = thread.visits.size() - 1;
        if (thread.visits[at].node != nullptr &&
            (thread.visits[at].phase == kForced ? forcedChildren(thread, at)
                                                : namedChildren(thread, at))) {
            continue;
        }
        // The node's subtree is done.
        const Visit done = thread.visits[at];
        thread.visits.pop();
        if (done.node != nullptr) {
            finish(thread, done.node, done.slot, done.childrenComputedDue);
        } else if (done.slot != kNoSlot) {
            makeMarks(thread);
        }
    }
}

__attribute__((always_inline)) inline bool Node::forcedChildren(PerThread& thread, size_t at) {
    // The children of a recomputed node, one after the other. No bit is read, so the marks of
    // callbacks can wait, and none is cleared: a bit of a child that has no work any more only
    // costs the next computation a look, and a child that a callback moved to a position
    // already passed (a node before it died) keeps its bit for the next computation. The
    // position is held here, not in the visit: the visit is read again only when a node died,
    // since that alone can clear it.
    Node* const node = thread.visits[at].node;
    uint32_t next = thread.visits[at].next;
    unsigned deaths = thread.deaths;
    while (next < node->mChildren.size()) {
        const bool deeper = visit(thread, node->mChildren[next++], true, kNoSlot);
        if (deeper) {
            thread.visits[at].next = next;
            return true;
        }
        if (thread.deaths != deaths) {
            deaths = thread.deaths;
            if (thread.visits[at].node == nullptr) return false;
        }
    }
    return false;
}

__attribute__((always_inline)) inline bool Node::namedChildren(PerThread& thread, size_t at) {
    for (;;) {
        Visit& named = thread.visits[at];
        Node* child = nextChild(named);
        if (child == nullptr) return false;
        // The child's position is the one before next, and its slot that or the overflow slot.
        const uint32_t position = named.next - 1;
        if (visit(thread, child, false, position < kOverflowSlot ? position : kOverflowSlot)) {
            return true;
        }
        if (thread.visits[at].node == nullptr) return false;
    }
}

void Node::leaveWalks(PerThread& thread) const {
    // A node on the stack is marked there; one whose own step is running is looked for in died.
    for (size_t at = 0; at < thread.visits.size(); ++at) {
        if (thread.visits[at].node == this) thread.visits[at].node = nullptr;
    }
    ++thread.deaths;
    if (!thread.died.push(this)) thread.diedIncomplete = true;
}

bool Node::updateWorldTransform() {
    mCombinedLocalTransform = mLocalTransform;
    handlePreModifiers(mCombinedLocalTransform);
    // The parent's stored world transform is used as it is: computing a subtree directly
    // relies on its ancestors having been computed before.
    if (mParent == nullptr) {
        mWorldTransform = mCombinedLocalTransform;
    } else if (mParent != this) {
        Transform3D::compose(mParent->mWorldTransform, mCombinedLocalTransform, mWorldTransform);
    } else {
        mWorldTransform.multiply(mCombinedLocalTransform, mWorldTransform);
    }
    handlePostModifiers(mWorldTransform);
    mWorldTransform.toMatrix4x4(mWorldMatrix);
    setWorldTransform(mWorldMatrix);
    return false;
}

inline void Node::makeMarks(PerThread& thread) {
    if (thread.markCount.load(std::memory_order_relaxed) != 0) makePendingMarks(thread);
}

void Node::markDirty() {
    mDirty = true;
    if (mMarkPending) return;
    // Under -fPIC each access to the thread's pointer is a call (__tls_get_addr): it is read
    // once here, not again through perThread. A faster TLS model is no option: the library is
    // loaded with dlopen (System.loadLibrary), where initial-exec takes static TLS space that
    // the loader need not have left (bionic refuses such a library outright on older
    // releases), and local-dynamic saves nothing for a single variable.
    PerThread* thread = PerThread::sCurrent;
    if (thread == nullptr) thread = perThread();
    if (thread == nullptr) {
        markAncestors();
        return;
    }
    unsigned count = thread->markCount.load(std::memory_order_relaxed);
    if (count == kPendingCapacity) {
        makePendingMarks(*thread);
        count = 0;
    }
    mMarkPending = true;
    thread->marks[count].store(this, std::memory_order_relaxed);
    thread->markCount.store(count + 1, std::memory_order_release);
}

void Node::makePendingMarks(PerThread& thread) {
    // Each mark follows parent pointers from a node written a moment ago; the parents are
    // asked for some entries ahead, so that their misses overlap.
    // A thread that destroys a listed node waits while busy, having taken the node out first;
    // an entry read before that stays valid until busy is cleared.
    constexpr unsigned kAhead = 16;
    thread.busy.store(true);
    // The entries are read after busy is seen, on every processor.
#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
    // The thread checker does not model fences, and needs none here: this one orders a store
    // before later loads and publishes nothing, while what a destroy waits for is published by
    // the release of busy below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
#endif
    std::atomic_thread_fence(std::memory_order_seq_cst);
#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    const std::atomic<Node*>* marks = thread.marks;
    const unsigned count = thread.markCount.load(std::memory_order_relaxed);
    auto entry = [&](unsigned i) { return marks[i].load(std::memory_order_relaxed); };
    for (unsigned i = 0; i < count && i < kAhead; ++i) {
        if (Node* ahead = entry(i)) __builtin_prefetch(ahead->mParent, 1);
    }
    for (unsigned i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            if (Node* ahead = entry(i + kAhead)) __builtin_prefetch(ahead->mParent, 1);
        }
        Node* node = entry(i);
        if (node == nullptr) continue;
        node->mMarkPending = false;
        node->markAncestors();
        // The computation that follows reads the node's own array too.
        if (!node->mChildren.empty()) __builtin_prefetch(node->mChildren.data());
    }
    thread.markCount.store(0, std::memory_order_relaxed);
    thread.busy.store(false, std::memory_order_release);
}

void Node::markAncestors() {
    // A parent that had a bit set already has its own bit set, or is being computed by a
    // parent that gives it its bit again when it returns (visitChild).
    for (Node* node = this; node->mParent != nullptr; node = node->mParent) {
        Node* parent = node->mParent;
        const ChildMask before = parent->mChildrenToVisit;
        parent->mChildrenToVisit = static_cast<ChildMask>(before | (1u << node->mSlot));
        // The computation reads the array entry that names the node.
        if (node->mSlot < parent->mChildren.size()) {
            __builtin_prefetch(parent->mChildren.data() + node->mSlot);
        }
        if (before != 0) return;
    }
}

unsigned Node::slotOf(const Node* child) const {
    const size_t exact = std::min<size_t>(mChildren.size(), kOverflowSlot);
    for (size_t at = 0; at < exact; ++at) {
        if (mChildren[at] == child) return static_cast<unsigned>(at);
    }
    return kOverflowSlot;
}

void Node::eraseChildAt(size_t at) {
    mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(at));
    if (at >= kOverflowSlot) return;
    // The bits behind the position move down one; the overflow bit also stands for the child
    // that moves down from the first overflow position, and stays.
    const unsigned before = (1u << at) - 1u;
    const unsigned overflow = mChildrenToVisit & slotBit(kOverflowSlot);
    mChildrenToVisit = static_cast<ChildMask>((mChildrenToVisit & before) |
                                              ((mChildrenToVisit >> 1) & ~before) | overflow);
    const size_t exact = std::min<size_t>(mChildren.size(), kOverflowSlot);
    for (size_t moved = at; moved < exact; ++moved) {
        // A child that names another parent sets its bit there; this parent is pinned.
        if (mChildren[moved]->mParent == this)
            mChildren[moved]->mSlot = static_cast<unsigned>(moved) & kSlotMask;
    }
}

void Node::eraseChild(const Node* child) {
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found != mChildren.end()) eraseChildAt(static_cast<size_t>(found - mChildren.begin()));
}

void Node::pinWithAncestors() {
    for (Node* p = this; p != nullptr && !p->mSubtreePinned; p = p->mParent) {
        p->mSubtreePinned = true;
    }
}

void Node::pinFormerParent(const Node* except) {
    if (mParent != nullptr && mParent != except) mParent->pinWithAncestors();
}

void Node::pointAt(Node* parent) {
    if (mParent != nullptr) {
        if (mPreviousReferrer != nullptr) {
            mPreviousReferrer->mNextReferrer = mNextReferrer;
        } else {
            mParent->mFirstReferrer = mNextReferrer;
        }
        if (mNextReferrer != nullptr) mNextReferrer->mPreviousReferrer = mPreviousReferrer;
    }
    mParent = parent;
    mPreviousReferrer = nullptr;
    mNextReferrer = nullptr;
    if (parent != nullptr) {
        mNextReferrer = parent->mFirstReferrer;
        if (mNextReferrer != nullptr) mNextReferrer->mPreviousReferrer = this;
        parent->mFirstReferrer = this;
    }
}

Node::Rare& Node::rare() {
    if (mRare == nullptr) mRare = std::make_unique<Rare>();
    return *mRare;
}

void Node::releaseRareIfEmpty() {
    if (mRare != nullptr && mRare->modifiers.empty() && mRare->alsoListedBy.empty()) {
        mRare.reset();
    }
}

void Node::addListing(Node* parent) {
    if (mListedBy == nullptr) {
        mListedBy = parent;
    } else {
        rare().alsoListedBy.push_back(parent);
    }
}

void Node::removeListing(Node* parent) {
    if (mRare == nullptr || mRare->alsoListedBy.empty()) {
        if (mListedBy == parent) mListedBy = nullptr;
        return;
    }
    std::vector<Node*>& others = mRare->alsoListedBy;
    if (mListedBy != parent) {
        auto found = std::find(others.begin(), others.end(), parent);
        if (found != others.end()) others.erase(found);
    } else {
        mListedBy = others.front();
        others.erase(others.begin());
    }
    releaseRareIfEmpty();
}

void Node::setParent(Node* parent) {
    pinFormerParent(parent);
    pointAt(parent);
    mSlot = (parent != nullptr ? parent->slotOf(this) : kOverflowSlot) & kSlotMask;
    if (mSubtreePinned && parent != nullptr) parent->pinWithAncestors();
    if (needsVisit()) markAncestors();
}

bool Node::addChild(Node* child) {
    if (std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end()) return true;
    if (closesLoop(child)) {
        loge_impl("Node", "addChild of %p to %p refused: the child is the node or lies above it",
                  static_cast<void*>(child), static_cast<void*>(this));
        return false;
    }
    mChildren.push_back(child);
    child->addListing(this);
    child->setParent(this);
    return true;
}

bool Node::closesLoop(const Node* child) const {
    if (child == this) return true;
    // Two searches side by side, a step each: up from this node through the arrays that list
    // it, down from child through its children. Whichever ends first answers, so an addChild
    // costs the smaller of this node's depth and the size of child's subtree: a tree built
    // from the root down, or from the leaves up, costs a step or two per child.
    std::vector<std::pair<const Node*, size_t>> down;
    if (!child->mChildren.empty()) down.emplace_back(child, 0);
    const Node* up = this;
    // The way up is one node after another until a node that several parents list; from
    // there the search down answers alone.
    bool upAnswers = true;
    for (;;) {
        if (upAnswers) {
            if (up == nullptr) return false;
            if (up == child) return true;
            if (up->mRare != nullptr && !up->mRare->alsoListedBy.empty()) {
                upAnswers = false;
            } else {
                up = up->mListedBy;
            }
        }
        if (down.empty()) return false;
        std::pair<const Node*, size_t>& at = down.back();
        if (at.second == at.first->mChildren.size()) {
            down.pop_back();
            continue;
        }
        const Node* below = at.first->mChildren[at.second++];
        if (below == this) return true;
        if (!below->mChildren.empty()) down.emplace_back(below, 0);
    }
}

void Node::removeChild(Node* child) {
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end()) return;
    eraseChildAt(static_cast<size_t>(found - mChildren.begin()));
    child->removeListing(this);
    child->pinFormerParent(this);
    child->pointAt(nullptr);
}

void Node::removeAllChildren() {
    while (!mChildren.empty()) {
        mChildren.back()->removeListing(this);
        mChildren.back()->pinFormerParent(this);
        mChildren.back()->pointAt(nullptr);
        mChildren.pop_back();
    }
    mChildrenToVisit = 0;
}

const std::vector<Modifier*>& Node::getModifiers() const {
    static const std::vector<Modifier*> kNone;
    return mRare != nullptr ? mRare->modifiers : kNone;
}

void Node::addModifier(Modifier* modifier) {
    std::vector<Modifier*>& modifiers = rare().modifiers;
    if (std::find(modifiers.begin(), modifiers.end(), modifier) != modifiers.end()) return;
    modifiers.push_back(modifier);
    mHasModifiers = true;
    modifier->setOwner(this);
}

void Node::removeModifier(Modifier* modifier) {
    if (mRare == nullptr) return;
    std::vector<Modifier*>& modifiers = mRare->modifiers;
    auto found = std::find(modifiers.begin(), modifiers.end(), modifier);
    if (found == modifiers.end()) return;
    modifiers.erase(found);
    mHasModifiers = !modifiers.empty();
    modifier->setOwner(nullptr);
    releaseRareIfEmpty();
}

void Node::setLocalTransform(const Transform3D& local) {
    mLocalTransform = local;
    markDirty();
}

void Node::setTransformChangedCallback(JNIEnv* env, jobject object, jmethodID method) {
    releaseCallback(env);
    if (env != nullptr && object != nullptr && method != nullptr) {
        mTransformCallback.reset(new TransformCallback{env, env->NewGlobalRef(object), method});
    }
}

void Node::releaseCallback(JNIEnv* env) {
    if (mTransformCallback == nullptr) return;
    // Without an env of the caller's, the registering one serves: everything runs on the GL
    // thread.
    if (env == nullptr) env = mTransformCallback->env;
    env->DeleteGlobalRef(mTransformCallback->object);
    mTransformCallback.reset();
}

void Node::callTransformChanged() {
    mTransformCallback->env->CallVoidMethod(mTransformCallback->object, mTransformCallback->method);
}
