package com.veltrano.lumenx.examples;

import com.veltrano.lumenx.World3D;
import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.utils.ForwardFacingModifier;
import java.util.Locale;

/**
 * Builds a three-level hierarchy (root, a turned arm, a forward-facing label at its end),
 * computes the world transforms twice and prints the world matrices and how many transform
 * callbacks each node received: one each the first time, none for the clean tree.
 */
public final class HierarchyExample {
    private static final float[] IDENTITY3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    private static final float[] ONE3 = {1, 1, 1};

    /** A node that counts its transform callbacks. */
    static final class CountingNode extends Es2Node {
        final String name;
        int callbacks;

        CountingNode(String name) {
            this.name = name;
            setTransformCallbackEnabled(true);
        }

        @Override
        public void transformChanged() {
            callbacks++;
        }
    }

    public static void main(String[] args) {
        System.out.println("native interface version " + World3D.getApiVersion());
        CountingNode root = new CountingNode("root");
        CountingNode arm = new CountingNode("arm");
        CountingNode label = new CountingNode("label");
        ForwardFacingModifier facing = new ForwardFacingModifier();
        root.addChild(arm);
        arm.addChild(label);
        label.addModifier(facing);

        root.setLocalTransform(IDENTITY3, new float[] {0, 1, 0}, ONE3);
        // 90 degrees about +Y: the arm's x axis points along -z.
        arm.setLocalTransform(new float[] {0, 0, -1, 0, 1, 0, 1, 0, 0}, new float[] {2, 0, 0}, ONE3);
        label.setLocalTransform(IDENTITY3, new float[] {1, 0, 0}, new float[] {0.5f, 0.5f, 0.5f});

        root.computeTransform();
        root.computeTransform();

        for (CountingNode n : new CountingNode[] {root, arm, label}) {
            float[] m = new float[16];
            n.getWorldTransform(m);
            System.out.printf(Locale.ROOT, "%s: %d callback(s)%n", n.name, n.callbacks);
            for (int row = 0; row < 4; row++) {
                System.out.printf(Locale.ROOT, "  %8.3f %8.3f %8.3f %8.3f%n",
                        m[row], m[4 + row], m[8 + row], m[12 + row]);
            }
        }
        facing.destroy();
        label.destroy();
        arm.destroy();
        root.destroy();
    }
}
