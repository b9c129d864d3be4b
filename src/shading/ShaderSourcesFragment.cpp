// Fragment texts of the shader library. Samplers keep GLSL ES's fragment default (lowp); the
// lit texts hold texture samples and the combined colour in lowp, the composites keep every
// intermediate at highp because their layers are added before they are clamped.
#include "shading/ShaderLibrary.h"

// ---------------------------------------------------------------- unlit

const char gFragmentShaderColorNoLit[] = R"(
precision mediump float;
uniform sampler2D BaseTexture;
uniform mediump vec4 Material;
varying vec4 g_vVSColor;
varying vec2 g_vTexture0;
void main() {
    gl_FragColor = texture2D(BaseTexture, g_vTexture0) * g_vVSColor * Material;
}
)";

// Opacity from luminance: white is opaque, black transparent (the weights sum to 1).
const char gFragmentShaderColorNoLitAlphaDesat[] = R"(
precision mediump float;
uniform sampler2D BaseTexture;
uniform vec4 Material;
varying vec4 g_vVSColor;
varying vec2 g_vTexture0;
void main() {
    vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec4 col = t;
    col.a = dot(t.rgb, vec3(0.3, 0.59, 0.11));
    gl_FragColor = col * g_vVSColor * Material;
}
)";

const char gFragmentShaderColorNoLitAlphaDesatModulate[] = R"(
precision mediump float;
uniform sampler2D BaseTexture;
uniform vec4 Material;
varying vec4 g_vVSColor;
varying vec2 g_vTexture0;
void main() {
    vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec4 col = t;
    col.a = 1.0 - dot(t.rgb, vec3(0.3, 0.59, 0.11));
    gl_FragColor = col * g_vVSColor * Material;
}
)";

// The material brightens instead of tinting; its alpha still scales the texel's.
const char gFragmentShaderColorNoLitAdd[] = R"(
precision mediump float;
uniform sampler2D BaseTexture;
uniform mediump vec4 Material;
varying vec4 g_vVSColor;
varying vec2 g_vTexture0;
void main() {
    vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec4 col;
    col.rgb = t.rgb + Material.rgb;
    col.a = t.a * Material.a;
    gl_FragColor = col * g_vVSColor;
}
)";

const char gFragmentShaderColorNoLitNoMaterial[] = R"(
precision lowp float;
uniform sampler2D BaseTexture;
varying vec2 g_vTexture0;
void main() {
    gl_FragColor = texture2D(BaseTexture, g_vTexture0);
}
)";

const char gFragmentShaderColorNoLitNoTexture[] = R"(
precision mediump float;
uniform mediump vec4 Material;
varying vec4 g_vVSColor;
void main() {
    gl_FragColor = g_vVSColor * Material;
}
)";

// ---------------------------------------------------------------- nine-patch

const char gFragmentShaderNinePatchDefault[] = R"(
uniform sampler2D BaseTexture;
uniform highp vec4 Material;
varying mediump vec2 g_vTexture0;
void main() {
    gl_FragColor = texture2D(BaseTexture, g_vTexture0) * Material;
}
)";

const char gFragmentNinePatchNoTexture[] = R"(
precision highp float;
uniform highp vec4 Material;
varying highp vec4 vColors;
void main() {
    gl_FragColor = vColors * Material;
}
)";

// A top layer over the tinted base, both at the panel's coordinate; the base decides opacity.
const char gFragmentShaderNinePatchPanel[] = R"(
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
uniform highp vec4 Material;
varying mediump vec2 g_vTexture0;
void main() {
    mediump vec4 base = texture2D(BaseTexture, g_vTexture0) * vec4(Material.rgb, 1.0);
    mediump vec4 top = texture2D(envMap, g_vTexture0);
    mediump vec4 result = top * top.a + base * (1.0 - top.a);
    result.a = base.a * Material.a;
    gl_FragColor = result;
}
)";

// ---------------------------------------------------------------- per-pixel lit

