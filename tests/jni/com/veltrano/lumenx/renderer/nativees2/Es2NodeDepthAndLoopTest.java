package com.veltrano.lumenx.renderer.nativees2;

import static com.veltrano.lumenx.renderer.nativees2.Transforms.*;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * Trees the way an app may build them by mistake: a chain of 40,000 nodes built from the root
 * down computes (callbacks on at its ends), and addChild of a node that is the parent itself or
 * lies above it throws IllegalArgumentException naming both handles, changing nothing.
 */
class Es2NodeDepthAndLoopTest {
    private final List<Es2Node> mNodes = new ArrayList<>();

    private <T extends Es2Node> T keep(T node) {
        mNodes.add(node);
        return node;
    }

    @AfterEach
    void destroyNodes() {
        for (Es2Node node : mNodes) node.destroy();
    }

    @Test
    void chainOfFortyThousandNodesComputes() {
        final int depth = 40000;
        CountingNode root = keep(new CountingNode());
        root.setTransformCallbackEnabled(true);
        root.setLocalTransform(IDENTITY3, vec(1, 0, 0), ONE3);
        Es2Node parent = root;
        CountingNode leaf = null;
        for (int i = 1; i < depth; i++) {
            Es2Node node = i == depth - 1 ? (leaf = keep(new CountingNode())) : keep(new Es2Node());
            node.setLocalTransform(IDENTITY3, vec(1, 0, 0), ONE3);
            parent.addChild(node);
            parent = node;
        }
        leaf.setTransformCallbackEnabled(true);

        root.computeTransform();
        float[] t = new float[3];
        leaf.getWorldTranslation(t);
        assertEquals(depth, t[0], 0f);
        assertEquals(1, root.takeChanges());
        assertEquals(1, leaf.takeChanges());

        leaf.setLocalTransform(IDENTITY3, vec(2, 0, 0), ONE3);
        root.computeTransform();
        leaf.getWorldTranslation(t);
        assertEquals(depth + 1, t[0], 0f);
        assertEquals(0, root.takeChanges());
        assertEquals(1, leaf.takeChanges());
    }

    @Test
    void addChildClosingALoopThrowsNamingBothNodesAndChangesNothing() {
        Es2Node top = keep(new Es2Node()), middle = keep(new Es2Node()), bottom = keep(new Es2Node());
        top.setId(1);
        middle.setId(2);
        bottom.setId(3);
        top.addChild(middle);
        middle.addChild(bottom);
        top.setLocalTransform(IDENTITY3, vec(1, 0, 0), ONE3);
        middle.setLocalTransform(IDENTITY3, vec(2, 0, 0), ONE3);
        bottom.setLocalTransform(IDENTITY3, vec(4, 0, 0), ONE3);

        Es2Node[][] loops = {{bottom, bottom}, {middle, top}, {bottom, top}, {bottom, middle}};
        for (Es2Node[] loop : loops) {
            Es2Node parent = loop[0], child = loop[1];
            IllegalArgumentException e =
                    assertThrows(IllegalArgumentException.class, () -> parent.addChild(child));
            String message = e.getMessage();
            assertTrue(message.contains("child " + child.getNativeHandle() + " (id "), message);
            assertTrue(message.contains("node " + parent.getNativeHandle() + " (id "), message);
        }

        // The tree is the one built: each node adds its own translation to its parent's.
        top.computeTransform();
        float[] t = new float[3];
        bottom.getWorldTranslation(t);
        assertEquals(7, t[0], 0f);
        middle.getWorldTranslation(t);
        assertEquals(3, t[0], 0f);
        top.getWorldTranslation(t);
        assertEquals(1, t[0], 0f);
    }
}
