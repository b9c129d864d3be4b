package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.android.renderer.Es2BitmapTextureImage;
import com.veltrano.lumenx.android.renderer.Es2BitmapZeroCopyTextureImage;
import com.veltrano.lumenx.android.renderer.Es2CompressedTextureImage;
import com.veltrano.lumenx.android.renderer.Es2FboBitmapBuffer;
import com.veltrano.lumenx.android.renderer.Es2FboTextureBuffer;
import com.veltrano.lumenx.renderer.nativees2.Es2BlendState;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Light;
import com.veltrano.lumenx.renderer.nativees2.Es2LightState;
import com.veltrano.lumenx.renderer.nativees2.Es2MaterialState;
import com.veltrano.lumenx.renderer.nativees2.Es2NinePatchGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderBin;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderState;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState;
import com.veltrano.lumenx.testing.HeadlessGl;
import com.veltrano.lumenx.testing.RealPodFiles;
import com.veltrano.lumenx.utils.ForwardFacingModifier;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Peers whose native object is gone: after {@code destroy}, and for the objects of a loaded
 * model after the loader's {@code destroy}, the handle is 0 and every public method that would
 * reach a native throws IllegalStateException (found by reflection, so a method added later is
 * covered too); a second destroy does nothing; a shape destroyed while bins hold it leaves them,
 * and the bins go on drawing.
 */
class DestroyedPeerTest {
    // Public methods that call no native: they answer from the peer's own fields.
    private static final Set<String> NO_NATIVE =
            Set.of("getNativeHandle", "destroy", "transformChanged", "getPodNode",
                    "getTextureHandle", "getMemHandle");

    private static Es2RenderManager sRenderManager;

    @BeforeAll
    static void startGl() {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
    }

    @AfterAll
    static void stopGl() {
        HeadlessGl.destroy();
    }

    static Stream<Arguments> ownedPeers() {
        List<Supplier<NativePeer>> makers = List.of(Es2Node::new, Es2Shape3D::new,
                Es2Camera::new, Es2Light::new, Modifier::new, ForwardFacingModifier::new,
                () -> new Es2ShaderState(null), Es2BlendState::new, Es2RenderState::new,
                Es2MaterialState::new, Es2LightState::new, Es2Texture2DState::new,
                Es2InterleavedGeometryBuffers::new,
                () -> new Es2NinePatchGeometryBuffers(1, 1, 4, 4, 0, 0, 1, 1),
                () -> new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0),
                Es2BitmapTextureImage::new, Es2CompressedTextureImage::new,
                () -> new Es2BitmapZeroCopyTextureImage(4, 4, false), Es2FboBitmapBuffer::new,
                Es2FboTextureBuffer::new, () -> new PodLoader(new byte[0]));
        return makers.stream().map(make -> {
            NativePeer peer = make.get();
            return Arguments.of(peer.getClass().getSimpleName(), peer);
        });
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("ownedPeers")
    void everyMethodOfADestroyedPeerThrows(String name, NativePeer peer) throws Exception {
        assertTrue(peer.getNativeHandle() != 0);
        peer.getClass().getMethod("destroy").invoke(peer);
        assertEquals(0, peer.getNativeHandle());
        assertDoesNotThrow(() -> peer.getClass().getMethod("destroy").invoke(peer));
        assertEveryNativeMethodThrows(peer);
    }

    @Test
    void objectsOfALoaderDieWithIt() throws Exception {
        Path file = RealPodFiles.find("Test_ROBOT_ARM.pod");
        assumeTrue(file != null, "no real POD files");
        PodLoader loader = new PodLoader(Files.readAllBytes(file));
        List<NativePeer> peers = new ArrayList<>();
        for (int i = 0; i < loader.getNumShapes(); ++i) peers.add(loader.getShape(i));
        for (int i = 0; i < loader.getNumGroups(); ++i) peers.add(loader.getGroupAt(i));
        for (int i = 0; i < loader.getNumLights(); ++i) peers.add(loader.getLight(i));
        for (int i = 0; i < loader.getNumCameras(); ++i) peers.add(loader.getCamera(i));
        assertFalse(peers.isEmpty());
        Es2Node root = new Es2Node();
        loader.attachTo(root);
        Es2RenderBin bin = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        for (int i = 0; i < loader.getNumShapes(); ++i) bin.add(loader.getShape(i));

        loader.destroy();
        for (NativePeer peer : peers) {
            assertEquals(0, peer.getNativeHandle(), peer.getClass().getSimpleName());
            assertEveryNativeMethodThrows(peer);
            NativePeer podNode = (NativePeer) peer.getClass().getMethod("getPodNode").invoke(peer);
            assertEquals(0, podNode.getNativeHandle());
            assertEveryNativeMethodThrows(podNode);
        }
        // The scene's nodes and shapes left the user's tree and the bin as they were freed.
        assertEquals(0, bin.getTotalShapeCount());
        root.computeTransform();
        bin.destroy();
        root.destroy();
    }

    @Test
    void aShapeDestroyedInBinsLeavesThemAndTheyGoOnDrawing() {
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setSize(16, 16);
        Es2Camera camera = HeadlessGl.cameraOnAxis(target, sRenderManager, 0, 1.5f, 1, 1);
        Es2RenderBin sorted = new Es2RenderBin(Es2RenderBin.SHADER_STATE, 0);
        Es2RenderBin transparent = new Es2RenderBin(Es2RenderBin.PARALLAX_TRANSPARENCY, 0);
        Es2Shape3D doomed = new Es2Shape3D();
        Es2Shape3D kept = new Es2Shape3D();
        for (Es2RenderBin bin : List.of(sorted, transparent)) {
            bin.add(doomed);
            bin.add(kept);
            bin.add(doomed);
        }
        doomed.destroy();
        for (Es2RenderBin bin : List.of(sorted, transparent)) {
            assertEquals(1, bin.getTotalShapeCount());
            bin.draw(0, camera.getNativeHandle());
            bin.remove(doomed);  // already out: nothing happens
            assertEquals(1, bin.getTotalShapeCount());
            bin.destroy();
        }
        kept.destroy();
        camera.destroy();
    }

    private static void assertEveryNativeMethodThrows(NativePeer peer) throws Exception {
        for (Method method : peer.getClass().getMethods()) {
            if (!calls(method)) continue;
            try {
                method.invoke(peer, defaultArguments(method));
                fail(peer.getClass().getSimpleName() + "." + method.getName() + " did not throw");
            } catch (InvocationTargetException e) {
                assertInstanceOf(IllegalStateException.class, e.getCause(),
                        peer.getClass().getSimpleName() + "." + method.getName());
            }
        }
    }

    private static boolean calls(Method method) {
        return !java.lang.reflect.Modifier.isStatic(method.getModifiers())
                && method.getDeclaringClass() != Object.class
                && method.getDeclaringClass() != NativePeer.class
                && !NO_NATIVE.contains(method.getName());
    }

    private static Object[] defaultArguments(Method method) {
        Class<?>[] types = method.getParameterTypes();
        Object[] values = new Object[types.length];
        for (int i = 0; i < types.length; ++i) {
            Class<?> type = types[i];
            if (type == boolean.class) {
                values[i] = false;
            } else if (type == int.class) {
                values[i] = 0;
            } else if (type == long.class) {
                values[i] = 0L;
            } else if (type == float.class) {
                values[i] = 0f;
            } else if (type.isArray()) {
                values[i] = java.lang.reflect.Array.newInstance(type.getComponentType(), 16);
            }
        }
        return values;
    }
}
