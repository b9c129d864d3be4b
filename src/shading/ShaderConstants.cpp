// Per-draw uniform feeding: the values a shape's shader type needs, taken from the shape's
// states for the pass, its world matrix, the camera of the pass and the camera's render target.
//
// This runs for every shape every frame, so it only reads locations found at build time,
// builds its matrices on the stack and allocates nothing. A location of -1 is either skipped or
// sent anyway (GL ignores -1); a state slot that is empty leaves its uniforms and the texture
// unit's binding as the last draw with this program left them.
#include <GLES2/gl2.h>

#include <cmath>
#include <iterator>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "math/Matrix3x3.h"
#include "math/Matrix4x4.h"
#include "render/Camera.h"
#include "render/RenderManager.h"
#include "render/RenderTarget.h"
#include "render/Shape3D.h"
#include "shading/CustomCapabilities.h"
#include "shading/Light.h"
#include "shading/LightState.h"
#include "shading/MaterialState.h"
#include "shading/ShaderState.h"
#include "texture/Texture2DState.h"

namespace {

// Shared by the steps for units 1, 2 and 3, so an error reported under this label does not tell
// which of the three raised it.
constexpr const char* kTexture1Check = "ShaderState::applyTexture1Data";
constexpr const char* kTag = "ShaderState";

// The cast is unchecked: the slot must hold a Texture2DState or nothing. An empty slot comes back
// as null, which the texture steps take as "send nothing".
Texture2DState* textureIn(Shape3D* shape, StateName slot, int pass) {
    return static_cast<Texture2DState*>(shape->getState(slot, pass));
}

// GLES2 accepts only GL_FALSE for the transpose argument, so the matrix has to be stored by
// columns already, the layout transform() reads.
void sendUvMatrix(GLint location, Texture2DState* texture) {
    const matrix4x4 uv = texture->getUvTransform().toMatrix4x4();
    glUniformMatrix4fv(location, 1, GL_FALSE, uv.m);
}

void sendTileFactors(GLint location, Texture2DState* texture) {
    glUniform2f(location, texture->getTileFactorx(), texture->getTileFactory());
}

// The sampler uniform takes the plain unit index, the activation the enum GL_TEXTURE0 + unit. The
// unit must be active before bindTexture(), because GL binds to whichever unit is active at that
// moment. With a shadow, both activation and binding go through it.
void bindToUnit(GLint samplerLocation, int unit, Texture2DState* texture, GlStateShadow* lean) {
    glUniform1i(samplerLocation, unit);
    if (lean != nullptr) {
        lean->activeTexture(GL_TEXTURE0 + unit);
    } else {
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    texture->bindTexture(lean);
}

// Null when the shape has no render manager; callers then talk to GL directly.
GlStateShadow* leanOf(const Shape3D* shape) {
    const RenderManager* renderManager = shape->getRenderManager();
    return renderManager != nullptr ? renderManager->activeShadow() : nullptr;
}

// view * (v, w), the xyz and w of the column-vector product.
vector4 transform(const matrix4x4& m, const vector3& v, float w) {
    // Row r of column c sits at e[4 * c + r], so e[12] to e[14] are the translation and w switches
    // it on or off. With a view that only moves by (0, 0, -5), the point (1, 2, 3) becomes (1, 2,
    // -2) for w = 1 and stays (1, 2, 3) for w = 0.
    const float* e = m.m;
    return vector4{e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12] * w,
                   e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13] * w,
                   e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14] * w,
                   e[3] * v.x + e[7] * v.y + e[11] * v.z + e[15] * w};
}

// With column vectors the right-hand factor applies first: object to world, then world to eye. The
// camera must not be null; callers test it beforehand.
matrix4x4 modelView(Shape3D* shape, Camera* camera) {
    return *camera->getViewMatrix() * *shape->getWorldTransform();
}

// transpose(inverse(upper-left 3x3 of mv)): takes normals to eye space also under non-uniform
// scales.
matrix3x3 normalMatrix(const matrix4x4& mv) {
    matrix3x3 inverse(mv);
    // The inverse is written back over its source; reading it out below as 0, 3, 6, 1, 4, 7, 2, 5,
    // 8 is the transposition. A model view that only scales x by 2 gives a matrix that scales the
    // normal's x by 0.5.
    inverseM3(inverse.m, inverse.m);
    const float* i = inverse.m;
    return matrix3x3({i[0], i[3], i[6], i[1], i[4], i[7], i[2], i[5], i[8]});
}

