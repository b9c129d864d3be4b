package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import org.junit.jupiter.api.Test;

/**
 * Es2MaterialState binds all of its natives and goes through the Es2State life cycle. The
 * managed side has no material getters; the native tests read the values back.
 */
class Es2MaterialStateTest {
    @Test
    void everyNativeBindsAndTheStateGoesLiveAndAway() {
        Es2RenderManager rm = new Es2RenderManager(false);
        Es2MaterialState material = new Es2MaterialState();
        assertNotEquals(0, material.getNativeHandle());
        // An unbound or misnamed native throws UnsatisfiedLinkError here.
        assertDoesNotThrow(() -> {
            material.setAmbientColor(0.1f, 0.2f, 0.3f);
            material.setDiffuseColor(0.4f, 0.5f, 0.6f);
            material.setSpecularColor(0.7f, 0.8f, 0.9f);
            material.setShininess(32f);
            material.setAlpha(0.5f);
            material.setLive(true, rm);
            material.setLive(false, rm);
        });
        material.destroy();
        assertEquals(0, material.getNativeHandle());
    }
}
