// Compressed texture images: the managed Es2CompressedTextureImage holds a plain TextureImage
// and hands its compressed data over in a java.nio.Buffer, direct or backed by a managed array.
// The data is read in place, from the buffer's position, for the one upload call.
#pragma once

#include <jni.h>

class KtxImage;
class TextureImage;

// What a KTX upload gave the texture: its size, the levels uploaded, and the minifying filter
// that suits them (GL_LINEAR_MIPMAP_LINEAR for a chain down to 1x1, else GL_LINEAR).
struct KtxUpload {
    int width = 0;
    int height = 0;
    int levels = 0;
    int minFilter = 0;
};

// glCompressedTexImage2D of level 0 from the buffer's position. Refused with a log line (tag
// "Es2CompressedTextureImage"), nothing uploaded, when the image is not live, when there is no
// buffer, when imageSize is negative or more than the buffer holds from its position (GL
// would read past it), or when the buffer's memory cannot be reached (a read-only heap
// buffer). A heap buffer's array is released without copying back. GL errors are reported
// under "TextureImage.bindCompressedImage()". Returns whether data was handed to GL.
bool bindCompressedBuffer(JNIEnv* env, TextureImage& image, jobject data, int imageSize, int width,
                          int height, unsigned int internalFormat);

// Every level of a KTX file read from the buffer's position to its limit, uploaded with
// glCompressedTexImage2D at its own level. Refused with a log line (tag
// "Es2CompressedTextureImage", "bindKtx: <reason>, nothing uploaded"), nothing uploaded and
// upload left zero, when the image is not live, there is no buffer, its memory cannot be reached
// or the file is refused by KtxImage (the reason is the reader's). GL errors are reported under
// "TextureImage.bindCompressedImage()". Returns whether the file was handed to GL.
bool bindKtxBuffer(JNIEnv* env, TextureImage& image, jobject data, KtxUpload& upload);

// The GL half of it, for a file already read: binds the image's texture and uploads each level.
// Runs no error check (the caller may hold a managed array critical).
void uploadKtxLevels(TextureImage& image, const KtxImage& ktx, KtxUpload& upload);
