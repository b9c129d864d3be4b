// The render state that carries one GL ES 2.0 program. A built-in state is made of the shader
// library's texts for its ShaderType; a custom state (CUSTOM) of sources handed over by the
// managed side with capability flags saying which a_/u_ inputs they declare.
//
// The program exists only while the state is live. Making it live builds it: from the
// program-binary cache file at binaryPath when that holds a binary of the same sources,
// otherwise by compiling and linking, after which the file is written for the next start.
// Making it non-live deletes the program. A built-in state points at the library's static
// texts; a custom state owns copies of its own, replaced by modifySource().
//
// The locations (ProgramLocations) are public: the geometry and the per-draw uniform feeding read
// them directly, without lookups. -1 means the program has no such input; they are valid from one
// build to the next only.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "math/Vector.h"
#include "platform/GlContextLink.h"
#include "render/SequencedState.h"
#include "shading/ShaderLibrary.h"
#include "shading/ShaderType.h"

class Camera;
class Shape3D;

// Uniform locations of one light, in this order.
struct LightShaderDefs {
    GLint position = -1;
    GLint direction = -1;
    GLint color = -1;
    GLint constantAttenuation = -1;
    GLint linearAttenuation = -1;
    GLint quadraticAttenuation = -1;
    GLint falloffAngle = -1;
    GLint falloffExponent = -1;
    GLint visible = -1;
};

// The attribute and uniform locations of one built program, in this order; -1 where the program
// has no such input. The geometry and the per-draw feeding read them directly, without lookups.
struct ProgramLocations {
    static constexpr int kMaxLights = 4;

    GLint positionLoc = -1;
    GLint normalLoc = -1;
    GLint binormalLoc = -1;
    GLint tangentLoc = -1;
    GLint texCoord0Loc = -1;
    GLint texCoord1Loc = -1;
    GLint texCoord2Loc = -1;
    GLint colorLoc = -1;
    GLint sampler0Loc = -1;
    GLint sampler1Loc = -1;
    GLint sampler2Loc = -1;
    GLint sampler3Loc = -1;
    GLint mvpMatrixLoc = -1;
    GLint modelMatrixLoc = -1;
    GLint mvMatrixLoc = -1;
    GLint mvitMatrixLoc = -1;
    GLint eyePositionLoc = -1;
    GLint eyePosModelLoc = -1;
    GLint shininessLoc = -1;
    GLint uvMatrixLoc = -1;
    GLint tileLoc = -1;
    GLint tile0Loc = -1;
    GLint shadowOffsetLoc = -1;
    GLint plastoOffsetLoc = -1;
    GLint ambientColorLoc = -1;
    GLint diffuseColorLoc = -1;
    GLint specularColorLoc = -1;
    GLint materialLoc = -1;
    GLint sceneAmbientColorLoc = -1;
    GLint boneIndexLoc = -1;
    GLint boneWeightsLoc = -1;
    GLint boneCountLoc = -1;
    GLint boneMatrixArrayLoc = -1;
    GLint boneMatrixArrayITLoc = -1;
    LightShaderDefs lightDefs[kMaxLights];
    GLint worldInverseLoc = -1;  // PHONG_SKINNED only
    // Matrices the program's palette uniform holds (its declared array size); 0 without one.
    GLint boneMatrixArraySize = 0;

    // Every location back to -1, as before a build.
    void reset() { *this = ProgramLocations(); }
};

// A named uniform value of the managed side. Its location is looked up lazily, at the first draw
// after it was set or after the program was rebuilt, and -1 until then.
struct CustomUniform {
    std::string name;
    GLint location = -1;
    int count = 0;
    bool isMatrix = false;
    std::unique_ptr<float[]> floatValues;
    std::unique_ptr<int[]> intValues;
    bool disabled = false;
};

class ShaderState : public SequencedState {
public:
    static constexpr int kMaxLights = ProgramLocations::kMaxLights;
    static constexpr size_t kBinaryPathSize = 1024;  // 1023 characters and the terminator

