package com.veltrano.lumenx.examples;

import android.graphics.Bitmap;
import com.veltrano.lumenx.android.renderer.Es2BitmapTextureImage;
import com.veltrano.lumenx.android.renderer.Es2CompressedTextureImage;
import com.veltrano.lumenx.host.ImageFile;
import com.veltrano.lumenx.renderer.nativees2.Es2RenderManager;
import com.veltrano.lumenx.renderer.nativees2.Es2Texture2DState;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import javax.imageio.ImageIO;

/**
 * What the demo needs besides the renderer: textures from image files or painted in code, the
 * frame's bitmap as an image, column-major matrix helpers, and the skinning shader.
 */
final class RenderDemoSupport {
    static final int GL_REPEAT = 0x2901;
    static final int GL_CLAMP_TO_EDGE = 0x812F;
    static final int GL_LEQUAL = 0x0203;
    static final int GL_BACK = 0x0405;
    static final int GL_ONE = 1;
    static final int GL_SRC_ALPHA = 0x0302;
    static final int GL_ONE_MINUS_SRC_ALPHA = 0x0303;
    static final int GL_FUNC_ADD = 0x8006;

    private RenderDemoSupport() {}

    // ---------------------------------------------------------------- textures

    /**
     * A live texture image with its texture state: made from RGBA bytes (rows top first), or
     * from a KTX file's compressed mip chain.
     */
    static final class Texture {
        final Es2BitmapTextureImage image;
        final Es2CompressedTextureImage compressed;
        final Es2Texture2DState state = new Es2Texture2DState();
        final int width;
        final int height;
        // What the image is filled from, kept: after a context loss it is bound again.
        private final Bitmap mBitmap;
        private final byte[] mKtxFile;

        Texture(int width, int height, byte[] rgba, Es2RenderManager renderManager) {
            this.width = width;
            this.height = height;
            image = new Es2BitmapTextureImage();
            compressed = null;
            mKtxFile = null;
            mBitmap = Bitmap.createBitmap(width, height, Bitmap.Config.ARGB_8888);
            mBitmap.copyPixelsFromBuffer(ByteBuffer.wrap(rgba));
            bringBack();
            state.setTexture(image.getNativeHandle());
            finish(renderManager);
        }

        private Texture(Es2CompressedTextureImage compressed, int[] info, byte[] file,
                Es2RenderManager renderManager) {
            this.width = info[0];
            this.height = info[1];
            this.image = null;
            this.compressed = compressed;
            mBitmap = null;
            mKtxFile = file;
            state.setTexture(compressed.getNativeHandle());
            // The file's own mip levels serve minification when the chain is complete.
            state.setMinFilter(info[3]);
            finish(renderManager);
        }

        /** The texture of a KTX file's bytes; null when the library refuses the file. */
        static Texture fromKtx(byte[] file, Es2RenderManager renderManager) {
            Es2CompressedTextureImage compressed = new Es2CompressedTextureImage();
            compressed.setLive(true);
            int[] info = compressed.bindKtx(ByteBuffer.wrap(file));
            if (info == null) {
                compressed.setLive(false);
                compressed.destroy();
                return null;
            }
            return new Texture(compressed, info, file, renderManager);
        }

        private void finish(Es2RenderManager renderManager) {
            // GL ES 2.0 repeats only power-of-two textures; others clamp (model files use
            // coordinates beyond 0..1 for tiling).
            int wrap = isPowerOfTwo(width) && isPowerOfTwo(height) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            state.setWrap(wrap, wrap);
            state.setLive(true, renderManager);
        }

        /**
         * Makes the image live in the current context and binds its pixels: after a context
         * loss the library has forgotten the texture and keeps no copy of what filled it.
         */
        void bringBack() {
            if (image != null) {
                image.setLive(true);
                image.bindImage(mBitmap);
            } else {
                compressed.setLive(true);
                compressed.bindKtx(ByteBuffer.wrap(mKtxFile));
            }
        }

        void destroy(Es2RenderManager renderManager) {
            state.setLive(false, renderManager);
            state.destroy();
            if (image != null) {
                image.setLive(false);
                image.destroy();
            } else {
                compressed.setLive(false);
                compressed.destroy();
            }
        }
    }

    private static boolean isPowerOfTwo(int n) {
        return n > 0 && (n & (n - 1)) == 0;
    }

