#!/usr/bin/env bash
# Builds the program and takes pictures of its main window on a virtual display (Xvfb),
# with no window manager, so each picture is the client area alone:
#   docs/screenshot.png          the window as it opens
#   docs/screenshot-results.png  after a search against the stand-in search engine
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset release >/dev/null
cmake --build build/release --target tolvani tolvani-standin-engine

title="Tolvani网盘资源搜索V1.7"
output="docs/screenshot.png"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
engine_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null || true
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

# The stand-in search engine, on a free port.
port=18080
while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
./build/release/tools/tolvani-standin-engine --port "$port" --results 12 --pages 1 >/dev/null 2>&1 &
engine_pid=$!

# Settings go to a scratch folder, so the picture never depends on the user's files.
TOLVANI_RUN_DIR="$work" XDG_DATA_HOME="$work" TOLVANI_SEARCH_HOST="127.0.0.1:$port" no_proxy='*' \
    QT_QPA_PLATFORM=xcb ./build/release/app/tolvani >/dev/null 2>&1 &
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

# A search: a keyword typed into the keyword box, two services ticked, then "搜一搜".
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
click 200 19                                  # 编辑框1
xdotool type --window "$window" "ubuntu"
click 42 68                                   # 百度网盘
click 158 69                                  # 华为网盘
click 436 20                                  # 搜一搜
sleep 3
click 300 260                                 # select the second result row
results="docs/screenshot-results.png"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$results"
echo "screenshot: ${results}"
