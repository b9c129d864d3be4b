/*
 * Defines a handful of GL entry points in the executable, so that calls to them land here before
 * they reach the driver. Each one looks up the driver's function on its first call. While a
 * recording is open, it copies its arguments into a GlCall, hands that to the recording through
 * note(), and then forwards the call unchanged. The link between the free functions and the
 * recording object is one file-wide pointer, set and cleared by the object's lifetime. The query
 * methods then filter the noted calls without changing them.
 */
#include "GlCallRecorder.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

// The recording that receives notes, or null when none is open. It is not owned: the pointer is
// valid because the destructor clears it. There is no lock, so GL calls and the recording's
// lifetime belong on one thread.
GlCallRecording* sOpen = nullptr;

// The driver's function of that name: the next definition after this executable's.
template <class Fn>
Fn driver(const char* name) {
    // RTLD_NEXT skips the definition in this executable. A plain lookup by name could find the
    // wrapper itself, which would then call itself without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    // Stopping here names the missing function; returning null would crash later at the forwarding
    // call. The lookup runs at an entry point's first call, so a missing function that is not
    // called goes unnoticed.
    if (symbol == nullptr) {
        std::fprintf(stderr, "GL entry point %s not found in the driver\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(symbol);
}

// Fields the caller does not fill keep the defaults of GlCall, mostly 0, so a 0 in a note can mean
// "not an argument of this call".
GlCall newCall(const char* name) {
    GlCall call;
    call.name = name;
    return call;
}

void note(GlCall call) {
    if (sOpen != nullptr) sOpen->add(std::move(call));
}

// The calls that keep() accepts, in order.
template <class Keep>
std::vector<GlCall> callsWhere(const std::vector<GlCall>& calls, Keep keep) {
    std::vector<GlCall> out;
    for (const GlCall& c : calls) {
        if (keep(c)) out.push_back(c);
    }
    return out;
}

}  // namespace

GlCallRecording::GlCallRecording() {
    sOpen = this;
}

// Sets null rather than going back to an earlier recording, so with two alive the end of either
// one would stop all noting.
GlCallRecording::~GlCallRecording() {
    sOpen = nullptr;
}

// Lets code outside this file add its own notes to the same list, as sOpen is not visible there.
GlCallRecording* GlCallRecording::open() {
    return sOpen;
}

std::vector<GlCall> GlCallRecording::named(const std::string& name) const {
    return callsWhere(mCalls, [&](const GlCall& c) { return c.name == name; });
}

std::vector<GlCall> GlCallRecording::draws() const {
    return callsWhere(mCalls, [](const GlCall& c) {
        return c.name == "glDrawElements" || c.name == "glDrawArrays";
    });
}

std::vector<GlCall> GlCallRecording::uniforms(const std::string& name, GLint location) const {
    return callsWhere(mCalls,
                      [&](const GlCall& c) { return c.name == name && c.location == location; });
}

// The name test is needed because index defaults to 0: without it, attribute(0) would also return
// draws and uniform calls.
std::vector<GlCall> GlCallRecording::attribute(GLuint index) const {
    return callsWhere(mCalls, [&](const GlCall& c) {
        return c.name.find("VertexAttrib") != std::string::npos && c.index == index;
    });
}

// Pointer calls are left out: enable 0, pointer 0, disable 0 gives two lines,
// "glEnableVertexAttribArray(0)" and "glDisableVertexAttribArray(0)".
std::vector<std::string> GlCallRecording::attributeSwitches() const {
    std::vector<std::string> out;
    for (const GlCall& c : mCalls) {
        if (c.name == "glEnableVertexAttribArray" || c.name == "glDisableVertexAttribArray") {
            out.push_back(c.name + "(" + std::to_string(c.index) + ")");
        }
    }
    return out;
}

}  // namespace testsupport

using testsupport::driver;
using testsupport::GlCall;

// With no recording open each entry point only forwards: a benchmark that links the recorder to
// count one frame's calls times the others without the notes' strings and queries.

