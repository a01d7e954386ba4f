// How the tool writes a DVD program stream: 2048-byte packs, as a DVD's
// sectors, and DVD's highest mux rate, which holds the video's 9 Mbit/s at
// most and its sound.
#pragma once

namespace tamomakemenu {

constexpr const char* kDvdPacketSize = "2048";
constexpr const char* kDvdMuxRate = "10080000";

}  // namespace tamomakemenu
