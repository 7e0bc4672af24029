# Sourced by scripts/test: a virtual X display for the GUI and end-to-end tests.
# Mesa renders OpenGL in software (llvmpipe), so Qt Quick 3D works without a GPU.
xvfb_fd_file="$KORVANA_TEST_RUN_DIR/xvfb.display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp +extension GLX +render -noreset \
  3>"$xvfb_fd_file" >"$KORVANA_TEST_RUN_DIR/xvfb.log" 2>&1 &
xvfb_pid=$!
on_exit "kill $xvfb_pid"
xvfb_display=""
for _ in $(seq 1 200); do
  xvfb_display=$(head -n 1 "$xvfb_fd_file" 2>/dev/null)
  [ -n "$xvfb_display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$xvfb_display" ]; then
  cat "$KORVANA_TEST_RUN_DIR/xvfb.log"
  return 1
fi
export DISPLAY=":$xvfb_display"
echo "Xvfb on $DISPLAY"
