// Vertex texts of the shader library. No precision statement: GLSL ES gives vertex shaders
// highp by default, and the declarations that need less say so.
//
// The lit texts share one point-light step in eye space: L towards the light, E towards the eye,
// a Blinn half-vector highlight only where the surface faces the light.
#include "shading/ShaderLibrary.h"

// Unlit text for textured, vertex-coloured geometry. Moving the coordinate so that 0.5 becomes the
// origin is what makes the matrix and the tiling act about the texture centre; adding 0.5 last
// undoes the move. With an identity UVMatrix and Tile1 of 2, coordinate 0 becomes -0.5, 0.5 stays
// 0.5 and 1 becomes 1.5, so two repeats show and the middle does not move. The vector's w is 1, so
// a translation in UVMatrix takes effect too, and it is scaled by Tile1 because tiling comes after
// the matrix. Coordinates outside 0 to 1 depend on the texture's wrap mode.
const char gVertexShaderColorNoLit[] = R"(
attribute highp vec3 g_Position;
attribute lowp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
uniform highp mat4 MVPMatrix;
uniform lowp mat4 UVMatrix;
uniform highp vec2 Tile1;
varying vec4 g_vVSColor;
varying vec2 g_vTexture0;
varying vec3 g_vNormals;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    g_vVSColor = g_Colors;
    g_vNormals = g_Normals;
    // Rotate and tile about the texture centre so that a tiled texture stays centred.
    vec2 centred = g_Texture0 - 0.5;
    vec2 transformed = (UVMatrix * vec4(centred.x, centred.y, 0.0, 1.0)).xy;
    g_vTexture0 = transformed * Tile1 + 0.5;
}
)";

// Passes the coordinate through untouched, so there is no UVMatrix or Tile1 here and a lookup of
// either name in a program built from this text gives -1. The texture coordinate and the normal
// are still written although the untextured fragment text reads just g_vVSColor. GLSL ES allows a
// vertex text to write varyings that the fragment text does not declare, while a fragment text
// that reads a varying missing here would fail to link. A varying renamed here must therefore be
// renamed in the fragment text that reads it. The linker may drop inputs that feed nothing, and
// their locations are then -1 as well.
const char gVertexShaderColorNoLitNoTexture[] = R"(
attribute highp vec3 g_Position;
attribute lowp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
uniform highp mat4 MVPMatrix;
varying vec4 g_vVSColor;
varying vec2 g_vTexture0;
varying vec3 g_vNormals;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    g_vVSColor = g_Colors;
    g_vNormals = g_Normals;
    g_vTexture0 = g_Texture0;
}
)";

// Has the same body as the untextured text above, so a change to the position, colour or
// coordinate handling of one probably belongs in the other. The vertex colour is still handed on,
// but a fragment text such as the one without a material, which outputs the bare texel, does not
// read it. The colour then has no effect on the picture. Neither tiling nor rotation is applied: a
// mesh that needs a repeated texture has to carry coordinates beyond 0 to 1 itself.
const char gVertexShaderColorNoLitNoMat[] = R"(
attribute highp vec3 g_Position;
attribute lowp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
uniform highp mat4 MVPMatrix;
varying vec4 g_vVSColor;
varying vec2 g_vTexture0;
varying vec3 g_vNormals;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    g_vVSColor = g_Colors;
    g_vNormals = g_Normals;
    g_vTexture0 = g_Texture0;
}
)";

// Per-pixel lighting: hands the eye-space position, normal and light on to the fragment text.
const char gVertexShaderPhong[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
uniform highp mat4 MVPMatrix;
uniform highp mat4 MVMatrix;
uniform highp mat3 MVITMatrix;
uniform highp vec4 LightPosition;
varying lowp vec2 g_vTexture0;
varying highp vec4 vPositionES;
varying highp vec4 vLightPos;
varying highp vec3 vNormalES;
varying lowp vec4 vColors;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    vPositionES = MVMatrix * vec4(g_Position, 1.0);
    vLightPos = LightPosition;
    // Normalised per fragment: interpolation shortens it anyway.
    vNormalES = MVITMatrix * g_Normals;
    g_vTexture0 = g_Texture0;
    vColors = g_Colors;
}
)";

