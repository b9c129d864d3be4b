/*
 * Each GL entry point defined here builds a GlCall from its arguments, passes it to note, and then
 * forwards the same arguments to the driver, so rendering goes on as usual. The open recording is
 * shared through sOpen: the GlCallRecording constructor sets it and the destructor clears it, and
 * note drops calls made outside that span. Tests read the result back through named and
 * attributeSwitches, which both keep the order of the calls.
 */
#include "GlCallRecorder.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace geometrytest {
namespace {

// Not synchronised, so a recording and the GL calls it captures must stay on one thread.
GlCallRecording* sOpen = nullptr;

// The driver's function of that name: the next definition after this executable's.
template <class Fn>
Fn driver(const char* name) {
    // RTLD_DEFAULT would find the wrapper in this executable again, and the wrapper would then
    // call itself without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "GL entry point %s not found in the driver\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(symbol);
}

// A null sOpen means no recording is open; the wrapper still forwards the call afterwards.
void note(GlCall call) {
    if (sOpen != nullptr) sOpen->add(std::move(call));
}

}  // namespace

GlCallRecording::GlCallRecording() {
    sOpen = this;
}

GlCallRecording::~GlCallRecording() {
    sOpen = nullptr;
}

std::vector<GlCall> GlCallRecording::named(const std::string& name) const {
    std::vector<GlCall> out;
    for (const GlCall& c : mCalls) {
        if (c.name == name) out.push_back(c);
    }
    return out;
}

std::vector<std::string> GlCallRecording::attributeSwitches() const {
    std::vector<std::string> out;
    for (const GlCall& c : mCalls) {
        if (c.name == "glEnableVertexAttribArray" || c.name == "glDisableVertexAttribArray") {
            out.push_back(c.name + "(" + std::to_string(c.index) + ")");
        }
    }
    return out;
}

}  // namespace geometrytest

using geometrytest::GlCall;

extern "C" {

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // Being a static local, the driver's address is looked up on the first call and reused from
    // then on.
    static const auto real = geometrytest::driver<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    GlCall call;
    call.name = "glDrawArrays";
    call.mode = mode;
    call.first = first;
    call.count = count;
    geometrytest::note(call);
    real(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                           const void* indices) {
    static const auto real =
        geometrytest::driver<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    GlCall call;
    call.name = "glDrawElements";
    call.mode = mode;
    call.count = count;
    call.type = type;
    call.offset = reinterpret_cast<uintptr_t>(indices);
    // Read before the draw is forwarded, since the binding decides what offset means: a byte
    // offset into the bound element buffer, or a client memory address when the binding is 0.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &call.elementBuffer);
    geometrytest::note(call);
    real(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    static const auto real = geometrytest::driver<void (*)(GLuint)>("glEnableVertexAttribArray");
    GlCall call;
    call.name = "glEnableVertexAttribArray";
    call.index = index;
    geometrytest::note(call);
    real(index);
}

GL_APICALL void GL_APIENTRY glDisableVertexAttribArray(GLuint index) {
    static const auto real = geometrytest::driver<void (*)(GLuint)>("glDisableVertexAttribArray");
    GlCall call;
    call.name = "glDisableVertexAttribArray";
    call.index = index;
    geometrytest::note(call);
    real(index);
}

GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type,
                                                  GLboolean normalized, GLsizei stride,
                                                  const void* pointer) {
    static const auto real =
        geometrytest::driver<void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>(
            "glVertexAttribPointer");
    GlCall call;
    call.name = "glVertexAttribPointer";
    call.index = index;
    call.size = size;
    call.type = type;
    call.stride = stride;
    call.offset = reinterpret_cast<uintptr_t>(pointer);
    geometrytest::note(call);
    real(index, size, type, normalized, stride, pointer);
}

}  // extern "C"
