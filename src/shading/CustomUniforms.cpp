// Named uniform values of the managed side, kept by name and sent at every draw of a custom
// state. A record's location is found at its first draw with a program (a rebuild sets it back
// to -1, see ShaderState::resetLocations); a name the program lacks, or an upload GL refuses,
// turns the record off for good, so that one mistyped uniform does not fail every draw.
//
// A name is given values of one kind at a time: setting the other kind replaces the array of
// the first, so what is sent is always what was set last.
#include <GLES2/gl2.h>

#include <cstring>
#include <new>

#include "bridge/GlError.h"
#include "bridge/Log.h"
#include "shading/ShaderState.h"

namespace {

constexpr const char* kTag = "ShaderState";

template <typename T>
std::unique_ptr<T[]> copyValues(const T* values, int count) {
    std::unique_ptr<T[]> copy(new (std::nothrow) T[count > 0 ? count : 1]);
    if (copy && count > 0) memcpy(copy.get(), values, sizeof(T) * static_cast<size_t>(count));
    return copy;
}

bool acceptable(const char* operation, const char* name, int count, const void* values) {
    if (name == nullptr) {
        loge_impl(kTag, "%s: no uniform name, ignored", operation);
        return false;
    }
    if (count < 0) {
        loge_impl(kTag, "%s: negative count %d for uniform %s, ignored", operation, count, name);
        return false;
    }
    if (count > 0 && values == nullptr) {
        loge_impl(kTag, "%s: no values for uniform %s, ignored", operation, name);
        return false;
    }
    return true;
}

// Stores count values into slot: in place when the size is unchanged, else in a new array.
// False (slot untouched) when the new array cannot be had.
template <typename T>
bool storeValues(std::unique_ptr<T[]>& slot, int oldCount, const T* values, int count) {
    if (slot && oldCount == count) {
        if (count > 0) memcpy(slot.get(), values, sizeof(T) * static_cast<size_t>(count));
        return true;
    }
    std::unique_ptr<T[]> copy = copyValues(values, count);
    if (!copy) return false;
    slot = std::move(copy);
    return true;
}

// Sends one record; false when its size fits none of the GL calls (logged, nothing sent).
bool sendValues(const CustomUniform& u) {
    const GLint at = u.location;
    if (u.floatValues) {
        const float* v = u.floatValues.get();
        if (u.isMatrix) {
            switch (u.count) {
                case 4: glUniformMatrix2fv(at, 1, GL_FALSE, v); return true;
                case 9: glUniformMatrix3fv(at, 1, GL_FALSE, v); return true;
                case 16: glUniformMatrix4fv(at, 1, GL_FALSE, v); return true;
            }
            loge_impl(kTag, "Invalid size %d for custom matrix uniform %s", u.count,
                      u.name.c_str());
            return false;
        }
        switch (u.count) {
            case 1: glUniform1fv(at, 1, v); return true;
            case 2: glUniform2fv(at, 1, v); return true;
            case 3: glUniform3fv(at, 1, v); return true;
            case 4: glUniform4fv(at, 1, v); return true;
        }
        loge_impl(kTag, "Invalid size %d for custom float uniform %s", u.count, u.name.c_str());
        return false;
    }
    const int* v = u.intValues.get();
    switch (u.count) {
        case 1: glUniform1iv(at, 1, v); return true;
        case 2: glUniform2iv(at, 1, v); return true;
        case 3: glUniform3iv(at, 1, v); return true;
        case 4: glUniform4iv(at, 1, v); return true;
    }
    loge_impl(kTag, "Invalid size %d for custom int uniform %s", u.count, u.name.c_str());
    return false;
}

}  // namespace

void ShaderState::setUniformf(const char* name, int count, const float* values, bool isMatrix) {
    if (!acceptable("setUniformf", name, count, values)) return;
    auto found = customUniforms.find(name);
    if (found == customUniforms.end()) {
        CustomUniform record;
        record.name = name;
        record.count = count;
        record.isMatrix = isMatrix;
        record.floatValues = copyValues(values, count);
        if (!record.floatValues) {
            loge_impl(kTag, "setUniformf: out of memory for uniform %s", name);
            return;
        }
        customUniforms.emplace(record.name, std::move(record));
        return;
    }
    CustomUniform& record = found->second;
    const bool hadFloats = record.floatValues != nullptr;
    if (!storeValues(record.floatValues, record.count, values, count)) {
        loge_impl(kTag, "setUniformf: out of memory for uniform %s", name);
        return;
    }
    record.count = count;
    if (!hadFloats) {
        // An int record turning float: its matrix flag described nothing until now.
        record.isMatrix = isMatrix;
        record.intValues.reset();
    }
}

void ShaderState::setUniformi(const char* name, int count, const int* values) {
    if (!acceptable("setUniformi", name, count, values)) return;
    auto found = customUniforms.find(name);
    if (found == customUniforms.end()) {
        CustomUniform record;
        record.name = name;
        record.count = count;
        record.intValues = copyValues(values, count);
        if (!record.intValues) {
            loge_impl(kTag, "setUniformi: out of memory for uniform %s", name);
            return;
        }
        customUniforms.emplace(record.name, std::move(record));
        return;
    }
    CustomUniform& record = found->second;
    const bool hadInts = record.intValues != nullptr;
    if (!storeValues(record.intValues, record.count, values, count)) {
        loge_impl(kTag, "setUniformi: out of memory for uniform %s", name);
        return;
    }
    record.count = count;
    if (!hadInts) {
        // Float values would be sent in preference; the newer ints are what was asked for.
        record.floatValues.reset();
        record.isMatrix = false;
    }
}

void ShaderState::clearUniform(const char* name) {
    if (name == nullptr) {
        loge_impl(kTag, "clearUniform: no uniform name, ignored");
        return;
    }
    auto found = customUniforms.find(name);
    if (found != customUniforms.end()) customUniforms.erase(found);
}

void ShaderState::applyCustomUniforms() {
    if (program == 0) return;
    for (auto& entry : customUniforms) {
        CustomUniform& u = entry.second;
        if (u.disabled) continue;
        bool checkUpload = true;
        if (u.location == -1) {
            u.location = glGetUniformLocation(program, u.name.c_str());
            if (u.location == -1) {
                u.disabled = true;
                loge_impl(kTag, "Uniform %s not found. Disabling.", u.name.c_str());
                checkUpload = false;
            }
        }
        if (checkUpload) sendValues(u);
        if (glErrorCheck("ShaderState::applyCustomUniforms", false) && checkUpload) {
            u.disabled = true;
            loge_impl(kTag, "Error applying %d values to uniform %s(%s). Disabling.", u.count,
                      u.name.c_str(), u.isMatrix ? "is a matrix" : "not a matrix");
        }
    }
}
