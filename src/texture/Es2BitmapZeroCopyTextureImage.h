// Zero-copy texture images: the managed Es2BitmapZeroCopyTextureImage holds two native objects
// that do not know each other, shared image memory (TextureMem) and a plain TextureImage, and
// ties them here: the texture's level 0 becomes the memory itself, so what the managed side
// draws into the memory's locked bitmap is what the texture samples once unlocked, without an
// upload. The texture must stop being sampled before the memory is deleted.
#pragma once

class TextureImage;
class TextureMem;

// The memory's EGL image as the live texture's level 0. Refused with a log line (tag
// "Es2BitmapZeroCopyTextureImage") when the memory could not be made; a texture that is not
// live is refused by the texture image itself.
void bindZeroCopyImage(TextureImage& texture, TextureMem& memory);
