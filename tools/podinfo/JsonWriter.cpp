/*
 * Writes JSON straight to a stdio stream, keeping just enough state to place commas. Values, keys
 * and opening brackets go through separate(), which consults a stack with one flag per open
 * container and a flag saying that a key was just written. Begin and end calls must pair up, since
 * an end call pops the stack without checking it, and inside an object key() must come before each
 * value.
 */
#include "JsonWriter.h"

#include <cinttypes>
#include <cmath>

void JsonWriter::separate() {
    // A value straight after its key takes no comma, as key() has already placed one if needed.
    // For {"a":1,"b":2} the comma comes from key("b"), and both numbers return here.
    if (mAfterKey) {
        mAfterKey = false;
        return;
    }
    if (!mHasValue.empty()) {
        if (mHasValue.back()) std::fputc(',', mOut);
        mHasValue.back() = true;
    }
}

void JsonWriter::beginObject() {
    // Must run before the push, so that the comma and the flag belong to the enclosing container
    // and not to the new one.
    separate();
    std::fputc('{', mOut);
    mHasValue.push_back(false);
}

void JsonWriter::endObject() {
    mHasValue.pop_back();
    std::fputc('}', mOut);
}

void JsonWriter::beginArray() {
    separate();
    std::fputc('[', mOut);
    mHasValue.push_back(false);
}

void JsonWriter::endArray() {
    mHasValue.pop_back();
    std::fputc(']', mOut);
}

void JsonWriter::key(const char* name) {
    separate();
    quoted(name);
    std::fputc(':', mOut);
    mAfterKey = true;
}

void JsonWriter::string(const char* value) {
    if (value == nullptr) {
        // null() calls separate() itself; calling it here as well would write a second comma
        // inside an array.
        null();
        return;
    }
    separate();
    quoted(value);
}

void JsonWriter::quoted(const char* value) {
    std::fputc('"', mOut);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        switch (*p) {
            case '"': std::fputs("\\\"", mOut); break;
            case '\\': std::fputs("\\\\", mOut); break;
            case '\n': std::fputs("\\n", mOut); break;
            case '\r': std::fputs("\\r", mOut); break;
            case '\t': std::fputs("\\t", mOut); break;
            default:
                // Names in model files are bytes of no stated encoding: anything outside
                // printable ASCII is escaped as the Latin-1 character it would be.
                if (*p < 0x20 || *p >= 0x7F) {
                    std::fprintf(mOut, "\\u%04x", *p);
                } else {
                    std::fputc(*p, mOut);
                }
        }
    }
    std::fputc('"', mOut);
}

void JsonWriter::number(int64_t value) {
    separate();
    std::fprintf(mOut, "%" PRId64, value);
}

void JsonWriter::number(float value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) {
        null();
        return;
    }
    separate();
    // Nine significant digits give the float back exactly.
    std::fprintf(mOut, "%.9g", double(value));
}

void JsonWriter::boolean(bool value) {
    separate();
    std::fputs(value ? "true" : "false", mOut);
}

void JsonWriter::null() {
    separate();
    std::fputs("null", mOut);
}

void JsonWriter::floats(const float* values, int count) {
    beginArray();
    for (int i = 0; i < count; ++i) number(values[i]);
    endArray();
}

void JsonWriter::finish() {
    std::fputc('\n', mOut);
}
