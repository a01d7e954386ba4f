/*
 * Keeps the run's folders and their file names in fixed static arrays, so that walking them needs
 * no allocation and no lock. AddFolder hands out a slot number, AddFile lists names under it, and
 * Forget frees it again. RemoveAll walks whatever is marked used at that moment. The atomic flags
 * alone tell it which entries are complete.
 */
#include "cli/run/run_folder_cleanup.h"

#include <atomic>
#include <cstring>

namespace tamomakemenu::run_folder_cleanup {

namespace {

constexpr int kFolders = 8;
constexpr int kFilesPerFolder = 16;
constexpr size_t kLongestPath = 4096;
constexpr size_t kLongestName = 256;

struct FileSlot {
    char name[kLongestName];
    std::atomic<bool> used{false};
};

// A slot is filled before it is marked used, and marked unused before it is
// changed again, so that a handler never reads half a name.
struct FolderSlot {
    native_folder::Handle handle = native_folder::kNoHandle;
    native_folder::Handle parent = native_folder::kNoHandle;
    char path[kLongestPath];
    char name[kLongestName];
    FileSlot files[kFilesPerFolder];
    std::atomic<bool> used{false};
};

FolderSlot g_slots[kFolders];
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs lock-free flags");

// Refuses text that does not fit with its terminating null: 255 bytes fit a name buffer of 256,
// 256 do not.
bool Copy(const std::string& text, char* buffer, size_t size) {
    if (text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

int AddFolder(const native_folder::Made& folder) {
    for (int slot = 0; slot < kFolders; ++slot) {
        FolderSlot& entry = g_slots[slot];
        if (entry.used.load()) continue;
        if (!Copy(folder.path, entry.path, sizeof entry.path) || !Copy(folder.name, entry.name, sizeof entry.name)) {
            return -1;
        }
        entry.handle = folder.handle;
        entry.parent = folder.parent;
        // Forget leaves the file flags set, so names of the slot's previous folder are dropped
        // here.
        for (FileSlot& file : entry.files) file.used.store(false);
        entry.used.store(true);
        return slot;
    }
    return -1;
}

void AddFile(int slot, const std::string& name) {
    // A folder that got no slot has -1, which is ignored here.
    if (slot < 0 || slot >= kFolders) return;
    // A name handed out twice takes one place only.
    for (FileSlot& file : g_slots[slot].files) {
        if (file.used.load() && name == file.name) return;
    }
    for (FileSlot& file : g_slots[slot].files) {
        if (file.used.load()) continue;
        if (!Copy(name, file.name, sizeof file.name)) return;
        file.used.store(true);
        return;
    }
}

void Forget(int slot) {
    if (slot >= 0 && slot < kFolders) g_slots[slot].used.store(false);
}

void RemoveAll() {
    // The folders made last first: one may lie in a folder made before it.
    for (int slot = kFolders - 1; slot >= 0; --slot) {
        FolderSlot& entry = g_slots[slot];
        if (!entry.used.load()) continue;
        for (FileSlot& file : entry.files) {
            // Files go first, since only an empty folder can be removed.
            if (file.used.load()) native_folder::RemoveFile(entry.handle, entry.path, file.name);
        }
        native_folder::CloseAndRemove(entry.handle, entry.parent, entry.path, entry.name);
        // The handles are closed now; a second call must not use them again.
        entry.used.store(false);
    }
}

}  // namespace tamomakemenu::run_folder_cleanup
