#!/usr/bin/env bash
# Compares the start-up cost of the release program with baseline.c, a static
# C program that makes the same three write calls and nothing else: the
# instructions each executes (callgrind) and its peak resident set
# (/usr/bin/time). Prints the figures and the two ratios; missing a goal is
# reported, not an error. Exits non-zero when a tool is missing, a build
# fails or the two print different bytes.
#
#   bench/startup/measure.sh [--empty-environment] [PROGRAM]
#
# PROGRAM defaults to build/release/exchange/exchange, built first with
# `cmake --workflow --preset release`. Both programs run with the caller's
# environment, or with none given --empty-environment: glibc looks at every
# variable before main, so the environment's size moves both counts alike.
#
# Needs cmake, ninja, cc and readelf (cmake ninja-build gcc binutils), valgrind
# (valgrind) and /usr/bin/time (time).
set -euo pipefail

instructionsGoal=1.25
rssGoal=1.75
rssRuns=5

usage() {
  echo "usage: $0 [--empty-environment] [PROGRAM]" >&2
  exit 2
}

emptyEnvironment=false
program=
for argument in "$@"; do
  case $argument in
    --empty-environment) emptyEnvironment=true ;;
    -*) usage ;;
    *) [[ -z $program ]] || usage; program=$(realpath "$argument") ;;
  esac
done

cd "$(dirname "$0")/../.."

need() {
  command -v "$1" >/dev/null || {
    echo "measure.sh: $1 not found (Debian package $2)" >&2
    exit 2
  }
}
need valgrind valgrind
need cc gcc
need readelf binutils
[[ -x /usr/bin/time ]] || {
  echo "measure.sh: /usr/bin/time not found (Debian package time)" >&2
  exit 2
}

if [[ -z $program ]]; then
  need cmake cmake
  need ninja ninja-build
  cmake --workflow --preset release >/dev/null
  program=$PWD/build/release/exchange/exchange
fi
[[ -x $program ]] || {
  echo "measure.sh: $program is not an executable" >&2
  exit 2
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cc -O2 -static -Wall -Wextra -Werror -o "$scratch/baseline.built" bench/startup/baseline.c
# How much of a mapped file is resident after start-up depends on how the file
# sits in the page cache, so both are measured from copies written alike.
cat "$scratch/baseline.built" >"$scratch/baseline"
cat "$program" >"$scratch/program"
chmod +x "$scratch/baseline" "$scratch/program"

inEnvironment() {
  if $emptyEnvironment; then
    env -i "$@"
  else
    "$@"
  fi
}

for name in baseline program; do
  status=0
  inEnvironment "$scratch/$name" >"$scratch/$name.out" 2>"$scratch/$name.err" || status=$?
  if ((status != 0)) || [[ -s $scratch/$name.err ]]; then
    echo "measure.sh: $name exited with $status, standard error:" >&2
    cat "$scratch/$name.err" >&2
    exit 1
  fi
done
if ! cmp "$scratch/baseline.out" "$scratch/program.out"; then
  echo "measure.sh: $program and bench/startup/baseline.c print different bytes" >&2
  exit 1
fi

instructions() {
  inEnvironment "$(command -v valgrind)" --tool=callgrind \
    --callgrind-out-file="$scratch/callgrind.$1" "$scratch/$1" >/dev/null 2>"$scratch/callgrind.$1.log"
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$scratch/callgrind.$1.log"
}

# The least of a few runs: nothing the program does makes it larger.
peakRss() {
  local least='' run kib
  for ((run = 0; run < rssRuns; run++)); do
    inEnvironment /usr/bin/time -f %M -o "$scratch/time" "$scratch/$1" >/dev/null
    kib=$(tail -1 "$scratch/time")
    if [[ -z $least ]] || ((kib < least)); then least=$kib; fi
  done
  echo "$least"
}

baselineInstructions=$(instructions baseline)
programInstructions=$(instructions program)
[[ -n $baselineInstructions && -n $programInstructions ]] || {
  echo "measure.sh: no instruction count in callgrind's output" >&2
  exit 1
}
baselineRss=$(peakRss baseline)
programRss=$(peakRss program)

if readelf -lW "$program" | grep -q INTERP; then linkage=dynamic; else linkage=static; fi
if $emptyEnvironment; then
  environment="empty"
else
  environment="inherited, $(env | wc -l) variables"
fi

echo "program:     $program ($linkage)"
echo "environment: $environment"
awk -v bi="$baselineInstructions" -v pi="$programInstructions" \
  -v br="$baselineRss" -v pr="$programRss" \
  -v ig="$instructionsGoal" -v rg="$rssGoal" 'BEGIN {
  printf "%-12s %14s %16s\n", "", "instructions", "peak RSS (KiB)"
  printf "%-12s %14d %16d\n", "C baseline", bi, br
  printf "%-12s %14d %16d\n", "program", pi, pr
  ir = pi / bi; rr = pr / br
  printf "%-12s %14.3f %16.3f\n", "ratio", ir, rr
  printf "%-12s %14s %16s\n", "goal", "<= " ig, "<= " rg
  printf "%-12s %14s %16s\n", "", (ir <= ig ? "met" : "missed"), (rr <= rg ? "met" : "missed")
}'
