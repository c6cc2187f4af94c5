# Sourced by the bench scripts: when $DISPLAY is not set, starts an Xvfb of their own at
# 1920x1080x24 on a free display and exports DISPLAY. Sets xvfb_pid (empty when $DISPLAY was set);
# the script stops that server at its end.
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
  done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