// Lighting is worked out at each vertex and interpolated, so a highlight that falls inside a large
// triangle can be missed. LightPosition must be in eye space like p; the eye is the origin there,
// which is why E is just -normalize(p). With NdotL 0.5, a white light and ambient 0.2,
// DiffuseLight is 0.7; facing away, the ambient colour alone remains. Clamping dot(n, H) at 0
// keeps pow from a negative base, for which GLSL leaves the result undefined. Diffuse and specular
// travel separately because the fragment text multiplies the texel by the first and adds the
// second.
const char gVertexShaderPerVertex[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
uniform highp mat4 MVPMatrix;
uniform highp mat4 MVMatrix;
uniform highp mat3 MVITMatrix;
uniform highp vec4 LightPosition;
uniform highp float cShininess;
uniform vec3 ambientColor;
uniform lowp vec3 LightColor;
varying lowp vec2 g_vTexture0;
varying highp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    vec3 p = (MVMatrix * vec4(g_Position, 1.0)).xyz;
    vec3 n = normalize(MVITMatrix * g_Normals);
    vec3 L = normalize(LightPosition.xyz - p);
    vec3 E = -normalize(p);
    float NdotL = max(dot(n, L), 0.0);
    DiffuseLight = NdotL * LightColor + ambientColor;
    SpecularLight = vec3(0.0);
    if (NdotL > 0.0) {
        vec3 H = normalize(L + E);
        SpecularLight = pow(max(dot(n, H), 0.0), cShininess) * LightColor;
    }
    g_vTexture0 = g_Texture0;
    vColors = g_Colors;
}
)";

// As the per-vertex text, and the highlight's strength for a fragment text that turns light
// into opacity.
const char gVertexShaderPerVertexAlphaLight[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute highp vec4 g_Colors;
attribute highp vec2 g_Texture0;
uniform highp mat4 MVPMatrix;
uniform highp mat4 MVMatrix;
uniform highp mat3 MVITMatrix;
uniform highp vec4 LightPosition;
uniform highp float cShininess;
uniform vec3 ambientColor;
uniform lowp vec3 LightColor;
varying lowp vec2 g_vTexture0;
varying lowp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
varying highp float magnitude;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    vec3 p = (MVMatrix * vec4(g_Position, 1.0)).xyz;
    vec3 n = normalize(MVITMatrix * g_Normals);
    vec3 L = normalize(LightPosition.xyz - p);
    vec3 E = -normalize(p);
    float NdotL = max(dot(n, L), 0.0);
    DiffuseLight = NdotL * LightColor + ambientColor;
    SpecularLight = vec3(0.0);
    magnitude = 0.0;
    if (NdotL > 0.0) {
        vec3 H = normalize(L + E);
        SpecularLight = pow(max(dot(n, H), 0.0), cShininess) * LightColor;
        magnitude = clamp(length(SpecularLight), 0.0, 1.0);
    }
    g_vTexture0 = g_Texture0;
    vColors = g_Colors;
}
)";

// The same lighting for meshes without vertex colours: neither g_Colors nor vColors exists here.
// It must be paired with a fragment text that does not read vColors, since a varying read there
// and not declared here fails the link. With NdotL 1, dot(n, H) 0.5 and cShininess 2, the
// highlight is 0.25 times LightColor; raising cShininess to 4 shrinks it to 0.0625, so larger
// values give a tighter spot. SpecularLight is set to zero before the branch because a varying
// left unwritten on the unlit side would reach the fragment text undefined. Keep the light step
// equal to that of the coloured text.
const char gVertexShaderPerVertexNoColor[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute highp vec2 g_Texture0;
uniform highp mat4 MVPMatrix;
uniform highp mat4 MVMatrix;
uniform highp mat3 MVITMatrix;
uniform highp vec4 LightPosition;
uniform highp float cShininess;
uniform vec3 ambientColor;
uniform lowp vec3 LightColor;
varying lowp vec2 g_vTexture0;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    vec3 p = (MVMatrix * vec4(g_Position, 1.0)).xyz;
    vec3 n = normalize(MVITMatrix * g_Normals);
    vec3 L = normalize(LightPosition.xyz - p);
    vec3 E = -normalize(p);
    float NdotL = max(dot(n, L), 0.0);
    DiffuseLight = NdotL * LightColor + ambientColor;
    SpecularLight = vec3(0.0);
    if (NdotL > 0.0) {
        vec3 H = normalize(L + E);
        SpecularLight = pow(max(dot(n, H), 0.0), cShininess) * LightColor;
    }
    g_vTexture0 = g_Texture0;
}
)";

