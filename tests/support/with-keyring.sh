#!/usr/bin/env bash
# Runs one test inside the private session bus that dbus-run-session made (with session-bus.conf, which starts
# nothing on demand), with a fresh gnome-keyring unlocked from standard input. The keyring's data, home and
# runtime folder live in a scratch folder that goes away afterwards, so no real keyring is ever touched.
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  echo "with-keyring.sh: must run inside dbus-run-session" >&2
  exit 1
fi

scratch=$(mktemp -d)
chmod 700 "$scratch"
mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
daemon=""
cleanup() {
  if [ -n "$daemon" ]; then
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

printf 'quorvalen-test\n' |
  HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$scratch/daemon.log" 2>&1 &
daemon=$!

# The test must not start before the keyring owns the Secret Service name.
owned=false
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    owned=true
    break
  fi
  sleep 0.1
done
if [ "$owned" != true ]; then
  echo "with-keyring.sh: gnome-keyring-daemon did not come up" >&2
  cat "$scratch/daemon.log" >&2
  exit 1
fi

export QUORVALEN_TEST_OWN_BUS=1
"$@"