    /**
     * The texture named by a model's texture list, looked for beside the model: the name as
     * given, its file name alone, then the same stem with .ktx, then .png, then the other
     * extensions the decoder reads. A KTX file goes to the library as it is (its mip levels
     * included); other files are decoded here, with the decoder pod-convert uses. Null when
     * none of them can be used; problem then says why, of the first file that was there ("X
     * cannot be decoded (...)", "X refused: REASON" with the library's reason), or that none
     * was found.
     */
    static Texture findTexture(Path sceneDirectory, String name, Es2RenderManager renderManager,
            StringBuilder problem) {
        if (name == null || name.isEmpty()) {
            problem.append("not found beside the scene");
            return null;
        }
        String fileName = name.replace('\\', '/');
        fileName = fileName.substring(fileName.lastIndexOf('/') + 1);
        String stem = fileName.contains(".")
                ? fileName.substring(0, fileName.lastIndexOf('.')) : fileName;
        List<Path> candidates = new ArrayList<>();
        candidates.add(sceneDirectory.resolve(name.replace('\\', '/')));
        candidates.add(sceneDirectory.resolve(fileName));
        for (String extension : new String[] {"ktx", "png", "jpg", "jpeg", "tga", "bmp", "gif"}) {
            candidates.add(sceneDirectory.resolve(stem + "." + extension));
            candidates.add(sceneDirectory.resolve(stem + "." + extension.toUpperCase(Locale.ROOT)));
        }
        String first = null;
        for (Path candidate : candidates) {
            if (!Files.isRegularFile(candidate)) continue;
            String shown = candidate.getFileName().toString();
            String why;
            try {
                byte[] bytes = Files.readAllBytes(candidate);
                if (shown.toLowerCase(Locale.ROOT).endsWith(".ktx")) {
                    Texture texture = Texture.fromKtx(bytes, renderManager);
                    if (texture != null) return texture;
                    String reason = ktxRefusal(bytes);
                    why = shown + " refused: "
                            + (reason != null ? reason : "the library does not upload it");
                } else {
                    int[] size = new int[2];
                    byte[] rgba = decode(bytes, size);
                    if (rgba != null) return new Texture(size[0], size[1], rgba, renderManager);
                    why = shown + " cannot be decoded (" + decodeFailure() + ")";
                }
            } catch (IOException | RuntimeException unreadable) {
                why = shown + " cannot be read (" + unreadable.getMessage() + ")";
            }
            if (first == null) first = why;
        }
        problem.append(first != null ? first : "not found beside the scene");
        return null;
    }

    // The native decoder is in the demo's host library when the build found Debian's stb; the
    // JDK's readers stand in for it otherwise (they read no TGA).
    private static byte[] decode(byte[] file, int[] size) throws IOException {
        try {
            return ImageFile.decode(file, size);
        } catch (UnsatisfiedLinkError noDecoder) {
            BufferedImage image = ImageIO.read(new java.io.ByteArrayInputStream(file));
            if (image == null) return null;
            size[0] = image.getWidth();
            size[1] = image.getHeight();
            return rgbaOf(image);
        }
    }

    private static String decodeFailure() {
        try {
            return ImageFile.decodeFailure();
        } catch (UnsatisfiedLinkError noDecoder) {
            return "no reader of the JDK takes it";
        }
    }

    private static String ktxRefusal(byte[] file) {
        try {
            return ImageFile.ktxRefusal(file);
        } catch (UnsatisfiedLinkError noDecoder) {
            return null;
        }
    }

    /** RGBA bytes of an image, rows top first. */
    static byte[] rgbaOf(BufferedImage image) {
        int w = image.getWidth();
        int h = image.getHeight();
        int[] argb = image.getRGB(0, 0, w, h, null, 0, w);
        byte[] rgba = new byte[w * h * 4];
        for (int i = 0; i < argb.length; i++) {
            rgba[4 * i] = (byte) (argb[i] >> 16);
            rgba[4 * i + 1] = (byte) (argb[i] >> 8);
            rgba[4 * i + 2] = (byte) argb[i];
            rgba[4 * i + 3] = (byte) (argb[i] >>> 24);
        }
        return rgba;
    }

    /** Paints width x height RGBA pixels from a function of (u, v) in 0..1 giving 0xAARRGGBB. */
    interface Painter {
        int argb(float u, float v);
    }

