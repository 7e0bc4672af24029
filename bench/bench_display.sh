# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the bench scripts that run the window: a scratch folder for this run (removed on
# exit), an Xvfb display of its own when DISPLAY is not set, and XDG folders inside the scratch
# folder, so Mesa's and Qt's shader caches start from the same state for every program measured.
#
#   . "$(dirname "$0")/bench_display.sh" scene-bench     # sets $work and exports DISPLAY, XDG_*
work=$(mktemp -d "/tmp/$1.XXXXXX")
cleanup() { [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp +extension GLX +render -noreset 3>"$work/display" \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n 1 "$work/display")"
fi
export XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
