// Runs the fuzz target over the files named on the command line (or every
// file in the folders named), so that inputs that once failed stay tested in
// every build, with or without a fuzzing engine.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Replays one file; an empty one is no input (the target returns at once on
// it) and is not counted.
bool RunOne(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::printf("replayed %s (%zu bytes)\n", path.string().c_str(), bytes.size());
    return true;
}

}  // namespace

// Fails when a name given does not exist or when no input at all was
// replayed: a replay of nothing is no test.
int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given(argv[i]);
        if (std::filesystem::is_directory(given)) {
            for (const auto& entry : std::filesystem::directory_iterator(given)) {
                if (entry.is_regular_file() && RunOne(entry.path())) ++replayed;
            }
        } else if (std::filesystem::is_regular_file(given)) {
            if (RunOne(given)) ++replayed;
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 1;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "replayed no input\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
