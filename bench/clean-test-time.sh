#!/usr/bin/env bash
# Times the README's `scripts/test` as a newcomer meets it: a fresh clone of this checkout's HEAD,
# no compiler cache, the whole command (packages, format check, build, every test) pinned to a
# number of processors.
#   bench/clean-test-time.sh [cores]     cores: how many processors (default 2: processors 0 and 1)
#   NEMBOR_TIME_CPUS=4-7 bench/clean-test-time.sh    pins to that processor list instead
# Prints the wall, user and system time at the end; the build's step times (.ninja_log) and the
# command's output are kept in the folder it names. Commit first: the clone has only what is
# committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores="${1:-2}"
cpus="${NEMBOR_TIME_CPUS:-0-$((cores - 1))}"
commit="$(git -C "$root" rev-parse HEAD)"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "note: the checkout has uncommitted changes; only $commit is measured" >&2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/nembor-clean-test.XXXXXX")"
out="$work/results"
mkdir -p "$out"
git clone --quiet --no-checkout "$root" "$work/nembor"
git -C "$work/nembor" checkout --quiet --detach "$commit"
echo "Timing scripts/test of $commit on processors $cpus (logs in $out)"
status=0
start=$(date +%s.%N)
# bash's time: the whole command, every child process included.
TIMEFORMAT=$'wall %3R s\nuser %3U s\nsys  %3S s'
{ time env CCACHE_DISABLE=1 NEMBOR_JOBS="$(taskset -c "$cpus" nproc)" \
    taskset -c "$cpus" "$work/nembor/scripts/test" >"$out/test.log" 2>&1 || status=$?; } 2>"$out/time.txt"
end=$(date +%s.%N)
cp "$work/nembor/build-test/.ninja_log" "$out/ninja_log" 2>/dev/null || true
rm -rf "$work/nembor"
tail -n 3 "$out/test.log"
echo "commit $commit, processors $cpus, exit status $status"
cat "$out/time.txt"
awk -v s="$start" -v e="$end" 'BEGIN { t = e - s; printf "wall %d min %04.1f s\n", t / 60, t - 60 * int(t / 60) }'
exit "$status"
