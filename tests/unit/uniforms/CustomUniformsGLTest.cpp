// Named custom uniforms on a live custom program, sent by setShaderConstants and read back with
// glGetUniform*:
//  - every kind (1..4 floats, 1..4 ints, 2x2, 3x3, 4x4 matrices) arrives, new values are
//    re-sent at the next draw from the cached location;
//  - sizes no GL call takes are logged at every draw and stay enabled; a name the program
//    lacks and an upload GL refuses are logged once and disabled for good, also through a
//    rebuild, while the other records keep arriving; records go in byte order of their names;
//  - a rebuild whose program places the uniform elsewhere finds it again;
//  - clearing sends nothing more and setting again starts afresh;
//  - the matrix flag of the first setting stays; a name switching between ints and floats
//    sends what was set last;
//  - built-in types and states without a program send none; bad input is refused with a log
//    line, through the class and through the natives.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "UniformsFixture.h"
#include "bridge/Handle.h"
#include "support/LogCapture.h"

// Pastes a method name onto the JNI prefix of the Java class, so the declarations below and the
// direct calls in the natives test name the same exported symbol.
#define SHADER_JNI(name) Java_com_veltrano_lumenx_renderer_nativees2_Es2ShaderState_##name

extern "C" {
// Declared by hand with C linkage. The linker matches the name alone, so these parameter lists
// must be kept equal to the definitions: a mismatch would still link and then pass wrong
// arguments.
void SHADER_JNI(setUniformfImpl)(JNIEnv*, jclass, jlong, jstring, jint, jfloatArray, jboolean);
void SHADER_JNI(setUniformiImpl)(JNIEnv*, jclass, jlong, jstring, jint, jintArray);
void SHADER_JNI(clearUniformImpl)(JNIEnv*, jclass, jlong, jstring);
}

using namespace uniformstest;
using testsupport::LogCapture;
using testsupport::LogLine;

namespace {

// The three matrices reach the output through v_Sum. A uniform without effect may be dropped at
// link time; its lookup would then give -1 and the record would be disabled as missing.
const char* const kVertex =
    "attribute vec4 a_Position;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "uniform mat2 u_M2;\n"
    "uniform mat3 u_M3;\n"
    "uniform mat4 u_M4;\n"
    "varying vec4 v_Sum;\n"
    "void main() {\n"
    "  v_Sum = u_M4 * a_Position + vec4(u_M3 * a_Position.xyz, 0.0)\n"
    "      + vec4(u_M2 * a_Position.xy, 0.0, 0.0);\n"
    "  gl_Position = u_MVPMatrix * a_Position;\n"
    "}\n";
// Each scalar and vector contributes to gl_FragColor so that it stays active. The ints go through
// constructors because this GLSL version has no implicit int to float conversion.
const char* const kFragment =
    "precision mediump float;\n"
    "uniform float u_F1;\n"
    "uniform vec2 u_F2;\n"
    "uniform vec3 u_F3;\n"
    "uniform vec4 u_F4;\n"
    "uniform int u_I1;\n"
    "uniform ivec2 u_I2;\n"
    "uniform ivec3 u_I3;\n"
    "uniform ivec4 u_I4;\n"
    "varying vec4 v_Sum;\n"
    "void main() {\n"
    "  gl_FragColor = v_Sum + vec4(u_F1) + vec4(u_F2, u_F3.xy) + vec4(u_F3, 1.0) + u_F4\n"
    "      + vec4(float(u_I1)) + vec4(vec2(u_I2), vec2(u_I3.xy)) + vec4(vec3(u_I3), 1.0)\n"
    "      + vec4(u_I4);\n"
    "}\n";

// The same uniforms with u_F4 declared first, so that it lands at another location.
const char* const kReorderedFragment =
    "precision mediump float;\n"
    "uniform vec4 u_Z0;\n"
    "uniform vec4 u_Z1;\n"
    "uniform vec4 u_F4;\n"
    "void main() { gl_FragColor = u_Z0 + u_Z1 + u_F4; }\n";

// Consecutive values make a swapped or lost component visible: count 3 from 10.5 gives 10.5, 11.5,
// 12.5. Count 0 gives an empty list.
Values firstValues(int count, float base) {
    Values v;
    for (int i = 0; i < count; ++i) v.push_back(base + static_cast<float>(i));
    return v;
}

// Int counterpart of firstValues, since setUniformi takes an int pointer: count 3 from 10 gives
// 10, 11, 12.
std::vector<int> firstInts(int count, int base) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(base + i);
    return v;
}

