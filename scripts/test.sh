#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test suite: the whole tree, then the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/build.sh"
source "$here/env.sh"
ctest --test-dir "$corvane_root/build" --output-on-failure -j "$jobs"

cmake -S "$corvane_root" -B "$corvane_root/build-asan" -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=ON \
  -DCORVANE_WITH_ENGINE=OFF -DCORVANE_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build "$corvane_root/build-asan" -j "$jobs"
ctest --test-dir "$corvane_root/build-asan" --output-on-failure -j "$jobs" -L unit