// The eye in world space. The view matrix's own translation (what Camera::getWorldPosition
// holds) is the world origin seen from the eye, not the eye: only the inverse view carries it.
const float* eyeWorldPosition(Camera* camera) {
    // Elements 12 to 14 are the translation column. The result points into the matrix and is no
    // copy; callers pass it straight to glUniform3fv, which reads three floats.
    return camera->getInverseWorldTransform()->m + 12;
}

// One step of a built-in type's feeding recipe.
void runFeedStep(ShaderState& state, FeedStep step, Shape3D* shape, Camera* camera, int pass) {
    // The camera is handed on untested, since the steps that take one do their own null test.
    switch (step) {
        case FeedStep::Texture0: state.applyTextureData(shape, pass); return;
        case FeedStep::Texture1: state.applyTexture1Data(shape, pass); return;
        case FeedStep::Texture2: state.applyTexture2Data(shape, pass); return;
        case FeedStep::Texture3: state.applyTexture3Data(shape, pass); return;
        case FeedStep::Material: state.applyMaterialData(shape, pass); return;
        case FeedStep::Lights: state.applyLightData(shape, camera, pass); return;
        case FeedStep::ModelView: state.applyModelViewData(shape, camera); return;
        case FeedStep::EnvMap: state.applyEnvMapData(shape, camera, pass); return;
        case FeedStep::Skinning: state.applySkinningData(shape); return;
    }
}

}  // namespace

// ---------------------------------------------------------------- dispatch

void ShaderState::setShaderConstants(Shape3D* shape, Camera* camera, int pass) {
    // The palettes are there but the program takes none: the mesh is drawn in its bind pose,
    // which looks like a scene that does not animate. Said once per shape.
    if (shape->hasBones() && !acceptsBones() && shape->firstDrawWithoutBones()) {
        // firstDrawWithoutBones() comes last in the condition, so it is not called for shapes
        // without bones or for programs that accept them.
        logw_impl(kTag,
                  "a shape with bones is drawn by a shader state that takes none: it shows its "
                  "bind pose (use PHONG_SKINNED, or CUSTOM with CUSTOM_BONES)");
    }
    // This branch has to come before the library lookup: builtInShader() returns null for CUSTOM,
    // and the draw would go out with nothing fed.
    if (shaderType == ShaderType::CUSTOM) {
        setCustomShaderConstants(shape, camera, pass);
        return;
    }
    // The unassigned types and anything without a row in the library have no program to feed.
    const BuiltInShader* shader = builtInShader(shaderType);
    if (shader == nullptr) return;
    const FeedRecipe& feeding = shader->feeding;
    for (int i = 0; i < feeding.stepCount; ++i) {
        runFeedStep(*this, feeding.steps[i], shape, camera, pass);
    }
    // The model-view, environment and skinning steps have no error check of their own, so the
    // recipes that contain them carry a tag and are checked here. Recipes with a null tag consist
    // of texture and material steps, which check themselves. A new recipe with an unchecked step
    // needs a tag too.
    if (feeding.checkTag != nullptr) drawErrorCheck(leanOf(shape), feeding.checkTag);
}

// makeCustomFeeds() adds at most one entry per table row and tests no bound while writing; this
// assertion is what keeps it inside customFeeds.
static_assert(std::size(kCustomCapabilities) <= ShaderState::kMaxCustomFeeds,
              "a custom state has room for a step per capability");

// Turns customFlags into a compact step list ahead of drawing, so that a draw walks only the steps
// it needs. The list is not derived again at draw time: it has to be rebuilt after the flags
// change. Steps run in the order of the capability table, not in that of the flag bits.
void ShaderState::makeCustomFeeds() {
    // Starting from zero lets the list be rebuilt without keeping steps of the previous flags.
    customFeedCount = 0;
    for (const CustomCapability& capability : kCustomCapabilities) {
        if ((customFlags & capability.flag) == 0 || capability.feed == CustomFeed::None) continue;
        customFeeds[customFeedCount++] = static_cast<uint8_t>(capability.feed);
    }
}

