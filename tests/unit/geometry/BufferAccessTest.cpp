// The buffer-access layer against the real JVM's java.nio buffers:
//  - direct buffers give their address at the current position, in bytes of their element size;
//  - heap buffers give their backing array and the byte offset of the position within it,
//    also for wrapped ranges and slices;
//  - read-only heap buffers, direct buffers and null give no array.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdint>
#include <string>

#include "platform/BufferAccess.h"
#include "support/EmbeddedJvm.h"

namespace {

class BufferAccess : public ::testing::Test {
protected:
    void SetUp() override {
        env = testsupport::jniEnv();
        env->PushLocalFrame(32);
    }
    void TearDown() override {
        EXPECT_EQ(testsupport::takePendingException(env), "");
        env->PopLocalFrame(nullptr);
    }
    jobject call(jobject target, const char* name, const char* signature) {
        jclass type = env->GetObjectClass(target);
        jmethodID method = env->GetMethodID(type, name, signature);
        return env->CallObjectMethod(target, method);
    }
    void setPosition(jobject buffer, int position) {
        jclass type = env->FindClass("java/nio/Buffer");
        env->CallObjectMethod(buffer, env->GetMethodID(type, "position", "(I)Ljava/nio/Buffer;"),
                              position);
    }
    jlong address(const void* p) { return static_cast<jlong>(reinterpret_cast<intptr_t>(p)); }

    JNIEnv* env = nullptr;
    alignas(8) unsigned char memory[64] = {};
};

TEST_F(BufferAccess, DirectBuffersGiveTheirAddressAtThePosition) {
    jobject bytes = env->NewDirectByteBuffer(memory, sizeof memory);
    EXPECT_EQ(platform::getBasePointer(env, bytes), address(memory));
    setPosition(bytes, 8);
    EXPECT_EQ(platform::getBasePointer(env, bytes), address(memory + 8));
    EXPECT_EQ(platform::getBaseArray(env, bytes), nullptr);
    EXPECT_EQ(platform::getBaseArrayOffset(env, bytes), 0);

    // A float view of the bytes from 8 on, at float position 3: 8 + 3 * 4 bytes in.
    jobject floats = call(bytes, "asFloatBuffer", "()Ljava/nio/FloatBuffer;");
    setPosition(floats, 3);
    EXPECT_EQ(platform::getBasePointer(env, floats), address(memory + 20));
    jobject longs = call(bytes, "asLongBuffer", "()Ljava/nio/LongBuffer;");
    setPosition(longs, 2);
    EXPECT_EQ(platform::getBasePointer(env, longs), address(memory + 24));
}

TEST_F(BufferAccess, HeapBuffersGiveTheirArrayAndTheByteOffsetOfThePosition) {
    jfloatArray array = env->NewFloatArray(16);
    jclass floatBuffer = env->FindClass("java/nio/FloatBuffer");
    jmethodID wrapRange =
        env->GetStaticMethodID(floatBuffer, "wrap", "([FII)Ljava/nio/FloatBuffer;");
    // wrap(array, 3, 8) starts at position 3 of the whole array.
    jobject wrapped = env->CallStaticObjectMethod(floatBuffer, wrapRange, array, 3, 8);
    EXPECT_EQ(platform::getBasePointer(env, wrapped), 0);
    jobject base = platform::getBaseArray(env, wrapped);
    EXPECT_TRUE(env->IsSameObject(base, array));
    EXPECT_EQ(platform::getBaseArrayOffset(env, wrapped), 12);

    // A slice starts its own positions at 0 but keeps its place in the array.
    jobject slice = call(wrapped, "slice", "()Ljava/nio/FloatBuffer;");
    setPosition(slice, 2);
    EXPECT_TRUE(env->IsSameObject(platform::getBaseArray(env, slice), array));
    EXPECT_EQ(platform::getBaseArrayOffset(env, slice), (3 + 2) * 4);

    jbyteArray bytes = env->NewByteArray(16);
    jclass byteBuffer = env->FindClass("java/nio/ByteBuffer");
    jobject wrappedBytes = env->CallStaticObjectMethod(
        byteBuffer, env->GetStaticMethodID(byteBuffer, "wrap", "([BII)Ljava/nio/ByteBuffer;"),
        bytes, 5, 4);
    EXPECT_EQ(platform::getBaseArrayOffset(env, wrappedBytes), 5);
}

TEST_F(BufferAccess, ReadOnlyAndNullBuffersGiveNoArray) {
    jfloatArray array = env->NewFloatArray(4);
    jclass floatBuffer = env->FindClass("java/nio/FloatBuffer");
    jobject wrapped = env->CallStaticObjectMethod(
        floatBuffer, env->GetStaticMethodID(floatBuffer, "wrap", "([F)Ljava/nio/FloatBuffer;"),
        array);
    setPosition(wrapped, 1);
    jobject readOnly = call(wrapped, "asReadOnlyBuffer", "()Ljava/nio/FloatBuffer;");
    EXPECT_EQ(platform::getBaseArray(env, readOnly), nullptr);
    EXPECT_EQ(platform::getBaseArrayOffset(env, readOnly), 0);
    EXPECT_EQ(platform::getBasePointer(env, readOnly), 0);
    EXPECT_EQ(platform::getBasePointer(env, nullptr), 0);
    EXPECT_EQ(platform::getBaseArray(env, nullptr), nullptr);
    EXPECT_EQ(platform::getBaseArrayOffset(env, nullptr), 0);
}

}  // namespace
