# Sourced by scripts/test: a PulseAudio sound server with one null sink, so the foley engine's
# real output can be played and recorded from the sink's monitor without sound hardware. The
# daemon keeps everything (socket, state, logs) under the test run folder and lets any local
# client in without a cookie; its socket is handed to the tests through PULSE_SERVER.
pulse_dir="$KORVANA_TEST_RUN_DIR/pulse"
mkdir -p "$pulse_dir/runtime" "$pulse_dir/home" "$pulse_dir/state"
chmod 700 "$pulse_dir/runtime"
cat >"$pulse_dir/default.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native
load-module module-null-sink sink_name=korvana_null rate=44100 channels=2 format=float32le sink_properties=device.description=Korvana_Null_Output
set-default-sink korvana_null
PA
# As root (CI) PulseAudio warns that it is meant for a user session and runs anyway; with -n it
# reads nothing but the script above, and --exit-idle-time=-1 keeps it up between tests.
env HOME="$pulse_dir/home" XDG_RUNTIME_DIR="$pulse_dir/runtime" XDG_CONFIG_HOME="$pulse_dir/home" \
  PULSE_RUNTIME_PATH="$pulse_dir/runtime" PULSE_STATE_PATH="$pulse_dir/state" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no --disallow-exit \
    --realtime=no --high-priority=no --log-target=stderr -n -F "$pulse_dir/default.pa" \
    >"$pulse_dir/pulseaudio.log" 2>&1 &
pulse_pid=$!
on_exit "kill $pulse_pid"
export PULSE_SERVER="unix:$pulse_dir/native"
until_ready "$pulse_pid" "$pulse_dir/pulseaudio.log" pactl info || return 1
echo "PulseAudio on $PULSE_SERVER (sink korvana_null)"
