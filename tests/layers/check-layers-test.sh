#!/bin/sh
# The layer check on small trees of its own: a circle of folders fails and names its includes;
# folders that include downwards only, units of one folder that include each other and a folder
# below another pass.
set -eu
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

unit() { # unit <path without extension> <included path>...
    mkdir -p "$tree/$(dirname "$1")"
    file=$tree/$1.h
    echo '#pragma once' >"$file"
    shift
    for inc in "$@"; do echo "#include \"$inc\"" >>"$file"; done
}

# Let through: engine/ at the bottom, tools above it, batch above both; two units of batch use
# each other; engine/batch/rules is a folder of its own below batch.
unit engine/Types
unit engine/tools/ConRun engine/Types.h
unit engine/batch/Batch engine/tools/ConRun.h engine/batch/BatchRow.h engine/batch/rules/Rule.h
unit engine/batch/BatchRow engine/batch/Batch.h engine/Types.h
unit engine/batch/rules/Rule engine/Types.h
unit ui/Main engine/batch/Batch.h
out=$(sh "$check" "$tree") || { echo "$out"; echo "FAIL: a tree that layers was refused"; exit 1; }

# Catch: tools includes batch back, through a .cpp; and a circle of three folders.
echo '#include "engine/batch/BatchRow.h"' >"$tree/engine/tools/ConRun.cpp"
if out=$(sh "$check" "$tree"); then
    echo "$out"; echo "FAIL: a pair of folders that include each other passed"; exit 1
fi
echo "$out" | grep -q 'engine/tools/ConRun.cpp:1: #include "engine/batch/BatchRow.h"' ||
    { echo "$out"; echo "FAIL: the include back is not named"; exit 1; }
echo "$out" | grep -q 'engine/batch/Batch.h:2: #include "engine/tools/ConRun.h"' ||
    { echo "$out"; echo "FAIL: the include down is not named"; exit 1; }
rm "$tree/engine/tools/ConRun.cpp"
unit engine/tags/Metadata engine/batch/Batch.h
echo '#include "engine/tags/Metadata.h"' >"$tree/engine/batch/rules/Rule.cpp"
if out=$(sh "$check" "$tree"); then
    echo "$out"; echo "FAIL: a circle of folders passed"; exit 1
fi
echo "$out" | grep -q 'include one another: engine/batch, engine/batch/rules, engine/tags' ||
    { echo "$out"; echo "FAIL: the circle's folders are not named"; exit 1; }

# An include of a file that is not there is refused too (a move that left an old path).
rm "$tree/engine/batch/rules/Rule.cpp"
echo '#include "engine/Gone.h"' >>"$tree/ui/Main.h"
if out=$(sh "$check" "$tree"); then
    echo "$out"; echo "FAIL: an include of a missing file passed"; exit 1
fi
echo "ok"
