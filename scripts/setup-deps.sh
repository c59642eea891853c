#!/bin/sh
# Installs the Debian packages Kelvara builds, tests and runs with, only when some are missing.
# The FUSE file systems let the tests write to folders like a user's stick or share; the X server
# and xdotool let them show the windows on a screen and press their keys.
set -eu
PKGS="g++ cmake ninja-build pkg-config git qt6-base-dev libqt6dbus6 libqt6network6 libtag1-dev \
libmediainfo-dev libmediainfo0v5 zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev ffmpeg \
fonts-dejavu-core ca-certificates openssl qt6-translations-l10n \
bindfs exfat-fuse exfatprogs fusefat dosfstools python3-fusepy xvfb xdotool sox"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
