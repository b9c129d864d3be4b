# Runs the project's configure step as a device build would (ANDROID set, the way the NDK's
# toolchain sets it) on a stand-in NDK, through the CMakePresets.json preset of each device ABI,
# and checks what it picked: the library alone, linked against the NDK's log, EGL, GLESv2,
# jnigraphics, android and z and the companion libtexture_mem, with no JVM looked up, no
# pkg-config run and no test, tool, benchmark, fuzzer or jar built.
#
# The stand-in NDK is a folder with build/cmake/android.toolchain.cmake, which forces ANDROID on
# the compiler given here (a cross compiler in the ABI builds), and a sysroot whose libraries
# are empty files: the configure logic only looks them up. Nothing is compiled.
#
# Run as: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DC_COMPILER=... -DCXX_COMPILER=...
#               -DGENERATOR=... -P CheckAndroidConfigure.cmake
cmake_minimum_required(VERSION 3.25)

set(ndk ${WORK_DIR}/ndk)
set(sysroot ${ndk}/sysroot)
set(deviceLibraries log EGL GLESv2 jnigraphics android z texture_mem)
file(REMOVE_RECURSE ${WORK_DIR})
foreach(name ${deviceLibraries})
  file(WRITE ${sysroot}/usr/lib/lib${name}.so "")
endforeach()
file(WRITE ${ndk}/build/cmake/android.toolchain.cmake "
# Stand-in for the NDK's toolchain file: what CMake's Android platform sets that the project
# reads, on the compiler of the check.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_PLATFORM ANDROID_ABI)
if(NOT ANDROID_PLATFORM STREQUAL \"android-24\")
  message(FATAL_ERROR \"ANDROID_PLATFORM is '\${ANDROID_PLATFORM}', not android-24\")
endif()
set(ANDROID ON)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR \${ANDROID_ABI})
set(CMAKE_C_COMPILER ${C_COMPILER})
set(CMAKE_CXX_COMPILER ${CXX_COMPILER})
set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
")

function(check_preset preset)
  set(build ${WORK_DIR}/${preset})
  file(WRITE ${build}/.cmake/api/v1/query/codemodel-v2 "")
  # A host lookup that slipped into the device branch would find this machine's copies, so it
  # is caught by what it leaves in the cache. No JDK is in reach either way.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ANDROID_NDK_HOME=${ndk} --unset=JAVA_HOME
      ${CMAKE_COMMAND} --preset ${preset} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${preset}: the device configure failed:\n${out}")
  endif()

  file(READ ${build}/CMakeCache.txt cache)
  foreach(hostEntry PKG_CONFIG_EXECUTABLE JAVA_JVM_LIBRARY JAVA_INCLUDE_PATH Java_JAVA_EXECUTABLE
      ZLIB_INCLUDE_DIR ANDROID_LOG_LIBRARY GTest_DIR benchmark_DIR assimp_DIR Python3_EXECUTABLE)
    if(cache MATCHES "\n${hostEntry}:")
      message(FATAL_ERROR "${preset}: the device configure looked up ${hostEntry}")
    endif()
  endforeach()

  file(GLOB replies ${build}/.cmake/api/v1/reply/codemodel-v2-*.json)
  file(READ ${replies} codemodel)
  string(JSON targets GET ${codemodel} configurations 0 targets)
  string(JSON count LENGTH ${targets})
  math(EXPR last "${count} - 1")
  set(names "")
  set(libraryFile "")
  foreach(i RANGE ${last})
    string(JSON name GET ${targets} ${i} name)
    list(APPEND names ${name})
    if(name STREQUAL "native_renderer")
      string(JSON libraryFile GET ${targets} ${i} jsonFile)
    endif()
  endforeach()
  if(NOT names STREQUAL "native_renderer")
    message(FATAL_ERROR "${preset}: the device build has targets ${names}, not the library alone")
  endif()

  file(READ ${build}/.cmake/api/v1/reply/${libraryFile} library)
  string(JSON fragments GET ${library} link commandFragments)
  string(JSON count LENGTH ${fragments})
  math(EXPR last "${count} - 1")
  set(linked "")
  foreach(i RANGE ${last})
    string(JSON fragment GET ${fragments} ${i} fragment)
    list(APPEND linked ${fragment})
  endforeach()
  # By full path or as -l<name> on a search path, but always from the NDK's sysroot.
  foreach(name ${deviceLibraries})
    if(NOT "${sysroot}/usr/lib/lib${name}.so" IN_LIST linked AND NOT "-l${name}" IN_LIST linked)
      message(FATAL_ERROR "${preset}: the library does not link the NDK's ${name}: ${linked}")
    endif()
  endforeach()
  foreach(fragment ${linked})
    # Linker switches that name no file (-Wl,-Bsymbolic-functions) reach nothing outside.
    if(fragment MATCHES "^-Wl,-[A-Za-z-]+$")
      continue()
    endif()
    string(REGEX REPLACE "^(-L|-Wl,-rpath,)" "" path "${fragment}")
    if(NOT path MATCHES "^-l" AND NOT path MATCHES "^${sysroot}/")
      message(FATAL_ERROR "${preset}: the library links ${fragment}, outside the NDK")
    endif()
  endforeach()
  message(STATUS "${preset}: native_renderer alone, linking ${deviceLibraries} from the NDK")
endfunction()

foreach(preset arm64-v8a armeabi-v7a x86_64)
  check_preset(${preset})
endforeach()
