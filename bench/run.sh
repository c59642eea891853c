#!/bin/sh
# Builds the benchmarks in Release and runs each; every one prints its own figures.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_TESTS=OFF -DKELVARA_BENCH=ON
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench/*Bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
