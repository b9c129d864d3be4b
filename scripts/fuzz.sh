#!/usr/bin/env bash
# Builds the POD reader fuzzer (fuzz/PodReaderFuzzer.cpp, clang's libFuzzer with the address
# and undefined-behaviour sanitizers) and its seed corpus writer (fuzz/make_corpus.cpp), then
# fuzzes for the given number of seconds and prints libFuzzer's final stats.
#
#   scripts/fuzz.sh SECONDS [libFuzzer options...]     e.g. scripts/fuzz.sh 600
#   FUZZ_TARGET=ktx scripts/fuzz.sh SECONDS ...         the KTX reader instead (see below)
#   FUZZ_TARGET=scene scripts/fuzz.sh SECONDS ...       the POD scene wrappers instead
#
# Outside the CMake build on purpose: it needs clang, and it is not part of scripts/test.sh
# or CI. Everything goes to build-fuzz/:
#   seeds/      the seed corpus, rewritten on every run
#   corpus/     what the fuzzer found interesting, kept between runs
#   artifacts/  crashing, leaking, slow or memory-hungry inputs (crash-*, leak-*, ...)
#   pod.dict    block tags as a libFuzzer dictionary
#   fuzz.log    the whole run's output
# The KTX reader fuzzer (fuzz/KtxReaderFuzzer.cpp) uses ktx-seeds/ (small files written by
# fuzz/make_ktx_seeds.cpp, plus the real .ktx files of ../shared/realdata/pod where present),
# ktx-corpus/ and ktx-artifacts/, and logs to ktx-fuzz.log.
# The POD scene fuzzer (fuzz/PodSceneFuzzer.cpp: bytes to PodScene, every wrapper, the meshes
# through InterleavedGeometryBuffers without GL, every frame) is built from the whole library
# but its JNI files; it uses scene-seeds/ (the reader's seeds plus the real .pod files of
# ../shared/realdata/pod where present), scene-corpus/ and scene-artifacts/, and logs to
# scene-fuzz.log.
# Exit status: libFuzzer's (0 when the time ran out without a finding).
# Reproduce a finding: build-fuzz/pod_reader_fuzzer build-fuzz/artifacts/crash-...
# Minimise it: build-fuzz/pod_reader_fuzzer -minimize_crash=1 -runs=100000 CRASH_FILE
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [libFuzzer options...]" >&2
  exit 2
fi
seconds=$1
shift

# ---------------------------------------------------------------- tools (idempotent)
packages=(clang libclang-rt-14-dev zlib1g-dev android-liblog-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---------------------------------------------------------------- build
out=build-fuzz
android_lib=/usr/lib/x86_64-linux-gnu/android
mkdir -p "$out/obj" "$out/seeds" "$out/corpus" "$out/artifacts"

cxxflags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -Isrc -isystem /usr/include/android)
sanitizers=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
libs=(-L"$android_lib" -Wl,-rpath,"$android_lib" -llog -lz)

# The reader, the model and the writer, and what they call: vector and matrix code, the log
# bridge and the platform log file behind it. Named one by one: the rest of src/pod (the
# scene wrappers and their JNI files) needs the whole library and a JDK.
sources=(
  src/pod/PodModel.cpp src/pod/PodReader.cpp src/pod/PodSceneCheck.cpp src/pod/PodSceneData.cpp
  src/pod/PodWriter.cpp
  src/math/Matrix4x4.cpp src/math/Matrix3x3.cpp src/math/Vector.cpp
  src/bridge/Log.cpp src/platform/AndroidLog.cpp
)

