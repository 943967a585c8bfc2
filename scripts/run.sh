#!/usr/bin/env bash
# Installs what is needed, builds, and starts Corvane.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/build.sh"
source "$here/env.sh"
if [ -x "$corvane_root/build/src/corvane" ]; then
  exec "$corvane_root/build/src/corvane"
fi
echo "built; the program itself comes with the shell" >&2
