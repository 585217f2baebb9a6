// Paste interpretation of clipboard data. The first byte chooses the data's format, the paste
// mode (one past the last included, which pastes nothing) and the pane, the second the code
// page (an unknown one included) and the byte order; the rest is the clipboard data.
#include "platform/codepage.h"
#include "support.h"
#include "models/pasteinterpret.h"

namespace {

const int kCodePages[] = {0, 1, 437, 932, 936, 949, 950, 1252, 1255, 1258, 20127, 28591, 65001, 12345};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned choice = unsigned(TakeLE(data, size, 1));
    const unsigned page = unsigned(TakeLE(data, size, 1));
    const ClipDataFormat format = static_cast<ClipDataFormat>(choice % 4);
    const int mode = int(choice / 4 % (kPasteModeCount + 1));
    PasteTarget target;
    target.pane = static_cast<PastePane>(choice / 36 % 4);
    const unsigned pageCount = sizeof kCodePages / sizeof kCodePages[0];
    target.codePage = kCodePages[page % pageCount];
    target.bigEndian = page / pageCount % 2 != 0;

    IsHexText(data, size, format);
    const int resolved = ResolveAutoMode(data, size, format, target.pane);
    FUZZ_CHECK(resolved > PasteAuto && resolved < kPasteModeCount);
    wxString error;
    const ByteBuffer bytes = InterpretPaste(data, size, format, mode, target, &error);
    if (mode == PasteRaw)
        FUZZ_CHECK(bytes.GetCount() == size);
    if (!error.empty())
        FUZZ_CHECK(bytes.IsEmpty() && mode == PasteEscaped);
    if (mode == PasteUtf16 || mode == PasteUtf32)
        FUZZ_CHECK(bytes.GetCount() % (mode == PasteUtf16 ? 2 : 4) == 0);
    if (mode == PasteUtf16) {
        // The other byte order gives the same units with their bytes swapped.
        PasteTarget other = target;
        other.bigEndian = !target.bigEndian;
        const ByteBuffer swapped = InterpretPaste(data, size, format, mode, other);
        FUZZ_CHECK(swapped.GetCount() == bytes.GetCount());
        for (size_t i = 0; i + 1 < bytes.GetCount(); i += 2)
            FUZZ_CHECK(swapped.GetData()[i] == bytes.GetData()[i + 1] &&
                       swapped.GetData()[i + 1] == bytes.GetData()[i]);
    }
    return 0;
}
