/*
 * Builds small media files by running FFmpeg and, where a test needs a damaged or odd one, reads
 * the result into memory, edits its bytes and writes the whole file back. The AVI makers find
 * their place by searching for chunk names, and return false when FFmpeg fails or the name is not
 * found. The AMV length patch writes at fixed offsets instead, so the file has to be made first.
 * The folder class sets the script folder when constructed and passes an empty one when destroyed.
 */
#include "input/input_fixtures.h"

#include "input/script_file.h"

namespace tamo::test {

namespace {

uint32_t ReadLittle32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    // Goes from the last byte to the first, so 10 02 00 00 gives 0x210; the cast keeps bytes above
    // 0x7f from being sign-extended.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

}  // namespace

bool MakeAmv(const std::string& path, int seconds) {
    return Ffmpeg("-f lavfi -i testsrc=s=160x120:r=15:d=" + std::to_string(seconds) +
                  " -f lavfi -i sine=r=22050:d=" + std::to_string(seconds) +
                  " -c:v amv -c:a adpcm_ima_amv -ac 1 -block_size 1470 -strict -1 -f amv " + path);
}

void PatchAmvLength(const std::string& path, uint8_t seconds, uint8_t minutes, uint8_t hoursLow,
                    uint8_t hoursHigh) {
    std::string bytes = ReadFileBytes(path);
    bytes[84] = static_cast<char>(seconds);
    bytes[85] = static_cast<char>(minutes);
    bytes[86] = static_cast<char>(hoursLow);
    bytes[87] = static_cast<char>(hoursHigh);
    WriteFileBytes(path, bytes);
}

bool MakeAviWithoutVideoPackets(const std::string& path) {
    if (!Ffmpeg("-f lavfi -i color=s=32x24:r=5:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a mp2 " + path)) return false;
    std::string bytes = ReadFileBytes(path);
    size_t chunk = bytes.find("movi");
    if (chunk == std::string::npos) return false;
    int renamed = 0;
    for (chunk += 4; chunk + 8 <= bytes.size();) {
        const std::string tag = bytes.substr(chunk, 4);
        const uint32_t size = ReadLittle32(bytes, chunk + 4);
        if (tag == "idx1") break;
        if (tag == "00dc") {
            // The new tag has the same four letters' length, so sizes and offsets in the file stay
            // valid.
            bytes.replace(chunk, 4, "JUNK");
            ++renamed;
        }
        // RIFF chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        chunk += 8 + size + (size & 1);
    }
    WriteFileBytes(path, bytes);
    return renamed > 0;
}

bool MakeAviWithUnknownAudio(const std::string& path) {
    if (!Ffmpeg("-f lavfi -i testsrc=s=32x24:r=5:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a pcm_s16le " + path)) {
        return false;
    }
    std::string bytes = ReadFileBytes(path);
    const size_t audioHeader = bytes.find("auds");
    // Searching from "auds" on skips the video stream's own "strf"; a missing "auds" passes npos
    // on to the one check below.
    const size_t format = audioHeader == std::string::npos ? audioHeader : bytes.find("strf", audioHeader);
    if (format == std::string::npos) return false;
    // The format tag of the sound's WAVEFORMATEX: one that no codec has.
    bytes[format + 8] = 0x77;
    bytes[format + 9] = 0x77;
    WriteFileBytes(path, bytes);
    return true;
}

ScopedScriptFolder::ScopedScriptFolder(const std::string& folder) {
    // The folder must not be empty, because back() needs a last character.
    SetScriptFolderForTesting(folder.back() == '/' ? folder : folder + "/");
}

ScopedScriptFolder::~ScopedScriptFolder() { SetScriptFolderForTesting(""); }

}  // namespace tamo::test
