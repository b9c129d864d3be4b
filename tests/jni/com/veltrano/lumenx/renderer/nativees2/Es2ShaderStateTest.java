package com.veltrano.lumenx.renderer.nativees2;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * Es2ShaderState through its natives, without a GL context (nothing here builds a program):
 * creation of built-in and custom states, sources in and out through modified UTF-8 (including
 * characters outside the BMP and U+0000), null sources, and modifySource on a state that is not
 * live, which only takes the new texts.
 */
class Es2ShaderStateTest {
    private static final String VERTEX =
            "attribute vec4 a_Position;\nvoid main() { gl_Position = a_Position; }\n";
    private static final String FRAGMENT =
            "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

    private final java.util.List<Es2ShaderState> mStates = new java.util.ArrayList<>();

    private <T extends Es2ShaderState> T keep(T state) {
        mStates.add(state);
        return state;
    }

    @AfterEach
    void destroyStates() {
        for (Es2ShaderState s : mStates) s.destroy();
    }

    @Test
    void builtInStateHasNoSourcesAndNoErrorBeforeItsFirstBuild() {
        Es2ShaderState state = keep(new Es2ShaderState("/tmp/never-written.bin"));
        assertNotEquals(0L, state.getNativeHandle());
        state.setShaderProgram(Es2ShaderState.PHONG);
        assertNull(state.getVertexSource());
        assertNull(state.getFragmentSource());
        assertNull(state.getLastCompileError());
    }

    @Test
    void customSourcesComeBackUnchanged() {
        String vertex = "// caf\u00e9 \u2713 \u0000 \uD83D\uDE00\n" + VERTEX;
        Es2ShaderState state = keep(new Es2ShaderState(vertex, FRAGMENT,
                Es2ShaderState.CUSTOM_NORMALS | (1L << 40), "/tmp/never-written.bin"));
        assertEquals(vertex, state.getVertexSource());
        assertEquals(FRAGMENT, state.getFragmentSource());
        assertNull(state.getLastCompileError());
    }

    @Test
    void nullSourcesStayNull() {
        Es2ShaderState state = keep(new Es2ShaderState(null, null, 0, null));
        assertNull(state.getVertexSource());
        assertNull(state.getFragmentSource());
    }

    @Test
    void modifySourceOnAStateThatIsNotLiveOnlyTakesTheNewTexts() {
        Es2RenderManager renderManager = new Es2RenderManager(false);
        Es2ShaderState state = keep(new Es2ShaderState("/tmp/never-written.bin"));
        state.modifySource(VERTEX, FRAGMENT, Es2ShaderState.CUSTOM_COLORS, renderManager);
        assertEquals(VERTEX, state.getVertexSource());
        assertEquals(FRAGMENT, state.getFragmentSource());
        assertNull(state.getLastCompileError());

        String other = VERTEX.replace("a_Position;", "a_Position; // second");
        state.modifySource(other, FRAGMENT, 0, renderManager);
        assertEquals(other, state.getVertexSource());
    }
}
