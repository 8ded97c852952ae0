#!/usr/bin/env bash
# Builds everything and runs the tests through CTest.
#   ./test.sh                   normal build in build-tests/, every test that checks
#                               behaviour (not the benchmarks, nor the slow
#                               Arduino compiles and simavr runs)
#   ./test.sh CTEST-ARGS...     the same build, CTest chooses by these arguments
#                               (./test.sh -L 'benchmark|toolchain' for the rest)
#   ZINTO_SANITIZE=1 ./test.sh  AddressSanitizer and UBSan build in build-asan/
#   ZINTO_SANITIZE=thread ./test.sh
#                               ThreadSanitizer build in build-tsan/ of the threaded
#                               tests only (CTest label threaded)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
targets=()
if [ "${ZINTO_SANITIZE:-0}" = 1 ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DZINTO_SANITIZE=ON)
elif [ "${ZINTO_SANITIZE:-0}" = thread ]; then
  dir=build-tsan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTO_SANITIZE_THREAD=ON)
  targets=(--target zinto_threaded_tests)
  if [ "$#" -eq 0 ]; then
    set -- -L threaded
  fi
else
  dir=build-tests
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$dir" "${flags[@]}"
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
if [ "$#" -eq 0 ]; then
  set -- -LE 'benchmark|toolchain'
fi
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"
