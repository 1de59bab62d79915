#!/usr/bin/env bash
# Builds the program and takes docs/screenshot.png of its main window on a virtual
# display (Xvfb), with no window manager, so the picture is the client area alone.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target tolvani

title="Tolvani网盘资源搜索V1.7"
output="docs/screenshot.png"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
n=99
while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
Xvfb ":${n}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":${n}"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Settings go to a scratch folder, so the picture never depends on the user's files.
TOLVANI_RUN_DIR="$work" QT_QPA_PLATFORM=xcb ./build/release/app/tolvani >/dev/null 2>&1 &
app_pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "screenshot: no window titled ${title} appeared" >&2
    exit 1
fi
sleep 1  # let the first paint finish

mkdir -p docs
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output"
echo "screenshot: ${output} (${WIDTH}x${HEIGHT})"
