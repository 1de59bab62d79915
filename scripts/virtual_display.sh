# Shown on a virtual X display: the steps the screenshot script and the window-manager
# test share. Sourced; the caller keeps the started processes' ids in the array `pids`
# and ends them itself.
#   start_virtual_display FIRST   Xvfb on the first free display number from FIRST, DISPLAY
#                                 exported, once the display answers
#   start_metacity                metacity on that display, once it manages the screen
#   wait_for_window TITLE         sets `window` to the visible window titled TITLE, waiting
#                                 up to 30 s; fails when none appears

start_virtual_display() {
    local n="$1"
    while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
    Xvfb ":${n}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":${n}"
    for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}

start_metacity() {
    metacity --replace --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

wait_for_window() {
    window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    return 1
}
