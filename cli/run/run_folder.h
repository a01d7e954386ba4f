// A folder of the run's own, where the files it makes stay until they are
// complete. It is made beside the files it is for (so that a complete file
// is renamed out of it onto its name, on one file system) under a name no
// other run can have, NAME.partial-PID-RANDOM, and only this user may enter
// it. Nothing that lies beside the output under any name is opened, so a
// symbolic link, a FIFO or a device planted there by someone else is left
// alone; a second run on the same output has a folder of its own, so the two
// never write into one file. On Linux the run reaches the folder through its
// open descriptor (/proc/self/fd/N), so that another user who may write the
// folder beside it cannot swap the name for one of theirs; on Windows the
// open handle keeps the name from being moved or deleted.
//
// The folder and what the run made in it are removed when the folder object
// goes, and also when the process ends on an interrupt (run_folder_cleanup.h):
// only a kill leaves one behind, recognisable by its name and never used by
// another run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace tamomakemenu {

class RunFolder {
public:
    // Makes a new folder in `parent` ("" for the current one) named after
    // the file `stem` it is for. Throws std::system_error when it cannot.
    RunFolder(const std::string& parent, const std::string& stem);
    // Removes the files handed out that are still in it, then the folder.
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // The folder as the user would name it, for messages.
    const std::string& Shown() const { return m_shown; }
    // The path by which the run reaches the file `name` in the folder; the
    // name is then the run's to remove at the end.
    std::string PathOf(const std::string& name);
    // `name` in the folder as the user would name it, for messages.
    std::string ShownPathOf(const std::string& name) const;
    // See RunFolders::CommitLock; `key` names the folder it lies in.
    long long Lock(const std::string& key);
    static void Unlock(long long lock);
    // `text` (a message) with the folder's path as the run reaches it put
    // as the user would name it.
    std::string Shown(const std::string& text) const;
    // Renames the complete file `name` in the folder onto `target`, a file
    // of the folder this one was made in: into that folder as it was when
    // the run began, even if a folder on its path has been renamed since.
    // A regular file of that name is replaced; a folder never. Where Windows
    // will not replace a file another program holds open, the old file is
    // first renamed aside (to this folder's name with "-replaced"), and
    // back again if the new one still cannot take its name.
    void MoveOut(const std::string& name, const std::string& target, std::error_code& error);
    // Makes `name` in the folder a symbolic link to `target` (POSIX).
    void CreateLink(const std::string& name, const std::string& target, std::error_code& error);
    // Creates the file `name` in the folder, empty; it must not exist yet.
    void CreateFile(const std::string& name, std::error_code& error);

private:
    struct Native;
    std::string m_shown;
    std::string m_reached;  // the folder's path as the run reaches it
    std::vector<std::string> m_names;
    std::unique_ptr<Native> m_native;
    int m_cleanupSlot = -1;
};

// The run's folders: one beside each folder the run writes into, made when
// first asked for.
class RunFolders {
public:
    RunFolders() = default;
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

    // The run's folder beside the file `target` (named after it when it is
    // the first there). Throws std::system_error when it cannot be made.
    RunFolder& Beside(const std::string& target);
    // The run's folder in the system's folder for temporary files, for a
    // file whose destination is no folder (a device, a pipe).
    RunFolder& InSystemTemporaries();

    // While it lives, no other run puts files in place in the folders this
    // run's folders lie in, so that the files a run makes together (a menu
    // and its buttons) arrive together. Waited for 5 s at most: anyone who
    // may read a folder may hold it.
    class CommitLock {
    public:
        explicit CommitLock(RunFolders& folders);
        ~CommitLock();
        CommitLock(const CommitLock&) = delete;
        CommitLock& operator=(const CommitLock&) = delete;

    private:
        std::vector<long long> m_locks;
    };

private:
    friend class CommitLock;
    struct Place {
        std::unique_ptr<RunFolder> folder;
        bool systemTemporaries = false;
    };
    RunFolder& In(const std::string& parent, const std::string& stem, bool systemTemporaries);
    std::map<std::string, Place> m_folders;
};

// The folder part of `path` ("" when it has none) and its last part.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace tamomakemenu
