# Cross build for 64-bit ARM Linux with Debian's cross compiler and the :arm64 multiarch
# libraries under /usr/lib/aarch64-linux-gnu. Programs run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(NR_TARGET_JAVA_HOME /usr/lib/jvm/java-17-openjdk-arm64)
include(${CMAKE_CURRENT_LIST_DIR}/multiarch.cmake)
