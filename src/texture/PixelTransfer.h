// How many bytes GL reads or writes for a rectangle of client pixels: the bytes of one pixel
// for a format and type, and the extent of a whole rectangle under an unpack or pack alignment.
// Callers that hand GL memory they did not allocate (bitmaps, shared image memory) check the
// extent first, because GL trusts the pointer and would read or write past the end.
#pragma once

#include <cstdint>

// Bytes per pixel of a client format and type, or 0 when the pair is not one GL ES 2.0 or the
// extensions seen here accept (a mismatch such as GL_RGBA with GL_UNSIGNED_SHORT_5_6_5).
int bytesPerPixel(unsigned int format, unsigned int type);

// Bytes from the first pixel to the end of the last one: every row but the last is padded to
// the alignment (1, 2, 4 or 8), as GL steps from row to row.
uint64_t pixelRectangleBytes(uint32_t width, uint32_t height, int bytesPerPixel, int alignment);
