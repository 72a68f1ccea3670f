#!/usr/bin/env bash
# Installs what building and testing vislin needs on Debian 12, and the packages given as arguments
# (what a script needs beyond that). Quiet and idempotent: packages that are already installed are
# not touched.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libbenchmark-dev libgmp-dev
  clang-format locales
  libcairo2-dev libassimp-dev
  libgl-dev libglu1-mesa-dev libx11-dev
  libgl1 libglu1-mesa libgl1-mesa-dri libx11-6 xvfb xauth
  libfltk1.3-dev
  python3 python3-dev pybind11-dev python3-numpy python3-pytest python3-ezdxf
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
