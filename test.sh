#!/usr/bin/env bash
# Installs what is missing, builds a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/test, and runs every test with CTest.
# ./test.sh --tsan instead builds the script host's tests with ThreadSanitizer
# in build/tsan and runs them (reports from inside Qt are suppressed by
# tests/tsan.supp; ours never are).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
JOBS=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = "--tsan" ]; then
  shift
  cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DTANSU_TSAN=ON -DTANSU_BUILD_BENCH=OFF >/dev/null
  cmake --build build/tsan -j"$JOBS" --target script_host_tests
  export QT_QPA_PLATFORM=offscreen
  export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
  exec ctest --test-dir build/tsan -L script-host --output-on-failure -j"$JOBS" "$@"
fi
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DTANSU_SANITIZE=ON >/dev/null
cmake --build build/test -j"$JOBS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/test --output-on-failure -j"$JOBS" "$@"
