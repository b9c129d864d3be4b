# The platform libraries of a device build (CMake's Android platform, from the NDK's toolchain
# file): the NDK's own log, EGL, GLESv2, jnigraphics (the bitmap interface), android and zlib.
# jni.h comes with the NDK's sysroot; no JVM is looked for and no pkg-config is run.
#
# TextureMem, the shared image memory behind zero-copy textures and bitmap read-back, is on a
# device the companion library libtexture_mem (over the platform's hardware buffers), which this
# project does not build: src/platform/TextureMem.cpp is the host's own. Give its path with
# -DNR_TEXTURE_MEM_LIBRARY=... when it is not in the NDK's search path.
#
# Defines the interface target nr_platform.

set(NR_DEVICE_LIBRARIES log EGL GLESv2 jnigraphics android z)
add_library(nr_platform INTERFACE)
foreach(name ${NR_DEVICE_LIBRARIES})
  find_library(NR_DEVICE_${name}_LIBRARY NAMES ${name} REQUIRED)
  target_link_libraries(nr_platform INTERFACE ${NR_DEVICE_${name}_LIBRARY})
endforeach()

find_library(NR_TEXTURE_MEM_LIBRARY NAMES texture_mem)
if(NOT NR_TEXTURE_MEM_LIBRARY)
  message(FATAL_ERROR "The device build links the companion library libtexture_mem (TextureMem); "
    "give the one for ${ANDROID_ABI} with -DNR_TEXTURE_MEM_LIBRARY=/path/to/libtexture_mem.so")
endif()
target_link_libraries(nr_platform INTERFACE ${NR_TEXTURE_MEM_LIBRARY})
