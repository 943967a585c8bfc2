#!/usr/bin/env bash
# Installs what is needed, builds, and starts Corvane.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/build.sh"
source "$here/env.sh"
exec "$corvane_root/build/src/corvane"
