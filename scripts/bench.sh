#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs them all, each library workload beside
# its reference in the same process, then prints one table: per workload the median and the
# range of the per-run ratios (library / reference) over the repetitions, against its goal.
#   scripts/bench.sh [REPETITIONS]       5 by default
#   scripts/bench.sh --smoke BUILD_DIR   runs each benchmark once, briefly, from an existing
#                                        build (what CI does); prints no table, checks nothing
set -euo pipefail
cd "$(dirname "$0")/.."

run_smoke() {
  local dir=$1
  local smoke
  smoke=$(mktemp -d)
  "$dir/bench/bench_transform_update" --benchmark_filter='nodes:1000/|Bytes' \
    --benchmark_min_time=0.01 --benchmark_out="$smoke/tree.json" > /dev/null 2> "$smoke/err" \
    || { cat "$smoke/err"; exit 1; }
  "$dir/bench/bench_render_bin" --benchmark_filter='shapes:100/' --benchmark_min_time=0.01 \
    --benchmark_out="$smoke/bin.json" > /dev/null 2> "$smoke/err" || { cat "$smoke/err"; exit 1; }
  # No time is checked here, but the heap allocations of a frame are counted, not timed: any
  # is a fault, whatever the machine.
  python3 - "$smoke"/tree.json "$smoke"/bin.json << 'PY'
import json, sys
bad = [b["name"] for f in sys.argv[1:] for b in json.load(open(f))["benchmarks"]
       if b.get("allocs_per_frame", 0) != 0]
if bad:
    sys.exit("bench smoke run: heap allocations in the frames of " + ", ".join(bad))
PY
  rm -rf "$smoke"
  "$dir/bench/bench_pod_read" --benchmark_min_time=0.01 > /dev/null
  "$dir/bench/bench_context_loss" --benchmark_min_time=0.01 > /dev/null 2>&1
  "$dir/bench/bench_program_cache" --benchmark_min_time=0.01 > /dev/null 2>&1
  echo "bench smoke run: all benchmarks ran"
}

if [ "${1:-}" = "--smoke" ]; then
  run_smoke "${2:?build directory}"
  exit 0
fi
repetitions=${1:-5}

scripts/bootstrap.sh
if ! command -v python3 > /dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends python3
fi

export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNR_JAVA=OFF > /dev/null
cmake --build build-bench -j "$(nproc)" --target bench_transform_update bench_render_bin \
  bench_pod_read bench_context_loss bench_program_cache

out=build-bench/results
mkdir -p "$out"
common=(--benchmark_repetitions="$repetitions" --benchmark_format=console)
for b in transform_update render_bin pod_read context_loss program_cache; do
  echo "== bench_$b"
  "build-bench/bench/bench_$b" "${common[@]}" --benchmark_display_aggregates_only=true \
    --benchmark_out="$out/$b.json" --benchmark_out_format=json
done

python3 - "$out" << 'PY'
import json, statistics, sys, collections
out = sys.argv[1]

def runs(name):
    with open(f"{out}/{name}.json") as f:
        data = json.load(f)
    # Repetitions of one benchmark share a run_name; aggregates are skipped.
    by = collections.OrderedDict()
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        by.setdefault(b["run_name"], []).append(b)
    return by

rows = []
def row(workload, values, goal, limit, unit="×"):
    med = statistics.median(values)
    spread = f"{min(values):.2f}–{max(values):.2f}"
    met = "—" if limit is None else ("yes" if med <= limit + 1e-9 else "NO")
    rows.append((workload, f"{med:.2f}{unit}", spread, goal, met))

tree = runs("transform_update")
for name, reps in tree.items():
    if name.startswith("TreeUpdate/"):
        a = dict(p.split(":") for p in name.split("/")[1:4])
        what = "1% changed" if a["changed_1pct"] == "1" else "full"
        alloc = "depth-first" if a["depth_first"] == "1" else "breadth-first"
        # The goals are set for the 100k-node tree; the other sizes show how the cost scales.
        goal, limit = ("≤ 1.50×", 1.5) if a["nodes"] == "100000" else ("—", None)
        row(f"tree {what}, {int(a['nodes']):,} nodes, {alloc}", [r["ratio"] for r in reps],
            goal, limit)
allocs = [r["allocs_per_frame"] for reps in tree.values() for r in reps if "allocs_per_frame" in r]
row("tree: heap allocations per frame (max)", [max(allocs)], "0", 0, "")
for name, reps in tree.items():
    if name.startswith("BytesPerObject"):
        row("bytes per Node (in a tree)", [r["bytes_per_node"] for r in reps], "≤ 378 B", 378, " B")
        row("bytes per Shape3D (one pass)", [r["bytes_per_shape"] for r in reps], "≤ 720 B", 720, " B")

kinds = {"0": ("sorted insertion", "≤ 1.10×", 1.10), "1": ("random insertion", "≤ 1.00×", 1.0),
         "2": ("refilled every frame", "≤ 1.00×", 1.0)}
binr = runs("render_bin")
lean_calls = []
for name, reps in binr.items():
    a = dict(p.split(":") for p in name.split("/")[1:5])
    label, goal, limit = kinds[a["insertion"]]
    lean, interleaved = a.get("lean") == "1", a.get("interleaved") == "1"
    # Lean frames against the hand loop of the default calls; the interleaved layout against
    # the same calls from one flat array.
    if lean:
        label += ", lean"
        goal, limit = "≤ 0.90×", 0.90
        lean_calls += [r["lib_calls_per_draw"] for r in reps if "lib_calls_per_draw" in r]
    if interleaved:
        label += ", interleaved"
        if lean:
            goal, limit = "—", None
        else:
            goal, limit = "≤ 1.10×", 1.10
    # The goals are set for 10,000 shapes; the smaller bins show how the cost scales.
    if a["shapes"] != "10000":
        goal, limit = "—", None
    row(f"bin frame, {int(a['shapes']):,} shapes, {label}", [r["ratio"] for r in reps], goal, limit)
if lean_calls:
    row("bin, lean: GL calls per draw (max)", [max(lean_calls)], "≤ 6", 6, "")
allocs = [r["allocs_per_frame"] for reps in binr.values() for r in reps]
row("bin: heap allocations per frame (max)", [max(allocs)], "0", 0, "")

pod = {name.split("/")[0]: reps for name, reps in runs("pod_read").items()}
if "ReadFromMemory" in pod and "Memcpy" in pod:
    ratios = [r["real_time"] / m["real_time"] for r, m in zip(pod["ReadFromMemory"], pod["Memcpy"])]
    row("POD read / memcpy", ratios, "none (1.43× when filed)", None)

loss = runs("context_loss")
for name, reps in loss.items():
    row("recovery after a context loss, cache warm / emptied", [r["ratio"] for r in reps],
        "≤ 0.33× (3× faster)", 0.33)

for name, reps in runs("program_cache").items():
    row("program build, from the cache / compile + link", [r["ratio"] for r in reps],
        "none (0.04× when filed)", None)

w = [max(len(r[i]) for r in rows + [("workload", "median", "range", "goal", "met")]) for i in range(5)]
line = lambda r: "  ".join(str(c).ljust(w[i]) for i, c in enumerate(r))
print()
print(line(("workload", "median", "range", "goal", "met")))
print(line(tuple("-" * x for x in w)))
for r in rows:
    print(line(r))
PY
