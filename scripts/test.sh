#!/usr/bin/env bash
# Builds the suite twice and runs the whole test suite in both builds:
#   build/           optimised, warnings are errors
#   build-sanitize/  clang with AddressSanitizer, UndefinedBehaviorSanitizer
#                    and the libFuzzer targets, each fuzzed for a bounded time
# Any failure fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${QVN_FUZZ_SECONDS:-60}

# Tests never reach a real power command, service manager or display.
recorder_dir=$(mktemp -d)
trap 'rm -rf "$recorder_dir"' EXIT
printf '#!/bin/sh\necho "$@" >> "%s/power.log"\n' "$recorder_dir" > "$recorder_dir/power"
chmod +x "$recorder_dir/power"
export QVN_POWER_COMMAND="$recorder_dir/power"
unset DISPLAY

run_build() {
  local folder=$1
  shift
  echo "=== configure $folder"
  cmake -S . -B "$folder" -G Ninja -DQVN_WERROR=ON "$@"
  echo "=== build $folder"
  cmake --build "$folder" -j "$jobs"
  echo "=== test $folder"
  ctest --test-dir "$folder" --output-on-failure -j "$jobs"
}

run_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_build build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQVN_SANITIZE=ON -DQVN_FUZZ=ON -DQVN_BENCHMARKS=OFF

if compgen -G "build-sanitize/fuzz/*" > /dev/null; then
  for fuzzer in build-sanitize/fuzz/*; do
    [[ -x "$fuzzer" ]] || continue
    echo "=== fuzz $(basename "$fuzzer") for ${fuzz_seconds}s"
    corpus=$(mktemp -d)
    "$fuzzer" -max_total_time="$fuzz_seconds" -malloc_limit_mb=8 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus"
    rm -rf "$corpus"
  done
fi
echo "=== all tests passed"