// Widget composite: base coordinate through the UV matrix, content coordinate as given, the
// drop shadow as the content coordinate shifted, the sheen coordinate slid sideways.
const char gVertexShaderCompositPerVertex[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute highp vec4 g_Colors;
attribute highp vec2 g_Texture0;
attribute highp vec2 g_Texture1;
attribute highp vec2 g_Texture2;
uniform highp vec2 PlastoOffset;
uniform highp mat4 MVPMatrix;
uniform highp mat4 MVMatrix;
uniform lowp mat4 UVMatrix;
uniform highp mat3 MVITMatrix;
uniform highp vec4 LightPosition;
uniform highp float cShininess;
uniform highp vec2 ShadowOff;
uniform vec3 ambientColor;
uniform highp vec3 LightColor;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec2 g_vTexture2;
varying highp vec2 g_vTexture3;
varying highp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
varying highp vec2 plastooff;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    vec3 p = (MVMatrix * vec4(g_Position, 1.0)).xyz;
    vec3 n = normalize(MVITMatrix * g_Normals);
    vec3 L = normalize(LightPosition.xyz - p);
    vec3 E = -normalize(p);
    float NdotL = max(dot(n, L), 0.0);
    DiffuseLight = NdotL * LightColor + ambientColor;
    SpecularLight = vec3(0.0);
    if (NdotL > 0.0) {
        vec3 H = normalize(L + E);
        SpecularLight = pow(max(dot(n, H), 0.0), cShininess) * LightColor;
    }
    g_vTexture0 = (UVMatrix * vec4(g_Texture0 - 0.5, 0.0, 1.0)).xy + 0.5;
    g_vTexture1 = g_Texture1;
    g_vTexture2 = g_Texture1 + ShadowOff;
    g_vTexture3 = g_Texture2 + vec2(PlastoOffset.x, 0.0);
    vColors = g_Colors;
    plastooff = PlastoOffset;
}
)";

// Masked composite: a stronger highlight, and the third coordinate tiled for the mask.
const char gVertexShaderCompositPerVertexMask[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute highp vec4 g_Colors;
attribute highp vec2 g_Texture0;
attribute highp vec2 g_Texture1;
attribute highp vec2 g_Texture2;
uniform highp mat4 MVPMatrix;
uniform highp mat4 MVMatrix;
uniform lowp mat4 UVMatrix;
uniform highp mat3 MVITMatrix;
uniform highp vec4 LightPosition;
uniform highp float cShininess;
uniform highp vec2 ShadowOff;
uniform vec3 ambientColor;
uniform highp vec3 LightColor;
uniform highp vec2 Tile;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec2 g_vTexture2;
varying highp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    vec3 p = (MVMatrix * vec4(g_Position, 1.0)).xyz;
    vec3 n = normalize(MVITMatrix * g_Normals);
    vec3 L = normalize(LightPosition.xyz - p);
    vec3 E = -normalize(p);
    float NdotL = max(dot(n, L), 0.0);
    DiffuseLight = NdotL * LightColor + ambientColor;
    SpecularLight = vec3(0.0);
    if (NdotL > 0.0) {
        vec3 H = normalize(L + E);
        SpecularLight = 4.0 * pow(max(dot(n, H), 0.0), cShininess) * LightColor;
    }
    g_vTexture0 = (UVMatrix * vec4(g_Texture0 - 0.5, 0.0, 1.0)).xy + 0.5;
    g_vTexture1 = g_Texture1;
    g_vTexture2 = g_Texture2 * Tile;
    vColors = g_Colors;
}
)";

// Nine-patch panels: the geometry has already laid the coordinates out, so they pass through.
const char gVertexShaderNinePatchDefault[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
attribute highp vec2 g_Texture1;
attribute highp vec2 g_Texture2;
uniform highp mat4 MVPMatrix;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec2 g_vTexture2;
varying lowp vec4 vColors;
varying lowp vec3 vNormals;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    g_vTexture0 = g_Texture0;
    g_vTexture1 = g_Texture1;
    g_vTexture2 = g_Texture2;
    vColors = g_Colors;
    vNormals = g_Normals;
}
)";

// Does the same work as the default nine-patch text, under a name of its own so that the panel can
// be paired separately. The panel's fragment text samples both of its textures at g_vTexture0, so
// the second and third coordinates, the colour and the normal are handed on without being read
// there. A layer that needs its own placement could take g_vTexture1, which already carries the
// mesh's second set. No light enters here and the normal is not transformed, so vNormals stays in
// model space and cannot be compared with an eye-space light direction.
const char gVertexShaderNinePatchPanel[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
attribute highp vec2 g_Texture1;
attribute highp vec2 g_Texture2;
uniform highp mat4 MVPMatrix;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec2 g_vTexture2;
varying lowp vec4 vColors;
varying lowp vec3 vNormals;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    g_vTexture0 = g_Texture0;
    g_vTexture1 = g_Texture1;
    g_vTexture2 = g_Texture2;
    vColors = g_Colors;
    vNormals = g_Normals;
}
)";

