#!/usr/bin/env bash
# Builds the library and runs the Java hierarchy example against it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target native_renderer lumenx_host >/dev/null
"$JAVA_HOME/bin/java" -Djava.library.path=build/lib -cp build/java/lumenx.jar:build/java/lumenx-host.jar \
  com.veltrano.lumenx.examples.HierarchyExample
