#!/bin/sh
# The folders of the program layer: a file includes files of its own folder or of folders below
# it, never of a folder that includes it back. This reads every include of the program's
# sources, maps each file to its folder and fails on any circle of folders, printing the
# includes that make it. Run from anywhere; the checkout is the first argument or this
# script's parent folder.
#   sh scripts/check-layers.sh [checkout]
# Every folder below the top ones counts on its own (engine/batch is not engine).
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
exec python3 - <<'EOF'
import os, re, sys

TOPS = ["foundation", "platform", "engine", "components", "ui", "app"]
# An engine folder past this many units is too long a listing to find a unit in: said, not
# failed.
UNITS_PER_FOLDER = 12
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

files = []
for top in TOPS:
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames.sort()
        files += [os.path.join(dirpath, f) for f in sorted(filenames) if f.endswith((".h", ".cpp"))]
known = set(files)

edges = {}  # (from folder, to folder) -> ["file:line: include", ...]
missing = []
for path in files:
    here = os.path.dirname(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        for no, line in enumerate(f, 1):
            m = include.match(line)
            if not m:
                continue
            target = m.group(1)
            if target.split("/")[0] not in TOPS:
                continue  # a tool's or a library's header, or a moc file
            if target not in known:
                missing.append(f"{path}:{no}: {line.strip()}")
                continue
            there = os.path.dirname(target)
            if there != here:
                edges.setdefault((here, there), []).append(f"{path}:{no}: {line.strip()}")

folders = sorted({os.path.dirname(p) for p in files})
out = {a: sorted({b for (x, b) in edges if x == a}) for a in folders}

# Folders that reach one another (Tarjan's strongly connected components).
index, low, stack, on, comps, counter = {}, {}, [], set(), [], [0]
def visit(v):
    index[v] = low[v] = counter[0]; counter[0] += 1
    stack.append(v); on.add(v)
    for w in out[v]:
        if w not in index:
            visit(w); low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop(); on.discard(w); comp.append(w)
            if w == v:
                break
        comps.append(sorted(comp))
sys.setrecursionlimit(10000)
for v in folders:
    if v not in index:
        visit(v)

failed = False
for path in missing:
    print(f"includes a file that does not exist: {path}")
    failed = True
for comp in (c for c in comps if len(c) > 1):
    failed = True
    print("these folders include one another: " + ", ".join(comp))
    for a in comp:
        for b in comp:
            for inc in edges.get((a, b), []):
                print(f"  {a} -> {b}  {inc}")
for folder in (f for f in folders if f.startswith("engine/")):
    units = {os.path.splitext(os.path.basename(p))[0] for p in files if os.path.dirname(p) == folder}
    if len(units) > UNITS_PER_FOLDER:
        print(f"note: {folder} holds {len(units)} units")
if failed:
    sys.exit(1)
print(f"{len(folders)} folders layer")
EOF
