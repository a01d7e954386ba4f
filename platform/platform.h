// The few operating-system services the library needs, behind one interface
// with a POSIX and a Win32 implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamo::platform {

// Size in bytes of the file named by path, from its directory entry: -1 when
// no entry exists, 0 for a folder. No wildcard expansion.
int64_t GetPathFileSize(const char* path);

// Folder of the host process's executable (not of this library), ending in
// the platform's path separator. Empty when it cannot be determined.
std::string GetHostExecutableFolder();

void SleepMilliseconds(uint32_t milliseconds);

// Passes text unchanged to the debugger output (standard error on POSIX, in
// one write).
void WriteDebuggerOutput(const char* text);

// Reads a value of the machine-wide registry key into data. Returns false
// when the key cannot be opened, the value is missing or unreadable, or its
// data is longer than the buffer; data is left as it was then. Otherwise the
// value's bytes are stored at the start of data and the rest is zeroed.
bool ReadMachineRegistryValue(const char* key, const char* valueName,
                              unsigned char* data, size_t dataSize);

// The system's error number of the latest failed call on this thread.
int LastSystemError();

// Whether that number says a name could not be created because a file of
// that name was there.
bool IsNameTakenError(int error);

// An owned file handle, closed when it goes out of scope.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const;
    // Writes all bytes; false when the system refused any of them.
    bool WriteAll(const void* data, size_t size);
    // Reads up to size bytes; the count read, or -1 on failure.
    int64_t Read(void* data, size_t size);
    // Size of the open file in bytes, or -1.
    int64_t Size();
    // Closes the file; false when the system reports a failure on closing.
    bool Close();

    friend File CreateHeldFile(const char* path);
    friend bool RemoveHeldFile(File& held, const char* path);

#if defined(_WIN32)
    explicit File(void* handle) : m_handle(handle) {}
private:
    void* m_handle = nullptr;
#else
    explicit File(int descriptor) : m_descriptor(descriptor) {}
private:
    int m_descriptor = -1;
#endif
};

// Removes the file at path; the result says whether it was removed.
bool RemoveFile(const char* path);

// Creates a new file for reading and writing, shared with other readers and
// writers. Fails when any entry of that name exists, so a link left in its
// place is never followed.
File CreateNewFile(const char* path);

// A file that a live owner holds against removal by others, in this process
// or another: CreateHeldFile creates it as CreateNewFile does and holds it
// while the File stays open (on Windows, the open handle shares no deletion;
// elsewhere, a lock on it). RemoveUnheldFile removes a file that nobody
// holds, and leaves a held one, or one just being created, in place; true
// when no file of that name is left.
File CreateHeldFile(const char* path);
bool RemoveUnheldFile(const char* path);
// Once a held file is written: the File that holds it from then on, open for
// reading only, so that readers that share no writing may open it too.
File HoldForReading(File written, const char* path);

// Opens an existing file for reading, sharing reading with others.
File OpenFileForReading(const char* path);

// Removes a file held by CreateHeldFile and lets go of it, so that nobody
// else's file of that name is ever removed in its place; true when it was
// removed.
bool RemoveHeldFile(File& held, const char* path);

// Whether no entry of that name exists (a link counts as one), as far as
// the system tells: false also when the system cannot say.
bool NameIsFree(const char* path);

// The library's own folder under the user's temporary folder, ending in the
// platform's path separator; not created here. Empty when the user has no
// temporary folder.
std::string LibraryTemporaryFolder();

// Makes the folder for this user alone, or finds it made: true when the
// folder is there, is a folder and no link, and (on POSIX) belongs to this
// user and is closed to everyone else. A folder that fails this is left as
// it is.
bool PrepareOwnFolder(const std::string& folder);

// What keeps an existing folder from being this user's own, as
// PrepareOwnFolder judges it: None also when nothing of that name exists or
// the system cannot say.
enum class OwnFolderFault { None, NotAFolder, OtherOwner, OpenToOthers };
OwnFolderFault FaultOfOwnFolder(const std::string& folder);

// Removes a folder when it is empty; anything in it keeps it.
bool RemoveEmptyFolder(const std::string& folder);

}  // namespace tamo::platform
