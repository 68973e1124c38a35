#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it.
# Usage: scripts/fuzz.sh NAME [SECONDS]     run for SECONDS (default 60)
#        scripts/fuzz.sh NAME --runs N      run N inputs
#        scripts/fuzz.sh NAME --merge [MAX] fold the working corpus into fuzz/seeds/NAME,
#                                           at most MAX files (default 40)
# The working corpus is build/fuzz/corpus/NAME; fuzz/seeds/NAME seeds it.
set -euo pipefail
cd "$(dirname "$0")/.."
GAUGE_WITH_CLANG=1 bash scripts/install-deps.sh
name=$1; mode=${2:-60}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAUGE_FUZZ=ON \
  -DGAUGE_SANITIZE=ON -DGAUGE_TESTS=OFF -DGAUGE_GUI=OFF >/dev/null
cmake --build "$build" --target "fuzz_$name"
corpus="$build/corpus/$name"
mkdir -p "$corpus"
seeds="fuzz/seeds/$name"
# A smaller quarantine and shorter allocation stacks: use-after-free is still
# caught across many inputs, and the allocation-heavy targets run several
# times faster.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:malloc_context_size=8}
fuzzer="$build/fuzz/fuzz_$name"
case "$mode" in
  --runs) limit=(-runs="${3:?--runs needs a count}") ;;
  --merge)
    # Which edges each input reaches, then a small set that reaches them all
    # (at most ${3:-40} files; see scripts/fuzz-seeds.py).
    mkdir -p "$seeds"
    control=$(mktemp); scratch=$(mktemp -d)
    trap 'rm -rf "$control" "$scratch"' EXIT
    "$fuzzer" -merge=1 -use_counters=0 -merge_control_file="$control" "$scratch" "$seeds" "$corpus" \
      >"$build/merge-$name.log" 2>&1
    python3 scripts/fuzz-seeds.py "$control" "$seeds" "${3:-40}"
    exit 0 ;;
  *) limit=(-max_total_time="$mode") ;;
esac
[ -d "$seeds" ] || seeds=
"$fuzzer" "${limit[@]}" -print_final_stats=1 "$corpus" $seeds
