/*
 * Scans a name once and passes it to NewStringUTF unchanged when it is well formed; otherwise a
 * second scan builds a copy in which each offending byte has become one '?'.
 */
#include "pod/PodLoaderStrings.h"

#include <string>

namespace {

// Length of the well-formed one- to three-byte sequence at p, or 0. Modified UTF-8 has no
// four-byte sequences (supplementary characters come as surrogate pairs).
size_t sequenceLength(const unsigned char* p) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if ((c & 0xE0) == 0xC0) return continuation(p[1]) ? 2 : 0;
    // The tests stop at the first byte that is no continuation, and the terminating zero is none,
    // so a sequence cut off by the end of the name is not read past it.
    if ((c & 0xF0) == 0xE0) return continuation(p[1]) && continuation(p[2]) ? 3 : 0;
    return 0;
}

}  // namespace

jstring newStringFromModel(JNIEnv* env, const char* name) {
    if (name == nullptr) return nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    bool wellFormed = true;
    for (size_t i = 0; p[i] != 0;) {
        const size_t n = sequenceLength(p + i);
        if (n == 0) {
            wellFormed = false;
            break;
        }
        i += n;
    }
    if (wellFormed) return env->NewStringUTF(name);
    std::string repaired;
    for (size_t i = 0; p[i] != 0;) {
        const size_t n = sequenceLength(p + i);
        if (n == 0) {
            repaired.push_back('?');
            // Only one byte is skipped, so 'a', 0xE9, 'b' becomes "a?b" and keeps its 'b'.
            ++i;
        } else {
            repaired.append(name + i, n);
            i += n;
        }
    }
    return env->NewStringUTF(repaired.c_str());
}
