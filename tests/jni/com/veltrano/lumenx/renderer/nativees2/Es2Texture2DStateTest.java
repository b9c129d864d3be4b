package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * The UV transform of a texture state through the natives: a new state reads back neutral,
 * every element written comes back in its own place (rotation, translation and scale are not
 * swapped on either way), and an array that is too short throws without changing the state.
 * The state's other values have no managed getter; the native tests read them behind the
 * handle.
 */
class Es2Texture2DStateTest {
    private final Es2Texture2DState mState = new Es2Texture2DState();

    @AfterEach
    void destroy() {
        mState.destroy();
    }

    @Test
    void newStateHasTheNeutralTransform() {
        float[] r = new float[9], t = new float[3], s = new float[3];
        mState.getUvTransform(r, t, s);
        assertArrayEquals(new float[] {1, 0, 0, 0, 1, 0, 0, 0, 1}, r, 0f);
        assertArrayEquals(new float[] {0, 0, 0}, t, 0f);
        assertArrayEquals(new float[] {1, 1, 1}, s, 0f);
    }

    @Test
    void everyElementComesBackInItsPlace() {
        float[] rotation = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        float[] translation = {10, 11, 12};
        float[] scale = {13, 14, 15};
        mState.setUvTransform(rotation, translation, scale);
        float[] r = new float[9], t = new float[3], s = new float[3];
        mState.getUvTransform(r, t, s);
        assertArrayEquals(rotation, r, 0f);
        assertArrayEquals(translation, t, 0f);
        assertArrayEquals(scale, s, 0f);
    }

    @Test
    void shortArraysThrowAndLeaveTheTransform() {
        float[] scale = {2, 2, 1};
        mState.setUvTransform(new float[] {1, 0, 0, 0, 1, 0, 0, 0, 1}, new float[3], scale);
        assertThrows(IllegalArgumentException.class,
                () -> mState.setUvTransform(new float[9], new float[2], new float[3]));
        float[] r = new float[9], t = new float[3], s = new float[3];
        mState.getUvTransform(r, t, s);
        assertArrayEquals(scale, s, 0f);
        assertThrows(IllegalArgumentException.class,
                () -> mState.getUvTransform(new float[9], new float[3], new float[1]));
    }
}
