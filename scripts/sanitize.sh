#!/usr/bin/env bash
# Builds Quorvalen and its tests with the address and undefined-behaviour sanitizers into a build folder of their
# own and runs the whole suite there: a memory error, undefined behaviour or a leak fails the test it happens in.
# Not part of `make test` or CI: a sanitized build and run take several times as long.
#
#   SANITIZE_BUILD_DIR  the build folder (default build-sanitize)
#   JOBS                build and test jobs (default: the number of cores)
#   TESTS               only the tests whose names match this ctest pattern, e.g. TESTS=tst_plist
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${JOBS:-$(nproc)}

JOBS=$jobs bash scripts/sanitized-build.sh "$build" -DQUORVALEN_SANITIZE=ON

# Every report ends its process with a failure; reports and leaks of the system libraries named in the
# suppressions files are theirs, not ours. GLib hands out plain malloc'd memory, so what it leaks on our behalf
# shows.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0:suppressions=$PWD/scripts/sanitize-asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export G_SLICE=always-malloc
selection=()
if [ -n "${TESTS:-}" ]; then
  selection=(-R "$TESTS")
fi
cd "$build"
ctest --output-on-failure -j "$jobs" "${selection[@]}"
