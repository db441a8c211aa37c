# Sourced: the virtual X displays the Windows programs run on under Wine,
# each with a Wine prefix and a wineserver of its own started ahead of the
# tests, and the clean-up at exit.
lumitel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
lumitel_build=$lumitel_root/build/win32
lumitel_prefix=$lumitel_build/wineprefix
# The display slots of the Windows tests (tools/display-slot): one line each,
# ID, display and prefix, tab-separated (CTest's resource files name them,
# lumitel_slot_resources).
lumitel_slots=$lumitel_build/display-slots
lumitel_xvfbs=()
lumitel_servers=()  # the prefixes whose wineserver was started here

# Starts Xvfb on display :$1 and waits until it answers. Fails when the
# display is taken: an answer from someone else's server does not count.
lumitel_xvfb() {
    local number=$1 pid
    [[ -e /tmp/.X$number-lock ]] && return 1
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 1
        DISPLAY=:$number xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || return 1
    lumitel_xvfbs+=("$pid")
    trap lumitel_end_session EXIT
}

# Starts a display on :$1, or on the first free one from :90 on, and
# exports DISPLAY. At exit the prefixes' Wine processes end first, then the
# displays.
lumitel_start_display() {
    local number=${1:-}
    if [[ -n $number ]]; then
        lumitel_xvfb "$number" || { echo "cannot start Xvfb on :$number" >&2; return 1; }
    else
        number=90
        until lumitel_xvfb "$number"; do number=$((number + 1)); done
    fi
    export DISPLAY=:$number
}

# Makes the prefix and starts its wineserver and Wine's own services, on
# the display given (default: $DISPLAY), with their output on /dev/null.
# Otherwise the first Wine test starts them, they hold that test's output
# pipe as long as the server lives, and ctest waits for them. The server
# stays ten seconds after the last Wine program ends, so it lasts the whole
# run; a service that a test starts on demand holds only that test, and only
# until the server ends.
lumitel_start_prefix_server() {
    lumitel_prefix_server_up "$@"
    lumitel_servers+=("$1")
    trap lumitel_end_session EXIT
}
# The start itself, in a subshell of its own; nothing to end at its exit.
lumitel_prefix_server_up() {
    local prefix=$1 display=${2:-$DISPLAY}
    (
        trap - EXIT
        # shellcheck source=tools/wine-env.sh
        source "$lumitel_root/tools/wine-env.sh"
        export WINEPREFIX=$prefix DISPLAY=$display
        lumitel_wine_prefix
        wineserver -p10
        wine cmd /c exit
    ) </dev/null >/dev/null 2>&1 || true
}

lumitel_start_wineserver() { lumitel_start_prefix_server "$lumitel_prefix"; }

# Ends the wineservers started here and waits for their processes, so that
# later runs start Wine as they always did.
lumitel_stop_wineserver() {
    local prefix
    for prefix in "${lumitel_servers[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
    for prefix in "${lumitel_servers[@]}"; do WINEPREFIX=$prefix wineserver -w 2>/dev/null || true; done
    lumitel_servers=()
}

# COUNT display slots for the Windows tests: the first is $DISPLAY with the
# build's prefix, each other one a display of its own (the numbers in
# LUMITEL_SLOT_DISPLAYS, else free ones from :90 on) with a prefix of its
# own. A slot's prefix is a copy of the build's whose files are hard links:
# Wine writes its registry anew rather than in place, and so must a test
# that changes a file of the prefix. Writes the slot table.
lumitel_start_slots() {
    local count=$1 numbers number id prefix
    read -r -a numbers <<<"${LUMITEL_SLOT_DISPLAYS:-}"
    (
        source "$lumitel_root/tools/wine-env.sh"
        export WINEPREFIX=$lumitel_prefix
        lumitel_wine_prefix
    ) </dev/null >/dev/null 2>&1
    printf '0\t%s\t%s\n' "$DISPLAY" "$lumitel_prefix" >"$lumitel_slots"
    number=90
    for ((id = 1; id < count; id++)); do
        if ((${#numbers[@]} >= id)); then
            lumitel_xvfb "${numbers[id - 1]}" || {
                echo "cannot start Xvfb on :${numbers[id - 1]}" >&2
                return 1
            }
            number=${numbers[id - 1]}
        else
            until lumitel_xvfb "$number"; do number=$((number + 1)); done
        fi
        prefix=$lumitel_prefix-slot$id
        if [[ ! -f $prefix/.lumitel-ready || $prefix/.lumitel-ready -ot $lumitel_prefix/.lumitel-ready ]]; then
            rm -rf "$prefix"
            cp -al "$lumitel_prefix" "$prefix"
        fi
        printf '%s\t:%s\t%s\n' "$id" "$number" "$prefix" >>"$lumitel_slots"
        number=$((number + 1))
    done
    # The servers start side by side: each makes its services ready.
    local pids=()
    while IFS=$'\t' read -r id display prefix; do
        lumitel_prefix_server_up "$prefix" "$display" &
        pids+=($!)
        lumitel_servers+=("$prefix")
    done <"$lumitel_slots"
    trap lumitel_end_session EXIT
    wait "${pids[@]}"
}

lumitel_end_session() {
    local prefix pid
    for prefix in "${lumitel_servers[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
    for pid in "${lumitel_xvfbs[@]}"; do kill "$pid" 2>/dev/null || true; done
}

# Writes to FILE CTest's resource file of the slots with the IDs given,
# for a ctest run that shares the slots with another one.
lumitel_slot_resources() {
    local file=$1 separator=
    shift
    {
        printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
        for id in "$@"; do
            printf '%s{"id": "%s", "slots": 1}' "$separator" "$id"
            separator=', '
        done
        printf ']}]}\n'
    } >"$file"
}
