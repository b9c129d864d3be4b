package com.veltrano.lumenx;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.veltrano.lumenx.android.renderer.Es2ActivityNativeRenderTarget;
import com.veltrano.lumenx.android.renderer.Es2CompressedTextureImage;
import com.veltrano.lumenx.renderer.nativees2.Es2Camera;
import com.veltrano.lumenx.renderer.nativees2.Es2InterleavedGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Light;
import com.veltrano.lumenx.renderer.nativees2.Es2NinePatchGeometryBuffers;
import com.veltrano.lumenx.renderer.nativees2.Es2Node;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2ShaderState;
import com.veltrano.lumenx.renderer.nativees2.Es2Shape3D;
import com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState;
import com.veltrano.lumenx.testing.HeadlessGl;
import com.veltrano.lumenx.testing.RealPodFiles;
import com.veltrano.lumenx.utils.podloader.PodLoader;
import com.veltrano.lumenx.vecmath.Matrix3f;
import java.io.File;
import java.lang.reflect.Array;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.ByteBuffer;
import java.nio.IntBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.function.Supplier;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Every native that takes an array, called directly as its peer would: a null array throws
 * NullPointerException and one a single element short throws IllegalArgumentException, each
 * array in turn, where the process used to die (or memory past the array was read or written);
 * the same call with arrays of the needed length succeeds, so each refusal is the array's. The
 * natives are found in the peer jar by reflection: one added later without a row here fails
 * the coverage test. Arrays of any length (the file bytes, the index strips) have no short case.
 */
class NativeArrayArgumentsTest {
    private static Es2RenderManager sRenderManager;
    private static Es2Camera sCamera;
    private static PodLoader sRealScene;
    private static final List<NativePeer> sPeers = new ArrayList<>();

    // Valid arguments per native; arrays are of exactly the length the native needs.
    private static final Map<String, Supplier<Object[]>> CASES = new TreeMap<>();

    private static float[] f(int n) {
        return new float[n];
    }

    private static <T extends NativePeer> long keep(T peer) {
        sPeers.add(peer);
        return peer.getNativeHandle();
    }

    private static long realShape() {
        assumeTrue(sRealScene != null, "no real POD files");
        return sRealScene.getShape(0).getNativeHandle();
    }

