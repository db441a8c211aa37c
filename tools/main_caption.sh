# Sourced: the main dialog's caption as `xdotool search --name` takes it,
# read from hook/lumitel_key.h, where both programs and the installer take
# it from.
lumitel_caption_pattern() {
    local header caption
    header=$(dirname "${BASH_SOURCE[0]}")/../hook/lumitel_key.h
    caption=$(sed -n 's/^#define LUMITEL_MAIN_WINDOW_CAPTION "\(.*\)"$/\1/p' "$header")
    [[ -n $caption ]] || { echo "no LUMITEL_MAIN_WINDOW_CAPTION in $header" >&2; return 1; }
    # The whole caption, each character that means something in an extended
    # regular expression escaped.
    printf '^%s$\n' "$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$caption")"
}
