/*
 * Builds the status bar's texts from plain values, leaving number formatting to FormatNumberBases.
 * It also keeps per-field widths that grow at once and shrink slowly. AdaptiveFieldWidths reads
 * time only through the clock it is given. Each Adapt call compares that clock with the time its
 * field last changed width.
 */
#include "models/statusfields.h"

#include <algorithm>
#include <chrono>

#include "util/numformat.h"
#include "util/sysutil.h"

namespace {

constexpr size_t kMaxValueBytes = 8;
// Narrowing waits until a width has stood this long. After that, each Adapt call removes one pixel
// per 200 ms elapsed, up to 50 pixels.
constexpr uint32_t kNarrowAfterMs = 800;
constexpr uint32_t kMsPerPixel = 200;
constexpr uint32_t kMaxNarrowStep = 50;

} // namespace

wxString StatusPositionText(uint64_t anchor, uint64_t cursor, uint64_t docStart, int base)
{
    if (anchor == cursor)
        return "Cursor: " + FormatNumberBases(cursor, base);
    return "Selection: " + FormatNumberBases(anchor + docStart, base) + " - " +
           FormatNumberBases(cursor + docStart, base);
}

wxString StatusValueText(uint64_t selected, const std::vector<uint8_t>& bytes, bool bigEndian,
                         int base)
{
    if (selected == 0)
        return FormatNumberBases(bytes.empty() ? 0 : bytes[0], base);
    if (selected > kMaxValueBytes)
        return "Size: " + FormatNumberBases(selected, base == 3 || base == 4 ? 2 : base);

    // The selected bytes are packed into a zeroed 8-byte buffer and read back from buffer[7] down
    // to buffer[0], which is little-endian order. Reversing them first gives big-endian. Example:
    // bytes 12 34 give 0x3412, or 0x1234 with bigEndian.
    uint8_t buffer[kMaxValueBytes] = {};
    const size_t count = std::min<size_t>(size_t(selected), bytes.size());
    std::copy_n(bytes.begin(), count, buffer);
    if (bigEndian)
        ReverseBytes(buffer, count);
    uint64_t value = 0;
    for (size_t i = kMaxValueBytes; i-- > 0;)
        value = (value << 8) | buffer[i];
    // Binary of more than 4 bytes falls back to dec+hex.
    if (base == 4 && selected > 4)
        base = 2;
    return wxString::Format("%d Byte%s: ", int(selected), selected > 1 ? "s" : "") +
           FormatNumberBases(value, base);
}

wxString StatusSizeText(bool hasDocument, uint64_t size, bool exact, int base)
{
    if (!hasDocument)
        return "No file";
    if (exact)
        return FormatNumberBases(size, base) + " " + Plural(int64_t(size), false, "byte");
    return FormatByteSize(size);
}

wxString StatusByteOrderText(bool hasView, bool bigEndian)
{
    if (!hasView)
        return "   ";
    return bigEndian ? "Big" : "Little";
}

wxString StatusModeText(bool hasView, bool readOnly, bool insertMode)
{
    if (!hasView)
        return "   ";
    if (readOnly)
        return "READ";
    return insertMode ? "INS" : "OVR";
}

AdaptiveFieldWidths::AdaptiveFieldWidths(std::vector<int> initial, Clock clock)
    : m_widths(initial), m_minimum(std::move(initial)), m_changed(m_widths.size(), 0),
      m_clock(std::move(clock))
{
}

bool AdaptiveFieldWidths::Adapt(size_t field, int needed)
{
    needed = std::max(needed, m_minimum[field]);
    const uint32_t now = m_clock();
    int& width = m_widths[field];
    if (width < needed) {
        width = needed;
        m_changed[field] = now;
        return true;
    }
    if (width == needed)
        return false;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the 32-bit clock.
    // Example: width 300, needed 200, stood 2000 ms: step is min(10, 50, 100) = 10, the width
    // becomes 290, and the wait starts over.
    const uint32_t elapsed = now - m_changed[field];
    if (elapsed <= kNarrowAfterMs)
        return false;
    const uint32_t excess = uint32_t(width - needed);
    const uint32_t step = std::min({elapsed / kMsPerPixel, kMaxNarrowStep, excess});
    width -= int(step);
    m_changed[field] = now;
    return true;
}

uint32_t AdaptiveFieldWidths::SteadyMilliseconds()
{
    using namespace std::chrono;
    // Truncated to 32 bits, so it wraps about every 49.7 days; Adapt only uses differences.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
