# Sourced by the shell tests that judge a rendered menu by its colours
# (ffmpeg decodes; nothing of the library is used).

# The mean colour of a rectangle (WIDTH:HEIGHT:LEFT:TOP) of one frame, as "R G B".
mean_colour() {
    local file=$1 frame=$2 crop=$3
    ffmpeg -nostdin -v error -i "$file" -vf "select=eq(n\,$frame),crop=$crop,scale=1:1:flags=area" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | xargs
}

# Whether "R G B" is within 40 of "R G B" in each channel.
near() {
    local got=($1) want=($2) i
    for i in 0 1 2; do
        local d=$((got[i] - want[i]))
        [ ${d#-} -le 40 ] || return 1
    done
}