void ShaderState::setCustomShaderConstants(Shape3D* shape, Camera* camera, int pass) {
    const uint32_t flags = customFlags;
    for (int i = 0; i < customFeedCount; ++i) {
        switch (static_cast<CustomFeed>(customFeeds[i])) {
            case CustomFeed::None: break;
            case CustomFeed::Texture0: applyTextureData(shape, pass); break;
            case CustomFeed::Texture1: applyTexture1Data(shape, pass); break;
            case CustomFeed::Texture2: applyTexture2Data(shape, pass); break;
            case CustomFeed::Texture3: applyTexture3Data(shape, pass); break;
            case CustomFeed::ModelView:
                // Without a camera only this step is skipped; the loop goes on, so textures and
                // material are still fed.
                if (camera != nullptr) {
                    const matrix4x4 mv = modelView(shape, camera);
                    glUniformMatrix4fv(locations.mvMatrixLoc, 1, GL_FALSE, mv.m);
                    // The normal matrix costs a 3x3 inversion, so it is worked out only for
                    // programs with the flag. It reuses mv, which keeps positions and normals in
                    // the same eye space.
                    if (flags & CUSTOM_MVIT_MATRIX) {
                        glUniformMatrix3fv(locations.mvitMatrixLoc, 1, GL_FALSE,
                                           normalMatrix(mv).m);
                    }
                }
                break;
            case CustomFeed::Material: applyMaterialData(shape, pass); break;
            case CustomFeed::EyePosition:
                if (camera != nullptr) {
                    glUniform3fv(locations.eyePositionLoc, 1, eyeWorldPosition(camera));
                }
                break;
            case CustomFeed::Lights: applyLightData(shape, camera, pass); break;
        }
    }
    // The matrix and eye sends have no check of their own; an error they raised must surface
    // here, not be taken for the first custom uniform's and disable it. A lean draw leaves it
    // to the end of its span unless custom uniforms follow, whose checks decide their fate.
    if (customUniforms.empty()) {
        drawErrorCheck(leanOf(shape), "ShaderState::setCustomShaderConstants");
    } else {
        glErrorCheck("ShaderState::setCustomShaderConstants");
    }
    // Custom uniforms go last, after the check above has consumed errors left by the built-in
    // sends.
    applyCustomUniforms();
}

// ---------------------------------------------------------------- texture steps

void ShaderState::applyTextureData(Shape3D* shape, int pass) {
    Texture2DState* texture = textureIn(shape, STATE_TEXTURE0, pass);
    if (texture == nullptr) return;
    // Unit 2's step writes this same uniform. With both slots filled, the composite recipe runs
    // unit 2 before unit 0 and ends with this matrix, while the composite mask recipe runs them
    // the other way round and ends with unit 2's.
    if (locations.uvMatrixLoc != -1) sendUvMatrix(locations.uvMatrixLoc, texture);
    GlStateShadow* lean = leanOf(shape);
    bindToUnit(locations.sampler0Loc, 0, texture, lean);
    // Location 0 is a real location: only -1 means absent.
    if (locations.tile0Loc != -1) sendTileFactors(locations.tile0Loc, texture);
    drawErrorCheck(lean, "ShaderState::applyTextureData");
}

void ShaderState::applyTexture1Data(Shape3D* shape, int pass) {
    Texture2DState* texture = textureIn(shape, STATE_TEXTURE1, pass);
    if (texture == nullptr) return;
    GlStateShadow* lean = leanOf(shape);
    bindToUnit(locations.sampler1Loc, 1, texture, lean);
    // tileLoc is shared with unit 2's step, whereas unit 0 has a location of its own, tile0Loc. No
    // test for -1 is needed, as GL drops the call.
    sendTileFactors(locations.tileLoc, texture);
    if (locations.shadowOffsetLoc != -1) {
        glUniform2f(locations.shadowOffsetLoc, texture->getShadowOffsetx(),
                    texture->getShadowOffsety());
    }
    drawErrorCheck(lean, kTexture1Check);
}

void ShaderState::applyTexture2Data(Shape3D* shape, int pass) {
    Texture2DState* texture = textureIn(shape, STATE_TEXTURE2, pass);
    if (texture == nullptr) return;
    GlStateShadow* lean = leanOf(shape);
    bindToUnit(locations.sampler2Loc, 2, texture, lean);
    if (locations.uvMatrixLoc != -1) sendUvMatrix(locations.uvMatrixLoc, texture);
    // Overwrites the factors unit 1 may have sent, or is overwritten by them, depending on the
    // order of the recipe.
    sendTileFactors(locations.tileLoc, texture);
    drawErrorCheck(lean, kTexture1Check);
}

void ShaderState::applyTexture3Data(Shape3D* shape, int pass) {
    Texture2DState* texture = textureIn(shape, STATE_TEXTURE3, pass);
    if (texture == nullptr) return;
    GlStateShadow* lean = leanOf(shape);
    bindToUnit(locations.sampler3Loc, 3, texture, lean);
    // Unit 3 sends its sheen offset only; its texture's UV transform and tile factors are not
    // read.
    glUniform2f(locations.plastoOffsetLoc, texture->getSheenOffsetx(), texture->getSheenOffsety());
    drawErrorCheck(lean, kTexture1Check);
}

