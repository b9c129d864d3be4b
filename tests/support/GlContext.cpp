/*
 * Shares one context among the tests of a suite, so GL state other than queued errors carries over
 * between them.
 */
#include "support/GlContext.h"

namespace testsupport {

GlContext::GlContext(int width, int height)
    : mSurface(width, height), mWidth(width), mHeight(height) {}

GlContext::~GlContext() = default;

int drainGlErrors() {
    // The cap ends the loop if glGetError keeps reporting an error.
    int count = 0;
    while (glGetError() != GL_NO_ERROR && count < 100) ++count;
    return count;
}

GlContext* GlTest::sContext = nullptr;

void GlTest::SetUpTestSuite() {
    sContext = new GlContext();
}

void GlTest::TearDownTestSuite() {
    delete sContext;
    sContext = nullptr;
}

void GlTest::SetUp() {
    ASSERT_TRUE(sContext != nullptr && sContext->valid()) << "no headless GL ES 2.0 context";
    drainGlErrors();
}

}  // namespace testsupport
