# Build for 32-bit x86 Linux with Debian's i686 cross compiler and the :i386 multiarch libraries
# under /usr/lib/i386-linux-gnu. An x86-64 kernel runs the programs natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# The instruction set of Android's 32-bit x86 ABI: float arithmetic in SSE registers, as on every
# device, not in the x87 unit (whose wider intermediates move results off float rounding).
set(CMAKE_C_FLAGS_INIT "-march=i686 -mssse3 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mssse3 -mfpmath=sse")
set(NR_TARGET_JAVA_HOME /usr/lib/jvm/java-17-openjdk-i386)
include(${CMAKE_CURRENT_LIST_DIR}/multiarch.cmake)
# Debian's i386 libjvm.so leaves _SafeFetch32_impl undefined (java itself runs, binding lazily),
# so programs that link it cannot insist on every symbol of their shared libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT -Wl,--allow-shlib-undefined)
