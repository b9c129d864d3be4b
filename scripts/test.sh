#!/usr/bin/env bash
# Bootstrap, configure, build and run every test; exits non-zero on any failure.
#   0. the layer check of src/ and the format check;
#   1. the normal build (build/): GoogleTest suites, JUnit suite through the real JVM;
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/): GoogleTest suites,
#      the tool tests and the JUnit suite (in java, with the sanitizer runtimes preloaded);
#   3. a ThreadSanitizer build (build-tsan/): the GoogleTest suites, the two-thread ones among
#      them; a race the checker sees fails its suite;
#   4. the AAR and its Maven layout, built with the stand-in NDK (host code under the device
#      ABIs' names), and their contents checked.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
scripts/check-layers.sh
# CI checks the whole tree; by hand only what is changed against HEAD.
if [ "${CI:-}" = "true" ]; then scripts/check-format.sh --all; else scripts/check-format.sh; fi

export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
export PATH="$JAVA_HOME/bin:$PATH"
# The peers' javadoc through doclint: an error fails the run, and so does a public or protected
# method or constructor without a comment (doclint's warnings on fields and tags do not).
doc_dir=$(mktemp -d)
if ! javadoc -Xdoclint:all -Xmaxwarns 100000 -quiet -d "$doc_dir/html" -sourcepath java-host \
    $(find java -name '*.java' | sort) > "$doc_dir/log" 2>&1; then
  cat "$doc_dir/log"; rm -rf "$doc_dir"; exit 1
fi
undocumented=$(awk '/warning: no comment/ { where = $1; getline; if ($0 ~ /\(/) print where " " $0 }' \
  "$doc_dir/log")
rm -rf "$doc_dir"
if [ -n "$undocumented" ]; then
  echo "javadoc: public methods without a comment:"; echo "$undocumented"; exit 1
fi
echo "javadoc: every public method of the peers has a comment"

jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNR_WERROR=$werror
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The benchmarks are built above; each runs once, briefly, so that they keep working. No figures
# are checked here (scripts/bench.sh prints them).
scripts/bench.sh --smoke build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNR_SANITIZE=ON -DNR_BENCH=OFF \
  -DNR_ASSERTS=ON -DNR_WERROR=$werror
cmake --build build-asan -j "$jobs"
# llvmpipe rasterizes on the calling thread here, which halves the run's CPU time; pixels do not
# depend on the thread count.
LP_NUM_THREADS=0 ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|tools|jni'

# Only the suites are built. Races inside the GL driver and the JVM are suppressed by library
# (tests/tsan.supp); llvmpipe rasterizes on the calling thread, as above.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNR_TSAN=ON -DNR_BENCH=OFF \
  -DNR_ASSERTS=ON -DNR_WERROR=$werror
cmake --build build-tsan -j "$jobs" --target tsan_suites
LP_NUM_THREADS=0 ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L unit

NR_STANDIN_NDK=1 scripts/package-aar.sh --out build-android-standin/out
python3 tests/packaging/check_aar.py build-android-standin/out