extern "C" {

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // Looked up once, at the first call, whether or not a recording is open.
    static const auto real = driver<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    if (testsupport::sOpen == nullptr) return real(mode, first, count);
    GlCall call = testsupport::newCall("glDrawArrays");
    call.mode = mode;
    call.first = first;
    call.count = count;
    testsupport::note(call);
    real(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                           const void* indices) {
    static const auto real =
        driver<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    if (testsupport::sOpen == nullptr) return real(mode, count, type, indices);
    GlCall call = testsupport::newCall("glDrawElements");
    call.mode = mode;
    call.count = count;
    call.type = type;
    // With an element buffer bound this is a byte offset into it; with none bound it is the
    // address of the indices in client memory. The elementBuffer field tells the two apart.
    call.offset = reinterpret_cast<uintptr_t>(indices);
    // The binding is not an argument of the draw, so it is asked from GL here, at the cost of one
    // query per recorded draw.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &call.elementBuffer);
    testsupport::note(call);
    // The draw is already noted when the hook runs, so the hook finds it as the last of calls().
    // An empty std::function throws when called, hence the second test. GL calls the hook makes
    // through these entry points are noted too, after this draw.
    if (testsupport::sOpen != nullptr && testsupport::sOpen->beforeDrawElements) {
        testsupport::sOpen->beforeDrawElements();
    }
    real(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    static const auto real = driver<void (*)(GLuint)>("glEnableVertexAttribArray");
    if (testsupport::sOpen == nullptr) return real(index);
    GlCall call = testsupport::newCall("glEnableVertexAttribArray");
    call.index = index;
    testsupport::note(call);
    real(index);
}

GL_APICALL void GL_APIENTRY glDisableVertexAttribArray(GLuint index) {
    static const auto real = driver<void (*)(GLuint)>("glDisableVertexAttribArray");
    if (testsupport::sOpen == nullptr) return real(index);
    GlCall call = testsupport::newCall("glDisableVertexAttribArray");
    call.index = index;
    testsupport::note(call);
    real(index);
}

GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type,
                                                  GLboolean normalized, GLsizei stride,
                                                  const void* pointer) {
    static const auto real =
        driver<void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>(
            "glVertexAttribPointer");
    if (testsupport::sOpen == nullptr) return real(index, size, type, normalized, stride, pointer);
    GlCall call = testsupport::newCall("glVertexAttribPointer");
    call.index = index;
    call.size = size;
    call.type = type;
    call.normalized = normalized;
    call.stride = stride;
    // Kept as a number, whether it is an offset into the bound array buffer or a client address.
    // The note does not say which buffer was bound.
    call.offset = reinterpret_cast<uintptr_t>(pointer);
    testsupport::note(call);
    real(index, size, type, normalized, stride, pointer);
}

GL_APICALL void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    static const auto real = driver<void (*)(GLint, GLint)>("glUniform1i");
    if (testsupport::sOpen == nullptr) return real(location, v0);
    GlCall call = testsupport::newCall("glUniform1i");
    call.location = location;
    call.value = v0;
    testsupport::note(call);
    real(location, v0);
}

GL_APICALL void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    static const auto real =
        driver<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix4fv");
    if (testsupport::sOpen == nullptr) return real(location, count, transpose, value);
    GlCall call = testsupport::newCall("glUniformMatrix4fv");
    // Only the location and the matrix count are kept; neither the values nor transpose appear in
    // the note.
    call.location = location;
    call.count = count;
    testsupport::note(call);
    real(location, count, transpose, value);
}

GL_APICALL void GL_APIENTRY glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    static const auto real =
        driver<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix3fv");
    if (testsupport::sOpen == nullptr) return real(location, count, transpose, value);
    GlCall call = testsupport::newCall("glUniformMatrix3fv");
    call.location = location;
    call.count = count;
    testsupport::note(call);
    real(location, count, transpose, value);
}

}  // extern "C"
