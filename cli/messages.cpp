/*
 * Turns a numeric result code, plus the call that failed, into one line of text that names the
 * file concerned and gives a reason. A constant table pairs each known code with a subject and a
 * fixed reason, and a linear search finds the row. The subject picks the file to name, either
 * straight from the row or from the failed step. Before the fixed reason is used, a few codes are
 * looked at again against the file system, the output's extension or the script folders, since
 * these can give a more exact cause. Codes outside the table still give a full line, built from
 * the step and a general reason. Nothing here keeps state between calls.
 */
#include "cli/messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/device_name.h"
#include "base/script_folders.h"

namespace tamomakemenu {

namespace {

// What a code is about, which decides the file named in the message.
enum class Subject { FromStep, Background, FirstVideo, OtherVideo, Output };

// One row of the table below. It holds only plain values and pointers to string literals, so the
// whole table can be constexpr and a pointer to a row stays valid for the life of the program.
struct Message {
    uint32_t code;
    // FromStep leaves the choice to the step the caller passes, for codes whose file depends on
    // the failed call. The other values name a file whatever the step was, so a missing background
    // met while making the menu is still told about the background.
    Subject subject;
    const char* reason;
};

// Reasons used by several rows are named once, so that the same fault reads the same for the
// background and for a video.
constexpr const char* kNoMemory = "the computer ran out of memory";
constexpr const char* kNoExtension = "the file name has no extension, so its kind cannot be told";
constexpr const char* kUnsafeForScript =
    "the file name holds a character, such as a quotation mark, that cannot go into the script "
    "through which .rm, .rmvb and .pmp files are read";
// This is the general wording that ReasonFor gives. DescribeFailure replaces it with
// ScriptNotWrittenReason, which names the actual folders, so a change of wording belongs in both
// places.
constexpr const char* kScriptNotWritten =
    "the script through which .rm, .rmvb and .pmp files are read could not be written into the "
    "program's folder nor into the library's own temporary folder";
constexpr const char* kTenSeconds =
    "the file could not be read through its script (the script reader gave an empty clip of 10 seconds)";

// Find returns the first row with a matching code, so a second row with the same code would never
// be reached. The order matters only to readers and to CodesWithMessages, which hands the codes
// out in this order. A reason follows "subject: " in the finished line, so it starts in lower case
// and has no full stop.
constexpr Message kMessages[] = {
    // Settings.
    {0x0221B002, Subject::FromStep, "the library does not know this video number"},
    {0x029AB002, Subject::Output, "no output file name was given"},
    {0x0222B002, Subject::FromStep, "the library does not know this video number"},
    {0x0223B002, Subject::FromStep, "a video cannot start before its beginning"},
    {0x0224B002, Subject::FromStep, "the library does not know this video number"},
    {0x0225B002, Subject::Output, "the display aspect must be 4:3 or 16:9"},
    {0x0226B002, Subject::FromStep, "the number of threads must be 0 to 64"},
    {0x0227B002, Subject::FromStep, "the menu's settings cannot change while it is being made"},
    {0x0228B002, Subject::Output, "this menu was made before; a new one needs a new handle"},
    {0x0440B001, Subject::Background, kNoMemory},
    {0x0441B001, Subject::FromStep, kNoMemory},
    {0x0442B001, Subject::Output, kNoMemory},
    {0x0443B001, Subject::Output, kNoMemory},

    // Background picture.
    {0x008BB002, Subject::Background, "no background picture was given"},
    {0x0095B002, Subject::Background, kNoExtension},
    {0x0096B002, Subject::Background, kUnsafeForScript},
    {0x00B6B001, Subject::Background, "the file cannot be opened: it is missing, unreadable or of an unknown kind"},
    {0x00BFB001, Subject::Background, "the contents of the file cannot be analysed"},
    {0x00CDB001, Subject::Background, "there is no decoder for a stream of the file"},
    {0x00D2B001, Subject::Background,
     "the decoder for a stream of the file cannot be started (or the computer ran out of memory or threads)"},
    {0x00F3B001, Subject::Background, kScriptNotWritten},
    {0x00F4B001, Subject::Background, kTenSeconds},
    {0x00FDB001, Subject::Background, "the file holds no picture"},
    {0x012AB001, Subject::Background, "no data could be read from the file"},
    {0x0138B001, Subject::Background, "the picture cannot be decoded"},
    {0x0148B001, Subject::Background, "the file ends before its first picture is complete"},
    {0x0150B001, Subject::Background, "the picture cannot be decoded"},
    {0x0179B001, Subject::Background, "the picture cannot be converted to the frame size"},
    {0x0181B001, Subject::Background, kNoMemory},
    {0x0187B001, Subject::Background, kNoMemory},
    {0x019DB001, Subject::Background, "the picture cannot be scaled to the frame size"},
    {0x01C7B001, Subject::Background, "no background picture was given"},

    // Menu videos.
    {0x00B9B002, Subject::FromStep, "no video file name was given"},
    {0x00BBB002, Subject::FromStep, "a menu holds at most twenty videos"},
    {0x00C2B002, Subject::FromStep, "the file does not exist or is empty"},
    {0x00DFB002, Subject::FromStep, kNoExtension},
    {0x00E0B002, Subject::FromStep, kUnsafeForScript},
    {0x00ECB001, Subject::FromStep, kNoMemory},
    {0x010AB001, Subject::FromStep, "the AMV file cannot be opened for reading"},
    {0x011AB001, Subject::FromStep, kNoMemory},
    {0x0123B001, Subject::FromStep, "the file is not a readable AMV file"},
    {0x0136B001, Subject::FromStep, "the file cannot be opened: it is unreadable or of an unknown kind"},
    {0x0154B001, Subject::FromStep, "the streams of the file cannot be analysed"},
    {0x0195B001, Subject::FromStep, "the RealMedia file holds no video"},
    {0x01BCB001, Subject::FromStep, "there is no decoder for the sound of the file"},
    {0x01C1B001, Subject::FromStep,
     "the decoder for the sound of the file cannot be started (or the computer ran out of memory or threads)"},
    {0x01DDB001, Subject::FromStep, "there is no decoder for the video of the file"},
    {0x01E2B001, Subject::FromStep,
     "the decoder for the video of the file cannot be started: its pictures may be larger than 8192 x 8192, "
     "or the computer ran out of memory or threads"},
    {0x01E3B001, Subject::FromStep,
     "the AMV video decoder cannot be started (or the computer ran out of memory or threads)"},
    {0x0208B001, Subject::FromStep, kScriptNotWritten},
    {0x0209B001, Subject::FromStep, kTenSeconds},

    // Output set-up.
    {0x024FB001, Subject::Output, "the kind of file named by the extension cannot hold video"},
    {0x0255B001, Subject::Output, kNoMemory},
    {0x0256B001, Subject::Output, kNoMemory},
    {0x025FB001, Subject::Output, "the frame rate cannot be used"},
    {0x0276B001, Subject::Output, "there is no encoder for the video of this kind of file"},
    {0x02A8B001, Subject::Background, "the menu has no background picture"},
    {0x02A9B002, Subject::FromStep, "the menu has no video"},
    {0x02B4B001, Subject::Output, "the extension of the file name names no known kind of video file"},
    {0x02BAB001, Subject::Output, kNoMemory},
    {0x02CFB001, Subject::Output, "there is no encoder for the video of this kind of file"},
    {0x02D4B001, Subject::Output,
     "the encoder refused the settings; this kind of file may not allow this frame size or frame rate, or the "
     "computer ran out of memory or threads"},
    {0x02DDB001, Subject::Output, "the file cannot be created; check that its folder exists and can be written"},
    {0x02E6B001, Subject::Output, "the file's format refused the settings"},
    {0x02F1B001, Subject::Output, kNoMemory},
    {0x02F7B001, Subject::Output, kNoMemory},

    // Rendering.
    {0x033AB001, Subject::FirstVideo, "its pictures cannot be scaled to its place"},
    {0x0344B001, Subject::FirstVideo, kNoMemory},
    {0x034EB001, Subject::FirstVideo, kNoMemory},
    {0x0359B001, Subject::FirstVideo, "a picture cannot be scaled to its place"},
    {0x03AEB001, Subject::OtherVideo, "its pictures cannot be scaled to its place"},
    {0x03B6B001, Subject::OtherVideo, kNoMemory},
    {0x03BCB001, Subject::OtherVideo, kNoMemory},
    {0x03C3B001, Subject::OtherVideo, "a picture cannot be scaled to its place"},
    {0x03F6B001, Subject::Output, "a frame of the menu could not be encoded"},
    {0x03F7B001, Subject::Output, kNoMemory},
    {0x03F8B001, Subject::Output, kNoMemory},
    {0x03F9B001, Subject::Output, kNoMemory},
    {0x03FAB001, Subject::Output, "a looped video cannot begin again: its file or the file its script reads is gone"},
    {0x0408B001, Subject::Output, "frames could not be written to the file; the disk may be full"},
};

// Returns a pointer into the table, or null for an unknown code; both public callers test for null
// before they use it.
const Message* Find(uint32_t code) {
    for (const Message& message : kMessages) {
        if (message.code == code) return &message;
    }
    return nullptr;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The number counts from 1, the vector from 0. With two files, number 2 gives "video 2
// 'clip.mpg'", while number 3 gives just "video 3", so a number outside the list still makes a
// usable name.
std::string VideoName(const MenuFiles& files, int number) {
    std::string name = "video " + std::to_string(number);
    // The test for 1 or more comes before the cast, because a negative number cast to size_t would
    // turn into a huge one, and 0 would make the index below wrap round.
    if (number >= 1 && static_cast<size_t>(number) <= files.videos.size()) {
        name += " " + Quoted(files.videos[static_cast<size_t>(number) - 1]);
    }
    return name;
}

// Names what the failed call was working on. Only Step::Video looks at videoNumber, so callers
// that ask for another step may pass 0.
std::string SubjectOfStep(Step step, int videoNumber, const MenuFiles& files) {
    switch (step) {
        case Step::Background: return "background picture " + Quoted(files.background);
        case Step::Video: return VideoName(files, videoNumber);
        // Settings belong to no single file, so no path is quoted here.
        case Step::Settings: return "menu settings";
        case Step::Make: return "output file " + Quoted(files.output);
    }
    // Reached only by a value that is none of the enumerators; it keeps the function returning a
    // text in that case too.
    return "menu";
}

// Turns a row's subject into words. Background and Output go through SubjectOfStep with a fixed
// step, so that a file is worded alike whichever way it is reached.
std::string SubjectText(Subject subject, Step step, int videoNumber, const MenuFiles& files) {
    switch (subject) {
        case Subject::FromStep: return SubjectOfStep(step, videoNumber, files);
        case Subject::Background: return SubjectOfStep(Step::Background, 0, files);
        case Subject::FirstVideo: return VideoName(files, 1);
        case Subject::OtherVideo:
            // The code tells only that a video after the first failed, not which. With two videos
            // that can only be video 2, so it is named with its file; with five the text is "one
            // of the videos 2 to 5".
            if (files.videos.size() == 2) return VideoName(files, 2);
            return "one of the videos 2 to " + std::to_string(files.videos.size());
        case Subject::Output: return SubjectOfStep(Step::Make, 0, files);
    }
    // A subject outside the enumerators is treated like FromStep.
    return SubjectOfStep(step, videoNumber, files);
}

// Pads to eight digits, so 0xC2B002 is written as 0x00C2B002, the form used in the table. The text
// takes ten characters and a closing zero, which fit the buffer of 16.
std::string Hex(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// Gives the extension with its dot, so "Menu.FLV" gives ".flv". A name that is nothing but a dot
// and letters, such as ".flv", has no extension for std::filesystem and gives an empty string.
std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for bytes outside ASCII.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The kinds of file whose encoders take no B-frames, which the menu's fixed
// settings use: their encoder always refuses.
bool EncoderTakesNoBFrames(const std::string& output) {
    // Compared whole with the result of LowerExtension, so an entry needs its dot and lower case
    // to match at all.
    static const char* const kinds[] = {".flv", ".wmv", ".asf", ".3gp", ".rm", ".swf", ".mjpeg"};
    const std::string extension = LowerExtension(output);
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* kind) { return extension == kind; });
}

// What the user can do about the library's own folder: one that someone
// else made or left open is never used, and only TMPDIR leads elsewhere.
std::string OwnFolderAdvice() {
    // Each text is appended straight after the closing bracket of the folder in
    // ScriptNotWrittenReason, which is why it starts with a comma or a semicolon and not with a
    // space or a capital.
    switch (tamo::FaultOfOwnScriptFolder()) {
        case tamo::OwnScriptFolderFault::NotAFolder:
            return ", which is not a folder but a file or link that someone put there, so it is not used; set TMPDIR "
                   "to a folder of your own";
        case tamo::OwnScriptFolderFault::OtherOwner:
            return ", which belongs to another user, so it is not used; set TMPDIR to a folder of your own";
        case tamo::OwnScriptFolderFault::OpenToOthers:
            return ", which others may open, so it is not used; close it to them (chmod 700) or set TMPDIR to a "
                   "folder of your own";
        // With no fault found in the folder itself, the advice after the switch applies to both
        // folders.
        case tamo::OwnScriptFolderFault::None: break;
    }
    return "; make one of them writable";
}

// The script's reason with the two folders it was tried in, as the library
// finds them in this process.
std::string ScriptNotWrittenReason() {
    // Either folder may come back as an empty string; the sentence then says "unknown" in its
    // place, so that the brackets are never empty.
    const std::string program = tamo::ProgramScriptFolder();
    const std::string own = tamo::OwnScriptFolder();
    return "the script through which .rm, .rmvb and .pmp files are read could not be written into the "
           "program's folder (" +
           (program.empty() ? std::string("unknown") : program) + ") nor into the library's own temporary folder (" +
           (own.empty() ? std::string("unknown") : own) + ")" + OwnFolderAdvice();
}

// A reason the file itself tells better than the code: a FIFO or a device
// has no size, so the library takes it for empty; the folders a script was
// tried in.
std::string BetterReason(uint32_t code, Step step, int videoNumber, const MenuFiles& files) {
    // The same failure has one code for the background and another for a video. Both get the same
    // text, since the folders do not depend on which file was being read.
    if (code == 0x00F3B001 || code == 0x0208B001) return ScriptNotWrittenReason();
    // The encoder can refuse for other reasons under this same code. Only the listed extensions
    // get the B-frame text; for others, such as ".mp4", the function falls through to the empty
    // string and the table's wider reason stands.
    if (code == 0x02D4B001 && EncoderTakesNoBFrames(files.output)) {
        return "the encoder for this kind of file takes no B-frames, which the menu's fixed settings use; choose "
               ".mpg, .vob, .mp4, .mkv or .avi";
    }
    // The step is tested as well as the code, so that the background's path is looked at only when
    // opening the background is what failed.
    if (code == 0x00B6B001 && step == Step::Background && tamo::NamesDevice(files.background)) {
        return "it names a device, not a file; the background is read from a file only";
    }
    // The range test guards both uses of the index below. A number outside the list skips the
    // block and leaves the table's reason in place.
    if (code == 0x00C2B002 && step == Step::Video && videoNumber >= 1 &&
        static_cast<size_t>(videoNumber) <= files.videos.size()) {
        // Device names are tested before the file system is asked, so a name recognised as a
        // device gets its own text whatever std::filesystem::status would report for it.
        if (tamo::NamesDevice(files.videos[static_cast<size_t>(videoNumber) - 1])) {
            return "it names a device, not a file; videos are read from files only";
        }
        // The overload with an error code does not throw for file system errors. If the status
        // cannot be read, or the file is missing, both tests below are false and the table's "does
        // not exist or is empty" is used.
        std::error_code error;
        const auto status = std::filesystem::status(files.videos[static_cast<size_t>(videoNumber) - 1], error);
        // Folders are tested first because a folder also exists without being a regular file, and
        // would otherwise be called a FIFO or a device.
        if (std::filesystem::is_directory(status)) return "it is a folder, not a file";
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            return "it is not a regular file (a FIFO or a device); videos are read from files only";
        }
    }
    // Empty means that nothing better is known; DescribeFailure then takes the table's reason.
    return "";
}

}  // namespace