    static {
        CASES.put("Modifier.setTransformImpl", () -> new Object[] {keep(new Modifier()), f(3), f(9), 1f, Modifier.PRE});
        CASES.put("Es2CompressedTextureImage.bindKtxImpl", () -> new Object[] {keep(new Es2CompressedTextureImage()), ByteBuffer.allocateDirect(8), new int[4]});
        CASES.put("Es2Camera.setWorldTransformImpl", () -> new Object[] {keep(new Es2Camera()), f(16)});
        CASES.put("Es2Camera.projectImpl", () -> new Object[] {sCamera.getNativeHandle(), f(3), f(3)});
        CASES.put("Es2Camera.rayThroughPixelImpl", () -> new Object[] {sCamera.getNativeHandle(), 1f, 1f, f(4), f(3)});
        CASES.put("Es2InterleavedGeometryBuffers.setInterleavedIndexedBufferImpl", () -> new Object[] {keep(new Es2InterleavedGeometryBuffers()), 4, null, new IntBuffer[0]});
        for (String getter : List.of("getDirectionImpl", "getColorImpl", "getAmbientColorImpl", "getAttenuationImpl")) {
            CASES.put("Es2Light." + getter, () -> new Object[] {keep(new Es2Light()), f(3)});
        }
        CASES.put("Es2Light.getFalloffImpl", () -> new Object[] {keep(new Es2Light()), f(2)});
        CASES.put("Es2Light.setWorldTransformImpl", () -> new Object[] {keep(new Es2Light()), f(16)});
        CASES.put("Es2NinePatchGeometryBuffers.setColorArrayImpl", () -> new Object[] {keep(new Es2NinePatchGeometryBuffers(1, 1, 4, 4, 0, 0, 1, 1)), f(64)});
        CASES.put("Es2Node.setLocalTransformImpl", () -> new Object[] {keep(new Es2Node()), f(9), f(3), f(3)});
        CASES.put("Es2Node.getLocalTransformImpl", () -> new Object[] {keep(new Es2Node()), f(3), f(9), f(3)});
        CASES.put("Es2Node.getWorldTransformImpl", () -> new Object[] {keep(new Es2Node()), f(16)});
        CASES.put("Es2Node.getWorldRotationImpl", () -> new Object[] {keep(new Es2Node()), f(9)});
        CASES.put("Es2Node.getWorldTranslationImpl", () -> new Object[] {keep(new Es2Node()), f(3)});
        CASES.put("Es2Node.getWorldScaleImpl", () -> new Object[] {keep(new Es2Node()), f(3)});
        CASES.put("Es2ShaderState.setUniformfImpl", () -> new Object[] {keep(new Es2ShaderState(null)), "u_Value", 4, f(4), false});
        CASES.put("Es2ShaderState.setUniformiImpl", () -> new Object[] {keep(new Es2ShaderState(null)), "u_Value", 2, new int[2]});
        CASES.put("Es2Shape3D.setWorldTransformImpl", () -> new Object[] {keep(new Es2Shape3D()), f(16)});
        CASES.put("Es2Shape3D.setStatesImpl", () -> new Object[] {keep(new Es2Shape3D()), new long[2], 2, 0});
        CASES.put("Es2Shape3D.hitTestImpl", () -> new Object[] {keep(new Es2Shape3D()), sCamera.getNativeHandle(), f(4), f(3)});
        CASES.put("Es2Shape3D.hitTestTriangleImpl", () -> new Object[] {keep(new Es2Shape3D()), sCamera.getNativeHandle(), f(4), f(3), f(3), f(3)});
        CASES.put("Es2Shape3D.getWorldBoundImpl", () -> new Object[] {keep(new Es2Shape3D()), f(4)});
        CASES.put("Es2Shape3D.pickNearestImpl", () -> new Object[] {keep(new Es2Shape3D()), sCamera.getNativeHandle(), f(4), f(3), f(3), f(3)});
        CASES.put("Es2Shape3D.projectImpl", () -> new Object[] {keep(new Es2Shape3D()), sCamera.getNativeHandle(), f(3), f(3)});
        CASES.put("Es2Texture2DState.setUvTransformImpl", () -> new Object[] {keep(new Es2Texture2DState()), f(9), f(3), f(3)});
        CASES.put("Es2Texture2DState.getUvTransformImpl", () -> new Object[] {keep(new Es2Texture2DState()), f(9), f(3), f(3)});
        CASES.put("PodLight.getLightDataImpl", () -> {
            assumeTrue(sRealScene != null, "no real POD files");
            return new Object[] {sRealScene.getLight(0).getNativeHandle(), f(6)};
        });
        CASES.put("PodLoader.init", () -> new Object[] {new byte[0]});
        CASES.put("PodLoader.getMaterialDataImpl", () -> new Object[] {keep(new PodLoader(new byte[0])), 0, f(11)});
        CASES.put("PodLoader.getBackgroundColorImpl", () -> new Object[] {keep(new PodLoader(new byte[0])), f(3)});
        CASES.put("PodLoader.getAmbientColorImpl", () -> new Object[] {keep(new PodLoader(new byte[0])), f(3)});
        CASES.put("PodLoader.getSceneBoundImpl", () -> new Object[] {keep(new PodLoader(new byte[0])), 0, f(4)});
        CASES.put("PodLoader.getBlendDataImpl", () -> new Object[] {keep(new PodLoader(new byte[0])), 0, new int[6]});
        CASES.put("PodNode.getLocalTransformImpl", () -> {
            realShape();
            return new Object[] {sRealScene.getShape(0).getPodNode().getNativeHandle(), -1f, f(3), f(9), f(3)};
        });
        CASES.put("Matrix3f.multiplyM3M3", () -> new Object[] {f(9), f(9), f(9)});
        CASES.put("Matrix3f.multiplyM3V3", () -> new Object[] {f(3), f(9), f(3)});
        CASES.put("Matrix3f.invertM3", () -> new Object[] {f(9), f(9)});
    }

