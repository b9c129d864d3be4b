# Runs the project's configure step as a device build would (ANDROID set, the way the NDK's
# toolchain sets it) on a stand-in NDK, through the CMakePresets.json preset of each device ABI,
# and checks what it picked: the library alone, with its own TextureMem, linked against the
# NDK's log, EGL, GLESv2, jnigraphics, android and z and nothing else, with no JVM looked up, no
# pkg-config run and no test, tool, benchmark, fuzzer or jar built. Once more for one ABI with
# -DNR_TEXTURE_MEM_LIBRARY: the companion library is linked and the library's own TextureMem
# left out.
#
# The stand-in NDK (StandinNdk.cmake) is a folder with build/cmake/android.toolchain.cmake,
# which forces ANDROID on the compiler given here (a cross compiler in the ABI builds), and a
# sysroot whose libraries are empty files: the configure logic only looks them up. Nothing is
# compiled.
#
# Run as: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DC_COMPILER=... -DCXX_COMPILER=...
#               -DGENERATOR=... -P CheckAndroidConfigure.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/StandinNdk.cmake)
set(ndk ${WORK_DIR}/ndk)
set(sysroot ${ndk}/sysroot)
set(deviceLibraries ${NR_STANDIN_DEVICE_LIBRARIES})
file(REMOVE_RECURSE ${WORK_DIR})
write_standin_ndk(${ndk} ${C_COMPILER} ${CXX_COMPILER} OFF)

# companion: the path given as NR_TEXTURE_MEM_LIBRARY, or empty for the library's own.
function(check_preset preset companion)
  set(build ${WORK_DIR}/${preset})
  set(extra "")
  set(expected ${deviceLibraries})
  if(companion)
    set(build ${build}-companion)
    set(extra -DNR_TEXTURE_MEM_LIBRARY=${companion})
    list(APPEND expected texture_mem)
  endif()
  file(WRITE ${build}/.cmake/api/v1/query/codemodel-v2 "")
  # A host lookup that slipped into the device branch would find this machine's copies, so it
  # is caught by what it leaves in the cache. No JDK is in reach either way.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ANDROID_NDK_HOME=${ndk} --unset=JAVA_HOME
      ${CMAKE_COMMAND} --preset ${preset} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} ${extra}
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
  string(JSON sources GET ${library} sources)
  string(JSON count LENGTH ${sources})
  math(EXPR last "${count} - 1")
  set(ownTextureMem OFF)
  foreach(i RANGE ${last})
    string(JSON path GET ${sources} ${i} path)
    if(path MATCHES "(^|/)src/platform/TextureMem\\.cpp$")
      set(ownTextureMem ON)
    endif()
  endforeach()
  if(companion AND ownTextureMem)
    message(FATAL_ERROR "${preset}: TextureMem.cpp is built beside the companion library")
  elseif(NOT companion AND NOT ownTextureMem)
    message(FATAL_ERROR "${preset}: the library's own TextureMem.cpp is not built")
  endif()

  string(JSON fragments GET ${library} link commandFragments)
  string(JSON count LENGTH ${fragments})
  math(EXPR last "${count} - 1")
  set(linked "")
  foreach(i RANGE ${last})
    string(JSON fragment GET ${fragments} ${i} fragment)
    list(APPEND linked ${fragment})
  endforeach()
  # By full path or as -l<name> on a search path, but always from the NDK's sysroot.
  foreach(name ${expected})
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
    # And from the sysroot only what is expected: the device libraries (and the companion).
    if(path MATCHES "^${sysroot}/usr/lib/lib(.+)\\.so$" OR path MATCHES "^-l(.+)$")
      if(NOT CMAKE_MATCH_1 IN_LIST expected)
        message(FATAL_ERROR "${preset}: the library links ${fragment}, not a device library")
      endif()
    endif()
  endforeach()
  message(STATUS "${preset}: native_renderer alone, linking ${expected} from the NDK")
endfunction()

foreach(preset arm64-v8a armeabi-v7a x86_64)
  check_preset(${preset} "")
endforeach()
check_preset(arm64-v8a ${sysroot}/usr/lib/libtexture_mem.so)
