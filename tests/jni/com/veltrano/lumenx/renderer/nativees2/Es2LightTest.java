package com.veltrano.lumenx.renderer.nativees2;

import static com.veltrano.lumenx.renderer.nativees2.Transforms.*;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Es2Light through the natives: starting values, every setter read back through its getter,
 * refused light types, attenuation and falloff absent until set, the light as a node of the
 * graph (world matrix from its parent, callback on setWorldTransform), and short arrays
 * refused with nothing changed or written. The world position and direction have no managed
 * getters; the native tests check them.
 */
class Es2LightTest {
    private final List<Es2Node> mNodes = new ArrayList<>();

    private <T extends Es2Node> T track(T node) {
        mNodes.add(node);
        return node;
    }

    @AfterEach
    void destroyNodes() {
        for (Es2Node n : mNodes) n.destroy();
    }

    @Test
    void newLightIsWhiteDirectionalAlongMinusZWithoutOptionalTerms() {
        Es2Light light = track(new Es2Light());
        float[] out = new float[3];
        light.getColor(out);
        assertArrayEquals(ONE3, out, 0f);
        light.getDirection(out);
        assertArrayEquals(vec(0, 0, -1), out, 0f);
        assertTrue(light.getAmbientColor(out));
        assertArrayEquals(ONE3, out, 0f);
        assertEquals(16.0f, light.getSpecCoef(), 0f);
        assertEquals(Es2Light.LIGHT_DIRECTIONAL, light.getType());

        float[] untouched = {-7, -7, -7};
        assertFalse(light.getAttenuation(untouched));
        assertFalse(light.getFalloff(untouched));
        assertArrayEquals(vec(-7, -7, -7), untouched, 0f);
    }

    @Test
    void settersReadBackThroughGetters() {
        Es2Light light = track(new Es2Light());
        light.setColor(0.1f, 0.2f, 0.3f);
        light.setAmbientColor(0.4f, 0.5f, 0.6f);
        light.setDirection(0.7f, 0.8f, 0.9f);
        light.setSpecCoef(42f);
        light.setType(Es2Light.LIGHT_SPOT);
        light.setAttenuation(1, 0, 0);
        light.setFalloff(0.5f, 8f);

        float[] out = new float[3];
        light.getColor(out);
        assertArrayEquals(vec(0.1f, 0.2f, 0.3f), out, 0f);
        assertTrue(light.getAmbientColor(out));
        assertArrayEquals(vec(0.4f, 0.5f, 0.6f), out, 0f);
        light.getDirection(out);
        assertArrayEquals(vec(0.7f, 0.8f, 0.9f), out, 0f);
        assertEquals(42f, light.getSpecCoef(), 0f);
        assertEquals(Es2Light.LIGHT_SPOT, light.getType());
        assertTrue(light.getAttenuation(out));
        assertArrayEquals(vec(1, 0, 0), out, 0f);
        float[] falloff = new float[2];
        assertTrue(light.getFalloff(falloff));
        assertArrayEquals(new float[] {0.5f, 8f}, falloff, 0f);

        // Later calls overwrite.
        light.setAttenuation(0.5f, 0.25f, 0.125f);
        assertTrue(light.getAttenuation(out));
        assertArrayEquals(vec(0.5f, 0.25f, 0.125f), out, 0f);
    }

    @ParameterizedTest
    @ValueSource(ints = {3, -1, Integer.MIN_VALUE, Integer.MAX_VALUE})
    void unknownTypeIsRefusedAndTheOldOneKept(int type) {
        Es2Light light = track(new Es2Light());
        light.setType(Es2Light.LIGHT_POINT);
        light.setType(type);
        assertEquals(Es2Light.LIGHT_POINT, light.getType());
    }

    @Test
    void lightTakesItsWorldMatrixFromItsParent() {
        Es2Node parent = track(new Es2Node());
        Es2Light light = track(new Es2Light());
        parent.addChild(light);
        parent.setLocalTransform(ROT_Y_90, vec(1, 2, 3), ONE3);
        light.setLocalTransform(IDENTITY3, vec(0, 0, 1), ONE3);
        parent.computeTransform();
        // (0,0,1) rotated about y to (1,0,0), then moved by (1,2,3).
        assertWorld(matrix(ROT_Y_90, vec(2, 2, 3), ONE3), light);
    }

    static class CountingLight extends Es2Light {
        int changes;

        CountingLight() {
            setTransformCallbackEnabled(true);
        }

        @Override
        public void transformChanged() {
            changes++;
        }
    }

    @Test
    void setWorldTransformStoresTheMatrixAndFiresTheCallback() {
        CountingLight light = track(new CountingLight());
        float[] world = matrix(ROT_Y_90, vec(4, 5, 6), vec(2, 2, 2));
        light.setWorldTransform(world);
        assertEquals(1, light.changes);
        assertWorld(world, light);
    }

    @Test
    void shortArraysAreRefusedAndNothingChanges() {
        Es2Light light = track(new Es2Light());
        light.setAttenuation(1, 2, 3);
        light.setFalloff(4, 5);
        float[] world = matrix(IDENTITY3, vec(1, 2, 3), ONE3);
        light.setWorldTransform(world);

        assertThrows(IllegalArgumentException.class,
                () -> light.setWorldTransform(new float[15]));
        assertWorld(world, light);

        float[] two = {-7, -7};
        assertThrows(IllegalArgumentException.class, () -> light.getColor(two));
        assertThrows(IllegalArgumentException.class, () -> light.getDirection(two));
        assertThrows(IllegalArgumentException.class, () -> light.getAmbientColor(two));
        assertThrows(IllegalArgumentException.class, () -> light.getAttenuation(two));
        assertThrows(IllegalArgumentException.class,
                () -> light.getFalloff(new float[1]));
        assertArrayEquals(new float[] {-7, -7}, two, 0f);
    }

    @Test
    void destroyReleasesTheHandle() {
        Es2Light light = new Es2Light();
        assertTrue(light.getNativeHandle() != 0);
        light.destroy();
        assertEquals(0, light.getNativeHandle());
    }
}
