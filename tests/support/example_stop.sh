# Sourced by the shell tests of the example hosts: Ctrl+C typed on a
# terminal while an example renders, judged by its exit status, its last
# words and the shorter menu it leaves.

# Runs COMMAND (which writes OUTPUT from a large master video, so that the
# rendering lasts about a second) on a terminal of script(1) and types
# Ctrl+C there once its progress passed 0 %; fails unless it ends with
# status 3, says so, and OUTPUT decodes to fewer than 26 frames, at least
# one. Its console takes a terminal it knows, whatever TERM the caller has.
expect_stop_by_ctrl_c() {
    local command=$1 output=$2 session status frames
    rm -f keys
    mkfifo keys
    TERM=xterm script -qfec "$command" typescript.txt <keys >/dev/null 2>&1 &
    session=$!
    exec 9>keys
    for _ in $(seq 600); do grep -q '[1-9][0-9]*% done' typescript.txt 2>/dev/null && break; sleep 0.05; done
    printf '\003' >&9
    status=0
    wait $session || status=$?
    exec 9>&-
    tr -d '\r' <typescript.txt | grep 'make_menu:'
    [ $status = 3 ] || { echo "FAIL: stopped: exit status $status"; return 1; }
    grep -q "stopped; $output holds a shorter menu" typescript.txt || { echo "FAIL: no stop message"; return 1; }
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
        "$output")
    [ "$frames" -gt 0 ] && [ "$frames" -lt 26 ] || { echo "FAIL: $output has $frames frames"; return 1; }
    echo "stopped by Ctrl+C: $output decodes to $frames of 26 frames"
}
