#include "cli/disc/disc_image.h"

#include <filesystem>

#include "cli/file_path.h"

namespace tamomakemenu {

namespace {

constexpr const char* kImage = "image.iso";

// Whether `path` lies in the folder `folder` (or is it), by their names.
bool LiesIn(const std::string& path, const std::string& folder) {
    std::error_code ignored;
    const auto inside = std::filesystem::weakly_canonical(FilePath(path), ignored).lexically_normal();
    const auto outer = std::filesystem::weakly_canonical(FilePath(folder), ignored).lexically_normal();
    auto part = inside.begin();
    for (auto outerPart = outer.begin(); outerPart != outer.end(); ++outerPart, ++part) {
        if (outerPart->empty()) continue;  // the trailing separator's
        if (part == inside.end() || *part != *outerPart) return false;
    }
    return true;
}

}  // namespace

DiscImage::DiscImage(const std::string& file, const std::string& label) : m_name(file), m_label(label) {}

std::string DiscImage::Problem(const std::string& folder) const {
    const std::string shown = "--iso '" + m_name + "'";
    if (LiesIn(m_name, folder)) return shown + " lies in the disc's folder, which is replaced whole: write it beside";
    std::error_code error;
    const auto status = std::filesystem::symlink_status(FilePath(m_name), error);
    if (!std::filesystem::exists(status)) return "";
    if (!std::filesystem::is_regular_file(status)) return shown + " is not a plain file; give the image's file name";
    return "";
}

void DiscImage::Prepare(RunFolders& folders) { m_run = &folders.Beside(m_name); }

ProgramRun DiscImage::Making(const std::string& program, const std::string& disc, const std::string& log) {
    // Made first, so that it has the mode a new file of the user's has.
    std::error_code error;
    m_run->CreateFile(kImage, error);
    if (error) throw std::system_error(error);
    // Run in the disc's folder, the image on its standard output: the run's
    // folders are reached by names a child program cannot follow.
    return ProgramRun{program,
                      {"-dvd-video", "-quiet", "-V", m_label, "-m", "authoring", "-m", "dvdauthor.xml", "."},
                      disc,
                      "",
                      m_run->PathOf(kImage),
                      log};
}

long long DiscImage::Bytes() {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(FilePath(m_run->PathOf(kImage)), error);
    return error ? -1 : static_cast<long long>(bytes);
}

void DiscImage::Commit(std::error_code& error) {
    // An image replacing one takes its mode, as a menu does; the set-ID
    // bits stay behind.
    std::error_code ignored;
    const auto old = std::filesystem::status(FilePath(m_name), ignored);
    constexpr auto kModeBits = std::filesystem::perms::owner_all | std::filesystem::perms::group_all |
                               std::filesystem::perms::others_all;
    if (std::filesystem::is_regular_file(old)) {
        std::filesystem::permissions(FilePath(m_run->PathOf(kImage)), old.permissions() & kModeBits, ignored);
    }
    m_run->MoveOut(kImage, m_name, error);
}

}  // namespace tamomakemenu