rm -f "$out"/obj/*.o
echo "fuzz: compiling ${#sources[@]} library sources"
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  'f="$1"; o="$2/obj/$(echo "$f" | tr / _).o"; shift 2; exec clang++ "$@" -c "$f" -o "$o"' \
  sh {} "$out" "${cxxflags[@]}" "${sanitizers[@]}" -fsanitize=fuzzer-no-link

# An archive, so that each program links only the objects it uses and libFuzzer's coverage
# counts are those of the code the fuzzer can reach (the writer is not among it).
rm -f "$out/libpod_fuzz.a"
ar rcs "$out/libpod_fuzz.a" "$out"/obj/*.o
clang++ "${cxxflags[@]}" "${sanitizers[@]}" -fsanitize=fuzzer fuzz/PodReaderFuzzer.cpp \
  "$out/libpod_fuzz.a" "${libs[@]}" -o "$out/pod_reader_fuzzer"
clang++ "${cxxflags[@]}" -Itools "${sanitizers[@]}" -fsanitize=fuzzer-no-link fuzz/make_corpus.cpp \
  tools/podbuild/PodBuilders.cpp \
  "$out/libpod_fuzz.a" "${libs[@]}" -o "$out/make_corpus"

# The KTX reader stands alone (no log, no GL); its seeds are built with the tests' KTX builder.
clang++ "${cxxflags[@]}" "${sanitizers[@]}" -fsanitize=fuzzer fuzz/KtxReaderFuzzer.cpp \
  src/texture/KtxImage.cpp -o "$out/ktx_reader_fuzzer"
clang++ "${cxxflags[@]}" -Itests fuzz/make_ktx_seeds.cpp tests/support/KtxBuilder.cpp \
  -o "$out/make_ktx_seeds"
# Runs one fuzzer for $seconds over its corpus and seeds, keeps its log and findings, and exits
# with libFuzzer's status. $1: the prefix of its folders in $out ("pod-" for the reader keeps the
# reader's unprefixed folders); $2: what is fuzzed; $3: the program; then its own options and the
# caller's arguments.
# -timeout: an input that takes this long to read and evaluate is reported as a finding;
# -malloc_limit_mb (given per target): no input has a reason to ask for more at once.
run_fuzzer() {
  local prefix=$1 what=$2 program=$3
  shift 3
  [ "$prefix" = pod- ] && prefix=""
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  echo "fuzz: running ${what} for ${seconds} s"
  set +e
  # The reader logs one line for a file in the other byte order; mutations make many of them.
  "$out/$program" "$out/${prefix}corpus" "$out/${prefix}seeds" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/${prefix}artifacts/" "$@" 2>&1 |
    grep --line-buffered -v 'Endianness mismatch between the .pod file' |
    tee "$out/${prefix}fuzz.log"
  local status=${PIPESTATUS[0]}
  set -e
  local findings
  findings=$(find "$out/${prefix}artifacts" -type f | wc -l)
  echo "fuzz: libFuzzer exit status ${status}; ${findings} file(s) in ${out}/${prefix}artifacts"
  exit "$status"
}

if [ "${FUZZ_TARGET:-pod}" = ktx ]; then
  mkdir -p "$out/ktx-seeds" "$out/ktx-corpus" "$out/ktx-artifacts"
  rm -f "$out"/ktx-seeds/*
  "$out/make_ktx_seeds" "$out/ktx-seeds"
  if compgen -G "../shared/realdata/pod/*.ktx" > /dev/null; then
    cp ../shared/realdata/pod/*.ktx "$out/ktx-seeds/"
  fi
  # -max_len: the real seeds are up to 175 kB; a whole mip chain must fit.
  run_fuzzer ktx- "the KTX reader" ktx_reader_fuzzer -malloc_limit_mb=256 -max_len=262144 "$@"
fi

# ---------------------------------------------------------------- seeds
rm -f "$out"/seeds/*
"$out/make_corpus" "$out/seeds" "$out/pod.dict"

if [ "${FUZZ_TARGET:-pod}" = scene ]; then
  # Everything but the JNI files, which only convert and forward; GL is linked but never
  # called (no geometry goes live).
  mkdir -p "$out/obj-scene" "$out/scene-seeds" "$out/scene-corpus" "$out/scene-artifacts"
  rm -f "$out"/obj-scene/*.o "$out"/scene-seeds/*
  jdk=/usr/lib/jvm/java-17-openjdk-amd64/include
  find src -name '*.cpp' ! -name '*Jni.cpp' | xargs -P "$(nproc)" -I{} sh -c \
    'f="$1"; o="$2/obj-scene/$(echo "$f" | tr / _).o"; shift 2; exec clang++ "$@" -c "$f" -o "$o"' \
    sh {} "$out" "${cxxflags[@]}" -I"$jdk" -I"$jdk/linux" "${sanitizers[@]}" \
    -fsanitize=fuzzer-no-link
  rm -f "$out/libscene_fuzz.a"
  ar rcs "$out/libscene_fuzz.a" "$out"/obj-scene/*.o
  clang++ "${cxxflags[@]}" -I"$jdk" -I"$jdk/linux" "${sanitizers[@]}" -fsanitize=fuzzer \
    fuzz/PodSceneFuzzer.cpp "$out/libscene_fuzz.a" "${libs[@]}" -lGLESv2 -lEGL \
    -o "$out/pod_scene_fuzzer"
  cp "$out"/seeds/* "$out/scene-seeds/"
  for f in ../shared/realdata/pod/*.pod ../shared/realdata/pod/*.POD; do
    if [ -f "$f" ]; then cp "$f" "$out/scene-seeds/"; fi
  done
  # -max_len: the largest real file is 110 kB.
  run_fuzzer scene- "the POD scene wrappers" pod_scene_fuzzer -dict="$out/pod.dict" \
    -malloc_limit_mb=512 -max_len=131072 "$@"
fi

# ---------------------------------------------------------------- run
run_fuzzer pod- "the POD reader" pod_reader_fuzzer -dict="$out/pod.dict" -malloc_limit_mb=256 "$@"
