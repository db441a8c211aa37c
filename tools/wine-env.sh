# Sourced: the Wine settings every run uses, and the making of the prefix.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win32
# Code page 1252 and English system texts, whatever the caller's locale.
export LANG=C.UTF-8
unset LC_ALL
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

lumitel_wine_prefix() {
    [[ -f $WINEPREFIX/.lumitel-ready ]] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        # Tests run in parallel; one of them makes the prefix.
        flock 9
        [[ -f $WINEPREFIX/.lumitel-ready ]] && exit 0
        wineboot -i >/dev/null 2>&1
        # No window manager runs here: without these, hiding a window stalls
        # the process for 2 s, and sent keys miss their window.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.lumitel-ready"
    ) 9>"$WINEPREFIX.lock"
}
