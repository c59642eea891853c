#!/bin/sh
# Installs what is missing, builds the Debug configuration under AddressSanitizer and UBSan,
# and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
JOBS=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=ON -DKELVARA_TESTS=ON \
  -DKELVARA_UNITY=ON
cmake --build build/test -j "$JOBS"
cd build/test
ctest --output-on-failure -j "$JOBS" --timeout 300
