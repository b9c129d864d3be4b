package com.veltrano.lumenx.renderer.nativees2;

/**
 * One GL ES 2.0 program as a render state: a built-in type of the shader library, or custom
 * sources with capability flags. The program is built when the state is made live, from the
 * program-binary cache file at the given path when that matches the sources, otherwise from
 * source (and the file is then written for the next start).
 */
public class Es2ShaderState extends Es2State {
    static {
        System.loadLibrary("native_renderer");
    }

    // Shader types. 21 to 25 are unassigned and build nothing.
    public static final int DEFAULT = 0;
    public static final int NOLITNOTEXTURE = 1;
    public static final int PHONG = 2;
    public static final int ENVMAP = 3;
    public static final int PHONGSPECMASK = 4;
    public static final int PHONGATTEN = 5;
    public static final int NOLITNOMAT = 6;
    public static final int PERVERTEX = 7;
    public static final int COMPOSITWIDGET = 8;
    public static final int ALPHADESAT = 9;
    public static final int NOLITADD = 10;
    public static final int NINEPATCH = 11;
    public static final int NINEPATCHVERTEXLIGHT = 12;
    public static final int NINEPATCHNOTEXTURE = 13;
    public static final int COMPOSITWIDGETMASK = 14;
    public static final int NINEPATCHPANEL = 15;
    public static final int ALPHADESATMODULATE = 16;
    public static final int PERVERTEXALPHALIGHT = 17;
    public static final int QUADPANEL = 18;
    public static final int PERVERTEXNOCOLOR = 19;
    public static final int SPECMASKPERVERTEX = 20;
    public static final int CUSTOM = 26;
    /**
     * PHONG for meshes with bone batches (a skinned {@link
     * com.veltrano.lumenx.utils.podloader.PodShape}, see {@link Es2Shape3D#hasBones}): lit and
     * textured as PHONG, each vertex blended by up to four bones of its batch's palette, which
     * the shape supplies at every draw; batches of up to 8 bones. Nothing to set from the app.
     * A shape without bones is drawn as PHONG draws it. This type is the library's own
     * addition, after CUSTOM.
     */
    public static final int PHONG_SKINNED = 27;

    // Capability flags of custom sources: each promises the a_/u_ inputs named beside it.
    public static final long CUSTOM_NORMALS = 0x1;          // a_Normals
    public static final long CUSTOM_COLORS = 0x2;           // a_Colors
    public static final long CUSTOM_BINORMALS = 0x4;        // a_Binormals
    public static final long CUSTOM_TANGENTS = 0x8;         // a_Tangents
    public static final long CUSTOM_TEXCOORDS = 0x10;       // a_TexCoords
    public static final long CUSTOM_TEXTURE0 = 0x20;        // u_TextureSampler0, u_Tile0
    public static final long CUSTOM_TEXTURE1 = 0x40;        // u_TextureSampler1, u_ShadowOffset, u_Tile
    public static final long CUSTOM_TEXTURE2 = 0x80;        // u_TextureSampler2, u_Tile
    public static final long CUSTOM_TEXTURE3 = 0x100;       // u_TextureSampler3, u_PlastoOffset
    public static final long CUSTOM_MV_MATRIX = 0x200;      // u_MVMatrix
    public static final long CUSTOM_MVIT_MATRIX = 0x400;    // u_MVITMatrix
    public static final long CUSTOM_UV_MATRIX = 0x800;      // u_UVMatrix
    public static final long CUSTOM_MATERIAL = 0x1000;      // u_AmbientColor, u_DiffuseColor, ...
    public static final long CUSTOM_LIGHTING = 0x2000;      // u_SceneAmbientColor, light uniforms
    public static final long CUSTOM_EYE_POSITION = 0x4000;  // u_EyePosition
    public static final long CUSTOM_BONES = 0x8000;         // u_inBoneIndex, u_BoneMatrixArray, ...

    /** A built-in state of type {@link #DEFAULT}; set its type before making it live. */
    public Es2ShaderState(String binaryPath) {
        super(initNative(binaryPath));
    }

    /**
     * A built-in state of the given type, built when it becomes live.
     *
     * @param type one of the type constants of this class
     * @param binaryPath the program-binary cache file of this state
     */
    public Es2ShaderState(int type, String binaryPath) {
        this(binaryPath);
        setShaderProgram(type);
    }

    /** A custom state; only the low 32 bits of the flags count. */
    public Es2ShaderState(String vertexSource, String fragmentSource, long flags,
            String binaryPath) {
        super(initNativeCustom(vertexSource, fragmentSource, flags, binaryPath));
    }

    /** Takes effect at the next build (the next time the state becomes live). */
    public void setShaderProgram(int type) {
        setShaderProgramImpl(handle(), type);
    }

    /** The vertex source of the current or last build; null before a built-in state's first. */
    public String getVertexSource() {
        return getVertexSourceImpl(handle());
    }

    /** The fragment source of the current or last build; null before a built-in state's first. */
    public String getFragmentSource() {
        return getFragmentSourceImpl(handle());
    }

    /** The compile and link logs of the last build, or null when it had none. */
    public String getLastCompileError() {
        return getLastCompileErrorImpl(handle());
    }

    /** Makes the state custom with new sources; a live state is rebuilt at once. */
    public void modifySource(String vertexSource, String fragmentSource, long flags,
            Es2RenderManager renderManager) {
        modifySourceImpl(handle(), vertexSource, fragmentSource, flags,
                renderManager.getNativeHandle());
    }

    /**
     * Gives the uniform {@code name} of a custom program the first {@code count} values: 1 to 4
     * for float to vec4, or 4, 9, 16 column-major for mat2 to mat4 when {@code isMatrix}. The
     * values are copied and sent at every draw of a custom state from then on. A name the
     * program lacks, or values GL refuses for it, is logged once and then left out until
     * {@link #clearUniform}. Whether a name is a matrix is fixed by its first setting with
     * floats; setting ints for a name that holds floats, or the reverse, replaces them.
     */
    public void setUniformf(String name, int count, float[] values, boolean isMatrix) {
        setUniformfImpl(handle(), name, count, values, isMatrix);
    }

    /** As {@link #setUniformf} for 1 to 4 ints (int to ivec4, bool and sampler types). */
    public void setUniformi(String name, int count, int[] values) {
        setUniformiImpl(handle(), name, count, values);
    }

    /** Stops sending the uniform; the program keeps the last value it received. */
    public void clearUniform(String name) {
        clearUniformImpl(handle(), name);
    }

    private static native long initNative(String binaryPath);

    private static native long initNativeCustom(String vertexSource, String fragmentSource,
            long flags, String binaryPath);

    private static native void setShaderProgramImpl(long handle, int type);

    private static native String getVertexSourceImpl(long handle);

    private static native String getFragmentSourceImpl(long handle);

    private static native String getLastCompileErrorImpl(long handle);

    private static native void modifySourceImpl(long handle, String vertexSource,
            String fragmentSource, long flags, long renderManager);

    private static native void setUniformfImpl(long handle, String name, int count,
            float[] values, boolean isMatrix);

    private static native void setUniformiImpl(long handle, String name, int count, int[] values);

    private static native void clearUniformImpl(long handle, String name);
}
