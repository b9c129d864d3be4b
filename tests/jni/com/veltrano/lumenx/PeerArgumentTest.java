package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.android.renderer.Es2FboBitmapBuffer;
import com.veltrano.lumenx.android.renderer.Es2FboTextureBuffer;
import com.veltrano.lumenx.host.NativeLog;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Light;
import com.veltrano.lumenx.renderer.nativees2.Es2LightState;
import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderBin;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.testing.HeadlessGl;
import java.io.File;
import java.lang.reflect.Method;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Peers handed to another peer's method. A destroyed peer, or a long handle of 0 where 0 does not
 * mean none, is refused by the wrapper with IllegalStateException naming the argument, before any
 * native runs, and the receiver is left as it was. Called directly with a 0 handle, the natives
 * whose argument must name an object refuse it with one log line and do nothing, where they used
 * to follow a null pointer (at once, or at the next draw or computation, which each case runs).
 * Where 0 means none (a shape's geometry or state, a node's parent) a null peer still does.
 */
class PeerArgumentTest {
    private static final String VERTEX = "attribute vec4 a_Position;\n"
            + "void main() { gl_Position = vec4(a_Position.xy, 0.0, 1.0); }\n";
    private static final String FRAGMENT = "precision mediump float;\n"
            + "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

    private static Es2RenderManager sRenderManager;
    private static String sCachePath;
    private static Es2Camera sCamera;
    private static Es2InterleavedGeometryBuffers sQuad;
    private static Es2ShaderState sShader;
    // A shape that draws: with a null camera its geometry would read the camera's matrices.
    private static Es2Shape3D sShape;

    // Destroyed peers of each kind passed as arguments.
    private static final Es2Light sDeadLight = destroyed(new Es2Light());
    private static final Es2Node sDeadNode = destroyed(new Es2Node());
    private static final Modifier sDeadModifier = destroyed(new Modifier());
    private static final Es2Shape3D sDeadShape = destroyed(new Es2Shape3D());
    private static final Es2Camera sDeadCamera = destroyed(new Es2Camera());
    private static final Es2LightState sDeadState = destroyed(new Es2LightState());
    private static final Es2InterleavedGeometryBuffers sDeadGeometry =
            destroyed(new Es2InterleavedGeometryBuffers());

    private static <T extends NativePeer> T destroyed(T peer) {
        try {
            peer.getClass().getMethod("destroy").invoke(peer);
        } catch (ReflectiveOperationException e) {
            throw new AssertionError(e);
        }
        return peer;
    }

    @BeforeAll
    static void startGl() {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setSize(16, 16);
        sCamera = HeadlessGl.cameraOnAxis(target, sRenderManager, 0, 1.5f, 1, 1);
        sQuad = new Es2InterleavedGeometryBuffers();
        sQuad.createQuad(2, 2, 0, 0, 1, 1, -1, -1, -1, -1);
        sQuad.setLive(true);
        sCachePath = System.getProperty("java.io.tmpdir") + "/lumenx-peer-argument-"
                + ProcessHandle.current().pid() + ".bin";
        sShader = new Es2ShaderState(VERTEX, FRAGMENT, 0, sCachePath);
        sShader.setLive(true, sRenderManager);
        sShape = new Es2Shape3D();
        sShape.setGeometryBuffers(sQuad);
        sShape.setState(sShader, 6, 0);
        sShape.setLive(true, sRenderManager);
        sShape.computeTransform();
    }

    @AfterAll
    static void stopGl() {
        sShape.destroy();
        sShader.setLive(false, sRenderManager);
        sShader.destroy();
        sQuad.setLive(false);
        sQuad.destroy();
        sCamera.destroy();
        new File(sCachePath).delete();
        HeadlessGl.destroy();
    }

