// A file mapped into memory by a fixed name in the current folder: an existing one for
// reading, or a new one made, given its disk space and mapped for writing. A symbolic link
// by that name is never followed, and only a regular file is taken.
#pragma once

#include <cstdint>

#include <wx/string.h>

class MappedFile {
public:
    enum class Failure { None, Open, NotRegular, WrongSize, Size, Map };

    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps an existing regular file of exactly `size` bytes read-only. A file of another size
    // is refused before anything is mapped: touching a mapping past a file's end kills the
    // process. On failure `error` gets the errno value: EEXIST when the name holds something
    // other than a regular file, 0 for a file of another size.
    Failure OpenForReading(const wxString& path, uint64_t size, int& error);
    // Makes the file, or empties an existing regular one, allocates `size` zero bytes on disk
    // (so a full disk fails here, not later inside the mapping) and maps it for writing. A
    // failure after the file was opened removes it.
    Failure Create(const wxString& path, uint64_t size, int& error);
    // Unmaps; the file stays.
    void Close();
    // Unmaps and removes the file that Create made.
    void Discard();

    bool IsOpen() const { return m_bOpen; }
    // None for a file of no bytes.
    void* Data() const { return m_pData; }
    uint64_t Size() const { return m_nSize; }

private:
    // The descriptor opened for `access` and the file's size, or -1 with `error` and
    // `failure` set.
    int OpenRegular(const wxString& path, int access, int& error, Failure& failure,
                    uint64_t& fileSize);
    Failure Map(int fd, uint64_t size, bool writable, int& error);

    void* m_pData = nullptr;
    uint64_t m_nSize = 0;
    bool m_bOpen = false;
    wxString m_createdPath;
};
