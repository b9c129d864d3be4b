# A stand-in for the Android NDK, for machines without one: a folder with
# build/cmake/android.toolchain.cmake, which sets ANDROID the way the NDK's toolchain file does
# but compiles with the compiler it is given (host code: __ANDROID__ is not defined), and a
# sysroot with the device libraries the project links.
#
#   write_standin_ndk(DIR C_COMPILER CXX_COMPILER LINKABLE)
#
# LINKABLE OFF: the sysroot's libraries are empty files, enough for the configure logic, which
# only looks them up (the android_configure check). LINKABLE ON: the library can be built and
# linked there, for checking the packaging: log, EGL, GLESv2 and z are this machine's own, and
# jnigraphics and android (which host code does not call) are empty shared objects; jni.h and
# android/log.h come from this machine's JDK and Debian's Android headers. What is built there is
# host code, never a device library.
#
# Also runs as a script: cmake -DNDK_DIR=... -DC_COMPILER=... -DCXX_COMPILER=...
#                               [-DLINKABLE=ON] -P StandinNdk.cmake
cmake_minimum_required(VERSION 3.22)

set(NR_STANDIN_DEVICE_LIBRARIES log EGL GLESv2 jnigraphics android z)

function(write_standin_ndk ndk cCompiler cxxCompiler linkable)
  set(sysroot ${ndk}/sysroot)
  file(REMOVE_RECURSE ${ndk})
  file(MAKE_DIRECTORY ${sysroot}/usr/lib ${sysroot}/usr/include)
  if(NOT linkable)
    # texture_mem stands for the companion library, which the check links in one variant.
    foreach(name ${NR_STANDIN_DEVICE_LIBRARIES} texture_mem)
      file(WRITE ${sysroot}/usr/lib/lib${name}.so "")
    endforeach()
  else()
    execute_process(COMMAND ${cCompiler} -print-multiarch
      OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
    foreach(name EGL GLESv2 z)
      execute_process(COMMAND ${cCompiler} -print-file-name=lib${name}.so
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "stand-in NDK: this machine has no lib${name}.so to link")
      endif()
      file(CREATE_LINK ${path} ${sysroot}/usr/lib/lib${name}.so SYMBOLIC)
    endforeach()
    set(log /usr/lib/${multiarch}/android/liblog.so)
    if(NOT EXISTS ${log})
      message(FATAL_ERROR "stand-in NDK: no ${log} (Debian's android-liblog-dev)")
    endif()
    file(CREATE_LINK ${log} ${sysroot}/usr/lib/liblog.so SYMBOLIC)
    file(WRITE ${ndk}/empty.c "")
    foreach(name jnigraphics android)
      execute_process(COMMAND ${cCompiler} -shared -o ${sysroot}/usr/lib/lib${name}.so
          ${ndk}/empty.c RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "stand-in NDK: cannot make an empty lib${name}.so")
      endif()
    endforeach()
    set(jdk $ENV{JAVA_HOME})
    if(NOT jdk)
      set(jdk /usr/lib/jvm/java-17-openjdk-amd64)
    endif()
    foreach(header ${jdk}/include/jni.h ${jdk}/include/linux/jni_md.h)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${sysroot}/usr/include/${name} SYMBOLIC)
    endforeach()
    file(MAKE_DIRECTORY ${sysroot}/usr/include/android)
    file(CREATE_LINK /usr/include/android/android/log.h ${sysroot}/usr/include/android/log.h
      SYMBOLIC)
  endif()
  file(WRITE ${ndk}/build/cmake/android.toolchain.cmake "
# Stand-in for the NDK's toolchain file: what CMake's Android platform sets that the project
# reads, on the compiler this stand-in was made for.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_PLATFORM ANDROID_ABI)
if(NOT ANDROID_PLATFORM STREQUAL \"android-24\")
  message(FATAL_ERROR \"ANDROID_PLATFORM is '\${ANDROID_PLATFORM}', not android-24\")
endif()
set(ANDROID ON)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR \${ANDROID_ABI})
set(CMAKE_C_COMPILER ${cCompiler})
set(CMAKE_CXX_COMPILER ${cxxCompiler})
set(CMAKE_C_FLAGS_INIT \"-isystem ${sysroot}/usr/include\")
set(CMAKE_CXX_FLAGS_INIT \"-isystem ${sysroot}/usr/include\")
set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT NDK_DIR OR NOT C_COMPILER OR NOT CXX_COMPILER)
    message(FATAL_ERROR "give -DNDK_DIR=... -DC_COMPILER=... -DCXX_COMPILER=...")
  endif()
  if(NOT DEFINED LINKABLE)
    set(LINKABLE OFF)
  endif()
  write_standin_ndk(${NDK_DIR} ${C_COMPILER} ${CXX_COMPILER} ${LINKABLE})
endif()
