// The encoder works with the threads the menu was given: at one thread the
// process runs one thread while it makes the menu, and the same inputs give
// the same bytes, H.264 outputs included.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "menu_fixture.h"
#include "support/test_support.h"

namespace {

using tamo::test::Ffmpeg;

// The thread count of a process, from /proc; 0 once it is gone.
int ThreadsOf(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return 0;
}

// The bytes of every packet of a file's streams, in order: what the encoder
// gave, without the container's own fields (Matroska gives every file a
// random identity of its own).
std::string PacketBytes(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return {};
    std::string bytes;
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && av_read_frame(format, packet) >= 0) {
        bytes.append(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return bytes;
}

class EncoderThreads : public tamo::test::MenuFixture {
protected:
    void SetUpMenu(const std::string& outputName) {
        Reset();
        SetBackground("navy", "720x576");
        AddSource("-f lavfi -i testsrc=s=160x120:r=25:d=4", 40, 40, 320, 240);
        m_object->SetCutTime(0, 4);
        m_object->SetThreads(1);
        SetOutput(outputName);
    }
};

TEST_F(EncoderThreads, OneThreadMakesTheSameH264BytesEveryTime) {
    for (const char* name : {"menu.mp4", "menu.mkv"}) {
        SCOPED_TRACE(name);
        std::string files[2];
        std::string packets[2];
        for (int run = 0; run < 2; ++run) {
            SetUpMenu(name);
            ASSERT_EQ(m_object->MakeMenu(), 1) << std::hex << m_object->LastError();
            m_object.reset();  // the output file is closed with the object
            files[run] = tamo::test::ReadFileBytes(m_output);
            packets[run] = PacketBytes(m_output);
            ASSERT_GT(packets[run].size(), 1000u);
            ASSERT_EQ(unlink(m_output.c_str()), 0);
        }
        EXPECT_TRUE(packets[0] == packets[1]) << "the encoder gave other bytes";
        if (std::string(name) == "menu.mp4") {
            EXPECT_TRUE(files[0] == files[1]) << "two files differ";
        }
    }
}

// The menu is made in a child process of one thread, whose thread count
// this process reads while it runs.
TEST_F(EncoderThreads, OneThreadIsOneThreadOfTheProcess) {
    SetUpMenu("menu.mp4");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(m_object->MakeMenu() == 1 ? 0 : 1);
    int most = 0;
    int samples = 0;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        const int threads = ThreadsOf(child);
        if (threads > 0) ++samples;
        if (threads > most) most = threads;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(samples, 10) << "the menu was made too fast to watch";
    EXPECT_EQ(most, 1);
    EXPECT_GT(tamo::test::ReadFileBytes(m_output).size(), 1000u);
}

}  // namespace
