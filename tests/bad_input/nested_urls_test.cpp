// Files that make FFmpeg open further URLs of other protocols: a playlist
// whose segment is decrypted through the crypto protocol, which FFmpeg's own
// defaults let a file open, and one whose segment lies on a listener of the
// loopback address. Each is first shown to get through FFmpeg without the
// library's white list; through the library it is refused, and nothing
// connects to the listener.
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "bad_input/bad_input_fixture.h"

namespace {

using namespace tamo::test;
namespace code = tamo::code;
using tamo::ResultCode;

// A listener on 127.0.0.1 at a port the system picks, which counts the
// connections that arrive and closes each at once.
class LoopbackListener {
public:
    LoopbackListener() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 8) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no listener on the loopback address";
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackListener() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_socket >= 0) close(m_socket);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return m_port; }
    int Connections() const { return m_connections; }

private:
    void Serve() {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int connection = accept(m_socket, nullptr, nullptr);
            if (connection < 0) continue;
            ++m_connections;
            close(connection);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

enum class Nested {
    Crypto,    // an AES-128 playlist: its segment is opened as "crypto:..."
    Loopback,  // a playlist whose segment is http://127.0.0.1:port/...
};

struct NestedCase {
    const char* name;
    Role role;
    const char* extension;  // of the playlist: the way the library opens it
    Nested nested;
    ResultCode code;
};

std::ostream& operator<<(std::ostream& out, const NestedCase& c) { return out << c.name; }

const NestedCase kNestedCases[] = {
    {"VideoCrypto", Role::Video, ".m3u8", Nested::Crypto, code::kVideoOpenInput},
    {"VideoLoopback", Role::Video, ".m3u8", Nested::Loopback, code::kVideoOpenInput},
    // Named like a video the library opens directly: the contents decide.
    {"VideoCryptoAsAvi", Role::Video, ".avi", Nested::Crypto, code::kVideoOpenInput},
    {"BkCrypto", Role::Background, ".m3u8", Nested::Crypto, code::kBkOpenInput},
    {"BkLoopback", Role::Background, ".m3u8", Nested::Loopback, code::kBkOpenInput},
    // Through its script: the script's source is refused when it is probed,
    // and a script that cannot load its source is the ten-second clip.
    {"VideoCryptoPmp", Role::Video, ".pmp", Nested::Crypto, code::kVideoTenSecondSource},
};

class NestedUrls : public BadInput, public ::testing::WithParamInterface<NestedCase> {
protected:
    // An encrypted playlist with its key and one segment beside it. The
    // playlist demuxer reads only files with media extensions, the key's too.
    std::string MakeCryptoPlaylist(const std::string& extension) {
        WriteFileBytes(m_dir.File("key.ts"), "0123456789abcdef");
        WriteFileBytes(m_dir.File("key-info.txt"), "key.ts\n" + m_dir.File("key.ts") + "\n");
        const std::string playlist = m_dir.File("list.m3u8");
        EXPECT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=10:d=0.5 -c:v mpeg2video -f hls -hls_playlist_type vod "
                           "-hls_key_info_file " + m_dir.File("key-info.txt") + " " + playlist));
        return Renamed(playlist, extension);
    }

    std::string MakeLoopbackPlaylist(const std::string& extension, int port) {
        const std::string playlist = m_dir.File("list" + extension);
        WriteFileBytes(playlist, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:" +
                                     std::to_string(port) + "/segment.ts\n#EXT-X-ENDLIST\n");
        return playlist;
    }

    std::string Renamed(const std::string& path, const std::string& extension) {
        const std::string renamed = m_dir.File("playlist" + extension);
        WriteFileBytes(renamed, ReadFileBytes(path));
        return renamed;
    }
};

// FFmpeg's open of the file with a white list (null: FFmpeg's defaults).
bool FfmpegOpens(const std::string& path, const char* whitelist) {
    AVDictionary* options = nullptr;
    if (whitelist != nullptr) av_dict_set(&options, "protocol_whitelist", whitelist, 0);
    AVFormatContext* context = nullptr;
    const bool opened = avformat_open_input(&context, ("file:" + path).c_str(), nullptr, &options) >= 0;
    avformat_close_input(&context);
    av_dict_free(&options);
    return opened;
}

TEST_P(NestedUrls, AreRefusedAndNothingConnects) {
    const NestedCase& c = GetParam();
    LoopbackListener listener;
    std::string path;
    if (c.nested == Nested::Crypto) {
        path = MakeCryptoPlaylist(c.extension);
        ASSERT_TRUE(FfmpegOpens(path, nullptr)) << "FFmpeg's defaults let the crypto protocol through";
    } else {
        path = MakeLoopbackPlaylist(c.extension, listener.Port());
        FfmpegOpens(path, "file,http,tcp");
        ASSERT_GT(listener.Connections(), 0) << "a wider white list reaches the listener";
    }
    const int before = listener.Connections();

    if (c.role == Role::Video) SetGoodBackground();
    const int32_t result = c.role == Role::Video ? TamoMakeMenu_AddVideo(Menu(), path.c_str(), nullptr)
                                                 : TamoMakeMenu_SetBkPicture(Menu(), path.c_str());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(LastError(), c.code) << std::hex << LastError();
    EXPECT_EQ(listener.Connections(), before) << "the library's open reached the network";
}

INSTANTIATE_TEST_SUITE_P(BadInput, NestedUrls, ::testing::ValuesIn(kNestedCases), CaseName<NestedCase>);

}  // namespace
