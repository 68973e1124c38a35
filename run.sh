#!/usr/bin/env bash
# Builds the programs and runs the main job on the built-in demo gauge.
# With a display (and without --cli): the desktop program, connected to the
# demo gauge. Otherwise the command line: downloads every batch into
# ./demo-data, keeping the gauge's folders, and prints the statistics
# summary of each batch file.
#   ./run.sh [--cli] [EDITION]     EDITION: dalvo7 (default) or kavra7
set -euo pipefail
cd "$(dirname "$0")"

cli_only=0
edition=dalvo7
for arg in "$@"; do
  case "$arg" in
    --cli) cli_only=1 ;;
    dalvo7|kavra7) edition=$arg ;;
    *) echo "usage: $0 [--cli] [dalvo7|kavra7]" >&2; exit 2 ;;
  esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cli_only=1
fi

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAUGE_TESTS=OFF >/dev/null
if [ "$cli_only" = 0 ]; then
  cmake --build "$build" --parallel "$(nproc)" --target "$edition"
  exec "$build/src/app/$edition" --port demo
fi
cmake --build "$build" --parallel "$(nproc)"
cli="$build/cli/$edition-cli"

"$cli" about
echo
echo "== The demo gauge"
"$cli" --port demo tree
echo

# A fresh folder each run, so the files carry their plain names.
rm -rf demo-data
mkdir -p demo-data
echo "== Downloading every batch into ./demo-data"
mapfile -t files < <("$cli" --port demo download --all --mirror --to demo-data)
printf '%s\n' "${files[@]}"
for file in "${files[@]}"; do
  echo
  echo "== $file"
  "$cli" batch show "$file"
done
