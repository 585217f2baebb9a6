// Structure definitions: the input up to its first zero byte is a definition text, the rest
// the bytes that the parsed structures are laid over, as the structure view lays them.
#include <vector>

#include "support.h"
#include "formats/structparser.h"

namespace {

class Checked : public StructDiagnostics {
public:
    void Trace(const wxString&) override {}
    void Notice(const wxString& text) override { FUZZ_CHECK(text.StartsWith("defs.ini: Line ")); }
    void Error(const wxString& text) override
    {
        FUZZ_CHECK(text.StartsWith("defs.ini: Line "));
        ++errors;
    }
    int errors = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = SplitInput(data, size, 2);
    const std::string& bytes = parts[1];
    const uint8_t* view = reinterpret_cast<const uint8_t*>(bytes.data());
    Checked checked;
    std::vector<StructInfo> structures;
    const int result = ParseStructures(parts[0], "defs.ini", structures, checked);
    FUZZ_CHECK(result == (checked.errors != 0 ? 1 : 0) && checked.errors <= 1);
    for (const StructInfo& info : structures) {
        const uint64_t extent = info.GetExtent();
        uint64_t offset = 0;
        for (const VarInfo& var : info.m_vars) {
            // Offsets never run backward and every member lies within the extent.
            FUZZ_CHECK(var.m_nOffset == offset);
            offset += var.GetTotalSize();
            FUZZ_CHECK(offset <= extent);
            var.GetTypeText();
            const size_t at = var.m_nOffset < bytes.size() ? size_t(var.m_nOffset) : bytes.size();
            var.GetValueText(view + at, bytes.size() - at);
            uint64_t target;
            var.GetTarget(0, view + at, bytes.size() - at, at % 2 == 1, target);
        }
        FUZZ_CHECK(offset == extent);
    }
    return 0;
}
