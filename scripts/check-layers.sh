#!/usr/bin/env bash
# Fails when a file includes a layer above its own. The layers, bottom to
# top: base, comm, store, sim, setup, present, explorer, app; cli sits on
# top beside app. A core folder never includes a window folder (ui/); a
# window folder may include the core and the windows of its own layer and
# of every layer below. Usage: scripts/check-layers.sh [root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' src sim cli --include='*.h' --include='*.cpp' |
awk '
BEGIN {
    split("base comm store sim setup present explorer app", order, " ")
    for (i in order) rank[order[i]] = i
    rank["cli"] = rank["app"]
}
{
    split($0, part, ":")
    file = part[1]; line = part[2]
    match($0, /"[^"]+"/)
    include = substr($0, RSTART + 1, RLENGTH - 2)
    split(include, pieces, "/"); target = pieces[1]
    path = file; sub(/^src\//, "", path)
    split(path, own_pieces, "/"); own = own_pieces[1]
    if (!(target in rank) || !(own in rank)) next
    problem = ""
    if (rank[target] > rank[own])
        problem = "includes " target ", a layer above " own
    else if (("/" file) !~ /\/ui\// && ("/" include) ~ /\/ui\// && own != "app" && own != "cli")
        problem = "core code includes a window"
    if (problem != "") {
        printf "%s:%s: %s: %s\n", file, line, problem, include > "/dev/stderr"
        bad++
    }
}
END {
    if (bad > 0) {
        printf "check-layers: %d include(s) against the layer order\n", bad > "/dev/stderr"
        exit 1
    }
    print "check-layers: every include keeps the layer order"
}'
