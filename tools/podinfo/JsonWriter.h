// A small streaming JSON writer for the command-line tools: objects, arrays, strings (escaped),
// integers and floats (non-finite ones as null), with commas placed for the caller.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : mOut(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    void key(const char* name);

    void string(const char* value);  // null for a null pointer
    void number(int64_t value);
    void number(float value);
    void boolean(bool value);
    void null();
    void floats(const float* values, int count);
    template <class T>
    void integers(const T* values, unsigned int count) {
        beginArray();
        for (unsigned int i = 0; values != nullptr && i < count; ++i) number(int64_t(values[i]));
        endArray();
    }

    // Ends the document with a newline.
    void finish();

private:
    void separate();
    void quoted(const char* value);

    std::FILE* mOut;
    // Per open container: whether it holds a value yet.
    std::vector<bool> mHasValue;
    bool mAfterKey = false;
};
