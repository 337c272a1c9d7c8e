#!/usr/bin/env bash
# Runs one test inside the private session bus that dbus-run-session made, with a fresh, unlocked
# gnome-keyring whose data lives in the test's own temporary folder. Never touches a real keyring.
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export XDG_DATA_HOME="$runtime/data"
mkdir -p "$XDG_DATA_HOME"
eval "$(printf 'quorvalen-test\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
export QUORVALEN_TEST_OWN_BUS=1
status=0
"$@" || status=$?
pkill -u "$(id -u)" -f "gnome-keyring-daemon.*$runtime" 2>/dev/null || true
rm -rf "$runtime"
exit $status
