// The draw tests record GL calls with the geometry suite's recorder. Its entry points only take
// the library's calls when this executable defines them itself, so its source is built here too.
#include "unit/geometry/GlCallRecorder.cpp"
