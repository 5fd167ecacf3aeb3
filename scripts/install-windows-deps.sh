#!/usr/bin/env bash
# Installs what the Windows cross build needs (Debian 12): MinGW-w64 with POSIX threads, Wine to run
# the tests, GoogleTest's sources, and apt's source entries so that simdjson's Debian sources can be
# fetched with `apt-get source`. Idempotent: only what is missing is installed.
set -euo pipefail

packages=(mingw-w64 g++-mingw-w64-x86-64-posix wine64 googletest dpkg-dev)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_get=("${sudo_cmd[@]}" apt-get -q -o DPkg::Lock::Timeout=600)

# Source entries: a copy of the binary entries with Types: deb-src.
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qoxa-deb-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qoxa-deb-src.list >/dev/null
  fi
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
  "${apt_get[@]}" update
fi
if [ ${#missing[@]} -gt 0 ]; then
  "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"
fi
