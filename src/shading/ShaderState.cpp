/*
 * Builds a GL program when its state goes live, binds it for drawing and gives it up when the
 * state stops being live. Going live picks the texts, either the state's own copies for a custom
 * shader or the library's for a built-in one, then tries the binary cache before compiling from
 * source, and finally records where the program's inputs sit. Program name 0 is the shared sign
 * for having no program: failed builds yield it and drawing then binds nothing. The context link
 * has to be joined before a build and left after the deletes, because the deletes travel through
 * it.
 */
#include "shading/ShaderState.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "render/RenderManager.h"
#include "shading/CustomCapabilities.h"

namespace {

constexpr const char* kTag = "ShaderState";
// Compile errors are reported under a tag of their own, apart from the build's progress.
constexpr const char* kCompileTag = "ShaderMaterialState";

void copyPath(char (&out)[ShaderState::kBinaryPathSize], const char* path) {
    // Passing a null pointer to %s is undefined, so a missing path is stored as an empty string.
    if (path == nullptr) path = "";
    // Cut, not refused: the first 1023 characters still name a usable file.
    snprintf(out, sizeof out, "%s", path);
}

// Null comes back both for null text and for a failed allocation; buildForLive treats the two
// alike and builds nothing.
std::unique_ptr<char[]> copyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t size = strlen(text) + 1;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size]);
    if (copy) memcpy(copy.get(), text, size);
    return copy;
}

}  // namespace

// No GL call is made in either constructor, so a state can be created before there is a context;
// the program waits for setLive.
ShaderState::ShaderState(const char* path) {
    copyPath(binaryPath, path);
}

ShaderState::ShaderState(const char* vertexText, const char* fragmentText, long flags,
                         const char* path)
    : shaderType(ShaderType::CUSTOM),
      customFlags(static_cast<uint32_t>(flags)),
      mOwnedVertexSource(copyText(vertexText)),
      mOwnedFragmentSource(copyText(fragmentText)) {
    copyPath(binaryPath, path);
    // The public source pointers are views of the owned copies. They must be set again whenever a
    // copy is replaced, as modifySource does.
    vertexSource = mOwnedVertexSource.get();
    fragmentSource = mOwnedFragmentSource.get();
    makeCustomFeeds();
}

ShaderState::~ShaderState() {
    // The deletes need the link, so it is left afterwards. If the state was already taken out of
    // use, the names are 0 by now and nothing is deleted twice.
    deleteProgram();
    mContextLink.leave();
    // The text grows through realloc, so it is released with free and not with delete.
    free(lastCompileError);
}

// ---------------------------------------------------------------- lifecycle

void ShaderState::setLive(bool live, RenderManager* renderManager) {
    // A stray non-live call on a state nobody made live must not wrap the user count.
    if (!live && mUseCount == 0) return;
    // Before the user count: a call without a context must leave the state as it was.
    if (live && RenderManager::refusedWithoutContext(kTag, "not made live")) return;
    if (renderManager != nullptr) renderManager->enterGlThreadCall(kTag);
    // Everything below runs just for calls that liveCheck lets through; a further user of a state
    // that is already live must not build a second program.
    if (!liveCheck(live)) return;
    State::setLive(live, renderManager);
    if (live) {
        mLostWithContext = false;
        // Joined before the build, so that the names created next already have a context group to
        // be deleted through. Without a manager the link is joined with null.
        mContextLink.join(renderManager != nullptr ? &renderManager->contextGroup() : nullptr);
        buildForLive();
        glErrorCheck("ShaderState::setLive(true)");
    } else {
        // Same order as in the destructor: hand the names over while the link still stands, then
        // leave it.
        deleteProgram();
        mContextLink.leave();
    }
}

void ShaderState::buildForLive() {
    if (shaderType == ShaderType::CUSTOM) {
        // Either copy may be null, from null text or a failed allocation. Going live still counts
        // as done, but without a program.
        if (!mOwnedVertexSource || !mOwnedFragmentSource) {
            loge_impl(kTag, "custom shader has no source, no program built");
            return;
        }
        program = createProgram(mOwnedVertexSource.get(), mOwnedFragmentSource.get());
        return;
    }
    const BuiltInShader* shader = builtInShader(shaderType);
    if (shader == nullptr) {
        loge_impl(kTag, "Support for shader not implemented %d\n", shaderType);
        return;
    }
    // A failed build returns 0, which is stored as it is; preDraw checks for that value.
    program = createProgram(shader->vertexSource, shader->fragmentSource);
}

