# Sourced by the scripts that run tests: starts a private Xvfb display, exports DISPLAY and the
# settings the tests run under (OpenAL Soft's null backend unless a test picks another, Mesa's
# software renderer), and stops the display when the sourcing script exits.
#
# Xvfb picks a free display number itself and writes it to the pipe, so that several test runs
# on one machine never share a display.
#
# -noreset: by default an X server resets when its last client leaves, and a client whose
# connection arrives during that moment is dropped; tests come and go all the time, so one of
# them would now and then find "no display" on a server that is up.
#
# The server's own output goes to a log in the build folder (DUSKWEND_TEST_LOG_DIR, by default
# build/ beside this script), named after the display; when the sourcing script fails, its last
# lines, the number of connections still open and the clients still on the display are printed.
test_display_log_dir="${DUSKWEND_TEST_LOG_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
mkdir -p "$test_display_log_dir"
test_display_log="$(mktemp "$test_display_log_dir/xvfb-starting.XXXXXX.log")"
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1920x1200x24 -nolisten tcp -noreset 4>"$fifo" >"$test_display_log" 2>&1 &
xvfb_pid=$!
display=""

# The server's connected sockets (its listeners left out): one for each client.
test_display_clients() {
  ls -l "/proc/$xvfb_pid/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\]$/\1/p' |
    awk 'NR == FNR { server[$1] = 1; next } FNR > 1 && ($7 in server) && $6 == "03" { n++ } END { print n + 0 }' \
      - /proc/net/unix
}

test_display_finish() {
  local status=$1
  if [ "$status" -ne 0 ] && [ -n "${test_display_log:-}" ]; then
    echo "--- the test display $display (Xvfb, pid $xvfb_pid) after a failed run; its log: $test_display_log"
    tail -n 40 "$test_display_log" 2>/dev/null || true
    if [ -n "$display" ]; then
      echo "--- clients connected to the server: $(test_display_clients)"
      echo "--- clients with windows still on the display:"
      timeout 10 xlsclients -display "$display" -l 2>&1 | sed -n 's/^ *Command: *//p' | sort | uniq -c || true
    fi
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$fifo"
}
trap 'test_display_finish $?' EXIT

read -r -t 120 number < "$fifo" || number=""
if [ -z "$number" ]; then
  echo "Xvfb did not start; its output:"
  cat "$test_display_log"
  exit 1
fi
display=":$number"
# The log is named after its display once the number is known (Xvfb keeps writing to it).
mv -f "$test_display_log" "$test_display_log_dir/xvfb-display-$number.log"
test_display_log="$test_display_log_dir/xvfb-display-$number.log"
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY="$display"
export DUSKWEND_TEST_DISPLAY_LOG="$test_display_log"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export LIBGL_ALWAYS_SOFTWARE=1