// Keeps one live custom program whose untouched uniforms hold the sentinel, so a read-back tells a
// sent value from one never sent.
class CustomUniformsGLTest : public FeedingGLTest {
protected:
    // The base fixture is set up before build is used. A failed ASSERT in SetUp keeps the test
    // body from running, so the tests can rely on a valid program.
    void SetUp() override {
        FeedingGLTest::SetUp();
        // No capability bits: only the custom uniforms are fed.
        program = build(std::make_unique<ShaderState>(kVertex, kFragment, 0, binaryPath().c_str()));
        ASSERT_NE(program, 0u);
    }

    // One feeding pass with the fixture's shape and camera. No geometry is drawn; the tests look
    // only at the uniform values and the log left behind.
    void draw() { shader->setShaderConstants(&shape, &camera, 0); }

    // The lines the shader state logged, texts only.
    static std::vector<std::string> shaderLines(const LogCapture& log) {
        // Filtering by tag lets the tests compare the whole list exactly, undisturbed by lines
        // that other code logs during the same pass.
        std::vector<std::string> out;
        for (const LogLine& line : log.lines()) {
            if (line.tag == "ShaderState") {
                // Every test that calls this also checks the priority: a line of another level
                // fails here but is still collected.
                EXPECT_EQ(line.priority, LogCapture::kError);
                out.push_back(line.text);
            }
        }
        return out;
    }

    // Takes the state off and on again so that it gets a program anew, while its custom uniform
    // records stay. Afterwards the program holds sentinels, so a value read later must come from a
    // draw after the rebuild.
    void rebuildLive() {
        shader->setLive(false, renderManager.get());
        shader->setLive(true, renderManager.get());
        program = shader->getProgram();
        ASSERT_NE(program, 0u);
        // Uniform uploads go to the current program, so the new one is made current before the
        // sentinels are written.
        glUseProgram(program);
        fillWithSentinels(program);
    }

    // Must be fetched again after anything that rebuilds the shader's program, as rebuildLive and
    // the modifySource test do; the old name would no longer belong to the live program.
    GLuint program = 0;
};

// count is the number of scalars handed to the setter, not the vector or matrix dimension: a mat3
// has 9. isMatrix is needed because the count alone is ambiguous.
struct KindCase {
    const char* name;
    const char* uniform;
    bool isInt;
    int count;
    bool isMatrix;
};

// u_F4 and u_M2 both take 4 floats and differ only in the matrix flag, which chooses between a
// vector and a 2x2 upload.
const KindCase kKinds[] = {
    {"Float", "u_F1", false, 1, false}, {"Vec2", "u_F2", false, 2, false},
    {"Vec3", "u_F3", false, 3, false},  {"Vec4", "u_F4", false, 4, false},
    {"Int", "u_I1", true, 1, false},    {"IVec2", "u_I2", true, 2, false},
    {"IVec3", "u_I3", true, 3, false},  {"IVec4", "u_I4", true, 4, false},
    {"Mat2", "u_M2", false, 4, true},   {"Mat3", "u_M3", false, 9, true},
    {"Mat4", "u_M4", false, 16, true},
};