    static Stream<Arguments> refusedArguments() {
        Es2LightState lights = new Es2LightState();
        Es2Node node = new Es2Node();
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.PARALLAX_TRANSPARENCY, 0);
        Es2Shape3D shape = new Es2Shape3D();
        Es2InterleavedGeometryBuffers geometry = new Es2InterleavedGeometryBuffers();
        float[] ray = {0, 0, 0, 1};
        float[] direction = {0, 0, -1};
        long deadCamera = sDeadCamera.getNativeHandle();
        return Stream.of(
                row("addLight", "light", () -> lights.addLight(sDeadLight)),
                row("removeLight", "light", () -> lights.removeLight(sDeadLight)),
                row("addChild", "child", () -> node.addChild(sDeadNode)),
                row("setParent", "parent", () -> node.setParent(sDeadNode)),
                row("addModifier", "modifier", () -> node.addModifier(sDeadModifier)),
                row("bin add", "shape", () -> bin.add(sDeadShape)),
                row("bin draw", "camera", () -> bin.draw(0, sDeadCamera)),
                row("bin draw by handle", "cameraHandle", () -> bin.draw(0, deadCamera)),
                row("setState", "state", () -> shape.setState(sDeadState, 7, 0)),
                row("setGeometryBuffers", "geometry", () -> shape.setGeometryBuffers(sDeadGeometry)),
                row("shape draw", "camera", () -> shape.draw(0, sDeadCamera)),
                row("shape draw by handle", "cameraHandle", () -> shape.draw(0, deadCamera)),
                row("getFrustumState", "camera", () -> shape.getFrustumState(sDeadCamera)),
                row("getFrustumState by handle", "cameraHandle", () -> shape.getFrustumState(deadCamera)),
                row("hitTest", "camera", () -> shape.hitTest(sDeadCamera, ray, direction)),
                row("hitTest by handle", "cameraHandle", () -> shape.hitTest(deadCamera, ray, direction)),
                row("hitTestTriangle", "camera",
                        () -> shape.hitTestTriangle(sDeadCamera, ray, direction, new float[3], new float[3])),
                row("hitTestTriangle by handle", "cameraHandle",
                        () -> shape.hitTestTriangle(deadCamera, ray, direction, new float[3], new float[3])),
                row("project", "camera", () -> shape.project(sDeadCamera, new float[3], new float[3])),
                row("project by handle", "cameraHandle",
                        () -> shape.project(deadCamera, new float[3], new float[3])),
                row("setInterleavedBuffer", "loaderHandle", () -> geometry.setInterleavedBuffer(0L)));
    }

    private static Arguments row(String name, String argument, Executable call) {
        return Arguments.of(name, argument, call);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusedArguments")
    void aDestroyedPeerArgumentIsRefusedByName(String name, String argument, Executable call) {
        NativeLog.startCapture();
        IllegalStateException refused = assertThrows(IllegalStateException.class, call);
        String[] lines = NativeLog.stopCapture();
        assertTrue(refused.getMessage().startsWith(argument + " "), refused.getMessage());
        assertArrayEquals(new String[0], lines, "no native ran");
    }

    @Test
    void aRefusedArgumentLeavesTheReceiverAsItWas() {
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        bin.add(sShape);
        assertThrows(IllegalStateException.class, () -> bin.add(sDeadShape));
        assertEquals(1, bin.getTotalShapeCount());
        bin.draw(0, sCamera);
        assertEquals(1, bin.getRenderedShapeCount());
        bin.destroy();
    }

    @Test
    void nullMeansNoneWhereItDid() {
        Es2Shape3D shape = new Es2Shape3D();
        Es2Node node = new Es2Node();
        shape.setGeometryBuffers((Es2InterleavedGeometryBuffers) null);
        shape.setState(null, 6, 0);
        node.setParent(null);
        assertThrows(NullPointerException.class, () -> node.addChild(null));
        shape.destroy();
        node.destroy();
    }

    // A native called directly with 0, a follow-up that would have used what got in, and the
    // one line the refusal logs.
    static Stream<Arguments> zeroHandles() {
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.PARALLAX_TRANSPARENCY, 0);
        Es2Node node = new Es2Node();
        return Stream.of(
                zero(Es2RenderBin.class, "addShape3DImpl", new Object[] {bin.getNativeHandle(), 0L},
                        () -> {
                            assertEquals(0, bin.getTotalShapeCount());
                            bin.draw(0, sCamera);
                        },
                        "RenderBin: addShape3DImpl: shape handle 0 refused"),
                zero(Es2RenderBin.class, "drawImpl", new Object[] {bin.getNativeHandle(), 0, 0L},
                        () -> bin.add(sShape), "RenderBin: drawImpl: camera handle 0 refused"),
                zero(Es2Shape3D.class, "drawImpl", new Object[] {sShape.getNativeHandle(), 0, 0L},
                        () -> {}, "Shape3D: drawImpl: camera handle 0 refused"),
                zero(Es2Node.class, "addChildImpl", new Object[] {node.getNativeHandle(), 0L},
                        node::computeTransform, "Node: addChildImpl: child handle 0 refused"),
                zero(Es2Node.class, "addModifierImpl", new Object[] {node.getNativeHandle(), 0L},
                        node::computeTransform, "Node: addModifierImpl: modifier handle 0 refused"),
                zero(Es2FboBitmapBuffer.class, "setBufferOnTargetImpl",
                        new Object[] {new Es2FboBitmapBuffer().getNativeHandle(), 0L}, () -> {},
                        "Es2FboBitmapBuffer: setBufferOnTargetImpl: target handle 0 refused"),
                zero(Es2FboTextureBuffer.class, "setBufferOnTargetImpl",
                        new Object[] {new Es2FboTextureBuffer().getNativeHandle(), 0L}, () -> {},
                        "Es2FboTextureBuffer: setBufferOnTargetImpl: target handle 0 refused"),
                zero(Es2InterleavedGeometryBuffers.class, "setInterleavedBuffer2Impl",
                        new Object[] {new Es2InterleavedGeometryBuffers().getNativeHandle(), 0L},
                        () -> {},
                        "InterleavedGeometryBuffers: setInterleavedBuffer2Impl: loader handle 0 refused"));
    }

    private static Arguments zero(Class<?> type, String method, Object[] args, Executable followUp,
            String line) {
        return Arguments.of(type.getSimpleName() + "." + method, type, method, args, followUp, line);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("zeroHandles")
    void nativesRefuseAZeroHandleThatMustNameAnObject(String name, Class<?> type, String method,
            Object[] args, Executable followUp, String line) throws Throwable {
        Method nativeMethod = Stream.of(type.getDeclaredMethods())
                .filter(m -> m.getName().equals(method)
                        && m.getParameterCount() == args.length)
                .findFirst()
                .orElseThrow();
        nativeMethod.setAccessible(true);
        NativeLog.startCapture();
        nativeMethod.invoke(null, args);
        String[] lines = NativeLog.stopCapture();
        assertArrayEquals(new String[] {line}, lines);
        followUp.execute();
        assertEquals(0, HeadlessGl.getError());
    }
}
