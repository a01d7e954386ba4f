/*
 * Builds a disc in a run's own folder and swaps it for whatever holds the user's name. Prepare
 * must come first, since Begin, Scratch, Shown and Commit go through the run it stores; Begin then
 * makes the folders that Reached leads into, and Commit does the renames. What m_disc, m_replaced
 * and m_committed hold at the end tells the destructor what to delete.
 */
#include "cli/disc/disc_folder.h"

#include <filesystem>

#include "cli/disc/folder_ops.h"
#include "cli/file_path.h"

namespace tamomakemenu {

namespace {

constexpr const char* kDisc = "disc";
constexpr const char* kReplaced = "replaced";

// The name without the separators that may end it ("disc/" names "disc").
std::string WithoutTrailingSeparators(std::string name) {
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name;
}

}  // namespace

DiscFolder::DiscFolder(const std::string& folder) : m_name(WithoutTrailingSeparators(folder)) {}

// After a failed Commit m_replaced may still be set, but m_committed is false, so the old disc is
// not deleted here; only the unfinished new one is.
DiscFolder::~DiscFolder() {
    if (!m_disc.empty() && !m_committed) RemoveFolderTree(m_disc);
    // The old disc goes only once the new one holds its name.
    if (m_committed && !m_replaced.empty()) RemoveFolderTree(m_replaced);
}

std::string DiscFolder::Problem() const {
    const std::string shown = "'" + m_name + "'";
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link is refused too instead of
    // passing as a free name.
    const auto status = std::filesystem::symlink_status(FilePath(m_name), error);
    if (!std::filesystem::exists(status)) return "";
    if (std::filesystem::is_symlink(status)) return shown + " is a symbolic link; give the folder itself";
    if (!std::filesystem::is_directory(status)) return shown + " is not a folder; --disc writes a folder";
    // Only a disc (or nothing) is replaced: a folder of other files is the
    // user's own.
    if (std::filesystem::is_empty(FilePath(m_name), error) && !error) return "";
    if (std::filesystem::is_directory(FilePath(m_name + "/VIDEO_TS"), error)) return "";
    return shown + " holds files but no DVD (no VIDEO_TS); --disc replaces only a disc or an empty folder: "
                   "choose another";
}

void DiscFolder::Prepare(RunFolders& folders) {
    m_run = &folders.Beside(m_name);
}

void DiscFolder::Begin() {
    const std::string disc = m_run->PathOf(kDisc);
    std::filesystem::create_directory(FilePath(disc));
    // Set only once the folder exists: if making it throws, the destructor has nothing to remove.
    m_disc = disc;
    std::filesystem::create_directory(FilePath(Reached("authoring")));
    std::filesystem::create_directory(FilePath(Reached("AUDIO_TS")));
}

std::string DiscFolder::Reached(const std::string& relative) const { return m_disc + "/" + relative; }

std::string DiscFolder::Shown(const std::string& relative) const {
    return m_run->ShownPathOf(kDisc) + "/" + relative;
}

std::string DiscFolder::Scratch(const std::string& name) { return m_run->PathOf(name); }

std::string DiscFolder::ScratchShown(const std::string& name) {
    m_run->PathOf(name);
    return m_run->ShownPathOf(name);
}

void DiscFolder::Commit(std::error_code& error) {
    error.clear();
    std::error_code ignored;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(FilePath(m_name), ignored));
    if (existed) {
        const std::string replaced = m_run->PathOf(kReplaced);
        RenameFolder(m_name, replaced, error);
        if (error) return;
        m_replaced = replaced;
    }
    MoveFolderOut(*m_run, kDisc, m_name, error);
    if (error) {
        // The old disc goes back to its name.
        if (existed) {
            // Errors of this rename go to `ignored`, so that `error` still tells the caller why
            // the move failed.
            RenameFolder(m_replaced, m_name, ignored);
        }
        return;
    }
    m_committed = true;
}

}  // namespace tamomakemenu
