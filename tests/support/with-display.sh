#!/usr/bin/env bash
# Runs a command on a virtual X display of its own. SCREEN overrides the size; WINDOW_MANAGER=1 starts one;
# ACCESSIBILITY_BUS=1 gives it a session with a screen reader's accessibility bus.
set -euo pipefail
scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT

mkfifo "$scratch/display"
# Without -r, a key that a busy machine releases late would repeat.
Xvfb -displayfd 3 -screen 0 "${SCREEN:-1280x1024}x24" -dpi 96 -r -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/log" &
read -r number <"$scratch/display" || {
    echo "error: Xvfb did not start: $(cat "$scratch/log")" >&2
    exit 1
}
export DISPLAY=:$number QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config LANG=C.UTF-8
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY LC_ALL

if [[ ${WINDOW_MANAGER:-} ]]; then
    mkfifo "$scratch/managed"
    openbox --startup "sh -c 'echo >$scratch/managed'" >/dev/null 2>&1 &
    read -r -t 60 <>"$scratch/managed"
fi
if [[ ${ACCESSIBILITY_BUS:-} ]]; then
    # A session bus of its own, with the accessibility bus on it, told what a screen reader tells it when it starts.
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$scratch/session" >/dev/null 2>&1 &
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/session
    for _ in $(seq 600); do [[ -S $scratch/session ]] && break; sleep 0.1; done
    /usr/libexec/at-spi-bus-launcher >/dev/null 2>&1 &
    tries=0
    until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null 2>&1; do
        ((++tries < 600)) || {
            echo "error: no accessibility bus started (at-spi-bus-launcher)" >&2
            exit 1
        }
        sleep 0.1
    done
fi
"$@"
