/*
 * Reads the whole file into a byte vector on construction, then serves reads and writes from that
 * vector with bounds checks. If opening, sizing, allocating or reading fails, the vector is
 * emptied, a message with the error code is shown, and the source stays unopened with no document
 * added.
 */
#include "document/cachedfile.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "document/hexdoc.h"
#include "util/numformat.h"
#include "util/userprompts.h"

CachedFile::CachedFile(const wxString& path)
{
    int error = 0;
    FileKind kind;
    int fd = OpenRegularFile(path, false, error, kind);
    uint64_t length = 0;
    bool ok = fd >= 0;
    if (ok && !GetFileLength(fd, length)) {
        error = errno;
        ok = false;
    }
    if (ok) {
        try {
            // A failed allocation becomes ENOMEM instead of an exception leaving the constructor.
            m_data.resize(static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            error = ENOMEM;
            ok = false;
        }
    }
    if (ok && !ReadAt(fd, 0, m_data.data(), length)) {
        error = errno;
        ok = false;
    }
    // Reached on every path, before the combined result is checked.
    CloseFile(fd);
    if (!ok) {
        m_data.clear();
        Prompts().ShowMessage(wxString::Format("Couldn't open \"%s\".\nCode %d.", path, error),
                              "Message");
        return;
    }
    m_bWriteAccess = true;
    m_bResizable = false;
    m_bOpened = true;
    m_title = path;
    AddDoc(0, length, path);
}

bool CachedFile::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    // Fails on a null buffer or on a range that reaches past the end; a zero size ending inside
    // the data succeeds without copying.
    if (!buffer || !IsSumWithin(offset, size, m_data.size()))
        return false;
    if (size)
        std::memcpy(buffer, m_data.data() + offset, size);
    return true;
}

bool CachedFile::WriteBuffer(uint64_t offset, uint32_t size, const uint8_t* data)
{
    // Writes change only the in-memory copy.
    if (!data || !IsSumWithin(offset, size, m_data.size()))
        return false;
    if (size)
        std::memcpy(m_data.data() + offset, data, size);
    return true;
}
