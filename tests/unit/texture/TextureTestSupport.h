// Shared by the texture tests: the texture probe and host bitmaps of tests/support, and what
// GL reports of the bound texture.
#pragma once

#include <GLES2/gl2.h>

#include "support/GlQuery.h"
#include "support/HostBitmap.h"
#include "support/TextureProbe.h"

namespace texturetest {

using testsupport::integer;
using testsupport::lockCount;
using testsupport::newBitmap;
using testsupport::pixel;
using testsupport::recycle;
using testsupport::Rgba;
using testsupport::TextureProbe;

// Value of a parameter of the texture bound to GL_TEXTURE_2D of the active unit.
GLint boundTextureParameter(GLenum name);

}  // namespace texturetest
