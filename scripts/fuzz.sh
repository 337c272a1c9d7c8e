#!/usr/bin/env bash
# Builds the fuzz targets with the address and undefined-behaviour sanitizers and runs each for a bounded time.
# Not part of `make test` or CI: it is bounded work for a person to run (see the README).
#
#   FUZZ_TIME      seconds per target (default 600)
#   FUZZ_PARALLEL  targets run at once (default 3)
#   FUZZ_TARGETS   the targets to run, separated by spaces (default: all of them)
#   JOBS           build jobs (default: the number of cores)
#
# Target fuzz_<name> keeps what it learns in build-fuzz/fuzz/corpus/fuzz_<name>/ (seeded from fuzz/corpus/<name>/); a crash,
# a sanitizer report or an input that takes more than one second of its thread's CPU time (so a busy machine
# is no finding) is saved in build-fuzz/fuzz/artifacts/fuzz_<name>/ and makes the run fail. Logs are in
# build-fuzz/fuzz/logs/. Reproduce a finding with: build-fuzz/fuzz/<name> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_TIME:-600}
parallel=${FUZZ_PARALLEL:-3}
jobs=${JOBS:-$(nproc)}

JOBS=$jobs bash scripts/sanitized-build.sh "$build" -DQUORVALEN_FUZZ=ON -DQUORVALEN_BUILD_TESTS=OFF

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS" || true
else
  IFS=";" read -r -a targets <"$build/fuzz-targets.txt" || true
fi

out="$build/fuzz"
mkdir -p "$out/logs"
# The targets write scratch files in a temporary home; in memory, their writes cost no disk syncs.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
started="$out/.started"
touch "$started"
run_one() {
  local name=$1
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  if "$out/$name" -max_total_time="$seconds" -timeout=1 -max_len=65536 \
    -artifact_prefix="$out/artifacts/$name/" "$out/corpus/$name" "fuzz/corpus/${name#fuzz_}" \
    >"$out/logs/$name.log" 2>&1; then
    echo "$name: passed"
  else
    echo "$name: FAILED (see $out/logs/$name.log)"
  fi
}
export -f run_one
export out seconds
echo "Fuzzing ${#targets[@]} targets for $seconds s each, $parallel at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

status=0
for name in "${targets[@]}"; do
  runs=$(grep -Eo '^Done [0-9]+ runs' "$out/logs/$name.log" | grep -Eo '[0-9]+' || true)
  findings=$(find "$out/artifacts/$name" -type f -newer "$started" | wc -l)
  if [ -z "$runs" ] || [ "$findings" -ne 0 ]; then
    status=1
    echo "$name: FAILED, $findings finding(s) in $out/artifacts/$name"
  else
    echo "$name: $runs executions, no findings"
  fi
done
exit $status
