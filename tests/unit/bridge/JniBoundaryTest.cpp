// The boundary helper against a real JVM: a C++ exception leaving a JNI body becomes the
// managed exception the JVM sees, and the method returns its zero value.
//  - a real allocation failure (an array size that makes new throw) → OutOfMemoryError;
//  - any other standard exception → IllegalStateException with its text;
//  - something that is no std::exception at all → IllegalStateException;
//  - a body that completes hands its result back and leaves nothing pending.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/JniBoundary.h"
#include "support/EmbeddedJvm.h"

namespace {

struct Megabyte {
    char bytes[1 << 20];
};

// Read at run time, so the compiler cannot see that count * sizeof(Megabyte) overflows.
volatile std::size_t sHugeCount = std::numeric_limits<std::size_t>::max() / 1024;

TEST(JniBoundaryTest, AllocationFailureBecomesOutOfMemoryError) {
    JNIEnv* env = testsupport::jniEnv();
    const jlong handle = wrapJni(env, [] {
        std::unique_ptr<Megabyte[]> block(new Megabyte[sHugeCount]);
        return static_cast<jlong>(reinterpret_cast<intptr_t>(block.release()));
    });
    EXPECT_EQ(handle, 0);
    ASSERT_TRUE(env->ExceptionCheck());
    jthrowable thrown = env->ExceptionOccurred();
    jclass oom = env->FindClass("java/lang/OutOfMemoryError");
    EXPECT_TRUE(env->IsInstanceOf(thrown, oom));
    env->DeleteLocalRef(oom);
    env->DeleteLocalRef(thrown);
    EXPECT_EQ(testsupport::takePendingException(env),
              "java.lang.OutOfMemoryError: std::bad_array_new_length");
}

TEST(JniBoundaryTest, OtherExceptionsBecomeIllegalStateException) {
    JNIEnv* env = testsupport::jniEnv();
    const jint value = wrapJni(env, [] {
        std::vector<jint> values{1, 2, 3};
        return values.at(7);
    });
    EXPECT_EQ(value, 0);
    const std::string pending = testsupport::takePendingException(env);
    EXPECT_EQ(pending.rfind("java.lang.IllegalStateException: vector::_M_range_check", 0), 0u)
        << pending;

    wrapJni(env, [] { throw 42; });
    EXPECT_EQ(testsupport::takePendingException(env),
              "java.lang.IllegalStateException: unknown native exception");
}

TEST(JniBoundaryTest, CompletedBodyPassesItsResultAndThrowsNothing) {
    JNIEnv* env = testsupport::jniEnv();
    const jlong handle = wrapJni(env, [] { return jlong{0x1234}; });
    EXPECT_EQ(handle, 0x1234);
    EXPECT_FALSE(env->ExceptionCheck());
}

}  // namespace
