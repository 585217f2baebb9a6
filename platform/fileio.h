// Plain file I/O for the data sources and for saving: descriptors opened without blocking on
// special files, positional reads and writes that never report a short transfer as success,
// file identities for same-file checks, and the safe replacement of a file through a
// temporary file in its folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

// What a path names; the two device kinds are the nodes under /dev that stand for a device.
enum class FileKind {
    Missing,
    Regular,
    Directory,
    Fifo,
    Socket,
    CharDeviceNode,
    BlockDeviceNode,
    Other,
};

// Device and inode of a file, and its kind.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    FileKind kind = FileKind::Missing;
    // The device number a device node stands for; 0 for anything else.
    uint64_t rdev = 0;
    // The names the file has; 0 once it was deleted.
    uint64_t links = 0;

    bool SameFile(const FileIdentity& other) const
    {
        return kind != FileKind::Missing && other.kind != FileKind::Missing &&
               device == other.device && inode == other.inode;
    }
};

// A file name as shown in titles: the characters that carry the bytes of a name that are not
// UTF-8 (the file-name conversion's private-use characters) show as the replacement character.
wxString DisplayFileName(const wxString& name);

// "a folder", "a named pipe (FIFO)", ... for messages.
wxString DescribeFileKind(FileKind kind);

// Opens an existing regular file for reading, or for reading and writing. Special files never
// block the caller: they are opened without waiting and then refused. Returns the descriptor,
// or -1 with `error` set to the errno value and `kind` to what the path turned out to be
// (Regular when the open itself failed on a regular file or the path is missing).
int OpenRegularFile(const wxString& path, bool readWrite, int& error, FileKind& kind);

// Tests make opens fail: the hook sees each path and access and returns an errno value to
// inject, or 0 to let the open go ahead. Pass an empty function to remove it.
using FileOpenHook = std::function<int(const wxString& path, bool readWrite)>;
void SetFileOpenHook(FileOpenHook hook);

// What ReplacementFile copies from the file it replaces.
enum class FileAttribute { Mode, Owner };
// Tests make the copy of a mode or an owner fail: the hook returns an errno value to inject,
// or 0 to let the call go ahead. Pass an empty function to remove it.
using FileAttributeHook = std::function<int(FileAttribute attribute)>;
void SetFileAttributeHook(FileAttributeHook hook);

void CloseFile(int fd);
// A second descriptor for the same open file (close-on-exec), or -1 with errno set.
int DuplicateDescriptor(int fd);
// Tests make DuplicateDescriptor fail: the hook returns an errno value to inject, or 0 to let
// it go ahead. Pass an empty function to remove it.
void SetDuplicateHook(std::function<int()> hook);

// Reads or writes exactly `size` bytes at `offset`; a short transfer is a failure. Both retry
// on EINTR. On failure they return false with errno set (EIO for an unexpected end of file).
bool ReadAt(int fd, uint64_t offset, void* buffer, uint64_t size);
// One place a read puts bytes in.
struct ReadPart {
    uint8_t* buffer;
    size_t length;
};
// Reads the bytes from `offset` on into `parts`, one after the other, in as few calls as the
// system allows; failures as ReadAt's.
bool ReadScatteredAt(int fd, uint64_t offset, const ReadPart* parts, size_t count);
bool WriteAt(int fd, uint64_t offset, const void* data, uint64_t size);
// Writes all `size` bytes at the descriptor's position (pipes, devices, new files).
bool WriteAll(int fd, const void* data, uint64_t size);

// Writes bytes one after the other at the descriptor's position, as WriteAll does. With
// `leaveHoles`, on a regular file (not open for appending) that does not reach past that
// position, so that whatever is passed over reads as zeros, aligned 4 KiB blocks of zeros are
// passed over instead of written: where the file system keeps holes, they take no room. The
// position then lags behind the bytes written until Finish. Anything else gets every byte.
class SequentialWriter {
public:
    SequentialWriter(int fd, bool leaveHoles);
    // Finishes what a failed write left unfinished; a failure there goes unreported.
    ~SequentialWriter();
    SequentialWriter(const SequentialWriter&) = delete;
    SequentialWriter& operator=(const SequentialWriter&) = delete;

    // Failures as WriteAll's.
    bool Write(const void* data, uint64_t size);
    // Makes the file as long as everything written, zeros passed over at the end included,
    // and moves the position there. Returns false with errno set.
    bool Finish();

private:
    bool WriteRun(const uint8_t* data, uint64_t size);

    int m_fd;
    bool m_leaveHoles = false;
    uint64_t m_position = 0;   // where the next byte goes
    uint64_t m_passedOver = 0; // zeros passed over since the last write
};

bool GetFileLength(int fd, uint64_t& length);
bool SetFileLength(int fd, uint64_t length);
// Makes the file `length` long with every new block allocated, so that writing there cannot
// run out of room; errno is EOPNOTSUPP where the file system cannot allocate ahead.
bool AllocateFileSpace(int fd, uint64_t length);
// Allocates every block of [offset, offset + length) below the file's end without changing its
// length, so that writing there cannot run out of room where the file system overwrites in
// place; errno is EOPNOTSUPP where the file system cannot allocate ahead.
bool AllocateRange(int fd, uint64_t offset, uint64_t length);
// The bytes of [offset, offset + length) that lie in holes of the file, which take new room
// when written. False with errno set where the file system cannot tell.
bool CountHoleBytes(int fd, uint64_t offset, uint64_t length, uint64_t& holes);
// Whether the file system writes every overwrite to new blocks (copy-on-write), so that room
// taken ahead cannot promise an overwrite its place.
bool CopiesOnWrite(int fd);
bool SyncFile(int fd);

