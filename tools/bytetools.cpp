/*
 * Scans a document forward or backward for the first byte, or 16-bit unit, that is not a text
 * character, and reverses the bytes of each group in a range. All three read the document in
 * blocks of HexDoc::kMaxLoad bytes through Load or Read. The searches start a progress display
 * only after 16 MiB, through SearchProgress. The swap shows one from the start whenever it needs
 * more than one piece. In every loop a refused progress update ends the work only when AskAbort
 * confirms.
 */
#include "tools/bytetools.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/hexdoc.h"
#include "util/numformat.h"
#include "util/textbytes.h"
#include "util/userprompts.h"

namespace {

constexpr uint64_t kBlock = HexDoc::kMaxLoad;

// A progress display once a search has gone past kQuietBinarySearch; false when stopped.
class SearchProgress {
public:
    explicit SearchProgress(uint64_t total) : m_total(total) {}
    // Searches of up to kQuietBinarySearch bytes never show a display; past that, the sink is
    // created once and kept. A null sink lets the search go on.
    bool GoOn(uint64_t searched)
    {
        if (searched <= kQuietBinarySearch)
            return true;
        if (!m_sink)
            m_sink = Prompts().StartProgress(m_total, "Searching...", "O. Hex", 1000);
        return !m_sink || m_sink->UpdateProgress(searched) || !AskAbort();
    }

private:
    uint64_t m_total;
    std::unique_ptr<ProgressSink> m_sink;
};

// A unit of 128 or more is never text, so 0x0141 is binary even though its low byte 0x41 may pass
// IsTextByte.
bool IsTextUnit(uint32_t unit)
{
    return unit < 128 && IsTextByte(uint8_t(unit));
}

} // namespace

StepResult FindNextBinaryChar(HexDoc& doc, uint64_t anchor, bool unicode, int byteOrder,
                              uint64_t& found)
{
    const uint64_t size = doc.GetSize();
    uint64_t position = anchor;
    // Skips the character at the anchor itself (two bytes in unicode mode), so repeated steps move
    // on from the last hit. An anchor at or past the end stays there and finds nothing.
    if (position < size)
        position += unicode ? 2 : 1;
    SearchProgress progress(size > anchor ? size - anchor : 0);
    while (position < size) {
        const uint32_t n = uint32_t(std::min(kBlock, size - position));
        const uint8_t* bytes = doc.Load(position, n);
        // A block that cannot be loaded ends the search as if nothing were found.
        if (!bytes)
            break;
        if (!unicode) {
            for (uint32_t i = 0; i < n; ++i)
                if (!IsTextByte(bytes[i])) {
                    found = position + i;
                    return StepResult::Found;
                }
        } else {
            // A last odd byte of the document has no partner and is never tested.
            for (uint32_t i = 0; i + 1 < n; i += 2) {
                const uint32_t unit = byteOrder == 0 ? bytes[i] | uint32_t(bytes[i + 1]) << 8
                                                     : uint32_t(bytes[i]) << 8 | bytes[i + 1];
                if (!IsTextUnit(unit)) {
                    found = position + i;
                    return StepResult::Found;
                }
            }
        }
        // Advancing by a whole kBlock is enough, because a block shorter than kBlock can only be
        // the last one.
        position += kBlock;
        if (!progress.GoOn(position - anchor))
            return StepResult::Stopped;
    }
    return StepResult::NotFound;
}

StepResult FindPrevBinaryChar(HexDoc& doc, uint64_t anchor, uint64_t& found)
{
    uint64_t position = std::min(anchor, doc.GetSize());
    SearchProgress progress(position);
    while (position > 0) {
        const uint32_t n = uint32_t(std::min(kBlock, position));
        const uint8_t* bytes = doc.Load(position - n, n);
        if (!bytes)
            break;
        // Scans the block from its end, so the byte nearest the anchor wins.
        for (uint32_t i = n; i-- > 0;)
            if (!IsTextByte(bytes[i])) {
                found = position - n + i;
                return StepResult::Found;
            }
        position -= n;
        if (!progress.GoOn(anchor - position))
            return StepResult::Stopped;
    }
    return StepResult::NotFound;
}

SwapResult SwapByteGroups(HexDoc& doc, uint64_t start, uint64_t length, int groupSize)
{
    if (length == 0)
        return SwapResult::Empty;
    if (length > kMaxSwapBytes)
        return SwapResult::TooLarge;
    const uint64_t group = uint64_t(groupSize);
    // Example: length 10 with groups of 4 swaps 8 bytes, and bytes 8 and 9 stay. A length below
    // the group size swaps nothing and still reports Swapped.
    const uint64_t swapped = length / group * group;
    if (swapped == 0)
        return SwapResult::Swapped;
    // Checked for the whole range before any write, so a refused range changes nothing.
    if (!doc.CanReplace(start, swapped, swapped))
        return SwapResult::Refused;
    // Pieces hold whole groups.
    const uint64_t piece = kBlock / group * group;
    std::unique_ptr<ProgressSink> progress;
    if (swapped > piece)
        progress = Prompts().StartProgress(swapped, "Swapping...", "O. Hex", 1000);
    std::vector<uint8_t> bytes(size_t(std::min(piece, swapped)));
    // Both live until the return, so pieces written before a failed read, a refused write or a
    // stop stay together in the one undo step.
    HexDoc::ChangeBatch batch(doc);
    HexDoc::UndoGroup oneStep(doc);
    for (uint64_t done = 0; done < swapped;) {
        const uint32_t n = uint32_t(std::min(piece, swapped - done));
        if (!doc.Read(start + done, n, bytes.data()))
            return SwapResult::ReadFailed;
        for (uint32_t i = 0; i < n; i += uint32_t(group))
            ReverseBytes(bytes.data() + i, size_t(group));
        if (!doc.ReplaceAt(start + done, n, bytes.data(), n))
            return SwapResult::Refused;
        done += n;
        // The last piece gets no update; a refused update stops the swap only when AskAbort
        // confirms.
        if (progress && done < swapped && !progress->UpdateProgress(done) && AskAbort())
            return SwapResult::Stopped;
    }
    return SwapResult::Swapped;
}
