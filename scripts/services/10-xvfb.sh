# Sourced by scripts/test: a virtual X display for the GUI and end-to-end tests.
# Mesa renders OpenGL in software (llvmpipe), so Qt Quick 3D works without a GPU.
xvfb_fd_file="$KORVANA_TEST_RUN_DIR/xvfb.display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp +extension GLX +render -noreset \
  3>"$xvfb_fd_file" >"$KORVANA_TEST_RUN_DIR/xvfb.log" 2>&1 &
xvfb_pid=$!
on_exit "kill $xvfb_pid"
until_ready "$xvfb_pid" "$KORVANA_TEST_RUN_DIR/xvfb.log" test -s "$xvfb_fd_file" || return 1
export DISPLAY=":$(head -n 1 "$xvfb_fd_file")"
echo "Xvfb on $DISPLAY"