// The identity of an open descriptor or of a path (kind Missing when it does not exist or
// cannot be examined; symbolic links are followed).
FileIdentity IdentifyFile(int fd);
FileIdentity IdentifyPath(const wxString& path);

// Duplicates descriptor `fd` of process `pid` into this process (through a pidfd, else through
// /proc/PID/fd/N opened read-only). Returns -1 with `error` set; `processMissing` tells whether
// the process itself could not be reached.
int DuplicateForeignDescriptor(int pid, int fd, int& error, bool& processMissing);

// Opens a named pipe or a character device for reading, without waiting for a writer and
// without ever blocking a read. Returns -1 with `error`.
int OpenStreamForReading(const wxString& path, int& error);
// What ReadAvailable found.
enum class StreamRead { Data, Nothing, End, Failed };
// Waits up to `timeoutMs` for bytes on a descriptor opened by OpenStreamForReading, and reads
// what is there, at most `size` bytes into `buffer` (`got`). End once every writer of a pipe
// has gone and it is drained; Failed with `error`.
StreamRead ReadAvailable(int fd, void* buffer, size_t size, int timeoutMs, size_t& got,
                         int& error);

// Creates a new, empty file (replacing an existing one) for writing. Returns -1 with `error`.
int CreateOutputFile(const wxString& path, int& error);

// Opens a file for appending, creating it when missing; a symbolic link at `path` is refused,
// never followed. Returns -1 with `error`.
int OpenForAppending(const wxString& path, int& error);

// Whether `path` still names the file open on `fd`, and that file was not deleted.
bool PathNamesOpenFile(const wxString& path, int fd);

// The system's temporary folder: $TMPDIR, else /tmp.
std::string TempFolderPath();
// A file with no name, readable and writable by this user only, in the system's temporary
// folder; it goes when its descriptor closes. Returns -1 with `error`.
int CreateAnonymousTempFile(int& error);

// ---- Files inside one folder, reached by descriptor; no symbolic link is ever followed ----
// Names are single components in the file system's bytes. Each returns -1 or false with
// `error` set to the errno value.
//
// Opens a folder for the calls below (a link naming it is followed: the caller chose it).
int OpenFolder(const wxString& path, int& error);
// Opens the folder `name` inside the folder open on `folderFd`; a link there is refused
// with ELOOP.
int OpenSubfolder(int folderFd, const std::string& name, int& error);
// Opens the folder `name` inside the folder, making it first when nothing has that name; a
// link there is refused, never followed.
int OpenOrMakeSubfolder(int folderFd, const std::string& name, int& error);
// What `name` in the folder is, the link itself for a symbolic link (kind Other); kind
// Missing when there is nothing by that name.
FileIdentity IdentifyInFolder(int folderFd, const std::string& name);
// Creates `name` for writing; fails when anything, a dangling link too, has that name.
int CreateFileInFolder(int folderFd, const std::string& name, int& error);
// Creates a new file under an unused hidden name, which `name` receives.
int CreateTempFileInFolder(int folderFd, std::string& name, int& error);
// Renames `from` over `to` within the folder (a link at `to` is replaced, not followed).
bool RenameInFolder(int folderFd, const std::string& from, const std::string& to, int& error);
void RemoveFromFolder(int folderFd, const std::string& name);
struct FileSystemSpace {
    uint64_t available = 0; // the bytes an unprivileged user may still write
    uint64_t size = 0;      // the whole file system
};
// The space of the file system of `fd`, or of the one that holds `path`.
bool GetFileSystemSpace(int fd, FileSystemSpace& space, int& error);
bool GetFileSystemSpace(const std::string& path, FileSystemSpace& space, int& error);
// The bytes an unprivileged user may still write to the file system of `fd`.
bool GetFreeSpace(int fd, uint64_t& bytes, int& error);
// Tests set the space the functions above report; pass an empty function to remove it.
using FreeSpaceHook = std::function<FileSystemSpace()>;
void SetFreeSpaceHook(FreeSpaceHook hook);

// A file written beside `target` that takes the target's place only when committed.
class ReplacementFile {
public:
    explicit ReplacementFile(const wxString& target);
    ~ReplacementFile(); // removes the temporary file unless committed
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file in the target's folder (the file a symbolic link names),
    // unnamed where the file system allows it, with the target's mode (and owner, when
    // permitted); for a target that does not exist yet, the mode a new file gets. Where the
    // file system holds no modes or owners the file goes without them. Returns the
    // descriptor or -1 with `error`.
    int Create(int& error);
    // Syncs the temporary file, names it, renames it over the target and syncs the folder.
    bool Commit(int& error);
    // For a target with other names (hard links), which a rename would leave with the old
    // content: syncs the temporary file, names it, copies it into the target itself (cut to
    // its length and synced) and removes it. When the copy failed once the target was
    // touched, the temporary file stays, holding the whole new content under GetKeptPath().
    bool CopyIntoTarget(int& error);
    // The name of the temporary file that a failed CopyIntoTarget kept; empty otherwise.
    wxString GetKeptPath() const { return m_kept ? m_tempPath : wxString(); }
    // Hands the descriptor (open for reading and writing) to the caller, who closes it.
    int TakeDescriptor();

private:
    // The start of a hidden name beside the target: ".name." in its folder.
    wxString HiddenNameStem() const;
    // Gives the unnamed file being written a hidden name beside the target.
    bool NameUnnamedFile(int& error);

    wxString m_target;
    wxString m_tempPath; // empty while the file has no name
    int m_fd = -1;
    bool m_committed = false;
    bool m_kept = false; // the only whole copy of the new content after a failed copy
};
