package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.Test;

/**
 * Es2LightState binds its natives for adding, duplicating and removing lights (listed or not)
 * and goes through the Es2State life cycle, lights removed before they are destroyed. The list
 * has no managed getters; the native tests read it back.
 */
class Es2LightStateTest {
    @Test
    void lightsAreAddedAndRemovedThroughTheBoundNative() {
        Es2RenderManager rm = new Es2RenderManager(false);
        Es2LightState state = new Es2LightState();
        Es2Light a = new Es2Light(), b = new Es2Light();
        assertNotEquals(0, state.getNativeHandle());
        // An unbound or misnamed native throws UnsatisfiedLinkError here.
        assertDoesNotThrow(() -> {
            state.setLive(true, rm);
            state.addLight(a);
            state.addLight(a);
            state.addLight(b);
            state.removeLight(a);
            state.removeLight(a);
            state.removeLight(b);
            state.removeLight(b);
            state.setLive(false, rm);
        });
        state.destroy();
        a.destroy();
        b.destroy();
    }

    @Test
    void nullLightIsRefusedByThePeer() {
        Es2LightState state = new Es2LightState();
        assertThrows(NullPointerException.class, () -> state.addLight(null));
        state.destroy();
    }
}
