#!/bin/sh
# Installs what is missing, builds the program, makes a short sample with ffmpeg's generators
# and converts it unattended.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_TESTS=OFF
cmake --build build/release -j "$(nproc)"
SAMPLE_DIR=${SAMPLE_DIR:-/tmp/kelvara-sample}
mkdir -p "$SAMPLE_DIR/out"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=3" \
  -c:a libopus "$SAMPLE_DIR/sample.webm"
./build/release/app/kelvara -AUTOCONVERT -AUTOCLOSE -SILENT=2 "-OUTDIR=$SAMPLE_DIR/out" \
  "$SAMPLE_DIR/sample.webm"
echo "Output in $SAMPLE_DIR/out:"
ls -l "$SAMPLE_DIR/out"
