#!/usr/bin/env bash
# Runs the end-to-end checks of the desktop program under a private Xvfb
# display, driven through WebKitWebDriver. Exits non-zero when a check fails.
#
#   scripts/e2e-shell.sh [program [area ...]]
#       (default: build/release/src/quillmar, every area; an area is the name
#       of a check file without .e2e.mjs, such as press or agents)
#   scripts/e2e-shell.sh --bench [program [probe]]
#       runs the start, first paint, memory and round-trip benchmark against
#       the bare window probe instead of the checks (default: the benchmark
#       build, build/bench/src/quillmar and build/bench/src/bare_window_probe)
#   scripts/e2e-shell.sh --bench-check [program]
#       runs the page checker's benchmark in the program's window and in
#       Chromium
#   scripts/e2e-shell.sh --bench-load [program]
#       times a load of 30,000 records through the bridge beside its native
#       side, events_load_benchmark next to the program (default: the
#       benchmark build, build/bench/src/quillmar)
#   QUILLMAR_BENCH_ROUNDS (default 5): cold starts (or fresh pages) per side
#
# A screenshot of the window is left in artifacts/ (not committed).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=checks
default_program="$here/build/release/src/quillmar"
if [ "${1:-}" = --bench ]; then
  mode=bench
  default_program="$here/build/bench/src/quillmar"
  shift
elif [ "${1:-}" = --bench-check ]; then
  mode=bench-check
  shift
elif [ "${1:-}" = --bench-load ]; then
  mode=bench-load
  default_program="$here/build/bench/src/quillmar"
  shift
fi
program="$(realpath "${1:-$default_program}")"
probe="$(realpath "${2:-$(dirname "$program")/bare_window_probe}")"
areas=("${@:2}")
artifacts="$here/artifacts"
mkdir -p "$artifacts"

if [ ! -x "$program" ]; then
  echo "e2e-shell: no program at $program (build it first)" >&2
  exit 2
fi

# The update's checks install the test variants built beside the program. The
# run command links the program alone, so in a build folder that has them,
# bring them up to date with the program's sources first.
build_dir="$(dirname "$(dirname "$program")")"
if [ "$mode" = checks ] && grep -qsx 'QUILLMAR_TEST_PROGRAMS:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  cmake --build "$build_dir" -j "$(nproc)" --target quillmar_test_old quillmar_test_new >/dev/null
fi

display_file="$(mktemp)"
xvfb_log="$(mktemp)"
# -noreset: by default the server resets whenever its last client leaves, and
# a program connecting during that reset is refused ("cannot open the
# display"); the checks start and end programs one after another, so one of
# them would now and then find the display closed.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$display_file" 2>"$xvfb_log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file" "$xvfb_log"' EXIT

# The server writes its display number once it accepts clients. A loaded
# machine may take many seconds to get there; a server that died says why.
for _ in $(seq 600); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "e2e-shell: Xvfb did not give a display number within 60 s:" >&2
  cat "$xvfb_log" >&2
  exit 2
fi
export DISPLAY=":$(head -n1 "$display_file")"
# No session bus inside the test display; keep GTK from looking for one.
export GTK_A11Y=none NO_AT_BRIDGE=1

# The checks reach the web inspector over a WebSocket; Node 20 has the client
# behind a flag.
node_flags=()
if [ "$(node -e 'process.stdout.write(typeof WebSocket)')" != function ]; then
  node_flags=(--experimental-websocket --no-warnings=ExperimentalWarning)
fi
if [ "$mode" = bench-load ]; then
  node "${node_flags[@]}" "$here/e2e/shell/load.bench.mjs" "$program"
elif [ "$mode" = bench-check ]; then
  (cd "$here/web" && node "${node_flags[@]}" --import tsx bench/check.engines.mjs "$program" "${QUILLMAR_BENCH_ROUNDS:-5}")
elif [ "$mode" = bench ]; then
  if [ ! -x "$probe" ]; then
    echo "e2e-shell: no bare window probe at $probe (build with benchmarks on)" >&2
    exit 2
  fi
  node "${node_flags[@]}" "$here/e2e/shell/shell.bench.mjs" "$program" "$probe" "${QUILLMAR_BENCH_ROUNDS:-5}"
else
  # Every area keeps its own checks; each file starts the program afresh.
  status=0
  files=("$here"/e2e/shell/*.e2e.mjs)
  if ((${#areas[@]})); then
    files=()
    for area in "${areas[@]}"; do
      files+=("$here/e2e/shell/$area.e2e.mjs")
      [ -f "${files[-1]}" ] || { echo "e2e-shell: no checks named $area" >&2; exit 2; }
    done
  fi
  for checks in "${files[@]}"; do
    echo "e2e-shell: $(basename "$checks")"
    node "${node_flags[@]}" "$checks" "$program" "$artifacts" || status=1
  done
  exit "$status"
fi
