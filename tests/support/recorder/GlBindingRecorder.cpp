// The program, buffer-binding and error-read calls, noted into the open GlCallRecording as the
// shared recorder notes draws and attribute calls: what a trace needs to count every call a
// frame of the bins issues. A separate library, so that the suites whose recordings list only
// the shared recorder's calls keep them as they are (tests/CMakeLists.txt).
#include <dlfcn.h>

#include "GlCallRecorder.h"

namespace {

template <class Fn>
Fn driverFunction(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void noteBinding(const char* name, GLenum type, GLint value) {
    testsupport::GlCallRecording* recording = testsupport::GlCallRecording::open();
    if (recording == nullptr) return;
    testsupport::GlCall call;
    call.name = name;
    call.type = type;
    call.value = value;
    recording->add(call);
}

}  // namespace

extern "C" {

GL_APICALL void GL_APIENTRY glUseProgram(GLuint program) {
    static const auto real = driverFunction<void (*)(GLuint)>("glUseProgram");
    noteBinding("glUseProgram", 0, static_cast<GLint>(program));
    real(program);
}

GL_APICALL void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer) {
    static const auto real = driverFunction<void (*)(GLenum, GLuint)>("glBindBuffer");
    noteBinding("glBindBuffer", target, static_cast<GLint>(buffer));
    real(target, buffer);
}

GL_APICALL GLenum GL_APIENTRY glGetError() {
    static const auto real = driverFunction<GLenum (*)()>("glGetError");
    noteBinding("glGetError", 0, 0);
    return real();
}

}  // extern "C"
