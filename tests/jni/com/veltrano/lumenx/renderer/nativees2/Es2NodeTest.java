package com.veltrano.lumenx.renderer.nativees2;

import static com.veltrano.lumenx.renderer.nativees2.Transforms.*;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.ref.WeakReference;
import java.lang.reflect.Method;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * Node hierarchy through the natives, with callbacks counted on real peers: world transforms
 * of a hierarchy, dirty propagation and clean subtrees, the pointer-only setParent, double
 * parents, the combined local transform, destruction of parents, callback registration and the
 * release of its global reference.
 */
class Es2NodeTest {
    private final java.util.List<Es2Node> mNodes = new java.util.ArrayList<>();

    private CountingNode node() {
        CountingNode n = new CountingNode();
        mNodes.add(n);
        return n;
    }

    // Latest first: a node given a parent only through setParent must not outlive that parent's
    // peer being destroyed first (the parent does not know the node, so it cannot detach it).
    @AfterEach
    void destroyNodes() {
        for (int i = mNodes.size() - 1; i >= 0; i--) mNodes.get(i).destroy();
    }

    @Test
    void hierarchyComposesParentsFirstAndSkipsCleanSubtrees() {
        CountingNode root = node(), child = node(), grandChild = node();
        root.addChild(child);
        child.addChild(grandChild);
        root.setLocalTransform(IDENTITY3, vec(1, 0, 0), ONE3);
        child.setLocalTransform(ROT_Y_90, ZERO3, vec(2, 2, 2));
        grandChild.setLocalTransform(IDENTITY3, vec(1, 0, 0), ONE3);

        root.computeTransform();

        assertWorld(matrix(IDENTITY3, vec(1, 0, 0), ONE3), root);
        assertWorld(matrix(ROT_Y_90, vec(1, 0, 0), vec(2, 2, 2)), child);
        // (1,0,0) rotated to (0,0,-1), scaled by 2, then moved by the root's (1,0,0).
        assertWorld(matrix(ROT_Y_90, vec(1, 0, -2), vec(2, 2, 2)), grandChild);
        float[] t = new float[3], r = new float[9], s = new float[3];
        grandChild.getWorldTranslation(t);
        grandChild.getWorldRotation(r);
        grandChild.getWorldScale(s);
        assertArrayEquals(vec(1, 0, -2), t, 1e-6f);
        assertArrayEquals(ROT_Y_90, r, 0f);
        assertArrayEquals(vec(2, 2, 2), s, 0f);
        assertEquals(1, root.takeChanges());
        assertEquals(1, child.takeChanges());
        assertEquals(1, grandChild.takeChanges());

        root.computeTransform();
        assertEquals(0, root.changes + child.changes + grandChild.changes);

        // A dirty child recomputes itself and its subtree only.
        child.setLocalTransform(IDENTITY3, ZERO3, ONE3);
        root.computeTransform();
        assertEquals(0, root.takeChanges());
        assertEquals(1, child.takeChanges());
        assertEquals(1, grandChild.takeChanges());
        assertWorld(matrix(IDENTITY3, vec(2, 0, 0), ONE3), grandChild);
    }

    @Test
    void addingAChildTwiceKeepsOneEntry() {
        CountingNode parent = node(), child = node();
        parent.addChild(child);
        parent.addChild(child);
        parent.removeChild(child);
        parent.computeTransform();
        assertEquals(1, parent.takeChanges());
        assertEquals(0, child.changes);
    }

    @Test
    void childOfTwoParentsTakesTheLastComputedParent() {
        CountingNode a = node(), b = node(), child = node();
        a.setLocalTransform(IDENTITY3, vec(1, 0, 0), ONE3);
        b.setLocalTransform(IDENTITY3, vec(0, 5, 0), ONE3);
        a.addChild(child);
        b.addChild(child);
        a.computeTransform();
        b.computeTransform();
        assertWorld(matrix(IDENTITY3, vec(0, 5, 0), ONE3), child);
        a.computeTransform();
        assertEquals(2, child.takeChanges());
    }

    @Test
    void removingANonChildLeavesItsParentPointer() {
        CountingNode parent = node(), other = node(), child = node();
        parent.setLocalTransform(IDENTITY3, vec(3, 0, 0), ONE3);
        parent.addChild(child);
        parent.computeTransform();
        other.removeChild(child);
        child.setLocalTransform(IDENTITY3, vec(0, 1, 0), ONE3);
        child.computeTransform();
        assertWorld(matrix(IDENTITY3, vec(3, 1, 0), ONE3), child);
    }

