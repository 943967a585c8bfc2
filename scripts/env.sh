# Sourced by the scripts: puts a pinned Node from tools/ first on PATH when one was installed.
corvane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -x "$corvane_root/tools/node/bin/node" ]; then
  export PATH="$corvane_root/tools/node/bin:$PATH"
fi
jobs=$(nproc 2>/dev/null || echo 4)
