#!/usr/bin/env bash
# Builds the program and takes pictures of its main window on a virtual display (Xvfb):
#   docs/screenshot.png            the window as it opens, no window manager (the client area alone)
#   docs/screenshot-results.png    after a search against the stand-in search engine
#   docs/screenshot-openbox.png    the window as it opens under a window manager (openbox), frame included
# Options: --binary PATH takes pictures of another build of the program (nothing is built);
#          --prefix PATH writes PATH.png, PATH-results.png and PATH-openbox.png instead.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=""
prefix="docs/screenshot"
while [ $# -gt 0 ]; do
    case "$1" in
        --binary) binary="$2"; shift 2 ;;
        --prefix) prefix="$2"; shift 2 ;;
        *) echo "usage: $0 [--binary PATH] [--prefix NAME]" >&2; exit 2 ;;
    esac
done

./scripts/deps.sh build display
cmake --preset release >/dev/null
if [ -z "$binary" ]; then
    cmake --build build/release --target tolvani tolvani-standin-engine
    binary=build/release/app/tolvani
else
    cmake --build build/release --target tolvani-standin-engine
fi

title="Tolvani网盘资源搜索V1.7"
work=$(mktemp -d)
pids=()
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=virtual_display.sh
source scripts/virtual_display.sh
start_virtual_display || exit 1

# The stand-in search engine, on a free port.
port=18080
while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
./build/release/tools/tolvani-standin-engine --port "$port" --results 12 --pages 1 --codes-and-repeats >/dev/null 2>&1 &
pids+=($!)

app_pid=""
window=""
start_program() {
    # Settings go to a scratch folder, so the picture never depends on the user's files.
    rm -rf "$work/run" && mkdir -p "$work/run"
    TOLVANI_RUN_DIR="$work/run" XDG_DATA_HOME="$work/run" XDG_CONFIG_HOME="$work/run" \
        TOLVANI_SEARCH_HOST="127.0.0.1:$port" no_proxy='*' \
        QT_QPA_PLATFORM=xcb "$binary" >/dev/null 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    if ! wait_for_window "$title"; then
        echo "screenshot: no window titled ${title} appeared" >&2
        exit 1
    fi
    sleep 1  # let the first paint (and the window manager) finish
}
stop_program() { kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; }

# The client area, or with frame=1 the whole window as the window manager framed it.
shoot() {
    local output="$1" frame="${2:-0}"
    local info X Y WIDTH HEIGHT
    info=$(xwininfo -id "$window")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
    local left=0 right=0 top=0 bottom=0
    if [ "$frame" = 1 ]; then
        local extents
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
        [ -n "$extents" ] && IFS=, read -r left right top bottom <<<"$extents"
    fi
    import -window root -crop "$((WIDTH + left + right))x$((HEIGHT + top + bottom))+$((X - left))+$((Y - top))" \
        +repage "$output"
    echo "screenshot: ${output} (client area ${WIDTH}x${HEIGHT}, frame ${left},${right},${top},${bottom})"
}

mkdir -p docs
start_program
shoot "${prefix}.png"

# A search: a keyword typed into the keyword box, two services ticked, then "搜一搜".
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
click 200 19  # 编辑框1
xdotool type --window "$window" "ubuntu"
click 42 68   # 百度网盘
click 158 69  # 华为网盘
click 436 20  # 搜一搜
sleep 3
click 300 260 # select the second result row
shoot "${prefix}-results.png"
stop_program

# The same window under a real window manager.
start_window_manager || exit 1
start_program
shoot "${prefix}-openbox.png" 1
stop_program