    @Test
    void setParentSetsThePointerOnly() {
        CountingNode parent = node(), child = node();
        parent.setLocalTransform(IDENTITY3, vec(0, 0, 4), ONE3);
        child.setParent(parent);
        parent.computeTransform();
        assertEquals(0, child.changes);
        child.computeTransform();
        assertWorld(matrix(IDENTITY3, vec(0, 0, 4), ONE3), child);
    }

    @Test
    void localTransformReadsBackTheCombinedTransform() {
        CountingNode n = node();
        n.setLocalTransform(ROT_Y_90, vec(1, 2, 3), vec(4, 5, 6));
        float[] t = new float[3], r = new float[9], s = new float[3];
        n.getLocalTransform(t, r, s);
        assertArrayEquals(ZERO3, t, 0f);
        assertArrayEquals(IDENTITY3, r, 0f);
        assertArrayEquals(ONE3, s, 0f);
        n.computeTransform();
        n.getLocalTransform(t, r, s);
        assertArrayEquals(vec(1, 2, 3), t, 0f);
        assertArrayEquals(ROT_Y_90, r, 0f);
        assertArrayEquals(vec(4, 5, 6), s, 0f);
    }

    @Test
    void destroyedParentLeavesRoots() {
        CountingNode parent = new CountingNode(), child = node();
        parent.setLocalTransform(IDENTITY3, vec(9, 0, 0), ONE3);
        child.setLocalTransform(IDENTITY3, vec(0, 1, 0), ONE3);
        parent.addChild(child);
        parent.computeTransform();
        parent.destroy();
        child.setLocalTransform(IDENTITY3, vec(0, 2, 0), ONE3);
        child.computeTransform();
        assertWorld(matrix(IDENTITY3, vec(0, 2, 0), ONE3), child);
    }

    @Test
    void hiddenGroupStillComputesItsChildren() {
        CountingNode group = node(), child = node();
        group.addChild(child);
        group.setVisibility(false);
        group.setId(7);
        group.computeTransform();
        assertEquals(1, child.takeChanges());
    }

    @Test
    void disablingTheCallbackStopsIt() {
        CountingNode n = node();
        n.setTransformCallbackEnabled(false);
        n.setTransformCallbackEnabled(false);
        n.computeTransform();
        assertEquals(0, n.changes);
    }

    @Test
    void exceptionFromTheCallbackReachesTheCaller() {
        Es2Node n = new Es2Node() {
            @Override
            public void transformChanged() {
                throw new IllegalStateException("from callback");
            }
        };
        mNodes.add(n);
        n.setTransformCallbackEnabled(true);
        assertThrows(IllegalStateException.class, n::computeTransform);
    }

    // The registration holds a global reference to the peer given as receiver. Registering
    // another receiver for the same node must release it, and so must destroying the node.
    private static void register(Es2Node receiver, long nodeHandle) throws Exception {
        Method m = Es2Node.class.getDeclaredMethod(
                "notifyTransformChanged", long.class, boolean.class);
        m.setAccessible(true);
        m.invoke(receiver, nodeHandle, true);
    }

    @Test
    void replacedRegistrationReleasesItsReceiver() throws Exception {
        Es2Node target = new Es2Node();
        mNodes.add(target);
        CountingNode first = new CountingNode(), second = node();
        register(first, target.getNativeHandle());
        register(second, target.getNativeHandle());
        target.computeTransform();
        assertEquals(1, second.takeChanges());
        assertEquals(0, first.changes);
        first.destroy();
        WeakReference<CountingNode> firstRef = new WeakReference<>(first);
        first = null;
        assertTrue(collected(firstRef), "the first receiver is still referenced");
    }

    @Test
    void destroyingTheNodeReleasesItsReceiver() throws Exception {
        Es2Node target = new Es2Node();
        Es2Node receiver = new Es2Node();
        register(receiver, target.getNativeHandle());
        target.destroy();
        receiver.destroy();
        WeakReference<Es2Node> ref = new WeakReference<>(receiver);
        receiver = null;
        assertTrue(collected(ref), "the destroyed node still references its receiver");
    }

    @Test
    void shortArrayIsRefusedWithoutChangingTheNode() {
        CountingNode n = node();
        n.setLocalTransform(IDENTITY3, vec(1, 0, 0), ONE3);
        assertThrows(IllegalArgumentException.class,
                () -> n.setLocalTransform(new float[4], vec(5, 5, 5), ONE3));
        n.computeTransform();
        assertWorld(matrix(IDENTITY3, vec(1, 0, 0), ONE3), n);
    }
}
