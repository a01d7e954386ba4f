// Leaks of FFmpeg 5.1 and of the encoder libraries it calls that LeakSanitizer
// is told to ignore in the test programs; every entry says which function
// leaks and why.
//
// libavdevice.so.59 (FFmpeg 5.1's lavfi input device): each lavfi_read_packet
// peeks a picture or a block of samples at every output of the graph that has
// not ended (av_buffersink_get_frame_flags with AV_BUFFERSINK_FLAG_PEEK) and
// then takes only the earliest one. The buffer sink keeps each peeked frame
// (its peeked_frame) until it is taken, but in 5.1 the sink has no uninit, so
// avfilter_graph_free, called by lavfi_read_close from avformat_close_input,
// drops the frame without freeing it. A clip with sound has two outputs, so a
// script's clip with sound that is closed before both its streams have ended
// (after avformat_find_stream_info, after the first picture of a background,
// at the end of a menu's time) always leaves one such frame behind. Later
// FFmpeg frees it in the sink's uninit. The graph and the format context are
// ours to close and are not covered: a context left open is still a leak
// reported (it is allocated outside libavdevice); only allocations made
// under the device's own reads are ignored. The soname ties the entry to
// FFmpeg 5.1.
//
// libx264.so.164 (Debian 12's x264): x264_encoder_open that refuses a picture
// size (a width or height its 4:2:0 cannot take, such as 721x577) returns
// without freeing the copy of the parameters it made first (the encoder's
// parameter block and its duplicated strings). FFmpeg's libx264 wrapper gets
// no encoder to close, so nothing can free them; an encoder that opens is
// closed by avcodec_free_context and is not covered.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libavdevice.so.59\n"
           "leak:x264_encoder_open_164\n";
}

// Debian's FFmpeg is built without frame pointers, so the fast unwinder stops
// at av_malloc and a leak made inside FFmpeg shows no caller at all: the entry
// above could never match. Allocations are unwound the slow way instead
// (a run of the environment's ASAN_OPTIONS may still set it otherwise).
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
