#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
set -euo pipefail
# OpenVDB, with the Boost headers its own headers include: the chunk mesher benchmark's peer.
# Bullet: the collider and trace benchmarks' peer.
# nanoflann: the nearest-neighbour benchmark's peer (header only).
# clang and its sanitizer and libFuzzer runtimes: the `clang` and `fuzz` presets.
pkgs=(cmake ninja-build g++ pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev libzstd-dev libtbb-dev nettle-dev libssl-dev libopenvdb-dev libboost-dev libbullet-dev libnanoflann-dev binutils
  clang libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
