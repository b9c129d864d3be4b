#!/usr/bin/env bash
# Builds the library, the tools and the GoogleTest suites for another processor's ABI and runs
# every suite there, on that ABI's own Mesa llvmpipe and JVM:
#   arm64  64-bit ARM, cross-compiled, run under qemu's user-mode emulator;
#   i386   32-bit x86 (32-bit pointers and size_t), run natively; then the same with
#          AddressSanitizer + UndefinedBehaviorSanitizer;
#   all    both (the default).
# The JUnit suite runs there too, in that ABI's JVM (under qemu for arm64, without the examples'
# tests, which start processes of their own), and on i386 the tools' tests; NR_ABI_JUNIT=0 leaves
# JUnit out.
# Installs what is missing first (Debian multiarch packages, cross compilers, qemu); idempotent.
# Build folders: build-abi-<abi>/ and build-abi-i386-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-all}" in
  arm64) abis=(arm64) ;;
  i386) abis=(i386) ;;
  all) abis=(i386 arm64) ;;
  *) echo "usage: $0 [arm64|i386|all]" >&2; exit 2 ;;
esac

scripts/bootstrap.sh
export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
export PATH="$JAVA_HOME/bin:$PATH"
jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Debian's toolchain and emulator names per ABI, and its multiarch name.
triplet() { case "$1" in arm64) echo aarch64-linux-gnu ;; i386) echo i686-linux-gnu ;; esac; }
multiarch() { case "$1" in arm64) echo aarch64-linux-gnu ;; i386) echo i386-linux-gnu ;; esac; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Adds the ABI's architecture and what is missing for it to the list installed below.
missing=()
collect_for() {
  local abi=$1
  if ! dpkg --print-foreign-architectures | grep -qx "$abi"; then
    $SUDO dpkg --add-architecture "$abi"
  fi
  local packages=("g++-$(triplet "$abi")")
  if [ "$abi" = arm64 ]; then packages+=(qemu-user); fi
  # The sanitizer runtimes of the i386 sanitizer build.
  if [ "$abi" = i386 ]; then packages+=(libasan8:i386 libubsan1:i386); fi
  # The target's runtime of everything the suites load: GL, zlib, the log, GoogleTest, the JVM,
  # and the model importer the converter's suite checks against.
  for p in libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgbm1 zlib1g-dev \
    android-liblog-dev libgtest-dev libgmock-dev openjdk-17-jre-headless libassimp-dev; do
    packages+=("$p:$abi")
  done
  for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
}

# Debian's ETC1 encoder cannot be installed for two architectures at once: the compressed-texture
# tests take the target's copy unpacked from its package into the build folder.
etc1_for() {
  local abi=$1 dir
  dir="$PWD/build-abi-$abi/etc1"
  local lib="$dir/usr/lib/$(multiarch "$abi")/android/libETC1.so"
  if [ ! -e "$lib" ]; then
    mkdir -p "$dir/debs"
    (cd "$dir/debs" && apt-get download -qq "android-libetc1:$abi" "android-libetc1-dev:$abi") >&2
    for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$dir"; done
  fi
  echo "$lib"
}

# Configures and builds one ABI into $2 with the extra CMake arguments that follow. The
# optimised builds leave out debug information (-O2 without -g): a fifth less compile time on a
# 2-core runner, and nothing here reads it; the sanitizer build keeps it for its reports.
build_abi() {
  local abi=$1 dir=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$(triplet "$abi").cmake" \
    -DNR_BENCH=OFF -DNR_WERROR=$werror -DNR_ETC1_LIBRARY="$(etc1_for "$abi")" "$@"
  cmake --build "$dir" -j "$jobs"
}

# The suites of one build: GoogleTest, the device configure check, the JUnit suite, and (where
# the ABI runs natively) the command-line tools' tests, which start the tools as processes.
run_suites() {
  local abi=$1 dir=$2 labels='unit|configure'
  if [ "$abi" = i386 ]; then labels='unit|configure|tools'; fi
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L "$labels"
  if [ "${NR_ABI_JUNIT:-1}" = 1 ]; then
    ctest --test-dir "$dir" --output-on-failure -R '^jni_junit$'
  fi
}

for abi in "${abis[@]}"; do collect_for "$abi"; done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-abi: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for abi in "${abis[@]}"; do
  echo "test-abi: $abi"
  build_abi "$abi" "build-abi-$abi"
  if [ "$abi" = i386 ]; then
    # Debian 12's Mesa (22.3) on i386 now and then crashes inside llvmpipe while one context is
    # destroyed and made again on one thread and another draws on a second (about 1 run in 100
    # of the two-view soak here, a SIGSEGV in swrast_dri.so walking a scene's resource list that
    # holds garbage, with or without its rasterizer threads). The soak runs clean on x86_64 and
    # arm64 and in the i386 sanitizer build below, so only this run leaves it out.
    GTEST_FILTER='-TwoViewsGLTest.EachDrawsItsOwnPictureWhileTheOtherLosesItsContextFor10s' \
      run_suites "$abi" "build-abi-$abi"
  else
    run_suites "$abi" "build-abi-$abi"
  fi
  if [ "$abi" = i386 ]; then
    echo "test-abi: i386 with AddressSanitizer + UndefinedBehaviorSanitizer"
    build_abi i386 build-abi-i386-asan -DCMAKE_BUILD_TYPE=Debug -DNR_SANITIZE=ON
    # As in scripts/test.sh: llvmpipe rasterizes on the calling thread, which halves the time.
    LP_NUM_THREADS=0 run_suites i386 build-abi-i386-asan
  fi
done
