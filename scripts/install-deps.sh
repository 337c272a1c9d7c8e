#!/usr/bin/env bash
# Installs every Debian package Quorvalen needs to build, run and test.
# Idempotent: packages already present are left alone, and apt is not touched at all when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qcoro-qt6-dev
  libglib2.0-dev libglib2.0-bin
  libplist-dev libplist-utils
  libsecret-1-dev gnome-keyring gcr dbus
  libicu-dev
  shared-mime-info desktop-file-utils xdg-utils
  xvfb xauth openbox xdotool x11-utils
  fonts-dejavu-core
  libgl-dev
  libxcb1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
