// The frame's owner of the clipboard: the stored copies with their renderings, the private
// format, and reading the clipboard for a paste.
//
// A copy stores the range's segment blob, never its bytes; the stored blob holds the sources
// it names, so a paste after the copied document has closed still pastes the copied bytes,
// and a save that overwrites them copies them out first. The text rendering is placed at once
// and made from the slot's own blob; the private data only when a client asks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "document/segmentblob.h"
#include "hexview/hexdataobject.h"
#include "models/copyformat.h"
#include "models/pasteinterpret.h"

// What a paste found on the clipboard.
struct ClipboardContent {
    enum Kind {
        Nothing,
        OwnCopy, // the private data of this instance's current copy: paste its blob
        Data,    // text (its bytes as they came, UTF-8 or not) or other data
    };
    Kind kind = Nothing;
    ClipDataFormat format = ClipDataFormat::Other;
    std::vector<uint8_t> data;
    // The bytes that a raw copy offers beside its text (ours, another instance's, or any
    // program's data under that format), which is what a raw paste takes.
    bool hasBytes = false;
    std::vector<uint8_t> bytes;
};

class ClipboardManager : private PrivateDataRenderer {
public:
    static constexpr int kSlotCount = 20;
    // A raw copy's bytes as they are, up to the text's 1 MiB, under "application/octet-stream":
    // the text cannot carry them (a zero byte, a byte that the code page has no character
    // for), and another instance or program can take them from there.
    static const wxDataFormat& BytesFormat();

    ClipboardManager();
    ~ClipboardManager() override;
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // Stores the copy in slot 0 and places it; true when the clipboard took it. The copy is
    // stored also when the clipboard cannot be opened. The record's document is not kept.
    // A rendering without any text stores and places nothing and tells the user why.
    bool Copy(const std::string& blob, int paneType, const CopyFormat& format);
    // Places a stored slot: the private format, offered for later rendering, the slot's
    // text rendering (none when that fails) and, for a raw copy, its bytes. The slot becomes
    // current when the clipboard took it.
    bool PutOnClipboard(int slot);
    // Places the slot before the current one again (with one copy, slot 0); false when
    // nothing was copied.
    bool PutPrevious();
    // The current slot's blob; false when nothing was copied.
    bool GetBlob(std::string& blob) const;

    int GetCount() const { return m_nCount; }
    int GetCurrentSlot() const { return m_nCurrentSlot; }
    int GetPaneType() const { return m_nPaneType; }
    bool WasEmptied() const { return m_bEmptied; }
    // The text that a slot places, rendered from its own blob; false when the rendering
    // fails or the slot is empty.
    bool RenderSlotText(int slot, wxString& text) const;

    // Reads the clipboard for a paste and closes it again before returning. With
    // `takeOwnCopy`, private data that is this instance's current copy gives OwnCopy (the
    // blob is then taken from the slot, never from the clipboard); any other private data
    // counts for nothing. Then text (the bytes of its UTF-8 target as they are), then a PNG
    // image read as it is; besides either, a raw copy's bytes.
    ClipboardContent ReadClipboard(bool takeOwnCopy) const;

private:
    struct Slot {
        StoredBlob blob;
        CopyFormat format;
        uint64_t serial = 0; // 0: empty
    };
    // What a slot places beside the private format.
    struct Rendering {
        bool hasText = false; // false: the rendering failed
        wxString text;
        bool hasBytes = false; // a raw copy's
        std::vector<uint8_t> bytes;
    };

    // The rendering of `format` over the copied bytes the blob names; `format` gets the
    // limits the rendering applied.
    static Rendering Render(const std::string& blobBytes, CopyFormat& format);
    // The rendering of a stored slot in its own format; none for a slot not stored.
    Rendering RenderSlot(int slot) const;
    bool Place(int slot, const Rendering& rendering);
    std::string RenderPrivateData(uint64_t copySerial) const override;
    bool IsStored(int slot) const { return slot >= 0 && slot < m_nCount; }

    std::array<Slot, kSlotCount> m_slots;
    int m_nCurrentSlot = 0;
    int m_nCount = 0;
    int m_nPaneType = 0;
    bool m_bEmptied = false;
    uint64_t m_nLastSerial = 0;
    PrivateRendererLink m_link;
};
