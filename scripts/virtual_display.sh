# Shown on a virtual X display: the steps the screenshot script and the window-manager
# test share. Sourced; the caller keeps the started processes' ids in the array `pids`
# and ends them itself (stop_started does).
#   start_virtual_display         Xvfb on a display number it picks itself, DISPLAY exported
#                                 once it takes connections; fails when it does not within 30 s
#   start_window_manager          openbox, a light window manager, on that display, once it
#                                 manages the screen; one that ends first is started again,
#                                 twice at most, then it fails showing what it wrote
#   wait_for_window TITLE         sets `window` to the visible window titled TITLE, waiting
#                                 up to 30 s; fails when none appears
#   stop_started                  ends the started processes and waits for them, so that
#                                 the next display starts on a server that is gone

start_virtual_display() {
    # Xvfb writes the display number it took once it accepts connections: no guessing a
    # free number, and no talking to a server of an earlier run that is still going away.
    local number_file server
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    server=$!
    pids+=("$server")
    for _ in $(seq 300); do
        if [ -s "$number_file" ]; then
            export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
            rm -f "$number_file"
            return 0
        fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    echo "Xvfb did not start" >&2
    return 1
}

start_window_manager() {
    local log wm
    log=$(mktemp)
    for _ in 1 2 3; do
        openbox --replace --sm-disable >"$log" 2>&1 &
        wm=$!
        pids+=("$wm")
        for _ in $(seq 300); do
            if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
                rm -f "$log"
                return 0
            fi
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.1
        done
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
    done
    echo "the window manager did not manage the screen; it wrote: $(cat "$log")" >&2
    rm -f "$log"
    return 1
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

stop_started() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
