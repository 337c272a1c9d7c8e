#!/usr/bin/env bash
# Installs what is missing, then configures and builds a folder of its own with the address and
# undefined-behaviour sanitizers (the options given pick which: QUORVALEN_FUZZ or QUORVALEN_SANITIZE).
# ccache, where installed, makes rebuilds of unchanged sources free. Used by fuzz.sh and sanitize.sh.
#
#   sanitized-build.sh BUILD_DIR CMAKE_OPTION...
#   JOBS  build jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
shift

bash scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVALEN_BUILD_BENCH=OFF "${launcher[@]}" "$@"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