void ShaderState::modifySource(const char* newVertexSource, const char* newFragmentSource,
                               long flags, RenderManager* renderManager) {
    // Rebuilt in place rather than through setLive(false)/setLive(true): with more than one user
    // that pair would not reach the transitions and leave the state without a program.
    const bool wasLive = mUseCount > 0;
    if (wasLive) {
        State::setLive(false, renderManager);
        deleteProgram();
    }
    // The copy is made before the assignment frees the old text, so passing this state's current
    // vertexSource back in still reads a living string.
    mOwnedVertexSource = copyText(newVertexSource);
    mOwnedFragmentSource = copyText(newFragmentSource);
    vertexSource = mOwnedVertexSource.get();
    fragmentSource = mOwnedFragmentSource.get();
    customFlags = static_cast<uint32_t>(flags);
    // Runs after customFlags has its new value, since the flags describe which inputs the new
    // texts use.
    makeCustomFeeds();
    program = 0;
    vertexShader = 0;
    fragmentShader = 0;
    shaderType = ShaderType::CUSTOM;
    // A state that is not live just keeps the new texts; the next setLive(true) compiles them.
    if (wasLive) {
        State::setLive(true, renderManager);
        buildForLive();
        glErrorCheck("ShaderState::setLive(true)");
    }
}

void ShaderState::forgetContext() {
    // The names are dropped without GL deletes because they went with their context; in a new
    // context the same numbers could belong to other objects.
    program = 0;
    vertexShader = 0;
    fragmentShader = 0;
    mLive = false;
    mLostWithContext = true;
    // With the count back at 0 the next setLive(true) starts afresh and builds again, and a late
    // setLive(false) returns at once.
    mUseCount = 0;
    resetLocations();
}

void ShaderState::preDraw() {
    // Without a program the one bound earlier stays bound.
    if (program == 0) return;
    // An active shadow gets the bind in place of the direct glUseProgram, so that its record of
    // the current program matches GL.
    if (GlStateShadow* lean = GlStateShadow::active()) {
        lean->useProgram(program);
        return;
    }
    glUseProgram(program);
    glErrorCheck("ShaderState::preDraw()");
}

void ShaderState::deleteProgram() {
    // Through the link: from a thread without the program's context the deletes wait for it.
    const GLuint shaders[2] = {vertexShader, fragmentShader};
    mContextLink.deleteNames(GlNameKind::Shader, shaders, 2);
    mContextLink.deleteNames(GlNameKind::Program, &program, 1);
    // Cleared after the names were handed over, since the program is passed by address. A second
    // call then passes zeros.
    vertexShader = 0;
    fragmentShader = 0;
    program = 0;
}

// ---------------------------------------------------------------- build

GLuint ShaderState::createProgram(const char* vertexText, const char* fragmentText) {
    vertexSource = vertexText;
    fragmentSource = fragmentText;
    // The error text describes the latest build alone, so the previous one is dropped before
    // either way of building starts.
    free(lastCompileError);
    lastCompileError = nullptr;

    bool announceSourceBuild = true;
    // The cache gets first try and 0 means it gave no program. It can also change the flag that
    // decides whether the source build is logged.
    GLuint result = buildFromCache(vertexText, fragmentText, &announceSourceBuild);
    if (result == 0) result = buildFromSource(vertexText, fragmentText, announceSourceBuild);
    if (result == 0) return 0;

    // Must come before the lookups, or it would wipe them. The lookups take the name from result
    // because the program field is not assigned until the caller gets it back.
    resetLocations();
    if (shaderType != ShaderType::CUSTOM) {
        // These six are asked of each built-in shader, and its table entry adds the rest. An input
        // the program does not use gets -1, which GL ignores on uniform uploads.
        lookUpBuiltIn(result, BuiltInInput::Position);
        lookUpBuiltIn(result, BuiltInInput::Texture0);
        lookUpBuiltIn(result, BuiltInInput::Normals);
        lookUpBuiltIn(result, BuiltInInput::Colors);
        lookUpBuiltIn(result, BuiltInInput::MVPMatrix);
        lookUpBuiltIn(result, BuiltInInput::Tile1);
    }
    glErrorCheck("ShaderState::createProgram common attributes");
    if (shaderType == ShaderType::CUSTOM) {
        mapCustomShaderAttributes(result);
    } else if (const BuiltInShader* shader = builtInShader(shaderType)) {
        for (int i = 0; i < shader->lookupCount; ++i) lookUpBuiltIn(result, shader->lookups[i]);
        if (shader->checkTag != nullptr) glErrorCheck(shader->checkTag);
    } else {
        loge_impl(kTag, "Support for shader not implemented %d\n", shaderType);
    }
    // Applies to built-in and custom programs alike. Skipping -1 matters: a built-in uniform
    // without a location would otherwise match the search.
    if (locations.boneMatrixArrayLoc != -1) {
        locations.boneMatrixArraySize = uniformArraySize(result, locations.boneMatrixArrayLoc);
    }
    return result;
}

