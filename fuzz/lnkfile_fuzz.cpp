// `.desktop` link files: the input is the file's text, parsed directly and read back from a
// file through CLnkFile, which must agree.
#include "support.h"
#include "formats/lnkfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    wxString target, error;
    const bool ok = ParseDesktopLink(text, target, error);
    if (ok)
        FUZZ_CHECK(!target.empty() && target[0] == '/');
    else
        FUZZ_CHECK(!error.empty());

    const std::string path = FuzzFolder() + "/link.desktop";
    WriteFixture(path, text);
    const CLnkFile link(wxString::FromUTF8(path));
    FUZZ_CHECK(link.IsOk() == ok);
    if (ok)
        FUZZ_CHECK(link.GetTarget() == target);
    return 0;
}
