#!/usr/bin/env bash
# Installs what building and running Corvane needs and builds the program alone in build-run/
# (Release, no tests or benchmarks, warnings not fatal), ready to start or install.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/install-deps.sh" --run
source "$here/env.sh"
cd "$corvane_root"
# Configured once; later builds re-run the configuration themselves when a CMakeLists changes.
if [ ! -f build-run/CMakeCache.txt ] || (($#)); then
  cmake --preset run "$@"
fi
cmake --build --preset run -j "$jobs"