// The ambient colour enters the diffuse term and is added again to it, and the light colour
// tints the sum once more: kept as the look was designed.
const char gFragmentShaderPhong[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform highp vec4 Material;
uniform vec3 ambientColor;
uniform highp float cShininess;
uniform lowp vec3 LightColor;
varying lowp vec2 g_vTexture0;
varying highp vec4 vPositionES;
varying highp vec4 vLightPos;
varying highp vec3 vNormalES;
void main() {
    lowp vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec3 n = normalize(vNormalES);
    vec3 p = vPositionES.xyz;
    vec3 L = normalize(vLightPos.xyz - p);
    vec3 E = -normalize(p);
    float NdotL = max(dot(n, L), 0.0);
    vec3 D = NdotL * LightColor + ambientColor;
    vec3 S = vec3(0.0);
    if (NdotL > 0.0) {
        vec3 H = normalize(L + E);
        S = vec3(pow(max(dot(n, H), 0.0), cShininess));
    }
    lowp vec3 rgb = t.rgb * (D + ambientColor) + S;
    gl_FragColor = vec4(rgb * LightColor * Material.rgb, t.a * Material.a);
}
)";

// The second texture masks the highlight.
const char gFragmentShaderPhongSpecMask[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
uniform highp vec4 Material;
uniform vec3 ambientColor;
uniform highp float cShininess;
uniform lowp vec3 LightColor;
varying lowp vec2 g_vTexture0;
varying highp vec4 vPositionES;
varying highp vec4 vLightPos;
varying highp vec3 vNormalES;
void main() {
    lowp vec4 t = texture2D(BaseTexture, g_vTexture0);
    lowp vec4 m = texture2D(envMap, g_vTexture0);
    vec3 n = normalize(vNormalES);
    vec3 p = vPositionES.xyz;
    vec3 L = normalize(vLightPos.xyz - p);
    vec3 E = -normalize(p);
    float NdotL = max(dot(n, L), 0.0);
    vec3 D = vec3(NdotL);
    vec3 S = vec3(0.0);
    if (NdotL > 0.0) {
        vec3 H = normalize(L + E);
        S = vec3(pow(max(dot(n, H), 0.0), cShininess));
    }
    lowp vec3 rgb = t.rgb * (D + ambientColor) + S * m.rgb;
    gl_FragColor = vec4(rgb, t.a) * vec4(LightColor, 1.0) * Material;
}
)";

// Distance attenuation scaled so that a surface 100 units from the light gets factor 1.
const char gFragmentShaderPPAtten[] = R"(
precision mediump float;
uniform sampler2D BaseTexture;
uniform lowp vec3 LightColor;
uniform mediump vec4 Material;
varying lowp vec2 g_vTexture0;
varying highp vec4 vPositionES;
varying highp vec4 vLightPos;
varying highp vec3 vNormalES;
void main() {
    lowp vec4 t = texture2D(BaseTexture, g_vTexture0);
    highp float d = length((vPositionES - vLightPos).xyz);
    highp float a = 1.0 / (d * 0.01);
    vec3 L = normalize((vLightPos - vPositionES).xyz);
    float NdotL = max(dot(normalize(vNormalES), L), 0.0);
    lowp vec4 col = t * a * (vec4(2.0, 3.0, 3.0, 1.0) * NdotL + vec4(0.3, 0.3, 0.3, 0.0));
    gl_FragColor = col * vec4(LightColor, 1.0) * Material;
}
)";

// ---------------------------------------------------------------- per-vertex lit

const char gFragmentShaderPerVertex[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform highp vec4 Material;
varying lowp vec2 g_vTexture0;
varying highp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    lowp vec4 t = texture2D(BaseTexture, g_vTexture0);
    lowp vec4 col = vec4(t.rgb * DiffuseLight + SpecularLight, t.a);
    gl_FragColor = col * Material * vColors;
}
)";

const char gFragmentShaderPerVertexNoColor[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform highp vec4 Material;
varying lowp vec2 g_vTexture0;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    lowp vec4 t = texture2D(BaseTexture, g_vTexture0);
    lowp vec4 col = vec4(t.rgb * DiffuseLight + SpecularLight, t.a);
    gl_FragColor = col * Material;
}
)";

const char gFragmentShaderSpecMaskPerVertex[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
uniform highp vec4 Material;
varying lowp vec2 g_vTexture0;
varying highp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    lowp vec4 t = texture2D(BaseTexture, g_vTexture0);
    lowp vec4 m = texture2D(envMap, g_vTexture0);
    lowp vec4 col = vec4(t.rgb * DiffuseLight + SpecularLight * m.rgb, t.a);
    gl_FragColor = col * Material * vColors;
}
)";

// The light changes only how opaque the surface is.
const char gFragmentShaderPerVertexAlphaLight[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform highp vec4 Material;
varying lowp vec2 g_vTexture0;
varying highp float magnitude;
void main() {
    lowp vec4 t = texture2D(BaseTexture, g_vTexture0);
    gl_FragColor = t * (Material + vec4(0.0, 0.0, 0.0, magnitude));
}
)";

