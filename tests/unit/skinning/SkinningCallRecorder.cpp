/*
 * Stands in front of a set of GL entry points by defining functions with the driver's names, so
 * that the program's calls arrive here first. Each wrapper fills a GlCall from its arguments,
 * passes it through note to the open GlCallRecording, and then calls the driver's function with
 * the arguments unchanged. A recording opens itself when constructed and closes when destroyed,
 * with sOpen as the link to the wrappers. While none is open, calls still reach the driver but
 * nothing is kept.
 */
#include "SkinningCallRecorder.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace skinningtest {
namespace {

// Not owned. Each constructor overwrites it and the destructor clears it, so recordings must not
// overlap in lifetime.
GlCallRecording* sOpen = nullptr;

// The driver's function of that name: the next definition after this executable's.
template <class Fn>
Fn driver(const char* name) {
    // RTLD_NEXT matters: a lookup that found the wrapper in this executable would make it call
    // itself without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    // Stopping here names the missing function; a null pointer would only crash later, at the
    // wrapper's call.
    if (symbol == nullptr) {
        std::fprintf(stderr, "GL entry point %s not found in the driver\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(symbol);
}

void note(GlCall call) {
    if (sOpen != nullptr) sOpen->add(std::move(call));
}

GlCall named(const char* name) {
    GlCall call;
    call.name = name;
    return call;
}

}  // namespace

GlCallRecording::GlCallRecording() {
    sOpen = this;
}

GlCallRecording::~GlCallRecording() {
    sOpen = nullptr;
}

// The result holds copies, so it stays valid after the recording is gone; it is empty when nothing
// matches.
std::vector<GlCall> GlCallRecording::named(const std::string& name) const {
    std::vector<GlCall> out;
    for (const GlCall& c : mCalls) {
        if (c.name == name) out.push_back(c);
    }
    return out;
}

// Location alone is not enough, since the integer and matrix wrappers all fill it: asking for
// glUniform1i at 3 must leave out a glUniformMatrix4fv at 3.
std::vector<GlCall> GlCallRecording::uniforms(const std::string& name, GLint location) const {
    std::vector<GlCall> out;
    for (const GlCall& c : mCalls) {
        if (c.name == name && c.location == location) out.push_back(c);
    }
    return out;
}

std::vector<GlCall> GlCallRecording::draws() const {
    std::vector<GlCall> out;
    for (const GlCall& c : mCalls) {
        if (c.name == "glDrawElements" || c.name == "glDrawArrays") out.push_back(c);
    }
    return out;
}

std::vector<GlCall> GlCallRecording::attribute(GLuint index) const {
    std::vector<GlCall> out;
    for (const GlCall& c : mCalls) {
        // The substring matches the enable, disable and pointer wrappers together. The name test
        // is needed because the other wrappers leave index unset.
        if (c.name.find("VertexAttrib") != std::string::npos && c.index == index) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace skinningtest

using skinningtest::driver;
using skinningtest::GlCall;

extern "C" {

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto real = driver<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    GlCall call = skinningtest::named("glDrawArrays");
    call.mode = mode;
    call.count = count;
    // Here offset holds a first vertex number, not a byte offset as in an indexed draw from a
    // buffer.
    call.offset = static_cast<uintptr_t>(first);
    skinningtest::note(call);
    real(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                           const void* indices) {
    static const auto real =
        driver<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    GlCall call = skinningtest::named("glDrawElements");
    call.mode = mode;
    call.count = count;
    call.type = type;
    call.offset = reinterpret_cast<uintptr_t>(indices);
    // Read at draw time because indices is a byte offset only while an element buffer is bound;
    // with binding 0 it is a client memory address.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &call.elementBuffer);
    skinningtest::note(call);
    // Runs after the draw is noted and before the driver draws, so the hook sees the GL state the
    // draw will use. Wrapped calls made by the hook are recorded too, and a glDrawElements inside
    // it would enter the hook again.
    if (skinningtest::sOpen != nullptr && skinningtest::sOpen->beforeDrawElements) {
        skinningtest::sOpen->beforeDrawElements();
    }
    real(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    static const auto real = driver<void (*)(GLuint)>("glEnableVertexAttribArray");
    GlCall call = skinningtest::named("glEnableVertexAttribArray");
    call.index = index;
    skinningtest::note(call);
    real(index);
}

GL_APICALL void GL_APIENTRY glDisableVertexAttribArray(GLuint index) {
    static const auto real = driver<void (*)(GLuint)>("glDisableVertexAttribArray");
    GlCall call = skinningtest::named("glDisableVertexAttribArray");
    call.index = index;
    skinningtest::note(call);
    real(index);
}

GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type,
                                                  GLboolean normalized, GLsizei stride,
                                                  const void* pointer) {
    static const auto real =
        driver<void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>(
            "glVertexAttribPointer");
    GlCall call = skinningtest::named("glVertexAttribPointer");
    call.index = index;
    call.size = size;
    call.type = type;
    call.normalized = normalized;
    call.stride = stride;
    call.offset = reinterpret_cast<uintptr_t>(pointer);
    skinningtest::note(call);
    real(index, size, type, normalized, stride, pointer);
}

GL_APICALL void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    static const auto real = driver<void (*)(GLint, GLint)>("glUniform1i");
    GlCall call = skinningtest::named("glUniform1i");
    call.location = location;
    call.value = v0;
    skinningtest::note(call);
    real(location, v0);
}

GL_APICALL void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    static const auto real =
        driver<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix4fv");
    GlCall call = skinningtest::named("glUniformMatrix4fv");
    call.location = location;
    // Number of matrices, not floats. The matrix values and the transpose flag are forwarded but
    // not kept.
    call.count = count;
    skinningtest::note(call);
    real(location, count, transpose, value);
}

GL_APICALL void GL_APIENTRY glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    static const auto real =
        driver<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix3fv");
    GlCall call = skinningtest::named("glUniformMatrix3fv");
    call.location = location;
    call.count = count;
    skinningtest::note(call);
    real(location, count, transpose, value);
}

}  // extern "C"