// GL takes an upload longer than the array and drops the rest without an error, so the size is
// asked once here for the draw to tell a batch that does not fit.
GLint ShaderState::uniformArraySize(GLuint programName, GLint location) {
    GLint uniforms = 0;
    glGetProgramiv(programName, GL_ACTIVE_UNIFORMS, &uniforms);
    // Longer names are cut, and a cut name finds no location: those uniforms are not ours.
    char name[256];
    for (GLint i = 0; i < uniforms; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(programName, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        // Compared by location and not by name, because GL may report an array as name[0]. The
        // size counts elements: an array of 8 matrices gives at most 8, not 32 columns.
        if (glGetUniformLocation(programName, name) == location) return size;
    }
    return 0;
}

GLuint ShaderState::buildFromSource(const char* vertexText, const char* fragmentText,
                                    bool announce) {
    if (announce) loge_impl(kTag, "compiling shader as source type: %d", shaderType);
    // Both halves are compiled before either result is checked, so one failed build reports the
    // errors of both texts.
    fragmentShader = loadShader(GL_FRAGMENT_SHADER, fragmentText);
    vertexShader = loadShader(GL_VERTEX_SHADER, vertexText);
    if (vertexShader == 0) loge_impl(kTag, "VERTEX SHADER FAILED");
    if (fragmentShader == 0) loge_impl(kTag, "PIXEL SHADER FAILED\n");
    if (vertexShader == 0 || fragmentShader == 0) {
        // The half that compiled is of no use without the other.
        discardShaders();
        return 0;
    }
    GLuint result = glCreateProgram();
    if (result == 0) {
        loge_impl(kTag, "create program failed");
        discardShaders();
        return 0;
    }
    glAttachShader(result, vertexShader);
    glAttachShader(result, fragmentShader);
    glLinkProgram(result);
    GLint linked = GL_FALSE;
    glGetProgramiv(result, GL_LINK_STATUS, &linked);
    // On success the shader names stay in their fields, to be deleted together with the program.
    if (linked == GL_TRUE) return result;

    GLint logLength = 0;
    glGetProgramiv(result, GL_INFO_LOG_LENGTH, &logLength);
    // The length includes the terminating zero. With an empty log, or no memory for it, the build
    // still fails but leaves no error text.
    if (logLength > 0) {
        std::unique_ptr<char[]> log(new (std::nothrow) char[logLength]);
        if (log) {
            glGetProgramInfoLog(result, logLength, nullptr, log.get());
            loge_impl(kTag, "Could not link program:\n%s\n", log.get());
            appendCompileError("Shader Link Errors:\n", log.get());
        }
    }
    glDeleteProgram(result);
    discardShaders();
    return 0;
}

void ShaderState::discardShaders() {
    // Deletes directly, unlike deleteProgram, because it is called in the middle of a build, on
    // the thread whose context made these names. Clearing them keeps deleteProgram from passing
    // them on later.
    if (vertexShader != 0) glDeleteShader(vertexShader);
    if (fragmentShader != 0) glDeleteShader(fragmentShader);
    vertexShader = 0;
    fragmentShader = 0;
}

GLuint ShaderState::loadShader(GLenum type, const char* source) {
    // Null text counts as a failed compile, with no log to show for it.
    if (source == nullptr) return 0;
    GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    // The null length array tells GL that the string is zero-terminated.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;

    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::unique_ptr<char[]> log(new (std::nothrow) char[logLength]);
        if (log) {
            glGetShaderInfoLog(shader, logLength, nullptr, log.get());
            loge_impl(kCompileTag, "Could not compile shader %d:\n%s\n", static_cast<int>(type),
                      log.get());
            appendCompileError(
                type == GL_VERTEX_SHADER ? "Vertex Shader Errors:\n" : "Fragment Shader Errors:\n",
                log.get());
        }
    }
    // A failed shader object is deleted here, so a caller that gets 0 has nothing to release.
    glDeleteShader(shader);
    return 0;
}

