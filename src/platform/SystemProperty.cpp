/*
 * Reads one named property into a fixed-size buffer, from Android's property service on a device
 * and from an environment variable elsewhere. Both variants pass a found value through copyValue,
 * which bounds and terminates it.
 */
#include "platform/SystemProperty.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#ifdef __ANDROID__
#include <sys/system_properties.h>
#endif

namespace platform {
namespace {

int copyValue(const char* source, char (&value)[kSystemPropertyValueMax]) {
    // At most 91 characters are taken, which keeps the last of the 92 bytes for the terminator.
    const std::size_t length = strnlen(source, kSystemPropertyValueMax - 1);
    std::memcpy(value, source, length);
    value[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace

#ifdef __ANDROID__

int getSystemProperty(const char* name, char (&value)[kSystemPropertyValueMax]) {
    static_assert(PROP_VALUE_MAX == kSystemPropertyValueMax, "the platform's value size");
    char system[PROP_VALUE_MAX] = {};
    __system_property_get(name, system);
    return copyValue(system, value);
}

#else  // host: the environment

int getSystemProperty(const char* name, char (&value)[kSystemPropertyValueMax]) {
    // Set first, so the early return and an unset variable both leave an empty string.
    value[0] = '\0';
    // Property names are short; a name that does not fit cannot have been set.
    char variable[128];
    const std::size_t length = strnlen(name, sizeof(variable));
    if (length == sizeof(variable)) return 0;
    for (std::size_t i = 0; i < length; ++i) {
        // toupper is undefined for negative values, which a plain char can hold.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        variable[i] = c == '.' ? '_' : static_cast<char>(std::toupper(c));
    }
    variable[length] = '\0';
    const char* found = std::getenv(variable);
    return found != nullptr ? copyValue(found, value) : 0;
}

#endif  // __ANDROID__

}  // namespace platform
