// Bitmap-backed texture images: the managed Es2BitmapTextureImage holds a plain TextureImage,
// and this is how an android.graphics.Bitmap's pixels get into it.
#pragma once

#include <jni.h>

class TextureImage;

// Uploads the bitmap as level 0 of the live image with glTexImage2D(format, type). The caller
// picks format and type to match the bitmap's config; the bitmap's own format is not read, and
// rows are taken as GL unpacks them (GL_UNPACK_ALIGNMENT), not at the bitmap's stride. The
// bitmap is locked only for the upload.
//
// A format and type GL refuses are refused by GL: the check "TextureImage.bindImage()" logs
// and raises its error, as for any upload GL refuses. A pair whose pixel size the library does
// not know is shown to GL without the bitmap's memory, so that GL cannot read past it.
//
// Refused with a log line (tag "Es2BitmapTextureImage"), nothing uploaded, when the image is
// not live or when the bitmap's info cannot be read (null or not a bitmap). Refused the same
// way and raised as a GLException labelled "Es2BitmapTextureImage.bindImage()" (unless
// profiling is on, as GL's errors are) when GL would read more bytes than the bitmap holds
// (height * stride), and when GL takes a pair the library cannot size. A bitmap whose pixels
// cannot be locked (recycled) is skipped silently. Returns whether GL took the pixels.
bool bindBitmapImage(JNIEnv* env, TextureImage& image, jobject bitmap, unsigned int format,
                     unsigned int type);
