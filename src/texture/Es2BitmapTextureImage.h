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
// Refused with a log line (tag "Es2BitmapTextureImage"), nothing uploaded, when the image is
// not live, when the bitmap's info cannot be read (null or not a bitmap), when format and type
// are not a pair GL accepts, or when GL would read more bytes than the bitmap holds
// (height * stride). A bitmap whose pixels cannot be locked (recycled) is skipped silently.
// Returns whether pixels were handed to GL.
bool bindBitmapImage(JNIEnv* env, TextureImage& image, jobject bitmap, unsigned int format,
                     unsigned int type);