// ---------------------------------------------------------------- material and lights

void ShaderState::applyMaterialData(Shape3D* shape, int pass) {
    const auto* material = static_cast<MaterialState*>(shape->getState(STATE_MATERIAL, pass));
    // Stand for a shape without a material: opaque white and a shininess of 1. They are sent like
    // real values, so the last shape's material does not linger in the program.
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* ambient = kWhite;
    const float* specular = kWhite;
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shininess = 1.0f;
    if (material != nullptr) {
        ambient = material->getAmbientColor();
        specular = material->getSpecularColor();
        const float* d = material->getDiffuseColor();
        diffuse[0] = d[0];
        diffuse[1] = d[1];
        diffuse[2] = d[2];
        // The fourth component is the material's alpha, not part of its diffuse colour: colour
        // (0.2, 0.4, 0.6) with alpha 0.5 is sent as (0.2, 0.4, 0.6, 0.5).
        diffuse[3] = material->getAlpha();
        shininess = material->getShininess();
    }
    // applyLightData() tests the same location before it writes the ambient colour and shininess.
    // Only one of the two steps therefore writes them for a given program, and their order does
    // not matter; changing one test means changing the other.
    if (locations.materialLoc != -1) {
        // Built-in programs: their ambient colour and shininess belong to the light.
        glUniform4fv(locations.materialLoc, 1, diffuse);
    } else {
        if (locations.ambientColorLoc != -1) glUniform3fv(locations.ambientColorLoc, 1, ambient);
        if (locations.diffuseColorLoc != -1) glUniform4fv(locations.diffuseColorLoc, 1, diffuse);
        if (locations.specularColorLoc != -1) glUniform3fv(locations.specularColorLoc, 1, specular);
        if (locations.shininessLoc != -1) glUniform1f(locations.shininessLoc, shininess);
    }
    drawErrorCheck(leanOf(shape), "ShaderState::applyMaterialData");
}

void ShaderState::applyLightData(Shape3D* shape, Camera* camera, int pass) {
    const auto* lights = static_cast<LightState*>(shape->getState(STATE_LIGHTS, pass));
    // Without a light state or a camera nothing is sent, the scene's ambient colour included, and
    // the program keeps its previous light values.
    if (lights != nullptr && camera != nullptr) {
        if (locations.sceneAmbientColorLoc != -1) {
            RenderTarget* target = camera->getRenderTarget();
            if (target != nullptr)
                glUniform3fv(locations.sceneAmbientColorLoc, 1, target->getAmbientColor());
        }
        const matrix4x4& view = *camera->getViewMatrix();
        // Entries below the count must not be null, as they are dereferenced without a test.
        const int count = lights->getNumLights() < kMaxLights ? lights->getNumLights() : kMaxLights;
        for (int i = 0; i < count; ++i) {
            const Light* light = lights->getLight(i);
            // The light's id, not its place in the list, picks the uniforms: a light with id n
            // fills lightDefs[n] wherever it stands. Two lights with the same id write the same
            // uniforms and the later one wins. The range test keeps the index inside the array.
            const int id = light->getId();
            if (id < 0 || id >= kMaxLights) continue;
            const LightShaderDefs& defs = locations.lightDefs[id];

            const LightType type = light->getLightType();
            if (type == LIGHT_SPOT) {
                if (const float* falloff = light->getFalloff()) {
                    // The angle is in radians and goes out as its cosine, which compares directly
                    // with a dot product of unit vectors: 0.5236 (30 degrees) is sent as about
                    // 0.866.
                    if (defs.falloffAngle != -1) glUniform1f(defs.falloffAngle, cosf(falloff[0]));
                    if (defs.falloffExponent != -1) glUniform1f(defs.falloffExponent, falloff[1]);
                }
            }
            if (type == LIGHT_POINT || type == LIGHT_SPOT) {
                // Spots take this branch as well, after their falloff. When the light has no
                // attenuation array, the three uniforms keep their old values.
                if (const float* attenuation = light->getAttenuation()) {
                    if (defs.constantAttenuation != -1) {
                        glUniform1f(defs.constantAttenuation, attenuation[0]);
                    }
                    if (defs.linearAttenuation != -1) {
                        glUniform1f(defs.linearAttenuation, attenuation[1]);
                    }
                    if (defs.quadraticAttenuation != -1) {
                        glUniform1f(defs.quadraticAttenuation, attenuation[2]);
                    }
                }
            } else if (type != LIGHT_DIRECTIONAL) {
                // Directional lights pass on without attenuation; other types skip the rest of the
                // loop body, the visible flag included.
                continue;
            }

            if (defs.direction != -1) {
                // A w of 0 leaves the camera's translation out, since a direction only turns with
                // the view.
                const vector4 d = transform(view, light->getWorldDirection(), 0.0f);
                const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w);
                // A zero direction would divide by zero and send NaN; a scale of 1 sends the zero
                // vector instead. Under an identity view, (0, -2, 0) has length 2 and scale 0.5
                // and is sent as (0, 1, 0).
                const float scale = length != 0.0f ? 1.0f / length : 1.0f;
                // Towards the light, not along its beam.
                glUniform3f(defs.direction, -d.x * scale, -d.y * scale, -d.z * scale);
            }
            if (defs.position != -1) {
                const vector4 p = transform(view, light->getWorldPosition(), 1.0f);
                glUniform4f(defs.position, p.x, p.y, p.z, 1.0f);
            }
            // What the program declares decides here, not the type of the light: a directional
            // light also sends its position if there is a location for it.
            if (defs.direction != -1 || defs.position != -1) {
                glUniform3fv(defs.color, 1, light->getColor());
                if (locations.materialLoc != -1) {
                    // These two locations are not per light, so with several lights the last one
                    // processed sets them for the whole draw.
                    glUniform3fv(locations.ambientColorLoc, 1, light->getAmbientColor());
                    glUniform1f(locations.shininessLoc, light->getSpecCoef());
                }
            }
            // A hidden light still sends its colour and geometry; the flag leaves it to the
            // program to drop the light.
            if (defs.visible != -1) glUniform1i(defs.visible, light->isVisible() ? 1 : 0);
        }
    }
    drawErrorCheck(leanOf(shape), "ShaderState::applyLightData");
}

