# The platform libraries of a device build (CMake's Android platform, from the NDK's toolchain
# file): the NDK's own log, EGL, GLESv2, jnigraphics (the bitmap interface), android and zlib.
# jni.h comes with the NDK's sysroot; no JVM is looked for and no pkg-config is run.
#
# TextureMem, the shared image memory behind zero-copy textures and bitmap read-back, is the
# library's own (src/platform/TextureMem.cpp, on EGL images and fences, the same code as on a
# host). -DNR_TEXTURE_MEM_LIBRARY=/path/to/libtexture_mem.so links the companion library instead
# and leaves that file out.
#
# Defines the interface target nr_platform, and NR_EXCLUDED_SOURCES: the files of src/ that the
# library leaves out.

set(NR_DEVICE_LIBRARIES log EGL GLESv2 jnigraphics android z)
add_library(nr_platform INTERFACE)
foreach(name ${NR_DEVICE_LIBRARIES})
  find_library(NR_DEVICE_${name}_LIBRARY NAMES ${name} REQUIRED)
  target_link_libraries(nr_platform INTERFACE ${NR_DEVICE_${name}_LIBRARY})
endforeach()

set(NR_TEXTURE_MEM_LIBRARY "" CACHE FILEPATH
  "The companion libtexture_mem to link instead of the library's own TextureMem (empty: its own)")
set(NR_EXCLUDED_SOURCES "")
if(NR_TEXTURE_MEM_LIBRARY)
  target_link_libraries(nr_platform INTERFACE ${NR_TEXTURE_MEM_LIBRARY})
  list(APPEND NR_EXCLUDED_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/TextureMem.cpp)
endif()
