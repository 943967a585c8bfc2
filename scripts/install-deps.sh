#!/usr/bin/env bash
# Installs everything Corvane needs to build, run and test on Debian 12.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config clang-format git ca-certificates
  # the fuzz targets: clang with libFuzzer and the sanitizers' runtimes
  clang libclang-rt-14-dev
  # native libraries
  nlohmann-json3-dev libexpected-dev libgtest-dev libgmock-dev libbenchmark-dev
  libwebkitgtk-6.0-dev libgtk-4-dev libasio-dev libbrotli-dev libsodium-dev
  libcurl4-openssl-dev
  # running and driving the real program
  xvfb xauth xdotool x11-utils libx11-dev imagemagick icnsutils openssl util-linux iproute2 minisign
  gstreamer1.0-alsa gstreamer1.0-plugins-good gstreamer1.0-plugins-base
  # making and checking the front-end's assets and pages
  sox lame chromium fonts-noto-color-emoji fonts-noto-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Angular needs Node >= 20.19; a fresh Debian 12 ships 18, so a pinned Node
# goes into tools/ from the npm registry, never over the system's.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
node_ok() {
  command -v "$1" >/dev/null 2>&1 &&
    "$1" -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'
}
if ! node_ok node && ! node_ok "$root/tools/node/bin/node"; then
  command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

if ! node_ok node && ! node_ok "$root/tools/node/bin/node"; then
  mkdir -p "$root/tools/node"
  npm install --prefix "$root/tools/node" --no-save --no-audit --no-fund node@20.19.5
  mkdir -p "$root/tools/node/bin"
  ln -sf "$root/tools/node/node_modules/node/bin/node" "$root/tools/node/bin/node"
fi