// A tinted top layer over the base, lit per vertex; the material's red channel sets the
// panel's opacity.
const char gFragmentShaderQuadPanel[] = R"(
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
uniform highp vec4 Material;
varying mediump vec2 g_vTexture0;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    lowp vec4 base = texture2D(BaseTexture, g_vTexture0);
    lowp vec4 top = texture2D(envMap, g_vTexture0) * Material;
    lowp vec4 col = top * top.a + base * (1.0 - top.a);
    highp vec4 result = col * vec4(DiffuseLight, 1.0) + vec4(SpecularLight, 0.0);
    result.a = result.a * Material.r;
    gl_FragColor = result;
}
)";

// ---------------------------------------------------------------- composites

// Base, content, drop shadow, specular mask and sheen in one pass. The content texture is also
// the shadow's source, read at the shifted coordinate; where it casts a shadow the highlight
// is halved.
const char gFragmentShaderCompositPerVertexDropShadow[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
uniform sampler2D MaskMap;
uniform sampler2D Plasto;
uniform highp vec4 Material;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec2 g_vTexture2;
varying highp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
varying highp vec2 plastooff;
void main() {
    vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec4 mask = texture2D(MaskMap, g_vTexture0);
    vec4 content = texture2D(envMap, g_vTexture1) * vec4(DiffuseLight, 1.0)
                   + vec4(SpecularLight, 0.0);
    vec4 shadow = texture2D(envMap, g_vTexture2);
    vec4 sheen = texture2D(Plasto, g_vTexture0) * plastooff.y;
    vec3 specMask = SpecularLight * mask.rgb;
    vec3 margin = sheen.rgb * sheen.a + (1.0 - sheen.a) * t.rgb;
    vec3 colour;
    if (shadow.a > 0.0) {
        colour = margin * DiffuseLight + specMask * 0.5;
    } else {
        colour = margin * DiffuseLight + specMask;
    }
    vec4 result = content * content.a + (1.0 - content.a) * vec4(colour, 1.0);
    result.a = t.a + content.a + specMask.r;
    gl_FragColor = result * Material * vColors;
}
)";

// The mask's red channel gates the content, its blue channel the highlight.
const char gFragmentShaderCompositPerVertexDropShadowMask[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
uniform sampler2D MaskMap;
uniform highp vec4 Material;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec2 g_vTexture2;
varying highp vec4 vColors;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec4 mask = texture2D(MaskMap, g_vTexture0);
    vec4 content = texture2D(envMap, g_vTexture1) * vec4(DiffuseLight, 1.0)
                   + vec4(SpecularLight, 0.0) * vColors;
    content.a = content.a * mask.r;
    vec3 specMask = SpecularLight * mask.b;
    vec3 colour = t.rgb * DiffuseLight + specMask;
    vec4 result = content * content.a + (1.0 - content.a) * vec4(colour, 1.0);
    result.a = t.a + content.a + specMask.r;
    gl_FragColor = result * Material;
}
)";

// Where the content texture has any coverage it replaces the lit base, unlit.
const char gFragmentShaderCompositPerVertexLighting[] = R"(
precision highp float;
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
uniform highp vec4 Material;
varying highp vec2 g_vTexture0;
varying highp vec2 g_vTexture1;
varying highp vec3 DiffuseLight;
varying highp vec3 SpecularLight;
void main() {
    vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec4 content = texture2D(envMap, g_vTexture1);
    vec4 result = t * vec4(DiffuseLight, 1.0) + vec4(SpecularLight, 1.0);
    if (content.a > 0.0) {
        result = content * content.a + (1.0 - content.a) * t + vec4(SpecularLight, 1.0);
    }
    result.a = t.a + content.a;
    gl_FragColor = result * Material;
}
)";

// ---------------------------------------------------------------- sphere map

// The reflection's xy runs from -1 to 1 across the environment map.
const char gFragmentShaderSphereMap[] = R"(
precision mediump float;
uniform sampler2D BaseTexture;
uniform sampler2D envMap;
varying vec2 g_vTexture0;
varying vec2 g_vTexture1;
varying vec4 g_vColor;
void main() {
    vec4 t = texture2D(BaseTexture, g_vTexture0);
    vec4 env = texture2D(envMap, g_vTexture1 * 0.5 + 0.5);
    vec4 result = clamp(t + env, 0.0, 1.0) * g_vColor;
    result.a = t.a;
    gl_FragColor = result;
}
)";
