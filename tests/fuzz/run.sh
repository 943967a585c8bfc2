#!/usr/bin/env bash
# Runs every fuzz target of a CORVANE_FUZZ build side by side for a bounded time, each over a
# scratch copy of its seed corpus, and prints executions and crashes per target. Fails when
# any target crashes, leaks or trips a sanitizer. Usage: run.sh <build folder> [seconds]
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$build/fuzz-runs
rm -rf "$out"
mkdir -p "$out"

# Paths may be long on purpose; the rest stay small so that more inputs run.
max_len() {
  case $1 in
    asset_path_fuzz) echo 24576 ;;
    profiles_file_fuzz | global_tags_file_fuzz) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

targets=(profiles_file_fuzz global_tags_file_fuzz profile_argument_fuzz commands_fuzz asset_path_fuzz
  release_manifest_fuzz minisign_fuzz)
pids=()
for t in "${targets[@]}"; do
  seeds=$here/corpus/${t%_fuzz}
  mkdir -p "$out/$t/corpus" "$out/$t/artifacts" "$out/$t/tmp"
  cp "$seeds"/* "$out/$t/corpus/"
  (
    cd "$out/$t" &&
      TMPDIR=$out/$t/tmp "$build/tests/fuzz/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=30 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$out/$t/artifacts/" \
        corpus >"$out/$t/log" 2>&1
    echo $? >"$out/$t/status"
  ) &
  pids+=($!)
done
wait "${pids[@]}"

failed=0
printf '%-24s %12s %8s %s\n' target executions crashes status
for t in "${targets[@]}"; do
  status=$(cat "$out/$t/status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t/log" | tail -1)
  crashes=$(find "$out/$t/artifacts" -type f | wc -l)
  printf '%-24s %12s %8s %s\n' "$t" "${runs:-?}" "$crashes" "$status"
  if [ "$status" != 0 ] || [ "$crashes" != 0 ]; then
    failed=1
    echo "---- $t: last lines of $out/$t/log"
    tail -40 "$out/$t/log"
  fi
done
exit $failed
