#!/usr/bin/env bash
# Renders a POD scene headless into PNG images: bootstraps, builds, then runs the demo client.
#
#   scripts/demo.sh [scene.pod] [--frame N | --frames A-B] [--size WxH] [--out DIR]
#                   [--gif FILE] [--view AZIMUTH,ELEVATION] [--lose-context-at N]
#
# Frame 0 at 640x480 into out/ unless told otherwise; one PNG per frame. Without a scene file
# it writes the built-in default scene first (DIR/default-scene/) and renders it, with its
# extras, into DIR/demo.png. Relative paths are taken from the directory it is run in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DEMO_BUILD_DIR:-$root/build}"  # another build folder: DEMO_BUILD_DIR=...

scene=""
out="out"
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --out) out="${args[i + 1]:-out}"; i=$((i + 1)) ;;
    --frame | --frames | --size | --gif | --view | --lose-context-at) i=$((i + 1)) ;;
    -*) ;;
    *) scene="${args[i]}" ;;
  esac
done

"$root/scripts/bootstrap.sh"
export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  cmake --build "$build" --target native_renderer nr_host_gl write_default_scene lumenx_host; } \
  >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed" >&2
  exit 1
fi

java_args=(-Djava.library.path="$build/lib" -cp "$build/java/lumenx.jar:$build/java/lumenx-host.jar")
if [ -z "$scene" ]; then
  mkdir -p "$out/default-scene"
  "$build/bin/write_default_scene" "$out/default-scene/default_scene.pod" >/dev/null
  java_args+=(-Dlumenx.defaultScene="$out/default-scene/default_scene.pod")
fi
exec "$JAVA_HOME/bin/java" "${java_args[@]}" com.veltrano.lumenx.examples.RenderDemo "$@"