void ShaderState::appendCompileError(const char* heading, const char* log) {
    // A blank line separates reports but does not lead the first. If both halves fail, the
    // fragment errors come first, then the blank line, then the vertex errors.
    if (lastCompileError != nullptr && lastCompileError[0] != '\0') {
        concatStrings(&lastCompileError, "\n\n");
    }
    concatStrings(&lastCompileError, heading);
    concatStrings(&lastCompileError, log);
}

void ShaderState::concatStrings(char** text, const char* suffix) {
    if (suffix == nullptr) return;
    const size_t oldLength = *text != nullptr ? strlen(*text) : 0;
    const size_t addLength = strlen(suffix);
    // On a null text realloc acts as malloc. Appending "cde" to "ab" asks for 6 bytes and copies
    // 4, terminator included, to offset 2. The suffix must not point into the text, which may
    // move.
    char* grown = static_cast<char*>(realloc(*text, oldLength + addLength + 1));
    // A failed realloc leaves the old block valid, so the text stays as it was, just without the
    // suffix.
    if (grown == nullptr) return;
    memcpy(grown + oldLength, suffix, addLength + 1);
    *text = grown;
}

// ---------------------------------------------------------------- lookups

void ShaderState::resetLocations() {
    locations.reset();
    // Locations of one program mean nothing in the next.
    for (auto& entry : customUniforms) entry.second.location = -1;
}

// Ties each input to its field, so that lookups can be listed in a table. A value outside the enum
// gives null, which lookUpBuiltIn skips.
GLint* ShaderState::builtInLocation(BuiltInInput input) {
    switch (input) {
        case BuiltInInput::Position: return &locations.positionLoc;
        case BuiltInInput::Normals: return &locations.normalLoc;
        case BuiltInInput::Colors: return &locations.colorLoc;
        case BuiltInInput::Texture0: return &locations.texCoord0Loc;
        case BuiltInInput::Texture1: return &locations.texCoord1Loc;
        case BuiltInInput::Texture2: return &locations.texCoord2Loc;
        case BuiltInInput::BaseTexture: return &locations.sampler0Loc;
        case BuiltInInput::EnvMap: return &locations.sampler1Loc;
        case BuiltInInput::MaskMap: return &locations.sampler2Loc;
        case BuiltInInput::Plasto: return &locations.sampler3Loc;
        case BuiltInInput::MVPMatrix: return &locations.mvpMatrixLoc;
        case BuiltInInput::MMatrix: return &locations.modelMatrixLoc;
        case BuiltInInput::MVMatrix: return &locations.mvMatrixLoc;
        case BuiltInInput::MVITMatrix: return &locations.mvitMatrixLoc;
        case BuiltInInput::EyePosition: return &locations.eyePositionLoc;
        case BuiltInInput::EyePosModel: return &locations.eyePosModelLoc;
        case BuiltInInput::Shininess: return &locations.shininessLoc;
        case BuiltInInput::UVMatrix: return &locations.uvMatrixLoc;
        case BuiltInInput::Tile: return &locations.tileLoc;
        // Mind the numbering: Tile1 fills tile0Loc, while Tile has the unnumbered field.
        case BuiltInInput::Tile1: return &locations.tile0Loc;
        case BuiltInInput::ShadowOff: return &locations.shadowOffsetLoc;
        case BuiltInInput::PlastoOffset: return &locations.plastoOffsetLoc;
        case BuiltInInput::AmbientColor: return &locations.ambientColorLoc;
        case BuiltInInput::Material: return &locations.materialLoc;
        // The built-in shaders' single light uses slot 0, the same slot a custom shader's first
        // light fills.
        case BuiltInInput::LightPosition: return &locations.lightDefs[0].position;
        case BuiltInInput::LightColor: return &locations.lightDefs[0].color;
        case BuiltInInput::BoneIndices: return &locations.boneIndexLoc;
        case BuiltInInput::BoneWeights: return &locations.boneWeightsLoc;
        case BuiltInInput::BoneCount: return &locations.boneCountLoc;
        case BuiltInInput::BoneMatrixArray: return &locations.boneMatrixArrayLoc;
        case BuiltInInput::BoneMatrixArrayIT: return &locations.boneMatrixArrayITLoc;
        case BuiltInInput::WorldInverse: return &locations.worldInverseLoc;
    }
    return nullptr;
}

