#!/usr/bin/env bash
# Installs what Corvane needs on Debian 12: with --run only what building and running the
# program needs, otherwise that and every test tool as well.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

run_packages=(
  # toolchain
  build-essential cmake pkg-config ca-certificates
  # native libraries
  nlohmann-json3-dev libexpected-dev libwebkitgtk-6.0-dev libgtk-4-dev libasio-dev libbrotli-dev
  libsodium-dev libcurl4-openssl-dev
  # the engine's sound at run time
  gstreamer1.0-alsa gstreamer1.0-plugins-good gstreamer1.0-plugins-base
)
test_packages=(
  # toolchain of the checks; the fuzz targets: clang with libFuzzer and the sanitizers' runtimes
  clang-format git clang libclang-rt-14-dev
  # test and benchmark libraries
  libgtest-dev libgmock-dev libbenchmark-dev
  # running and driving the real program
  xvfb xauth xdotool x11-utils libx11-dev imagemagick icnsutils openssl util-linux iproute2 minisign
  # a real window manager for the tests of a second start presenting the window, and a Wayland
  # compositor for the same under Wayland
  openbox weston
  # checking the installed desktop entry and metadata
  desktop-file-utils appstream
  # making and checking the front-end's assets and pages
  sox lame chromium fonts-noto-color-emoji fonts-noto-core
)

packages=("${run_packages[@]}")
case "${1-}" in
  --run) ;;
  "") packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

# One query for all, so that a second run costs a fraction of a second.
installed=" $(dpkg-query -W -f='${Package}:${db:Status-Status} ' "${packages[@]}" 2>/dev/null || true)"
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *" $p:installed "* ]] || missing+=("$p")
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

# Only the packages need root: as a normal user, through sudo where there is one, and nothing
# is asked when every package is there. Node, the build and the program stay the caller's.
if ((${#missing[@]})); then
  install=(apt-get install -y --no-install-recommends "${missing[@]}")
  if ((EUID == 0)); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    "${install[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    echo "Corvane needs these Debian packages, which only root can install; asking sudo: ${missing[*]}" >&2
    sudo apt-get update
    sudo "${install[@]}"
  else
    echo "Corvane needs these Debian packages, which only root can install: ${missing[*]}; run as root: apt-get update && ${install[*]}" >&2
    exit 1
  fi
fi

if ! node_ok node && ! node_ok "$root/tools/node/bin/node"; then
  mkdir -p "$root/tools/node"
  npm install --prefix "$root/tools/node" --no-save --no-audit --no-fund node@20.19.5
  mkdir -p "$root/tools/node/bin"
  ln -sf "$root/tools/node/node_modules/node/bin/node" "$root/tools/node/bin/node"
fi
