package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.utils.ForwardFacingModifier;
import org.junit.jupiter.api.Test;

/**
 * Modifiers through the natives: phases switched on by mode bits and never off, pre-modifier
 * composition on the local side, forward-facing nodes under a rotated parent and at the root,
 * dirtying of the owner, and detaching on destruction.
 */
class ModifierTest {
    private static final float[] IDENTITY3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    private static final float[] ONE3 = {1, 1, 1};
    private static final float[] ZERO3 = {0, 0, 0};
    private static final float[] ROT_Y_90 = {0, 0, -1, 0, 1, 0, 1, 0, 0};

    private static float[] vec(float x, float y, float z) {
        return new float[] {x, y, z};
    }

    private static float[] combinedTranslation(Es2Node n) {
        float[] t = new float[3], r = new float[9], s = new float[3];
        n.getLocalTransform(t, r, s);
        return t;
    }

    private static float[] world(Es2Node n) {
        float[] m = new float[16];
        n.getWorldTransform(m);
        return m;
    }

    @Test
    void modeBitsOnlySwitchPhasesOn() {
        Es2Node n = new Es2Node();
        Modifier m = new Modifier();
        n.addModifier(m);
        n.setLocalTransform(IDENTITY3, vec(0, 2, 0), ONE3);

        m.setTransform(vec(1, 0, 0), IDENTITY3, 1, 0);
        n.computeTransform();
        assertArrayEquals(vec(0, 2, 0), combinedTranslation(n), 0f);

        m.setTransform(vec(1, 0, 0), IDENTITY3, 1, Modifier.PRE);
        n.computeTransform();
        assertArrayEquals(vec(1, 2, 0), combinedTranslation(n), 0f);

        m.setTransform(vec(1, 0, 0), IDENTITY3, 2, 0);
        n.computeTransform();
        // Still on; the modifier's scale doubles the node's translation before its own is added.
        assertArrayEquals(vec(1, 4, 0), combinedTranslation(n), 0f);
        m.destroy();
        n.destroy();
    }

    @Test
    void postModifierAppliesOnTheLocalSideOfTheWorld() {
        Es2Node n = new Es2Node();
        Modifier m = new Modifier();
        n.addModifier(m);
        n.setLocalTransform(ROT_Y_90, ZERO3, ONE3);
        m.setTransform(vec(1, 0, 0), IDENTITY3, 1, Modifier.POST);
        n.computeTransform();
        float[] w = world(n);
        // world = W o M: the modifier's translation is turned by the node's rotation.
        assertArrayEquals(new float[] {0, 0, -1}, new float[] {w[12], w[13], w[14]}, 1e-6f);
        m.destroy();
        n.destroy();
    }

    @Test
    void forwardFacingChildOfRotatedParentLosesRotationKeepsPosition() {
        Es2Node parent = new Es2Node(), child = new Es2Node();
        ForwardFacingModifier ff = new ForwardFacingModifier();
        parent.addChild(child);
        child.addModifier(ff);
        parent.setLocalTransform(ROT_Y_90, ZERO3, ONE3);
        child.setLocalTransform(IDENTITY3, vec(1, 0, 0), vec(2, 2, 2));
        parent.computeTransform();
        float[] w = world(child);
        assertArrayEquals(new float[] {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1}, w, 1e-6f);
        ff.destroy();
        child.destroy();
        parent.destroy();
    }

    @Test
    void forwardFacingRootKeepsItsRotation() {
        Es2Node root = new Es2Node();
        ForwardFacingModifier ff = new ForwardFacingModifier();
        root.addModifier(ff);
        root.setLocalTransform(ROT_Y_90, vec(1, 2, 3), ONE3);
        root.computeTransform();
        assertArrayEquals(new float[] {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1},
                world(root), 0f);
        ff.destroy();
        root.destroy();
    }

    @Test
    void changingTheModifierDirtiesItsOwnerAndDestroyingDetachesIt() {
        int[] changes = {0};
        Es2Node n = new Es2Node() {
            @Override
            public void transformChanged() {
                changes[0]++;
            }
        };
        n.setTransformCallbackEnabled(true);
        Modifier m = new Modifier();
        n.addModifier(m);
        n.computeTransform();
        m.setTransform(vec(0, 0, 7), IDENTITY3, 1, Modifier.PRE);
        n.computeTransform();
        assertEquals(2, changes[0]);
        assertEquals(7, world(n)[14], 0f);

        m.destroy();
        n.setLocalTransform(IDENTITY3, ZERO3, ONE3);
        n.computeTransform();
        assertEquals(0, world(n)[14], 0f);
        n.removeModifier(m);  // no longer attached: nothing happens
        n.destroy();
    }
}