void ShaderState::lookUpBuiltIn(GLuint programName, BuiltInInput input) {
    GLint* field = builtInLocation(input);
    if (field == nullptr) return;
    const char* name = builtInInputName(input);
    *field = isBuiltInAttribute(input) ? glGetAttribLocation(programName, name)
                                       : glGetUniformLocation(programName, name);
}

void ShaderState::mapCustomShaderAttributes(GLuint programName) {
    if (programName == 0) return;
    const uint32_t flags = customFlags;
    // Position and matrix are looked up whatever the flags say; everything after them depends on a
    // flag.
    locations.positionLoc = glGetAttribLocation(programName, "a_Position");
    locations.mvpMatrixLoc = glGetUniformLocation(programName, "u_MVPMatrix");
    for (const CustomCapability& capability : kCustomCapabilities) {
        if ((flags & capability.flag) == 0) continue;
        for (int i = 0; i < capability.inputCount; ++i) {
            const CustomInput& input = capability.inputs[i];
            // Every bit in alsoNeeds has to be set. With alsoNeeds 6 and flags 2 the result is 2,
            // not 6, and the input is skipped; alsoNeeds 0 passes.
            if ((flags & input.alsoNeeds) != input.alsoNeeds) continue;
            // The table holds a pointer to a member, so each entry names the field its location
            // goes to.
            locations.*input.location = input.isAttribute
                                            ? glGetAttribLocation(programName, input.name)
                                            : glGetUniformLocation(programName, input.name);
        }
        if (capability.lightDefs) {
            // A single light may be named with or without the suffix 0.
            getUniformsForLight(programName, &locations.lightDefs[0], -1);
            // The colour decides which naming is in use. When u_LightColor is absent the whole
            // slot is filled again from the names ending in 0; the two namings are not mixed.
            if (locations.lightDefs[0].color == -1)
                getUniformsForLight(programName, &locations.lightDefs[0], 0);
            for (int i = 1; i < kMaxLights; ++i)
                getUniformsForLight(programName, &locations.lightDefs[i], i);
        }
    }
}

void ShaderState::getUniformsForLight(GLuint programName, LightShaderDefs* defs, int index) {
    char suffix[12] = "";
    // Index -1 leaves the suffix empty and gives u_LightColor, while 2 gives u_LightColor2. Twelve
    // bytes hold the digits of any int, and the longest base name plus suffix fits well within 64.
    if (index >= 0) snprintf(suffix, sizeof suffix, "%d", index);
    char name[64];
    auto lookup = [&](const char* base) {
        snprintf(name, sizeof name, "%s%s", base, suffix);
        return glGetUniformLocation(programName, name);
    };
    defs->color = lookup("u_LightColor");
    defs->position = lookup("u_LightPosition");
    defs->direction = lookup("u_LightDirection");
    defs->constantAttenuation = lookup("u_ConstantAttenuation");
    defs->linearAttenuation = lookup("u_LinearAttenuation");
    defs->quadraticAttenuation = lookup("u_QuadraticAttenuation");
    defs->falloffAngle = lookup("u_FalloffAngle");
    defs->falloffExponent = lookup("u_FalloffExponent");
    defs->visible = lookup("u_LightVisible");
}

// ---------------------------------------------------------------- capabilities
