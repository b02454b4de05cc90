# Sourced by the scripts that run tests: starts a private Xvfb display, exports DISPLAY and the
# settings the tests run under (OpenAL Soft's null backend unless a test picks another, Mesa's
# software renderer), and stops the display when the sourcing script exits.
#
# Xvfb picks a free display number itself and writes it to the pipe, so that several test runs
# on one machine never share a display.
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1920x1200x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 number < "$fifo" || { echo "Xvfb did not start"; exit 1; }
display=":$number"
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY="$display"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export LIBGL_ALWAYS_SOFTWARE=1
