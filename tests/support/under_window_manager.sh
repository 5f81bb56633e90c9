#!/bin/sh
# Runs a test program on a virtual X screen with a window manager (Xvfb and openbox), on Qt's
# X platform. Without them it reports the test as skipped (exit 77).
command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 || {
    echo "xvfb-run, openbox or xprop missing: skipped"
    exit 77
}
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && { echo "the window manager did not start"; kill $wm; exit 1; }
        sleep 0.05
    done
    QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill $wm 2>/dev/null
    exit $status
' under_window_manager "$@"
