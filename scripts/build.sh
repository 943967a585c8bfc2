#!/usr/bin/env bash
# Installs what is needed and builds the program in build/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/install-deps.sh"
source "$here/env.sh"
cmake -S "$corvane_root" -B "$corvane_root/build" -DCORVANE_WERROR=ON "$@"
cmake --build "$corvane_root/build" -j "$jobs"
