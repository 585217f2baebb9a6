// The document offered to the toolkit's streams: an input stream over a range of it, and an
// output stream that only counts what it is given.
#pragma once

#include <cstdint>

#include <wx/stream.h>

#include "document/selection.h"

class HexDoc;

class oxDocInputStream : public wxInputStream {
public:
    // The range is the selection, or the whole document without one.
    explicit oxDocInputStream(HexDoc* doc, const Selection* selection = nullptr);

    bool IsOk() const override;
    wxFileOffset GetLength() const override { return static_cast<wxFileOffset>(m_nLength); }
    size_t GetSize() const override { return static_cast<uint32_t>(m_nLength); }
    bool IsSeekable() const override { return m_bSeekable; }
    void SetSeekable(bool seekable) { m_bSeekable = seekable; }

protected:
    // Reads from the range only; the end of the range is end of data, a failed document read
    // a read error.
    size_t OnSysRead(void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(m_nPosition); }

private:
    HexDoc* m_pDoc;
    bool m_bSeekable = true;
    uint64_t m_nPosition = 0;
    uint64_t m_nStart = 0;
    uint64_t m_nLength = 0;
};

class oxNullOutputStream : public wxOutputStream {
public:
    uint64_t GetCount() const { return m_nCount; }

protected:
    size_t OnSysWrite(const void*, size_t size) override
    {
        m_nCount += size;
        return size;
    }
    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(m_nCount); }

private:
    uint64_t m_nCount = 0;
};
