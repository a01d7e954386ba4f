// The command line of tamomakemenu, read into Options without side effects.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rect.h"

namespace tamomakemenu {

constexpr int kMaxVideos = 20;

struct VideoArgument {
    std::string path;
    std::optional<Rect> rect;  // none: placed by the grid
};

struct Grid {
    int columns = 0;
    int rows = 0;
};

struct Options {
    std::string background;
    std::string output;
    Size size{720, 576};
    double fps = 25.0;
    int seconds = 20;
    std::optional<Grid> grid;
    std::vector<VideoArgument> videos;  // video 1 first
    bool quiet = false;
    bool verbose = false;
    std::string demoDirectory;
};

enum class Command { Render, Demo, Help, Version, UsageError };

struct CommandLine {
    Command command = Command::UsageError;
    Options options;
    std::string error;  // for UsageError: what is wrong, in one sentence
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tamomakemenu
