// Fuzz target: the first byte of an input picks the file's extension, the
// rest is the file. Each input is tried as background picture and as menu
// video of a short, small menu.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include "input/script_file.h"
#include "menu/menu_maker.h"

namespace {

constexpr std::array<const char*, 12> kExtensions = {
    ".avi", ".amv", ".rm", ".rmvb", ".pmp", ".avs", ".mpg", ".mp4", ".png", ".jpg", ".pgm", ".mkv",
};

// A folder of the run's own, removed with its files when the process ends.
class RunFolder {
public:
    RunFolder() {
        char pattern[] = "/tmp/tamo-fuzz-XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_path = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string WorkFolder() {
    static const RunFolder folder;
    return folder.Path();
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// A 16x16 grey picture that always decodes, as the background of the menu
// the input plays in.
const std::string& GoodBackground() {
    static const std::string path = [] {
        const std::string background = WorkFolder() + "/background.pgm";
        std::string pgm = "P5 16 16 255\n" + std::string(256, '\x80');
        WriteFile(background, reinterpret_cast<const uint8_t*>(pgm.data()), pgm.size());
        return background;
    }();
    return path;
}

void TryAsBackground(const std::string& path) {
    tamo::CMakeMenu menu;
    menu.SetFrameSize(32, 24);
    menu.SetBkPicture(path.c_str());
}

void TryAsVideo(const std::string& path) {
    tamo::CMakeMenu menu;
    if (menu.SetBkPicture(GoodBackground().c_str()) == 0) return;
    int32_t number = 0;
    if (menu.AddVideo(path.c_str(), &number) == 0) return;
    menu.SetVideoPos(number, 2, 2, 8, 8);
    menu.SetFrameRate(25.0f);
    menu.SetCutTime(0, 1);  // 26 frames at most
    const std::string output = WorkFolder() + "/menu.mpg";
    menu.SetOutputPath(output.c_str());
    menu.MakeMenu();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    // Scripts for .rm, .rmvb and .pmp inputs go to the run's own folder.
    tamo::SetScriptFolderForTesting(WorkFolder() + "/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = WorkFolder() + "/input" + kExtensions[data[0] % kExtensions.size()];
    if (!WriteFile(path, data + 1, size - 1)) return 0;
    TryAsBackground(path);
    TryAsVideo(path);
    unlink(path.c_str());
    return 0;
}