    @BeforeAll
    static void start() throws Exception {
        sRenderManager = HeadlessGl.startRenderManager(16, 16);
        Es2ActivityNativeRenderTarget target = new Es2ActivityNativeRenderTarget();
        target.setSize(16, 16);
        sCamera = HeadlessGl.cameraOnAxis(target, sRenderManager, 0, 1.5f, 1, 1);
        Path file = RealPodFiles.find("Test_ROBOT_ARM.pod");
        sRealScene = file == null ? null : new PodLoader(Files.readAllBytes(file));
    }

    @AfterAll
    static void stop() {
        for (NativePeer peer : sPeers) {
            try {
                peer.getClass().getMethod("destroy").invoke(peer);
            } catch (ReflectiveOperationException e) {
                throw new AssertionError(e);
            }
        }
        if (sRealScene != null) sRealScene.destroy();
        sCamera.destroy();
        HeadlessGl.destroy();
    }

    /** Every native with an array parameter in the peer jar, as "SimpleClass.method". */
    private static Map<String, Method> arrayNatives() throws Exception {
        File jar = new File(NativePeer.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        Map<String, Method> found = new TreeMap<>();
        try (JarFile classes = new JarFile(jar)) {
            for (Enumeration<JarEntry> e = classes.entries(); e.hasMoreElements();) {
                String name = e.nextElement().getName();
                if (!name.endsWith(".class")) continue;
                Class<?> type = Class.forName(name.substring(0, name.length() - 6).replace('/', '.'), false,
                        NativePeer.class.getClassLoader());
                for (Method m : type.getDeclaredMethods()) {
                    if (!java.lang.reflect.Modifier.isNative(m.getModifiers())) continue;
                    if (Stream.of(m.getParameterTypes()).noneMatch(Class::isArray)) continue;
                    found.put(type.getSimpleName() + "." + m.getName(), m);
                }
            }
        }
        return found;
    }

    @Test
    void everyNativeTakingAnArrayHasARow() throws Exception {
        assertEquals(new TreeSet<>(CASES.keySet()), new TreeSet<>(arrayNatives().keySet()));
    }

    static Stream<Arguments> natives() throws Exception {
        return arrayNatives().entrySet().stream().map(e -> Arguments.of(e.getKey(), e.getValue()));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("natives")
    void nullAndShortArraysAreRefused(String name, Method method) throws Exception {
        Supplier<Object[]> valid = CASES.get(name);
        assumeTrue(valid != null, "no row for " + name + " (the coverage test fails)");
        method.setAccessible(true);
        Class<?>[] types = method.getParameterTypes();
        for (int i = 0; i < types.length; ++i) {
            if (!types[i].isArray()) continue;
            Object[] args = valid.get();
            args[i] = null;
            assertThrowsFrom(NullPointerException.class, method, args, name + " array " + i + " null");
            args = valid.get();
            int needed = Array.getLength(args[i]);
            if (needed == 0) continue;
            args[i] = Array.newInstance(types[i].getComponentType(), needed - 1);
            assertThrowsFrom(IllegalArgumentException.class, method, args, name + " array " + i + " short");
        }
        Object[] args = valid.get();
        Object result = assertDoesNotThrow(() -> method.invoke(null, args), name + " with valid arrays");
        if (name.equals("PodLoader.init")) destroyScene((Long) result);
    }

    private static void destroyScene(long handle) throws Exception {
        Method destroy = PodLoader.class.getDeclaredMethod("destroy", long.class);
        destroy.setAccessible(true);
        destroy.invoke(null, handle);
    }

    private static void assertThrowsFrom(Class<? extends Throwable> expected, Method method, Object[] args, String what) {
        try {
            method.invoke(null, args);
            fail(what + ": nothing thrown");
        } catch (InvocationTargetException e) {
            assertInstanceOf(expected, e.getCause(), what);
        } catch (IllegalAccessException e) {
            throw new AssertionError(e);
        }
    }
}
