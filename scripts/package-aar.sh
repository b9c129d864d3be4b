#!/usr/bin/env bash
# Builds the library for the three device ABIs with the CMakePresets.json presets and packages it
# with the peers for an Android app:
#   DIR/lumenx-VERSION.aar    AndroidManifest.xml, classes.jar (the peers, Java 8 class files),
#                             jni/<abi>/libnative_renderer.so (stripped), proguard.txt (the
#                             consumer rules), R.txt (empty: no resources)
#   DIR/maven/                a Maven repository: com/veltrano/lumenx/lumenx/VERSION/ with the
#                             .aar, the .pom, -sources.jar and -javadoc.jar
# VERSION is the tree's VERSION file. The NDK comes from ANDROID_NDK_HOME.
#
# NR_STANDIN_NDK=1 builds with the stand-in NDK of the configure check instead (no NDK needed):
# the .so files are then this machine's host code under the ABIs' names, for checking the
# packaging only.
#
# usage: scripts/package-aar.sh [--out DIR]     (default DIR: build-aar)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=$root/build-aar
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --out=*) out=${1#--out=}; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "package-aar: unknown argument $1 (usage: scripts/package-aar.sh [--out DIR])" >&2
       exit 2 ;;
  esac
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(head -n 1 VERSION)
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "package-aar: VERSION holds '$version', not MAJOR.MINOR.PATCH" >&2
  exit 1
fi
if [ -z "${JAVA_HOME:-}" ] && [ -d /usr/lib/jvm/java-17-openjdk-amd64 ]; then
  export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
fi
jdk_bin=${JAVA_HOME:+$JAVA_HOME/bin/}
jobs=$(nproc)
abis=(arm64-v8a armeabi-v7a x86_64)

# ---------------------------------------------------------------- native libraries
standin=${NR_STANDIN_NDK:-0}
if [ "$standin" = "1" ]; then
  builds=$root/build-android-standin
  ndk=$builds/ndk
  cmake -DNDK_DIR="$ndk" -DC_COMPILER="$(command -v cc)" -DCXX_COMPILER="$(command -v c++)" \
    -DLINKABLE=ON -P cmake/StandinNdk.cmake
  echo "package-aar: NR_STANDIN_NDK=1: the stand-in NDK builds this machine's host code" \
    "($(uname -m) Linux) under the device ABIs' names, to check the packaging only;" \
    "this AAR does not run on a device"
else
  ndk=${ANDROID_NDK_HOME:-}
  if [ -z "$ndk" ] || [ ! -f "$ndk/build/cmake/android.toolchain.cmake" ]; then
    echo "package-aar: set ANDROID_NDK_HOME to an Android NDK" \
      "(or NR_STANDIN_NDK=1 to check the packaging without one)" >&2
    exit 1
  fi
  builds=$root/build-android
fi

# What goes into the archives is put together here; the logs of each step stay beside it.
work=$builds/package
stage=$work/aar
rm -rf "$work"
mkdir -p "$stage"
for abi in "${abis[@]}"; do
  build=$builds/$abi
  log=$work/$abi.log
  { ANDROID_NDK_HOME=$ndk cmake --preset "$abi" -B "$build" && cmake --build "$build" -j "$jobs"; } \
    > "$log" 2>&1 || { tail -n 40 "$log" >&2; echo "package-aar: $abi failed, see $log" >&2; exit 1; }
  library=$build/lib/libnative_renderer.so
  # The toolchain's own strip (the NDK's llvm-strip), as the configure found it: a host strip
  # does not read the other ABIs' files.
  strip=$(sed -n 's/^CMAKE_STRIP:[A-Z]*=//p' "$build/CMakeCache.txt")
  if [ -z "$strip" ]; then
    echo "package-aar: the $abi configure found no strip (CMAKE_STRIP)" >&2
    exit 1
  fi
  mkdir -p "$stage/jni/$abi"
  "$strip" --strip-unneeded -o "$stage/jni/$abi/libnative_renderer.so" "$library"
  if [ "$standin" != "1" ]; then
    case $abi in
      arm64-v8a) machine=AArch64 ;;
      armeabi-v7a) machine=ARM ;;
      x86_64) machine=X86-64 ;;
    esac
    if ! LC_ALL=C readelf -h "$library" | grep -q "Machine:.*$machine"; then
      echo "package-aar: $library is not an $machine library" >&2
      exit 1
    fi
  fi
  echo "package-aar: jni/$abi/libnative_renderer.so"
done

# ---------------------------------------------------------------- Java
# The peers compile against the stand-in of the platform's bitmap class, as an app compiles
# against the platform's classes; the stand-in is not packaged.
java_work=$work/java
mkdir -p "$java_work/platform" "$java_work/classes" "$java_work/javadoc"
mapfile -t peer_sources < <(find java -name '*.java' | sort)
"${jdk_bin}javac" --release 8 -nowarn -d "$java_work/platform" \
  $(find java-host/android -name '*.java' | sort)
"${jdk_bin}javac" --release 8 -nowarn -cp "$java_work/platform" -d "$java_work/classes" \
  "${peer_sources[@]}"
"${jdk_bin}jar" --create --file "$stage/classes.jar" -C "$java_work/classes" .
"${jdk_bin}javadoc" --release 8 -quiet -Xdoclint:none -cp "$java_work/platform" \
  -d "$java_work/javadoc" -doctitle "lumenx $version" -windowtitle "lumenx $version" \
  "${peer_sources[@]}" > "$work/javadoc.log" 2>&1 || { cat "$work/javadoc.log" >&2; exit 1; }

# ---------------------------------------------------------------- the AAR and the repository
cp packaging/AndroidManifest.xml packaging/proguard.txt "$stage/"
: > "$stage/R.txt"
aar=$out/lumenx-$version.aar
rm -f "$aar"
"${jdk_bin}jar" --create --no-manifest --file "$aar" -C "$stage" AndroidManifest.xml \
  -C "$stage" classes.jar -C "$stage" proguard.txt -C "$stage" R.txt -C "$stage" jni

artifact=$out/maven/com/veltrano/lumenx/lumenx
repo=$artifact/$version
rm -rf "$repo"
mkdir -p "$repo"
cp "$aar" "$repo/"
sed "s/@VERSION@/$version/" packaging/lumenx.pom.in > "$repo/lumenx-$version.pom"
"${jdk_bin}jar" --create --no-manifest --file "$repo/lumenx-$version-sources.jar" -C java .
"${jdk_bin}jar" --create --no-manifest --file "$repo/lumenx-$version-javadoc.jar" \
  -C "$java_work/javadoc" .
cat > "$artifact/maven-metadata.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<metadata>
  <groupId>com.veltrano.lumenx</groupId>
  <artifactId>lumenx</artifactId>
  <versioning>
    <latest>$version</latest>
    <release>$version</release>
    <versions>
      <version>$version</version>
    </versions>
  </versioning>
</metadata>
EOF

echo "package-aar: $aar"
echo "package-aar: Maven repository $out/maven; in the app's build.gradle:"
echo "    repositories { maven { url \"file://$out/maven\" } }"
echo "    dependencies { implementation \"com.veltrano.lumenx:lumenx:$version\" }"
