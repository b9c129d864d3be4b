# The platform libraries of a Linux host build (native or through the Debian multiarch
# toolchains in cmake/toolchains/): Mesa's EGL and GLES through pkg-config, zlib, Debian's build
# of the Android log library, and a JDK's JVM for the tests that embed one.
#
# Defines the interface target nr_platform, and:
#   NR_ANDROID_LIBDIR   where Debian keeps the Android libraries (log, ETC1) of the target
#   NR_ANDROID_INCLUDE_DIR  their headers
#   NR_ETC1_LIBRARY     the ETC1 encoder the compressed-texture tests link
#   NR_JAVA_RUNNER      the command that runs the target's java (an emulator first, when the
#                       target's programs need one)
#   NR_JUNIT_ARGS       what the JUnit launcher leaves out there

# JDK 17 is the managed side's runtime; another JDK on PATH must not be picked by accident. The
# build machine's JDK compiles the jars; the target's JDK gives the JVM that tests embed.
if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(ENV{JAVA_HOME} /usr/lib/jvm/java-17-openjdk-amd64)
endif()
set(JAVA_HOME $ENV{JAVA_HOME})
if(CMAKE_CROSSCOMPILING AND NR_TARGET_JAVA_HOME)
  # jni.h and jni_md.h are the same for every Linux architecture; the JVM is the target's.
  set(JAVA_INCLUDE_PATH ${JAVA_HOME}/include CACHE PATH "")
  set(JAVA_INCLUDE_PATH2 ${JAVA_HOME}/include/linux CACHE PATH "")
  set(JAVA_JVM_LIBRARY ${NR_TARGET_JAVA_HOME}/lib/server/libjvm.so CACHE FILEPATH "")
  set(NR_JAVA_RUNNER ${CMAKE_CROSSCOMPILING_EMULATOR} ${NR_TARGET_JAVA_HOME}/bin/java)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # The user-mode emulator runs the JVM it is given, not the programs that JVM starts: the
    # examples' tests start the demo and the scene writer as processes of their own.
    set(NR_JUNIT_ARGS --exclude-package=com.veltrano.lumenx.examples)
  endif()
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)

# Debian ships the Android libraries outside the default search path.
set(NR_ANDROID_LIBDIR "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android")
find_library(ANDROID_LOG_LIBRARY NAMES log PATHS ${NR_ANDROID_LIBDIR} NO_DEFAULT_PATH REQUIRED)
# Debian's headers of the Android libraries, reached only from src/platform and the test support.
set(NR_ANDROID_INCLUDE_DIR /usr/include/android)
set(NR_ETC1_LIBRARY ${NR_ANDROID_LIBDIR}/libETC1.so CACHE FILEPATH "The ETC1 encoder of the tests")

add_library(nr_platform INTERFACE)
target_include_directories(nr_platform INTERFACE ${JNI_INCLUDE_DIRS})
target_link_libraries(nr_platform INTERFACE
  PkgConfig::GLESV2 PkgConfig::EGL ZLIB::ZLIB ${ANDROID_LOG_LIBRARY})