    static byte[] paint(int width, int height, Painter painter) {
        byte[] rgba = new byte[width * height * 4];
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int c = painter.argb((x + 0.5f) / width, (y + 0.5f) / height);
                int i = 4 * (y * width + x);
                rgba[i] = (byte) (c >> 16);
                rgba[i + 1] = (byte) (c >> 8);
                rgba[i + 2] = (byte) c;
                rgba[i + 3] = (byte) (c >>> 24);
            }
        }
        return rgba;
    }

    static int argb(float a, float r, float g, float b) {
        return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    }

    private static int channel(float v) {
        return Math.round(Math.max(0f, Math.min(1f, v)) * 255f);
    }

    static float smooth(float edge0, float edge1, float x) {
        float t = Math.max(0f, Math.min(1f, (x - edge0) / (edge1 - edge0)));
        return t * t * (3 - 2 * t);
    }

    // ---------------------------------------------------------------- frames

    // ---------------------------------------------------------------- matrices

    /** Column-major 4x4 (element 4 * column + row), as the renderer takes them. */
    static float[] identity() {
        return new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }

    static float[] multiply(float[] a, float[] b) {
        float[] out = new float[16];
        for (int c = 0; c < 4; c++) {
            for (int r = 0; r < 4; r++) {
                float s = 0;
                for (int k = 0; k < 4; k++) s += a[4 * k + r] * b[4 * c + k];
                out[4 * c + r] = s;
            }
        }
        return out;
    }

    static float[] translation(float x, float y, float z) {
        float[] m = identity();
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return m;
    }

    /** Inverse of an affine matrix (bottom row 0, 0, 0, 1); the identity when singular. */
    static float[] inverseAffine(float[] m) {
        double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                i = m[10];
        double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        if (det == 0) return identity();
        double[] inv = {
            (e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det
        };  // row-major rows of the inverse 3x3
        float[] out = identity();
        for (int r = 0; r < 3; r++) {
            for (int col = 0; col < 3; col++) out[4 * col + r] = (float) inv[3 * r + col];
        }
        for (int r = 0; r < 3; r++) {
            out[12 + r] = (float) -(inv[3 * r] * m[12] + inv[3 * r + 1] * m[13]
                    + inv[3 * r + 2] * m[14]);
        }
        return out;
    }

    /** View matrix of an eye at eye looking at target, +y roughly up (right-handed, -z ahead). */
    static float[] lookAt(float[] eye, float[] target, float[] up) {
        float[] f = normalize(
                new float[] {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
        float[] s = normalize(cross(f, up));
        float[] u = cross(s, f);
        float[] m = identity();
        for (int k = 0; k < 3; k++) {
            m[4 * k] = s[k];
            m[4 * k + 1] = u[k];
            m[4 * k + 2] = -f[k];
        }
        m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
        m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
        m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
        return m;
    }

    static float[] transformPoint(float[] m, float x, float y, float z) {
        return new float[] {
            m[0] * x + m[4] * y + m[8] * z + m[12],
            m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]
        };
    }

    /** The longest image of the unit axes under the matrix's 3x3 part. */
    static float maxScale(float[] m) {
        float best = 0;
        for (int c = 0; c < 3; c++) {
            float l = (float) Math.sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1]
                    + m[4 * c + 2] * m[4 * c + 2]);
            best = Math.max(best, l);
        }
        return best;
    }

    private static float[] cross(float[] a, float[] b) {
        return new float[] {
            a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]
        };
    }

    private static float[] normalize(float[] v) {
        float l = (float) Math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return l > 0 ? new float[] {v[0] / l, v[1] / l, v[2] / l} : v;
    }

    // ---------------------------------------------------------------- skinning shader

    /**
     * A custom program for meshes with bone batches, written before the built-in PHONG_SKINNED
     * existed and kept as the reference it is checked against (lumenx.skinning=custom): the
     * vertex is blended by up to four bones of the batch's palette; lit by lights 0 and 1 and
     * the scene ambient colour. The bone matrices take the mesh to world space, so the
     * model-view-projection the geometry sends is undone by the shape's inverse world matrix,
     * u_WorldInverse, which the demo sets each frame. Without bones (u_BoneCount 0) it draws
     * the mesh as it is.
     */
    static final long SKINNED_FLAGS = 0x1 | 0x10 | 0x20 | 0x200 | 0x1000 | 0x2000 | 0x8000;
    static final int MAX_PALETTE = 32;

    static final String SKINNED_VERTEX = String.join("\n",
            "attribute vec3 a_Position;",
            "attribute vec3 a_Normals;",
            "attribute vec2 a_TexCoords;",
            "attribute vec4 u_inBoneIndex;",
            "attribute vec4 u_inBoneWeights;",
            "uniform mat4 u_MVPMatrix;",
            "uniform mat4 u_MVMatrix;",
            "uniform mat4 u_WorldInverse;",
            "uniform mat4 u_BoneMatrixArray[" + MAX_PALETTE + "];",
            "uniform mat3 u_BoneMatrixArrayIT[" + MAX_PALETTE + "];",
            "uniform int u_BoneCount;",
            "varying vec3 v_Position;",
            "varying vec3 v_Normal;",
            "varying vec2 v_TexCoord;",
            "void main() {",
            "  vec4 p = vec4(a_Position, 1.0);",
            "  vec3 n = a_Normals;",
            "  mat4 toEye = u_MVMatrix;",
            "  mat4 toClip = u_MVPMatrix;",
            "  if (u_BoneCount > 0) {",
            "    vec4 w = u_inBoneWeights * vec4(1.0, float(u_BoneCount > 1),",
            "        float(u_BoneCount > 2), float(u_BoneCount > 3));",
            "    int i0 = int(u_inBoneIndex.x); int i1 = int(u_inBoneIndex.y);",
            "    int i2 = int(u_inBoneIndex.z); int i3 = int(u_inBoneIndex.w);",
            "    vec4 sp = (u_BoneMatrixArray[i0] * p) * w.x + (u_BoneMatrixArray[i1] * p) * w.y",
            "        + (u_BoneMatrixArray[i2] * p) * w.z + (u_BoneMatrixArray[i3] * p) * w.w;",
            "    vec3 sn = (u_BoneMatrixArrayIT[i0] * n) * w.x",
            "        + (u_BoneMatrixArrayIT[i1] * n) * w.y",
            "        + (u_BoneMatrixArrayIT[i2] * n) * w.z",
            "        + (u_BoneMatrixArrayIT[i3] * n) * w.w;",
            "    p = vec4(sp.xyz, 1.0);",
            "    n = sn;",
            "    toEye = u_MVMatrix * u_WorldInverse;",
            "    toClip = u_MVPMatrix * u_WorldInverse;",
            "  }",
            "  v_Position = (toEye * p).xyz;",
            "  v_Normal = mat3(toEye[0].xyz, toEye[1].xyz, toEye[2].xyz) * n;",
            "  v_TexCoord = a_TexCoords;",
            "  gl_Position = toClip * p;",
            "}");

    static final String SKINNED_FRAGMENT = String.join("\n",
            "precision mediump float;",
            "uniform sampler2D u_TextureSampler0;",
            "uniform vec4 u_DiffuseColor;",
            "uniform vec3 u_SpecularColor;",
            "uniform float u_Shininess;",
            "uniform vec3 u_SceneAmbientColor;",
            "uniform vec3 u_LightColor0;",
            "uniform vec4 u_LightPosition0;",
            "uniform vec3 u_LightColor1;",
            "uniform vec4 u_LightPosition1;",
            "varying vec3 v_Position;",
            "varying vec3 v_Normal;",
            "varying vec2 v_TexCoord;",
            "vec3 diffuse = vec3(0.0);",
            "vec3 specular = vec3(0.0);",
            "void light(vec4 position, vec3 color, vec3 n, vec3 e) {",
            "  vec3 l = normalize(position.xyz - v_Position);",
            "  float d = max(dot(n, l), 0.0);",
            "  diffuse += d * color;",
            "  if (d > 0.0) {",
            "    specular += pow(max(dot(n, normalize(l + e)), 0.0), u_Shininess) * color;",
            "  }",
            "}",
            "void main() {",
            "  vec4 t = texture2D(u_TextureSampler0, v_TexCoord);",
            "  vec3 n = normalize(v_Normal);",
            "  vec3 e = -normalize(v_Position);",
            "  light(u_LightPosition0, u_LightColor0, n, e);",
            "  light(u_LightPosition1, u_LightColor1, n, e);",
            "  vec3 rgb = t.rgb * u_DiffuseColor.rgb * (diffuse + 2.0 * u_SceneAmbientColor)",
            "      + specular * u_SpecularColor * 0.5;",
            "  gl_FragColor = vec4(rgb, t.a * u_DiffuseColor.a);",
            "}");
}
