#!/usr/bin/env python3
"""Picks the seed corpus of a fuzz target from a libFuzzer merge control file.

Usage: fuzz-seeds.py CONTROL_FILE SEEDS_DIR [LIMIT]

The control file (written by `-merge=1 -merge_control_file=...`) lists every
candidate input and the coverage edges it reaches. Named seeds already in
SEEDS_DIR (anything not named by libFuzzer's 40-digit hash) stay: they are
hand-made examples and inputs that once found a fault. Then, greedily, the
input reaching the most edges not yet reached joins, the smaller one on a tie,
until every edge is reached or LIMIT files (default 40) are in the folder.
Hash-named files that were not picked are removed.
"""
import os
import re
import shutil
import sys

HASH_NAME = re.compile(r"^[0-9a-f]{40}$")


def read_control(path):
    lines = open(path).read().split("\n")
    count = int(lines[0])
    files = lines[2 : 2 + count]
    edges = {}
    for line in lines[2 + count :]:
        parts = line.split()
        if parts and parts[0] == "COV":
            edges[files[int(parts[1])]] = set(parts[2:])
    return edges


def main():
    control, seeds = sys.argv[1], sys.argv[2]
    limit = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    edges = read_control(control)
    reachable = set().union(*edges.values()) if edges else set()

    kept = [os.path.join(seeds, f) for f in os.listdir(seeds) if not HASH_NAME.match(f)]
    reached = set()
    for path in kept:
        for candidate, covered in edges.items():
            if os.path.abspath(candidate) == os.path.abspath(path):
                reached |= covered

    picked = []
    while len(kept) + len(picked) < limit:
        best = max(edges, key=lambda f: (len(edges[f] - reached), -os.path.getsize(f)), default=None)
        if best is None or not edges[best] - reached:
            break
        picked.append(best)
        reached |= edges[best]

    chosen = {os.path.basename(f) for f in picked}
    for name in os.listdir(seeds):
        if HASH_NAME.match(name) and name not in chosen:
            os.remove(os.path.join(seeds, name))
    for path in picked:
        target = os.path.join(seeds, os.path.basename(path))
        if os.path.abspath(path) != os.path.abspath(target):
            shutil.copyfile(path, target)
    total = len(os.listdir(seeds))
    print(f"{seeds}: {total} files reach {len(reached)} of {len(reachable)} edges")


if __name__ == "__main__":
    main()