    // A built-in state of type DEFAULT until setShaderType() says otherwise.
    explicit ShaderState(const char* binaryPath);
    // A custom state; null sources leave it with nothing to build.
    ShaderState(const char* vertexSource, const char* fragmentSource, long flags,
                const char* binaryPath);
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // Virtual slots, in this order.
    ~ShaderState() override;
    // The first user builds the program, the last one deletes it.
    void setLive(bool live, RenderManager* renderManager) override;
    void preDraw() override;
    void postDraw() override {}

    // Takes effect at the next build.
    void setShaderType(int type) { shaderType = type; }
    int getShaderType() const { return shaderType; }
    GLuint getProgram() const { return program; }
    const char* getVertexSource() const { return vertexSource; }
    const char* getFragmentSource() const { return fragmentSource; }
    const char* getLastCompileError() const { return lastCompileError; }
    const char* getBinaryPath() const { return binaryPath; }
    uint32_t getCustomFlags() const { return customFlags; }

    // Makes the state custom with new sources and flags; a live state is rebuilt at once and
    // stays live with the same number of users.
    void modifySource(const char* newVertexSource, const char* newFragmentSource, long flags,
                      RenderManager* renderManager);

    // The build: cache first (where the context has the extension), then the sources. Returns
    // the program, 0 when none could be made; fills the locations.
    GLuint createProgram(const char* vertexText, const char* fragmentText);
    // A compiled shader, or 0 with the driver's log appended to lastCompileError.
    GLuint loadShader(GLenum type, const char* source);
    void deleteProgram();

    // The context is gone: program and shaders dropped without a GL call, not live and without
    // users, so that the first setLive(true) in the new context builds again (from the cache
    // file when it holds the binary). Type, sources, flags, cache path and custom uniform
    // values stay; the locations are looked up again by that build.
    void forgetContext();

    // Program-binary cache (ProgramBinaryCache.cpp). The file is a ProgramBinaryHeader and the
    // driver's binary; see ProgramBinaryCache.h.
    bool retrieveProgramBinary(const char* vertexText, const char* fragmentText, const char* path);
    GLuint loadProgramBinary(const char* vertexText, const char* fragmentText, const char* path);
    // The cache counts as present when the file opens for reading and is not empty.
    static bool file_exists(const char* path);

    void mapCustomShaderAttributes(GLuint programName);
    // index < 0: the names without a suffix; otherwise the decimal index is the suffix.
    void getUniformsForLight(GLuint programName, LightShaderDefs* defs, int index);

    // Which streams and data the geometry should feed: a built-in type takes normals, colours,
    // texture coordinates and lighting; a custom one what its flags name. Inline, since every
    // draw asks several of them.
    bool acceptsVertexNormals() const { return builtInOrCustom(CUSTOM_NORMALS); }
    bool acceptsVertexColors() const { return builtInOrCustom(CUSTOM_COLORS); }
    bool acceptsVertexBinormals() const { return customWith(CUSTOM_BINORMALS); }
    bool acceptsVertexTangents() const { return customWith(CUSTOM_TANGENTS); }
    bool acceptsTextureCoords() const { return builtInOrCustom(CUSTOM_TEXCOORDS); }
    bool acceptsLighting() const { return builtInOrCustom(CUSTOM_LIGHTING); }
    bool acceptsBones() const {
        return customWith(CUSTOM_BONES) || shaderType == ShaderType::PHONG_SKINNED;
    }

    // Appends suffix to a malloc'ed text, creating it when null; a null suffix changes nothing,
    // and so does a failed allocation (the text stays as it was).
    static void concatStrings(char** text, const char* suffix);

