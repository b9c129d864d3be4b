// The one door to the platform's system properties. On a device the value comes from the
// property service. A host has none, so there a property is read from the environment variable
// named after it: letters upper-cased and dots turned into underscores, so "libc.debug.malloc"
// is LIBC_DEBUG_MALLOC.
#pragma once

#include <cstddef>

namespace platform {

// Longest value with its terminator; the platform caps property values at this size.
constexpr std::size_t kSystemPropertyValueMax = 92;

// Copies the property's value into value, always terminated; a longer value is cut. Returns the
// number of characters copied, 0 for an absent or empty property.
int getSystemProperty(const char* name, char (&value)[kSystemPropertyValueMax]);

}  // namespace platform
