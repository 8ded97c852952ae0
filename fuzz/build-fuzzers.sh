#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers.
#   fuzz/build-fuzzers.sh SOURCE_DIR BUILD_DIR [COMPILER_LAUNCHER]
# The targets are then BUILD_DIR/fuzz/fuzz_*.
set -euo pipefail
source=$1
build=$2
launcher=${3:-}
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTO_FUZZ=ON -DZINTO_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"
cmake --build "$build" -j"$(nproc)" --target fuzz_report fuzz_conditioning fuzz_destination fuzz_setup fuzz_statusreader fuzz_recording \
  fuzz_oscquery_request
