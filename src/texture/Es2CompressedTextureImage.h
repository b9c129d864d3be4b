// Compressed texture images: the managed Es2CompressedTextureImage holds a plain TextureImage
// and hands its compressed data over in a java.nio.Buffer, direct or backed by a managed array.
// The data is read in place, from the buffer's position, for the one upload call.
#pragma once

#include <jni.h>

class TextureImage;

// glCompressedTexImage2D of level 0 from the buffer's position. Refused with a log line (tag
// "Es2CompressedTextureImage"), nothing uploaded, when the image is not live, when there is no
// buffer, when imageSize is negative or more than the buffer holds from its position (GL
// would read past it), or when the buffer's memory cannot be reached (a read-only heap
// buffer). A heap buffer's array is released without copying back. GL errors are reported
// under "TextureImage.bindCompressedImage()". Returns whether data was handed to GL.
bool bindCompressedBuffer(JNIEnv* env, TextureImage& image, jobject data, int imageSize, int width,
                          int height, unsigned int internalFormat);
