// The constants the managed peers publish for numbers the native side fixes (state slots,
// passes, shader types) read through the embedded JVM and held against the native enums, so
// that a renumbering on either side fails here rather than in a picture.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "render/StateName.h"
#include "shading/ShaderType.h"
#include "support/EmbeddedJvm.h"

namespace {

// One managed int constant and the native number it must equal. The name becomes part of the
// test's name, so it has to be unique in the table and made of letters, digits or underscores. The
// class name uses slashes, the form FindClass takes.
struct ConstantCase {
    const char* name;
    const char* className;
    const char* field;
    int native;
};

// Mono and left are both pass 0 and right is pass 1, so those three rows hold plain numbers; the
// other rows take theirs from the native enums. A new constant needs only a new row.
const ConstantCase kConstants[] = {
    {"Texture0", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_TEXTURE0",
     STATE_TEXTURE0},
    {"Texture1", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_TEXTURE1",
     STATE_TEXTURE1},
    {"Texture2", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_TEXTURE2",
     STATE_TEXTURE2},
    {"Texture3", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_TEXTURE3",
     STATE_TEXTURE3},
    {"Slot4", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_SLOT4", STATE_SLOT4},
    {"Slot5", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_SLOT5", STATE_SLOT5},
    {"Shader", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_SHADER", STATE_SHADER},
    {"Lights", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_LIGHTS", STATE_LIGHTS},
    {"Material", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_MATERIAL",
     STATE_MATERIAL},
    {"Render", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_RENDER", STATE_RENDER},
    {"SlotCount", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "SLOT_COUNT", STATE_COUNT},
    {"PassMono", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "PASS_MONO", 0},
    {"PassLeft", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "PASS_LEFT", 0},
    {"PassRight", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "PASS_RIGHT", 1},
    {"PassCount", "com/veltrano/lumenx/renderer/nativees2/Es2Shape3D", "PASS_COUNT", PASS_COUNT},
    {"Phong", "com/veltrano/lumenx/renderer/nativees2/Es2ShaderState", "PHONG", PHONG},
    {"Custom", "com/veltrano/lumenx/renderer/nativees2/Es2ShaderState", "CUSTOM", CUSTOM},
    {"PhongSkinned", "com/veltrano/lumenx/renderer/nativees2/Es2ShaderState", "PHONG_SKINNED",
     PHONG_SKINNED},
};

class ManagedConstants : public testing::TestWithParam<ConstantCase> {};

TEST_P(ManagedConstants, EqualTheNativeNumber) {
    const ConstantCase& c = GetParam();
    JNIEnv* env = testsupport::jniEnv();
    jclass peer = env->FindClass(c.className);
    // The test has to stop here, because a null class must not reach the JNI calls below. The
    // message carries the Java exception that FindClass left pending.
    ASSERT_NE(peer, nullptr) << testsupport::takePendingException(env);
    // "I" is the JNI signature of int. A constant that is missing, not static or of another type
    // gives null and a pending NoSuchFieldError, so a changed type fails as well as a changed
    // value.
    jfieldID field = env->GetStaticFieldID(peer, c.field, "I");
    ASSERT_NE(field, nullptr) << testsupport::takePendingException(env);
    EXPECT_EQ(env->GetStaticIntField(peer, field), c.native);
    // Releases the class reference at once instead of leaving one behind per case. A field ID is
    // not a reference and needs no release.
    env->DeleteLocalRef(peer);
}

INSTANTIATE_TEST_SUITE_P(Peers, ManagedConstants, testing::ValuesIn(kConstants),
                         [](const testing::TestParamInfo<ConstantCase>& info) {
                             // Names the case after its row, as in
                             // Peers/ManagedConstants.EqualTheNativeNumber/Texture0, where gtest
                             // would otherwise print the row's index.
                             return std::string(info.param.name);
                         });

}  // namespace
