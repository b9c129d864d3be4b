// Records the GL calls whose order and arguments the geometry tests check, without replacing
// the driver: this executable defines those entry points itself, so the library's calls bind
// here first (an executable's symbols come before its libraries'), and each one notes the call
// while a recording is open and then runs the driver's own function (dlsym RTLD_NEXT).
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace geometrytest {

struct GlCall {
    std::string name;
    GLenum mode = 0;          // draw calls
    GLint first = 0;          // glDrawArrays
    GLsizei count = 0;        // draw calls
    GLenum type = 0;          // glDrawElements
    uintptr_t offset = 0;     // glDrawElements indices, glVertexAttribPointer pointer
    GLint elementBuffer = 0;  // GL_ELEMENT_ARRAY_BUFFER_BINDING at a glDrawElements
    GLuint index = 0;         // attribute calls
    GLint size = 0;           // glVertexAttribPointer
    GLsizei stride = 0;       // glVertexAttribPointer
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
    // "glEnableVertexAttribArray(3)"-style lines of the attribute switches, in order.
    std::vector<std::string> attributeSwitches() const;

    void add(GlCall call) { mCalls.push_back(std::move(call)); }

private:
    std::vector<GlCall> mCalls;
};

}  // namespace geometrytest