    // ---- per-draw feeding (ShaderConstants.cpp). The geometry calls setShaderConstants after
    // making the program current and sending the MVP matrix; it sends every other uniform the
    // shader type takes from the shape's states for the pass, the shape and the camera. The eye
    // position sent is the camera's position in world space (from its inverse view matrix).
    // Steps that need a camera send nothing without one.
    void setShaderConstants(Shape3D* shape, Camera* camera, int pass);
    void setCustomShaderConstants(Shape3D* shape, Camera* camera, int pass);
    // Fills customFeeds from customFlags.
    void makeCustomFeeds();
    // Steps, each usable alone; a texture step with an empty slot sends nothing.
    void applyTextureData(Shape3D* shape, int pass);
    void applyTexture1Data(Shape3D* shape, int pass);
    void applyTexture2Data(Shape3D* shape, int pass);
    void applyTexture3Data(Shape3D* shape, int pass);
    void applyMaterialData(Shape3D* shape, int pass);
    void applyLightData(Shape3D* shape, Camera* camera, int pass);
    void applyModelViewData(Shape3D* shape, Camera* camera);
    void applyEnvMapData(Shape3D* shape, Camera* camera, int pass);
    // The shape's inverse world matrix, and a bone count of 0 for the skinned draw to replace.
    void applySkinningData(Shape3D* shape);
    // World position of the only light of the lights slot, (0, 0, 0) unless there is exactly
    // one light of a known type.
    vector3 getLightData(Shape3D* shape, int pass);

    // ---- named custom uniforms (CustomUniforms.cpp). The values are copied. Null names,
    // negative counts and null arrays with a positive count are refused with a log line; a
    // count no GL call takes is kept and reported at each draw. Setting the other kind of
    // values than a name holds replaces them. Clearing sends nothing: the program keeps the
    // last value it received.
    void setUniformf(const char* name, int count, const float* values, bool isMatrix);
    void setUniformi(const char* name, int count, const int* values);
    void clearUniform(const char* name);
    // Sends every enabled record to the program, looking up the locations it has not found yet;
    // the last step of a custom draw.
    void applyCustomUniforms();

    // ---- GL objects
    GLuint program = 0;
    GLuint vertexShader = 0;    // only while a source-built program exists
    GLuint fragmentShader = 0;  // only while a source-built program exists

    // ---- attribute and uniform locations of the current program
    ProgramLocations locations;

    // ---- what the state is built from
    int shaderType = ShaderType::DEFAULT;
    char binaryPath[kBinaryPathSize] = {};
    // Source of the current or last build (a custom state's own from creation on); null before.
    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    // Compile and link logs of the last build, malloc'ed; null when it had none.
    char* lastCompileError = nullptr;
    uint32_t customFlags = 0;
    // The feeding steps customFlags asks for, in the capability table's order (CustomFeed
    // values), made wherever the flags are set, so that a draw walks the few steps it has
    // instead of every row of the table.
    static constexpr int kMaxCustomFeeds = 16;
    uint8_t customFeeds[kMaxCustomFeeds] = {};
    uint8_t customFeedCount = 0;

    // ---- named custom uniforms, in ascending byte order of their names; their setters and
    // their sending at each custom draw live with the custom-uniform code.
    std::map<std::string, CustomUniform> customUniforms;

private:
    bool builtInOrCustom(uint32_t flag) const {
        return shaderType != ShaderType::CUSTOM || (customFlags & flag) != 0;
    }
    bool customWith(uint32_t flag) const {
        return shaderType == ShaderType::CUSTOM && (customFlags & flag) != 0;
    }

    // Builds for setLive(true): the type's library pair, or the state's own texts for CUSTOM.
    void buildForLive();
    void resetLocations();
    GLint* builtInLocation(BuiltInInput input);
    // The declared array size of the active uniform at location (1 for a plain one, 0 if none).
    static GLint uniformArraySize(GLuint programName, GLint location);
    void lookUpBuiltIn(GLuint programName, BuiltInInput input);
    // The cache step of a build (ProgramBinaryCache.cpp): a program from the file, or 0. Clears
    // announceSourceBuild when the source build that follows is the driver's normal case.
    GLuint buildFromCache(const char* vertexText, const char* fragmentText,
                          bool* announceSourceBuild);
    // Steps of the source build; they fill vertexShader and fragmentShader.
    GLuint buildFromSource(const char* vertexText, const char* fragmentText, bool announce);
    void discardShaders();
    // Appends a heading and a driver log to lastCompileError, a blank line after earlier ones.
    void appendCompileError(const char* heading, const char* log);

    // Copies of a custom state's texts; vertexSource/fragmentSource point into them.
    std::unique_ptr<char[]> mOwnedVertexSource;
    std::unique_ptr<char[]> mOwnedFragmentSource;
    GlContextLink::Of<ShaderState> mContextLink{this};
};
