#!/usr/bin/env bash
# Installs what is needed, builds the program alone, and starts Corvane.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/build-run.sh"
source "$here/env.sh"
exec "$corvane_root/build-run/src/corvane"
