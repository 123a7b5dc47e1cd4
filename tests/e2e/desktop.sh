#!/usr/bin/env bash
# Private desktops for the end-to-end tests, one per scenario, so that the pointer and the keyboard
# of one scenario never meet another's windows. A name may end in the desktop it wants:
#   <name>          an X server (Xvfb) with an X11 notification area (trayer)
#   <name>@x11      an X server without one (a StatusNotifierItem panel, if any, is the test's)
#   <name>@weston   a headless Wayland compositor (weston), with screenshots and its scene graph
#
#   desktop.sh start <dir> <probe> <name>[@kind]...   writes <dir>/<name>.env for each name
#   desktop.sh stop <dir>
#
# <probe> is a program that exits 0 once the display offers a notification area; a scenario must
# not start before, or the program would see no tray and show its main window instead.
# "start" exits 0 also when no desktop can be had: the .env file then holds E2E_UNAVAILABLE with
# the reason, and the scenario skips with it.
set -uo pipefail

mode=${1:-}
dir=${2:-}
if [[ -z "$mode" || -z "$dir" ]]; then
    echo "usage: $0 start <dir> <probe> <name>... | stop <dir>" >&2
    exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

unavailable_all() {
    local reason=$1
    shift
    for name in "$@"; do
        echo "E2E_UNAVAILABLE=$reason" >"$dir/${name%@*}.env"
    done
    echo "desktop: $reason"
    exit 0
}

stop_pid() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

stop_all() {
    shopt -s nullglob
    for pids in "$dir"/*.pids; do
        # trayer first: it is a client of the X server.
        (
            while read -r pid; do
                stop_pid "$pid"
            done < <(tac "$pids")
            rm -f "$pids"
        ) &
    done
    wait
    rm -f "$dir"/*.env
    rm -rf "$dir"/*.xdg
}

# Starts Xvfb on a free display; prints its number. Numbers from 200 up leave the low ones to
# people starting an X server by hand.
start_xvfb() {
    local name=$1
    local n
    for _ in $(seq 1 20); do
        n=$((200 + RANDOM % 700))
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset \
            </dev/null >"$dir/$name.xvfb.log" 2>&1 &
        local pid=$!
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            # The lock names the server that won the display, should two runs pick the same.
            if [[ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" == "$pid" ]] &&
                DISPLAY=":$n" timeout 5 xdpyinfo >/dev/null 2>&1; then
                echo "$pid" >>"$dir/$name.pids"
                echo "$n"
                # A server without its socket file listens only on the abstract socket, which the
                # program in its private network namespace cannot reach.
                [[ -S /tmp/.X11-unix/X$n ]] && return 0
                return 3
            fi
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
    done
    return 1
}

# A headless weston with a runtime folder of its own; the socket's full path goes to the scenario.
# --debug lets the tests take screenshots and read the scene graph.
start_weston() {
    local name=$1
    local runtime="$dir/$name.xdg"
    if ! command -v weston >/dev/null; then
        echo "E2E_UNAVAILABLE=weston is not installed (Debian package weston)" >"$dir/$name.env"
        return
    fi
    rm -rf "$runtime"
    mkdir -m 700 -p "$runtime"
    local socket="wayland-$name"
    XDG_RUNTIME_DIR="$runtime" setsid weston --backend=headless-backend.so --socket="$socket" \
        --use-pixman --width=1024 --height=768 --idle-time=0 --debug \
        </dev/null >"$dir/$name.weston.log" 2>&1 &
    local pid=$!
    echo "$pid" >>"$dir/$name.pids"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        # The shell client draws the desktop last; until then screenshots show nothing.
        if [[ -S "$runtime/$socket" ]] && grep -q "weston-desktop-shell" "$dir/$name.weston.log" &&
            XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" timeout 5 weston-info >/dev/null 2>&1; then
            {
                echo "E2E_WAYLAND_DISPLAY=$runtime/$socket"
                echo "E2E_WAYLAND_RUNTIME=$runtime"
            } >"$dir/$name.env"
            return
        fi
        sleep 0.1
    done
    echo "E2E_UNAVAILABLE=weston did not start its headless backend, see $dir/$name.weston.log" >"$dir/$name.env"
}

start_one() {
    local name=${1%@*} probe=$2
    local kind=tray
    [[ "$1" == *@* ]] && kind=${1#*@}
    if [[ "$kind" == weston ]]; then
        start_weston "$name"
        return
    fi
    local number status
    number=$(start_xvfb "$name")
    status=$?
    if [[ $status -eq 3 ]]; then
        echo "E2E_BROKEN=Xvfb on display :$number made no socket file /tmp/.X11-unix/X$number, see $dir/$name.xvfb.log" \
            >"$dir/$name.env"
        return
    elif [[ $status -ne 0 ]]; then
        echo "E2E_UNAVAILABLE=Xvfb did not start, see $dir/$name.xvfb.log" >"$dir/$name.env"
        return
    fi
    if [[ "$kind" == x11 ]]; then
        echo "E2E_DISPLAY=:$number" >"$dir/$name.env"
        return
    fi
    DISPLAY=":$number" setsid trayer --edge top --align right --widthtype request --height 24 \
        --transparent false </dev/null >"$dir/$name.trayer.log" 2>&1 &
    echo $! >>"$dir/$name.pids"
    for _ in $(seq 1 100); do
        if DISPLAY=":$number" QT_QPA_PLATFORM=xcb timeout 10 "$probe" >/dev/null 2>&1; then
            echo "E2E_DISPLAY=:$number" >"$dir/$name.env"
            return
        fi
        sleep 0.1
    done
    echo "E2E_UNAVAILABLE=trayer gave display :$number no notification area, see $dir/$name.trayer.log" \
        >"$dir/$name.env"
}

start_all() {
    local probe=$1
    shift
    command -v Xvfb >/dev/null || unavailable_all "Xvfb is not installed (Debian package xvfb)" "$@"
    command -v trayer >/dev/null || unavailable_all "trayer is not installed (Debian package trayer)" "$@"
    command -v xdpyinfo >/dev/null || unavailable_all "xdpyinfo is not installed (Debian package x11-utils)" "$@"
    [[ -x "$probe" ]] || unavailable_all "the tray probe $probe is not built" "$@"
    stop_all
    # Made once before the servers start: racing to create it, the losers would listen only on the
    # abstract socket (a fresh machine has no /tmp/.X11-unix yet).
    mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix 2>/dev/null
    for name in "$@"; do
        start_one "$name" "$probe" &
    done
    wait
    for name in "$@"; do
        echo "desktop $name: $(cat "$dir/${name%@*}.env")"
    done
}

case "$mode" in
start)
    probe=${3:-}
    shift 3 || true
    start_all "$probe" "$@"
    ;;
stop)
    stop_all
    echo "desktop: stopped"
    ;;
*)
    echo "usage: $0 start <dir> <probe> <name>... | stop <dir>" >&2
    exit 2
    ;;
esac
