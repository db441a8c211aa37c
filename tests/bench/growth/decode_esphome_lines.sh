# decode of an ESPHome action whose code: list stands one value per line:
# copies of one telegram's 32 durations (1/0/1, 0010, 1), as a capture of a
# held key comes.
case_title='decode: an ESPHome code list over many lines'
case_size=320000  # lines

case_prepare() {
    awk -v lines="$1" 'BEGIN {
        n = split("999 -999 2998 -999 999 -999 1998 -2998 3997 -999 4996 -2998 999 -999 7994 -2998 9992 -2998 999 -999 7994 -2998 1998 -999 999 -999 999 -999 999 -999 999 -25980", d, " ")
        print "- remote_transmitter.transmit_raw:"
        print "    carrier_frequency: 38029Hz"
        print "    code: ["
        lines -= lines % n  # whole copies
        for (i = 0; i < lines; i++) printf "      %s%s\n", d[i % n + 1], (i + 1 < lines ? "," : "]")
    }' >"$2/codes.yaml"
}

case_run() {
    "${cli[@]}" decode --format esphome <"$2/codes.yaml" >/dev/null
}
