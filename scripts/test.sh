#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test suite: the whole tree, then the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target
# for a minute. Ends with one line on the tests that were skipped and why.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/build.sh"
source "$here/env.sh"

# Each test that skips writes a line here: "privileges" or "other", its name, its reason.
export CORVANE_SKIP_LOG="$corvane_root/build/skipped-tests.log"
: >"$CORVANE_SKIP_LOG"
skip_summary() {
  sort -u "$CORVANE_SKIP_LOG" | awk -F'\t' '
    { count++; if (!($3 in names)) order[++reasons] = $3; names[$3] = names[$3] (names[$3] == "" ? "" : ", ") $2 }
    END {
      if (!count) { print "Skipped tests: none"; exit }
      line = "Skipped tests: " count
      for (i = 1; i <= reasons; i++) line = line (i == 1 ? ": " : "; ") names[order[i]] " (" order[i] ")"
      print line
    }'
}
trap skip_summary EXIT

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

# Root can do all that the tests ask, so a test it skipped for want of privileges hides a fault.
if ((EUID == 0)) && cut -f1 "$CORVANE_SKIP_LOG" | grep -qx privileges; then
  echo "Run as root, tests were skipped for want of privileges: a fault of the tests" >&2
  exit 1
fi