// ---------------------------------------------------------------- matrices

void ShaderState::applyModelViewData(Shape3D* shape, Camera* camera) {
    if (camera == nullptr) return;
    const matrix4x4 mv = modelView(shape, camera);
    glUniformMatrix4fv(locations.mvMatrixLoc, 1, GL_FALSE, mv.m);
    // Sent without testing for -1; unlike the custom step, the normal matrix is worked out on each
    // call.
    glUniformMatrix3fv(locations.mvitMatrixLoc, 1, GL_FALSE, normalMatrix(mv).m);
    glUniform3fv(locations.eyePositionLoc, 1, eyeWorldPosition(camera));
}

void ShaderState::applyEnvMapData(Shape3D* shape, Camera* camera, int pass) {
    // Keeping only the 3x3 part drops the translation. This matrix needs no camera, so it goes out
    // before the null test.
    const matrix3x3 model(*shape->getWorldTransform());
    glUniformMatrix3fv(locations.modelMatrixLoc, 1, GL_FALSE, model.m);
    if (camera == nullptr) return;
    const vector3 light = getLightData(shape, pass);
    const matrix4x4 inverseViewProjection = camera->getViewProjectionMatrix()->inverse();
    // With w = 0 the inverse's translation column has no part in the result, and no division by w
    // follows. The zero vector from getLightData() stays zero and is sent as such.
    const vector4 eye = transform(inverseViewProjection, light, 0.0f);
    glUniform3f(locations.eyePosModelLoc, eye.x, eye.y, eye.z);
}

void ShaderState::applySkinningData(Shape3D* shape) {
    glUniformMatrix4fv(locations.worldInverseLoc, 1, GL_FALSE, shape->getInverseWorldMatrix().m);
    // Uniform values stay with the program between draws. Without this reset, a draw that has no
    // palettes would inherit the count of the last skinned one and blend by a palette that is not
    // its own.
    glUniform1i(locations.boneCountLoc, 0);
}

// Answers with a position only when the state holds exactly one light: none, or two and more, give
// the zero vector. Callers cannot tell that from a light placed at the origin.
vector3 ShaderState::getLightData(Shape3D* shape, int pass) {
    const auto* lights = static_cast<LightState*>(shape->getState(STATE_LIGHTS, pass));
    if (lights == nullptr || lights->getNumLights() != 1) return vector3{0.0f, 0.0f, 0.0f};
    const Light* light = lights->getLight(0);
    const LightType type = light->getLightType();
    if (type != LIGHT_DIRECTIONAL && type != LIGHT_POINT && type != LIGHT_SPOT) {
        return vector3{0.0f, 0.0f, 0.0f};
    }
    return light->getWorldPosition();
}
