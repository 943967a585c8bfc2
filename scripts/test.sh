#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test suite: the whole tree, then the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target
# for a minute.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/build.sh"
source "$here/env.sh"
ctest --test-dir "$corvane_root/build" --output-on-failure -j "$jobs"

cmake -S "$corvane_root" -B "$corvane_root/build-asan" -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=ON \
  -DCORVANE_WITH_ENGINE=OFF -DCORVANE_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build "$corvane_root/build-asan" -j "$jobs"
ctest --test-dir "$corvane_root/build-asan" --output-on-failure -j "$jobs" -L unit

# The fuzz targets, built by clang in a folder of their own without the engine, each run for a
# minute over its seed corpus, all at once; any crash, leak or sanitizer report fails.
CC=clang CXX=clang++ cmake -S "$corvane_root" -B "$corvane_root/build-fuzz" -DCORVANE_FUZZ=ON \
  -DCORVANE_WERROR=ON -DCORVANE_WITH_ENGINE=OFF -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$corvane_root/build-fuzz" -j "$jobs" --target corvane_fuzz
bash "$corvane_root/tests/fuzz/run.sh" "$corvane_root/build-fuzz" 60
