#!/bin/sh
# A compiler launcher that only parses: it runs the compile command it is given with
# -fsyntax-only and leaves an empty object behind, so the build sees the step done.
out=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
"$@" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
