#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer in build/fuzz and runs it.
#
#   ./fuzz.sh TARGET [SECONDS]     TARGET: fragment, plist, script, envelope or gtfsrt
#
# The run starts from the seeds in fuzz/corpus/TARGET (scripts also from the
# script tests and the shop scripts) and keeps what it finds
# new in build/fuzz/corpus/TARGET; inputs that crash or hang are written to
# build/fuzz/findings/TARGET/ and the run goes on. Without SECONDS it runs
# until interrupted. Replay one input: build/fuzz/bin/fuzz_TARGET FILE
# Extra arguments after SECONDS go to the fuzzer (for example -jobs=2).
set -euo pipefail
cd "$(dirname "$0")"
TARGETS="fragment plist script envelope gtfsrt"
target=${1:-}
if [ -z "$target" ] || [[ " $TARGETS " != *" $target "* ]]; then
  echo "usage: ./fuzz.sh TARGET [SECONDS]   (TARGET: ${TARGETS// /, })" >&2
  exit 2
fi
seconds=${2:-0}
shift $(( $# >= 2 ? 2 : 1 ))
./scripts/setup.sh
if [ ! -f build/fuzz/CMakeCache.txt ]; then
  CXX=clang++ CC=clang cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANSU_FUZZ=ON \
    -DTANSU_BUILD_TESTS=OFF -DTANSU_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build/fuzz --target "fuzz_$target" -j"$(nproc 2>/dev/null || echo 2)"
work=build/fuzz/corpus/$target
findings=build/fuzz/findings/$target
mkdir -p "$work" "$findings"
# Each batch of inputs runs in a child process, so a run goes on past what
# it finds (and past the reproducers of known faults kept among the seeds).
options=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
         -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$findings/")
if [ -f "fuzz/dict/$target.dict" ]; then
  options+=(-dict="fuzz/dict/$target.dict")
fi
# The script target takes the longest inputs: whole scripts.
if [ "$target" = script ]; then
  options+=(-max_len=16384)
fi
# A small quarantine and no fill of new blocks: on this kind of machine fresh
# pages cost more than the target itself, and runs go several times faster.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=1:max_malloc_fill_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Seeds: the target's own corpus; scripts also start from the language and
# hostile-script tests and the demo back end's shop scripts, where they live.
seeds=()
[ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
if [ "$target" = script ]; then
  seeds+=(tests/scripts/language tests/scripts/hostile tests/scripts/errors tests/scripts/host server/data/scripts)
fi
exec "build/fuzz/bin/fuzz_$target" "${options[@]}" "$@" "$work" "${seeds[@]}"
