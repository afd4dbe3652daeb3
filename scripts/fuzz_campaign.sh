#!/usr/bin/env bash
# A fuzzing campaign over every fuzz target: builds them in build-fuzz/ and runs
# them one after the other, each on all cores, sharing the given time equally.
#   scripts/fuzz_campaign.sh <minutes> [cores]
# The working corpus of each target stays in build-fuzz/campaign/<target>/ (it
# grows from one campaign to the next); the seeds in the repository are only read.
# Inputs that fail a target are left there as crash-*, leak-*, timeout-* or oom-*:
# fix the cause, then copy the input to tests/fuzz/corpus/<target>/.
set -euo pipefail
if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ || $1 -eq 0 ]]; then
  echo "usage: $0 <minutes> [cores]" >&2
  exit 2
fi
minutes=$1
cores=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLON_TESTS=ON -DQUILLON_SANITIZE=ON -DQUILLON_FUZZ=ON >/dev/null
mapfile -t targets < "$build/fuzz_targets.txt"
names=()
for line in "${targets[@]}"; do
  names+=("${line%%|*}")
done
cmake --build "$build" -j"$cores" --target "${names[@]}"

seconds=$((minutes * 60 / ${#targets[@]}))
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
summary=()
for line in "${targets[@]}"; do
  IFS='|' read -r name max_len seeds <<< "$line"
  work=$build/campaign/$name
  mkdir -p "$work/corpus"
  IFS=';' read -r -a seed_dirs <<< "$seeds"
  existing=()
  for dir in "${seed_dirs[@]}"; do
    [[ -d $dir ]] && existing+=("$dir")
  done
  echo "== $name: ${seconds}s on $cores cores, corpus in $work/corpus"
  # The first folder takes what is new; the seed folders are only read.
  status=0
  (cd "$work" && "$build/tests/fuzz/$name" -fork="$cores" -max_total_time="$seconds" -max_len="$max_len" \
     -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$work/" "$work/corpus" "${existing[@]}") \
     >"$work/campaign.log" 2>&1 || status=$?
  runs=$(grep -oE '^#[0-9]+' "$work/campaign.log" | tail -n 1 | tr -d '#')
  summary+=("$name: ${runs:-0} runs in ${seconds}s, exit $status")
  if [[ $status -ne 0 ]]; then
    failed+=("$name (see $work/campaign.log)")
  fi
done

printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
  printf 'failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