// Gives the table's wording alone, with none of the checks in BetterReason, so for some codes it
// differs from what DescribeFailure says.
std::string ReasonFor(uint32_t code) {
    const Message* message = Find(code);
    return message != nullptr ? message->reason : "";
}

// Builds a new vector on each call from the table itself, so a row added there appears here
// without further work.
std::vector<uint32_t> CodesWithMessages() {
    std::vector<uint32_t> codes;
    for (const Message& message : kMessages) codes.push_back(message.code);
    return codes;
}

// The reason is settled in three stages: BetterReason first, then the table, then a general text.
// For 0x00C2B002 with Step::Video and number 2, a folder gives "it is a folder, not a file", while
// a missing file falls back to the table's row.
std::string DescribeFailure(uint32_t code, Step step, int videoNumber, const MenuFiles& files) {
    const Message* message = Find(code);
    // An unknown code has no subject of its own, so the step and number passed by the caller
    // decide what is named.
    const Subject subject = message != nullptr ? message->subject : Subject::FromStep;
    std::string reason = BetterReason(code, step, videoNumber, files);
    if (reason.empty() && message != nullptr) reason = message->reason;
    if (reason.empty()) {
        // Code 0 has no row, so it gets here with an empty reason and is told apart from an error
        // code that is merely unknown.
        reason = code == 0 ? "the library gave no reason" : "the library reported an error this tool does not know";
    }
    return SubjectText(subject, step, videoNumber, files) + ": " + reason + " (error " + Hex(code) + ")";
}

}  // namespace tamomakemenu
