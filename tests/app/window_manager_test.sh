#!/usr/bin/env bash
# The main window under a real window manager (openbox on a virtual X display): the
# window manager frames it, the client area opens at what the controls need (681 × 505),
# the user can enlarge and maximise it but not make it smaller, it opens centred frame
# included, and closing it ends the program.
#   window_manager_test.sh PATH-TO-tolvani
set -euo pipefail
program="$1"
title="Tolvani网盘资源搜索V1.7"
work=$(mktemp -d)
pids=()
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=../../scripts/virtual_display.sh
source "$(dirname "$0")/../../scripts/virtual_display.sh"
start_virtual_display || fail "no virtual display"
start_window_manager || fail "no window manager"
wm=${pids[-1]}

TOLVANI_RUN_DIR="$work" XDG_DATA_HOME="$work" XDG_CONFIG_HOME="$work" TOLVANI_SEARCH_HOST="127.0.0.1:9" QT_QPA_PLATFORM=xcb \
    "$program" >"$work/out.txt" 2>&1 &
app=$!
pids+=("$app")

wait_for_window "$title" || fail "no window titled ${title} appeared; the program wrote: $(cat "$work/out.txt")"

extents=""
for _ in $(seq 300); do
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] && break
    sleep 0.1
done
kill -0 "$wm" 2>/dev/null || fail "the window manager ended before it framed the window"
[ -n "$extents" ] || fail "the window manager did not frame the window"
IFS=, read -r left right top bottom <<<"$extents"
[ "$top" -gt 0 ] || fail "no caption in the frame ($extents)"
sleep 0.5  # let the window settle after mapping

info=$(xwininfo -id "$window")
width=$(sed -n 's/.*Width: *//p' <<<"$info")
height=$(sed -n 's/.*Height: *//p' <<<"$info")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
[ "${width}x${height}" = "681x505" ] || fail "client area ${width}x${height}, expected 681x505"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "program specified minimum size: 681 by 505" <<<"$hints" || fail "minimum size: $hints"
if grep -q "program specified maximum size: 681 by 505" <<<"$hints"; then fail "not resizable: $hints"; fi

outer_w=$((width + left + right))
outer_h=$((height + top + bottom))
dx=$(((x - left) - (1024 - outer_w) / 2))
dy=$(((y - top) - (768 - outer_h) / 2))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "not centred: frame at $((x - left)),$((y - top)), size ${outer_w}x${outer_h}"

# A double click on the title bar maximises the window, and the client area grows with it.
xdotool mousemove --sync $((x + width / 2)) $((y - top / 2)) click --repeat 2 --delay 80 1
for _ in $(seq 50); do
    width=$(xwininfo -id "$window" | sed -n 's/.*Width: *//p')
    [ "$width" -gt 681 ] && break
    sleep 0.1
done
[ "$width" -gt 681 ] || fail "not maximised: client area ${width} wide"

# Alt+F4: the window manager asks the window to close, as its close box does.
xdotool windowactivate --sync "$window" key alt+F4
for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then fail "the program is still running 10 s after its window closed"; fi
wait "$app" || fail "the program ended with status $?: $(cat "$work/out.txt")"
echo "client 681x505, frame ${extents}, centred; maximised ${width} wide; closed"