// set and expected derive their numbers from the same base, so a change to one formula needs the
// same change in the other.
class CustomUniformKindsGLTest : public CustomUniformsGLTest,
                                 public ::testing::WithParamInterface<KindCase> {
protected:
    // Floats get an added 0.5, so a trip through ints would show: base 10 with count 2 sends 10.5
    // and 11.5. The vectors die when this returns, before the draw, so the test also depends on
    // the setter copying the values.
    void set(const KindCase& c, int base) {
        if (c.isInt) {
            const std::vector<int> v = firstInts(c.count, base);
            shader->setUniformi(c.uniform, c.count, v.data());
        } else {
            const Values v = firstValues(c.count, static_cast<float>(base) + 0.5f);
            shader->setUniformf(c.uniform, c.count, v.data(), c.isMatrix);
        }
    }
    Values expected(const KindCase& c, int base) {
        // Must repeat the 0.5 offset of set. Ints are turned into floats below because read
        // returns Values for int uniforms too; numbers this small convert exactly.
        if (!c.isInt) return firstValues(c.count, static_cast<float>(base) + 0.5f);
        Values v;
        for (int i : firstInts(c.count, base)) v.push_back(static_cast<float>(i));
        return v;
    }
};

TEST_P(CustomUniformKindsGLTest, ValuesArriveAtEveryDrawAndChangesAreResent) {
    const KindCase& c = GetParam();
    // Capture starts before the first setting, so the final check covers setting, first lookup and
    // all later draws.
    LogCapture log;
    set(c, 10);
    draw();
    EXPECT_TRUE(near(expected(c, 10), read(c.uniform)));
    // The location is looked up during the draw and kept in the record; at throws if the record is
    // absent, which fails the test.
    const GLint location = shader->customUniforms.at(c.uniform).location;
    EXPECT_EQ(location, glGetUniformLocation(program, c.uniform));

    // Every draw sends again, whatever the program was given in between.
    fillWithSentinels(program);
    // No setter ran since the last draw. With the sentinels written over the values, only a fresh
    // upload can bring them back.
    draw();
    EXPECT_TRUE(near(expected(c, 10), read(c.uniform)));

    set(c, 20);
    draw();
    EXPECT_TRUE(near(expected(c, 20), read(c.uniform)));
    // New values must replace the old ones without dropping the cached location or disabling the
    // record.
    EXPECT_EQ(shader->customUniforms.at(c.uniform).location, location);
    EXPECT_FALSE(shader->customUniforms.at(c.uniform).disabled);
    EXPECT_TRUE(shaderLines(log).empty());
}

// The name becomes part of the test name, so it has to be unique within the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, CustomUniformKindsGLTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// line is the exact text expected from each draw, including the kind word: float, matrix or int.
struct InvalidSizeCase {
    const char* name;
    bool isInt;
    int count;
    bool isMatrix;
    const char* line;
};

// The flag decides which sizes are valid: 16 floats suit a 4x4 matrix but no vector call, and 5
// suits neither. The int case also names the vec4 u_F4, yet only its size is reported, so no
// upload is tried first.
const InvalidSizeCase kInvalidSizes[] = {
    {"FiveFloats", false, 5, false, "Invalid size 5 for custom float uniform u_F4"},
    {"SixteenFloatsNotMatrix", false, 16, false, "Invalid size 16 for custom float uniform u_F4"},
    {"ZeroFloats", false, 0, false, "Invalid size 0 for custom float uniform u_F4"},
    {"FiveFloatMatrix", false, 5, true, "Invalid size 5 for custom matrix uniform u_F4"},
    {"FiveInts", true, 5, false, "Invalid size 5 for custom int uniform u_F4"},
};

class CustomUniformInvalidSizeGLTest : public CustomUniformsGLTest,
                                       public ::testing::WithParamInterface<InvalidSizeCase> {};