// Untextured panels are coloured by their vertices alone, so the colour keeps full precision.
const char gVertexNinePatchNoTexture[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute highp vec4 g_Colors;
attribute highp vec2 g_Texture0;
attribute highp vec2 g_Texture1;
attribute highp vec2 g_Texture2;
uniform highp mat4 MVPMatrix;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec2 g_vTexture2;
varying highp vec4 vColors;
varying highp vec3 vNormals;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    g_vTexture0 = g_Texture0;
    g_vTexture1 = g_Texture1;
    g_vTexture2 = g_Texture2;
    vColors = g_Colors;
    vNormals = g_Normals;
}
)";

// Sphere-map reflection: the eye ray reflected in model space, then turned to world orientation;
// its xy picks the environment texel.
const char gVertexShaderSphereMap[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
uniform highp vec3 EyePosModel;
uniform highp mat4 MVPMatrix;
uniform mediump mat3 MMatrix;
varying vec2 g_vTexture0;
varying vec2 g_vTexture1;
varying vec4 g_vColor;
void main() {
    gl_Position = MVPMatrix * vec4(g_Position, 1.0);
    mediump vec3 e = normalize(g_Position - EyePosModel);
    vec3 r = MMatrix * reflect(e, g_Normals);
    g_vTexture0 = g_Texture0;
    g_vTexture1 = r.xy;
    g_vColor = g_Colors;
}
)";

// PHONG's vertex text with skinning. The palette takes the bind-pose vertex to world space, and
// the matrices the draw sends (MVP, MV) include the shape's world matrix: WorldInverse undoes
// it, so that the blended vertex goes through the view alone. Indices beyond the influences per
// vertex (BoneCount) get weight 0, whatever the unfed attribute components hold (w is 1 there).
// BoneCount 0: the vertex as it is.
const char gVertexShaderPhongSkinned[] = R"(
attribute highp vec3 g_Position;
attribute highp vec3 g_Normals;
attribute lowp vec4 g_Colors;
attribute highp vec2 g_Texture0;
attribute highp vec4 g_BoneIndices;
attribute highp vec4 g_BoneWeights;
uniform highp mat4 MVPMatrix;
uniform highp mat4 MVMatrix;
uniform highp mat3 MVITMatrix;
uniform highp mat4 WorldInverse;
uniform highp mat4 BoneMatrixArray[8];
uniform highp mat3 BoneMatrixArrayIT[8];
uniform int BoneCount;
uniform highp vec4 LightPosition;
varying lowp vec2 g_vTexture0;
varying highp vec4 vPositionES;
varying highp vec4 vLightPos;
varying highp vec3 vNormalES;
varying lowp vec4 vColors;
void main() {
    vec4 p = vec4(g_Position, 1.0);
    vec3 n = MVITMatrix * g_Normals;
    if (BoneCount > 0) {
        vec4 w = g_BoneWeights * vec4(1.0, float(BoneCount > 1), float(BoneCount > 2),
                                      float(BoneCount > 3));
        int i0 = int(g_BoneIndices.x);
        int i1 = int(g_BoneIndices.y);
        int i2 = int(g_BoneIndices.z);
        int i3 = int(g_BoneIndices.w);
        vec4 world = BoneMatrixArray[i0] * p * w.x + BoneMatrixArray[i1] * p * w.y +
                     BoneMatrixArray[i2] * p * w.z + BoneMatrixArray[i3] * p * w.w;
        vec3 worldNormal = BoneMatrixArrayIT[i0] * g_Normals * w.x +
                           BoneMatrixArrayIT[i1] * g_Normals * w.y +
                           BoneMatrixArrayIT[i2] * g_Normals * w.z +
                           BoneMatrixArrayIT[i3] * g_Normals * w.w;
        p = WorldInverse * vec4(world.xyz, 1.0);
        // The view's rotation: the model-view with the world matrix undone.
        mat4 view = MVMatrix * WorldInverse;
        n = mat3(view[0].xyz, view[1].xyz, view[2].xyz) * worldNormal;
    }
    gl_Position = MVPMatrix * p;
    vPositionES = MVMatrix * p;
    vLightPos = LightPosition;
    vNormalES = n;
    g_vTexture0 = g_Texture0;
    vColors = g_Colors;
}
)";
