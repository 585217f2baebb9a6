/*
 * Stores copies as segment blobs in slots and, when a slot is placed, renders it into text and,
 * for a raw copy, its bytes beside a private data object whose contents are rendered only when a
 * client asks. Copy renders first, refuses a rendering with empty text, then stores slot 0 and
 * places it. PutOnClipboard and PutPrevious render a stored slot again from its own blob. Every
 * private data object holds a shared link to this manager that the destructor nulls, so objects
 * that outlive it render only a terminator. ReadClipboard tries the own-copy token, then raw
 * bytes, UTF-8 text, plain text, PNG and finally bytes alone.
 */
#include "hexview/clipboardmanager.h"

#include <algorithm>

#include <wx/clipbrd.h>

#include "util/userprompts.h"

namespace {

// Built on first use and kept, so every call hands out the same format object.
const wxDataFormat& PngFormat()
{
    static const wxDataFormat format(wxString("image/png"));
    return format;
}

// Copies the bytes out, because the data object they come from is a local that is gone once the
// reader returns.
std::vector<uint8_t> BytesOf(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

} // namespace

const wxDataFormat& ClipboardManager::BytesFormat()
{
    static const wxDataFormat format(wxString("application/octet-stream"));
    return format;
}

ClipboardManager::Rendering ClipboardManager::Render(const std::string& blobBytes,
                                                     CopyFormat& format)
{
    Rendering result;
    // The limits are applied to the caller's format, so the caller sees what was cut; when they
    // fail, hasText stays false, which marks a failed rendering.
    if (!format.ApplyLimits())
        return result;
    std::vector<uint8_t> bytes;
    if (format.ReadsBytes()) {
        SegmentBlob blob(blobBytes);
        // The min keeps the read inside the blob: a format length of 100 over a 60-byte blob reads
        // 60 bytes.
        uint64_t count = std::min(format.length, blob.GetTotalLength());
        bytes.resize(size_t(count));
        if (!blob.ReadData(count, bytes.data()))
            return result;
    }
    std::string rendering;
    if (!format.RenderBytes(bytes.data(), bytes.size(), rendering))
        return result;
    result.hasText = true;
    result.text = RenderingToText(format, rendering);
    // Only a format that offers bytes hands the read bytes on; otherwise they served the text
    // alone.
    if (format.OffersBytes()) {
        result.hasBytes = true;
        result.bytes = std::move(bytes);
    }
    return result;
}

// The shared pointer holds this manager as its renderer; every HexDataObject placed later gets a
// copy of it, not the manager itself.
ClipboardManager::ClipboardManager()
    : m_link(std::make_shared<const PrivateDataRenderer*>(
          static_cast<const PrivateDataRenderer*>(this)))
{
}

ClipboardManager::~ClipboardManager()
{
    // Data objects still on the clipboard render only a terminator from now on.
    *m_link = nullptr;
}

bool ClipboardManager::Copy(const std::string& blob, int paneType, const CopyFormat& format)
{
    CopyFormat limited = format;
    const Rendering rendering = Render(blob, limited);
    // Only a rendering that worked but came out empty is refused; a failed one (hasText false)
    // still stores the copy and places its private data.
    if (rendering.hasText && rendering.text.empty()) {
        Prompts().ShowMessage("Nothing was copied: " + EmptyRenderingReason(limited) +
                                  "\nThe clipboard was left as it was.",
                              "Copy");
        return false;
    }
    // Slot 0 is overwritten and the count set to 1, so any earlier slot stops counting as stored;
    // serials start at 1, since 0 marks an empty slot.
    Slot& slot = m_slots[0];
    slot.blob.Assign(blob);
    slot.format = format;
    slot.format.document = nullptr;
    slot.serial = ++m_nLastSerial;
    m_nCount = 1;
    m_nPaneType = paneType;
    return Place(0, rendering);
}

bool ClipboardManager::PutOnClipboard(int slot)
{
    return Place(slot, RenderSlot(slot));
}

ClipboardManager::Rendering ClipboardManager::RenderSlot(int slot) const
{
    if (!IsStored(slot))
        return Rendering();
    const Slot& s = m_slots[size_t(slot)];
    CopyFormat format = s.format;
    return Render(s.blob.GetBytes(), format);
}

bool ClipboardManager::Place(int slot, const Rendering& rendering)
{
    // Cleared first, so every early return leaves it false.
    m_bEmptied = false;
    if (!IsStored(slot))
        return false;
    wxClipboardLocker locker;
    if (!locker)
        return false;
    auto* data = new wxDataObjectComposite;
    // The private object is the preferred format and carries only the slot's serial; its data is
    // asked for later through the link.
    data->Add(new HexDataObject(m_link, m_slots[size_t(slot)].serial), true);
    if (rendering.hasText)
        data->Add(new wxTextDataObject(rendering.text));
    if (rendering.hasBytes) {
        auto* bytes = new wxCustomDataObject(BytesFormat());
        bytes->SetData(rendering.bytes.size(), rendering.bytes.data());
        data->Add(bytes);
    }
    m_bEmptied = wxTheClipboard->SetData(data);
    if (m_bEmptied)
        m_nCurrentSlot = slot;
    return m_bEmptied;
}

bool ClipboardManager::PutPrevious()
{
    if (m_nCount == 0)
        return false;
    // With one copy and current slot 0, this wraps to slot count - 1 = 0, so slot 0 is placed
    // again.
    int slot = m_nCurrentSlot == 0 ? m_nCount - 1 : m_nCurrentSlot - 1;
    return PutOnClipboard(slot);
}

bool ClipboardManager::GetBlob(std::string& blob) const
{
    if (!IsStored(m_nCurrentSlot))
        return false;
    blob = m_slots[size_t(m_nCurrentSlot)].blob.GetBytes();
    return true;
}

bool ClipboardManager::RenderSlotText(int slot, wxString& text) const
{
    const Rendering rendering = RenderSlot(slot);
    text = rendering.text;
    return rendering.hasText;
}

// An unknown serial, such as a slot that was overwritten since, gives just the terminator.
std::string ClipboardManager::RenderPrivateData(uint64_t copySerial) const
{
    for (int i = 0; i < m_nCount; ++i) {
        const Slot& s = m_slots[size_t(i)];
        if (s.serial == copySerial)
            return HexDataObject::MakeToken(copySerial) + s.blob.GetBytes() + '\0';
    }
    return std::string(1, '\0');
}

ClipboardContent ClipboardManager::ReadClipboard(bool takeOwnCopy) const
{
    ClipboardContent content;
    wxClipboardLocker locker;
    if (!locker)
        return content;
    // Private data counts only when its token names the current slot's serial; another instance's
    // or an older copy falls through to the other formats.
    if (takeOwnCopy && IsStored(m_nCurrentSlot) &&
        wxTheClipboard->IsSupported(HexDataObject::PrivateFormat())) {
        HexDataObject received;
        std::string token = HexDataObject::MakeToken(m_slots[size_t(m_nCurrentSlot)].serial);
        if (wxTheClipboard->GetData(received) && received.HasToken(token)) {
            content.kind = ClipboardContent::OwnCopy;
            return content;
        }
    }
    if (wxTheClipboard->IsSupported(BytesFormat())) {
        wxCustomDataObject bytes(BytesFormat());
        // The bytes are kept but the search goes on, so text or an image found below comes back
        // together with them.
        if (wxTheClipboard->GetData(bytes)) {
            content.hasBytes = true;
            content.bytes = BytesOf(bytes.GetData(), bytes.GetSize());
        }
    }
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        // The desktop's clipboard carries text as UTF-8: the bytes of that target are the
        // data, also when they are no valid UTF-8 (a conversion would give nothing then).
        wxCustomDataObject text(wxDF_UNICODETEXT);
        if (wxTheClipboard->GetData(text)) {
            content.kind = ClipboardContent::Data;
            content.format = ClipDataFormat::Utf8Text;
            content.data = BytesOf(text.GetData(), text.GetSize());
            return content;
        }
    }
    // Used only when no Unicode text was read; the text is converted to UTF-8 here.
    if (wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text)) {
            const std::string utf8 = text.GetText().utf8_string();
            content.kind = ClipboardContent::Data;
            content.format = ClipDataFormat::Utf8Text;
            content.data = BytesOf(utf8.data(), utf8.size());
            return content;
        }
    }
    if (wxTheClipboard->IsSupported(PngFormat())) {
        wxCustomDataObject image(PngFormat());
        if (wxTheClipboard->GetData(image)) {
            content.kind = ClipboardContent::Data;
            content.format = ClipDataFormat::Other;
            content.data = BytesOf(image.GetData(), image.GetSize());
            return content;
        }
    }
    // Bytes alone are data like any other that is no text.
    if (content.hasBytes) {
        // The format keeps its default, Other, since these bytes are not known to be text.
        content.kind = ClipboardContent::Data;
        content.data = content.bytes;
    }
    return content;
}
