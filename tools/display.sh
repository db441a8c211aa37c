# Sourced: the virtual X display the Windows programs run on under Wine, a
# wineserver started ahead of the tests, and the clean-up at exit.
lumitel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
lumitel_prefix=$lumitel_root/build/win32/wineprefix
lumitel_xvfb=
lumitel_wineserver=

# Starts Xvfb on display :$1, or on the first free one from :90 on, exports
# DISPLAY and waits until the display answers. At exit the prefix's Wine
# processes end first, then the display.
lumitel_start_display() {
    local number=${1:-}
    if [[ -z $number ]]; then
        number=90
        while [[ -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
    fi
    export DISPLAY=:$number
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    lumitel_xvfb=$!
    trap lumitel_end_session EXIT
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Makes the prefix and starts its wineserver and Wine's own services with
# their output on /dev/null. Otherwise the first Wine test starts them, they
# hold that test's output pipe as long as the server lives, and ctest waits
# for them. The server stays ten seconds after the last Wine program ends,
# so it lasts the whole run; a service that a test starts on demand holds
# only that test, and only until the server ends.
lumitel_start_wineserver() {
    (
        # shellcheck source=tools/wine-env.sh
        source "$lumitel_root/tools/wine-env.sh"
        export WINEPREFIX=$lumitel_prefix
        lumitel_wine_prefix
        wineserver -p10
        wine cmd /c exit
    ) </dev/null >/dev/null 2>&1 || true
    lumitel_wineserver=1
    trap lumitel_end_session EXIT
}

# Ends what lumitel_start_wineserver started, so that later runs start
# Wine as they always did.
lumitel_stop_wineserver() {
    WINEPREFIX=$lumitel_prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$lumitel_prefix wineserver -w 2>/dev/null || true
    lumitel_wineserver=
}

lumitel_end_session() {
    if [[ -n $lumitel_xvfb || -n $lumitel_wineserver ]]; then
        WINEPREFIX=$lumitel_prefix wineserver -k 2>/dev/null || true
    fi
    if [[ -n $lumitel_xvfb ]]; then kill "$lumitel_xvfb" 2>/dev/null || true; fi
}