TEST_P(CustomUniformInvalidSizeGLTest, IsLoggedAtEveryDrawAndNeverDisabled) {
    const InvalidSizeCase& c = GetParam();
    // Sixteen elements cover the largest count in the table, so a setter that copies count values
    // stays inside the buffer.
    const Values floats = firstValues(16, 1);
    const std::vector<int> ints = firstInts(16, 1);
    if (c.isInt) {
        shader->setUniformi("u_F4", c.count, ints.data());
    } else {
        shader->setUniformf("u_F4", c.count, floats.data(), c.isMatrix);
    }
    // Starts after the setter, so both expected lines must come from the two draws, one each. A
    // missing name, by contrast, logs once and is then skipped.
    LogCapture log;
    draw();
    draw();
    EXPECT_EQ(shaderLines(log), (std::vector<std::string>{c.line, c.line}));
    EXPECT_FALSE(shader->customUniforms.at("u_F4").disabled);
    // The sentinel in all four components shows that nothing was uploaded, not even the first four
    // values of a longer array.
    EXPECT_TRUE(near(Values(4, kSentinel), read("u_F4")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CustomUniformInvalidSizeGLTest, ::testing::ValuesIn(kInvalidSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomUniformsGLTest, MissingNameIsDisabledOnceAndTheOthersKeepArriving) {
    const float one[1] = {3};
    // This name sorts after u_F1, so u_F1 is handled first in the pass; the draws after the
    // disabling show that it keeps arriving.
    shader->setUniformf("u_Missing", 1, one, false);
    shader->setUniformf("u_F1", 1, one, false);
    LogCapture log;
    draw();
    EXPECT_EQ(shaderLines(log),
              (std::vector<std::string>{"Uniform u_Missing not found. Disabling."}));
    EXPECT_TRUE(shader->customUniforms.at("u_Missing").disabled);
    EXPECT_TRUE(near(Values{3}, read("u_F1")));

    // Silent from then on: later draws, new values and a rebuild do not bring it back.
    log.clear();
    draw();
    // Setting a disabled record again leaves its flag in place; only clearUniform gives the name a
    // new start.
    shader->setUniformf("u_Missing", 1, one, false);
    rebuildLive();
    draw();
    EXPECT_TRUE(shaderLines(log).empty());
    EXPECT_TRUE(shader->customUniforms.at("u_Missing").disabled);
    // rebuildLive left a sentinel in u_F1, so the 3 was sent by the last draw, to the rebuilt
    // program.
    EXPECT_TRUE(near(Values{3}, read("u_F1")));
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

TEST_F(CustomUniformsGLTest, UploadThatGlRefusesDisablesTheRecordWithoutAnException) {
    const float values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Three floats for a vec4, and a 2x2 matrix for a mat3: both GL_INVALID_OPERATION.
    shader->setUniformf("u_F4", 3, values, false);
    shader->setUniformf("u_M3", 4, values, true);
    // A valid record beside the two bad ones: a GL error must disable only the record whose upload
    // caused it.
    shader->setUniformf("u_F2", 2, values, false);
    LogCapture log;
    draw();
    EXPECT_TRUE(log.contains("ShaderState",
                             "Error applying 3 values to uniform u_F4(not a matrix). Disabling."));
    EXPECT_TRUE(log.contains("ShaderState",
                             "Error applying 4 values to uniform u_M3(is a matrix). Disabling."));
    EXPECT_TRUE(shader->customUniforms.at("u_F4").disabled);
    EXPECT_TRUE(shader->customUniforms.at("u_M3").disabled);
    EXPECT_FALSE(shader->customUniforms.at("u_F2").disabled);
    EXPECT_TRUE(near(Values{1, 2}, read("u_F2")));
    EXPECT_EQ(testsupport::takePendingException(env), "");

    // With both bad records disabled, the second draw makes no refused call and therefore logs
    // nothing.
    log.clear();
    draw();
    EXPECT_TRUE(shaderLines(log).empty());
    EXPECT_EQ(testsupport::takePendingException(env), "");
}

TEST_F(CustomUniformsGLTest, RecordsAreSentInByteOrderOfTheirNames) {
    const float one[1] = {1};
    // Missing names are used because each logs its own line, which makes the order visible. In
    // ASCII B is 66, underscore 95 and a 97, so the expected order differs from the order of
    // setting here and from an alphabetical one that ignores case.
    shader->setUniformf("a_missing", 1, one, false);
    shader->setUniformf("B_missing", 1, one, false);
    shader->setUniformf("_missing", 1, one, false);
    LogCapture log;
    draw();
    EXPECT_EQ(shaderLines(log),
              (std::vector<std::string>{"Uniform B_missing not found. Disabling.",
                                        "Uniform _missing not found. Disabling.",
                                        "Uniform a_missing not found. Disabling."}));
}

TEST_F(CustomUniformsGLTest, RebuiltProgramIsSearchedAgain) {
    const float values[4] = {1, 2, 3, 4};
    shader->setUniformf("u_F4", 4, values, false);
    draw();
    const GLint before = shader->customUniforms.at("u_F4").location;

    // Replaces the source of the live shader; the records survive, but their locations belong to
    // the old program.
    shader->modifySource(kVertex, kReorderedFragment, 0, renderManager.get());
    program = shader->getProgram();
    ASSERT_NE(program, 0u);
    // -1 means not looked up yet. The rebuild resets it, and the next draw has to search by name
    // again.
    EXPECT_EQ(shader->customUniforms.at("u_F4").location, -1);
    const GLint after = glGetUniformLocation(program, "u_F4");
    // If both programs used the same location, a stale cached one would work by chance and the
    // test would prove nothing.
    ASSERT_NE(after, before) << "the new program must place u_F4 elsewhere for this test";
    glUseProgram(program);
    fillWithSentinels(program);
    draw();
    EXPECT_EQ(shader->customUniforms.at("u_F4").location, after);
    EXPECT_TRUE(near(Values{1, 2, 3, 4}, read("u_F4")));
    EXPECT_FALSE(shader->customUniforms.at("u_F4").disabled);
}

TEST_F(CustomUniformsGLTest, ClearedUniformKeepsItsLastValueAndCanStartAfresh) {
    const float values[4] = {1, 2, 3, 4};
    const float three[3] = {5, 6, 7};
    shader->setUniformf("u_F4", 4, values, false);
    draw();
    shader->clearUniform("u_F4");
    EXPECT_EQ(shader->customUniforms.count("u_F4"), 0u);
    draw();
    // GL keeps a uniform's value in the program until it is overwritten, so clearing the record
    // does not reset it.
    EXPECT_TRUE(near(Values{1, 2, 3, 4}, read("u_F4")));
    fillWithSentinels(program);
    draw();
    // The kept value alone could not show whether sending stopped; a sentinel that survives a draw
    // does.
    EXPECT_TRUE(near(Values(4, kSentinel), read("u_F4")));

    // A record disabled by a bad upload is cleared with its flag.
    shader->setUniformf("u_F4", 3, three, false);
    draw();
    // Three floats were refused for the vec4, so the flag is set before the clearing under test.
    ASSERT_TRUE(shader->customUniforms.at("u_F4").disabled);
    shader->clearUniform("u_F4");
    // Without the clearing, this valid setting would stay disabled. The new record starts enabled
    // and is looked up again.
    shader->setUniformf("u_F4", 4, values, false);
    draw();
    EXPECT_TRUE(near(Values{1, 2, 3, 4}, read("u_F4")));

    // Clearing a name without a record changes nothing.
    LogCapture log;
    shader->clearUniform("u_Never");
    EXPECT_TRUE(shaderLines(log).empty());
}

// The second setting passes false, and 16 floats that are not a matrix would be logged as an
// invalid size. Values 100 to 115 arriving without a log line show that the data was replaced
// while the first flag was kept.
TEST_F(CustomUniformsGLTest, MatrixFlagOfTheFirstSettingStays) {
    const Values first = firstValues(16, 1);
    const Values second = firstValues(16, 100);
    shader->setUniformf("u_M4", 16, first.data(), true);
    shader->setUniformf("u_M4", 16, second.data(), false);
    LogCapture log;
    draw();
    EXPECT_TRUE(near(second, read("u_M4")));
    EXPECT_TRUE(shaderLines(log).empty());
}

TEST_F(CustomUniformsGLTest, NameSwitchingKindSendsWhatWasSetLast) {
    const float floats[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    const int ints[4] = {4, 5, 6, 7};
    // Floats then ints for an ivec2, ints then floats for a vec2 and for a mat2: sending the
    // older kind would be a type error and disable the record.
    shader->setUniformf("u_I2", 2, floats, false);
    shader->setUniformi("u_I2", 2, ints);
    // The counts differ on purpose: 3 ints and then 2 floats must leave count 2, since a leftover
    // 3 would not fit the vec2.
    shader->setUniformi("u_F2", 3, ints);
    shader->setUniformf("u_F2", 2, floats, false);
    shader->setUniformi("u_M2", 4, ints);
    // The int setting before this carries no matrix flag, so the flag has to be taken from this
    // first float setting; otherwise 4 floats would go out as a vec4 and be refused for the mat2.
    shader->setUniformf("u_M2", 4, floats, true);
    LogCapture log;
    draw();
    EXPECT_TRUE(shaderLines(log).empty());
    EXPECT_TRUE(near(Values{4, 5}, read("u_I2")));
    EXPECT_TRUE(near(Values{0.5f, 1.5f}, read("u_F2")));
    EXPECT_TRUE(near(Values{0.5f, 1.5f, 2.5f, 3.5f}, read("u_M2")));
    EXPECT_EQ(shader->customUniforms.at("u_F2").count, 2);
    // Setting floats drops the stored ints, so the record holds one kind of value at a time.
    EXPECT_EQ(shader->customUniforms.at("u_F2").intValues, nullptr);
}

TEST_F(CustomUniformsGLTest, BadInputIsRefusedWithALogLine) {
    const float values[2] = {1, 2};
    LogCapture log;
    shader->setUniformf(nullptr, 2, values, false);
    // Name and values are both null here, and the expected line shows that the name is checked
    // first.
    shader->setUniformi(nullptr, 1, nullptr);
    shader->setUniformf("u_F2", -1, values, false);
    shader->setUniformf("u_F2", 2, nullptr, false);
    shader->setUniformi("u_I2", 2, nullptr);
    shader->clearUniform(nullptr);
    EXPECT_EQ(shaderLines(log), (std::vector<std::string>{
                                    "setUniformf: no uniform name, ignored",
                                    "setUniformi: no uniform name, ignored",
                                    "setUniformf: negative count -1 for uniform u_F2, ignored",
                                    "setUniformf: no values for uniform u_F2, ignored",
                                    "setUniformi: no values for uniform u_I2, ignored",
                                    "clearUniform: no uniform name, ignored",
                                }));
    // Refused input must not leave an empty record behind, since a later draw would try to send
    // it.
    EXPECT_TRUE(shader->customUniforms.empty());
}

TEST_F(CustomUniformsGLTest, NativesCopyTheFirstCountValuesAndRefuseCountsPastTheArray) {
    // The natives get the state as a jlong handle and do not own it; the fixture's shader has to
    // outlive the calls.
    const jlong handle = toHandle(shader.get());
    jstring f2 = env->NewStringUTF("u_F2");
    jstring i3 = env->NewStringUTF("u_I3");
    jstring m2 = env->NewStringUTF("u_M2");
    jfloatArray floats = env->NewFloatArray(5);
    const float floatValues[5] = {1, 2, 3, 4, 5};
    env->SetFloatArrayRegion(floats, 0, 5, floatValues);
    jintArray ints = env->NewIntArray(3);
    const jint intValues[3] = {7, 8, 9};
    env->SetIntArrayRegion(ints, 0, 3, intValues);

    // The array may be longer than count: of the five floats only 1 and 2 go to u_F2, and the 2x2
    // matrix below takes the first four of the same array.
    SHADER_JNI(setUniformfImpl)(env, nullptr, handle, f2, 2, floats, JNI_FALSE);
    SHADER_JNI(setUniformiImpl)(env, nullptr, handle, i3, 3, ints);
    SHADER_JNI(setUniformfImpl)(env, nullptr, handle, m2, 4, floats, JNI_TRUE);
    // The managed array is a copy source only: changing it later changes nothing.
    const float later[5] = {0, 0, 0, 0, 0};
    env->SetFloatArrayRegion(floats, 0, 5, later);
    draw();
    EXPECT_TRUE(near(Values{1, 2}, read("u_F2")));
    EXPECT_TRUE(near(Values{7, 8, 9}, read("u_I3")));
    EXPECT_TRUE(near(Values{1, 2, 3, 4}, read("u_M2")));

    // A count past the array, or no array, is the caller's fault: an exception, no record.
    LogCapture log;
    // Six values are asked of five. The exception is taken right after each failing call because
    // JNI forbids most calls while one is pending.
    SHADER_JNI(setUniformfImpl)(env, nullptr, handle, f2, 6, floats, JNI_FALSE);
    EXPECT_EQ(testsupport::takePendingException(env),
              "java.lang.IllegalArgumentException: array of 5 elements where 6 are needed");
    SHADER_JNI(setUniformiImpl)(env, nullptr, handle, i3, 4, ints);
    EXPECT_EQ(testsupport::takePendingException(env),
              "java.lang.IllegalArgumentException: array of 3 elements where 4 are needed");
    SHADER_JNI(setUniformiImpl)(env, nullptr, handle, i3, 1, nullptr);
    EXPECT_EQ(testsupport::takePendingException(env),
              "java.lang.NullPointerException: array is null");
    // A null name differs from a bad array: it reaches the class's own check and gives a log line,
    // not an exception.
    SHADER_JNI(setUniformfImpl)(env, nullptr, handle, nullptr, 1, floats, JNI_FALSE);
    SHADER_JNI(clearUniformImpl)(env, nullptr, handle, nullptr);
    EXPECT_EQ(shaderLines(log), (std::vector<std::string>{
                                    "setUniformf: no uniform name, ignored",
                                    "clearUniform: no uniform name, ignored",
                                }));
    EXPECT_EQ(testsupport::takePendingException(env), "");
    // The refused call with count 6 left the earlier record as it was.
    EXPECT_EQ(shader->customUniforms.at("u_F2").count, 2);

    SHADER_JNI(clearUniformImpl)(env, nullptr, handle, f2);
    EXPECT_EQ(shader->customUniforms.count("u_F2"), 0u);
    // Local references are normally released on return to Java; here they are released by hand.
    env->DeleteLocalRef(f2);
    env->DeleteLocalRef(i3);
    env->DeleteLocalRef(m2);
    env->DeleteLocalRef(floats);
    env->DeleteLocalRef(ints);
}

TEST_F(CustomUniformsGLTest, BuiltInTypesAndStatesWithoutProgramSendNone) {
    // A built-in state keeps the records but its feeding never sends them.
    const float tile[2] = {5, 5};
    // build replaces the fixture's shader, so the calls below go to the built-in state and no
    // longer to the custom one from SetUp.
    const GLuint builtIn = build(std::make_unique<ShaderState>(binaryPath().c_str()));
    ASSERT_NE(builtIn, 0u);
    shader->setUniformf("Tile1", 2, tile, false);
    LogCapture log;
    draw();
    EXPECT_TRUE(near(Values{kSentinel, kSentinel}, read("Tile1")));
    // The record was stored but never looked up, so it is the feeding that ignores it, not a
    // failed search.
    EXPECT_EQ(shader->customUniforms.at("Tile1").location, -1);

    // A custom state that is not live has no program to look anything up in.
    ShaderState notLive(kVertex, kFragment, 0, binaryPath().c_str());
    notLive.setUniformf("u_F2", 2, tile, false);
    notLive.setShaderConstants(&shape, &camera, 0);
    EXPECT_EQ(notLive.customUniforms.at("u_F2").location, -1);
    // Having no program does not count as a missing name; disabling here would lose values set
    // before the state goes live.
    EXPECT_FALSE(notLive.customUniforms.at("u_F2").disabled);
    // The capture spans both halves, so neither the built-in state nor the one without a program
    // may log anything.
    EXPECT_TRUE(shaderLines(log).empty());
}

}  // namespace
