// The tool's words for the library's result codes. The library keeps no
// messages; a host turns each code into a sentence a user understands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamomakemenu {

// Which call of the library failed.
enum class Step { Background, Video, Settings, Make };

// The files of the menu, to name the one a failure concerns.
struct MenuFiles {
    std::string background;
    std::vector<std::string> videos;  // video 1 first
    std::string output;
};

// One line without the program name, for example
//   video 2 'clip.mpg': the file does not exist or is empty (error 0x00C2B002)
// videoNumber names the video of Step::Video.
std::string DescribeFailure(uint32_t code, Step step, int videoNumber, const MenuFiles& files);

// The reason text for a code; empty when the table has none.
std::string ReasonFor(uint32_t code);

// Every code the table knows, in table order.
std::vector<uint32_t> CodesWithMessages();

}  // namespace tamomakemenu
