// Records the GL calls whose order and arguments the draw tests check, without replacing the
// driver: an executable that links this library defines those entry points itself, so the
// library's calls bind here first (an executable's symbols come before its libraries'), and
// each one notes the call while a recording is open and then runs the driver's own function
// (dlsym RTLD_NEXT). Only the suites that record link it (tests/CMakeLists.txt).
//
// Uniform values are not taken from the arguments: a test reads them back from the program
// with glGetUniform* in the hook that runs just before each glDrawElements reaches the driver,
// which is when, for instance, a bone batch's palette has to be in place.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct GlCall {
    std::string name;
    GLenum mode = 0;          // draw calls
    GLint first = 0;          // glDrawArrays
    GLsizei count = 0;        // draw calls, glUniformMatrix*fv
    GLenum type = 0;          // glDrawElements, glVertexAttribPointer
    uintptr_t offset = 0;     // glDrawElements indices, glVertexAttribPointer pointer
    GLint elementBuffer = 0;  // GL_ELEMENT_ARRAY_BUFFER_BINDING at a glDrawElements
    GLuint index = 0;         // attribute calls
    GLint size = 0;           // glVertexAttribPointer
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;  // glVertexAttribPointer
    GLint location = 0;  // uniform calls
    GLint value = 0;     // glUniform1i
};

// Open while it lives; recordings do not nest.
class GlCallRecording {
public:
    GlCallRecording();
    ~GlCallRecording();
    GlCallRecording(const GlCallRecording&) = delete;
    GlCallRecording& operator=(const GlCallRecording&) = delete;

    const std::vector<GlCall>& calls() const { return mCalls; }
    std::vector<GlCall> named(const std::string& name) const;
    // glDrawArrays and glDrawElements, in order.
    std::vector<GlCall> draws() const;
    // Uniform calls of that name to one location.
    std::vector<GlCall> uniforms(const std::string& name, GLint location) const;
    // Attribute calls (enable, disable, pointer) on one index.
    std::vector<GlCall> attribute(GLuint index) const;
    // "glEnableVertexAttribArray(3)"-style lines of the attribute switches, in order.
    std::vector<std::string> attributeSwitches() const;

    // Runs before every glDrawElements reaches the driver.
    std::function<void()> beforeDrawElements;

    void add(GlCall call) { mCalls.push_back(std::move(call)); }
    // The recording open now, or null.
    static GlCallRecording* open();

private:
    std::vector<GlCall> mCalls;
};

}  // namespace testsupport
