/*
 * Finds runs of accepted characters in a document range and keeps a compact record for each.
 * ScanStrings loads the range block by block; it feeds every byte to the 8-bit run and every
 * little-endian byte pair at an even distance from the range start to the 16-bit run of one
 * Scanner. Scanner decides which ended runs become records, appends them to a StringInfoList and
 * updates the shared StringScanStats, and Finish closes the runs still open at the end.
 * StringInfoList keeps its first blocks in memory and spills later ones to an unnamed temporary
 * file.
 */
#include "tools/stringscan.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "document/hexdoc.h"
#include "platform/codepage.h"
#include "platform/fileio.h"
#include "util/escapes.h"
#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

// The size of a spilled block in the temporary file; spilled block k starts at byte k times this.
constexpr size_t kBlockBytes = StringInfoList::kBlockRecords * sizeof(T_StringInfo);

// An unnamed file in the temporary folder, readable by its owner only; -1 on failure.
int OpenUnnamedTempFile()
{
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir)
        dir = "/tmp";
#ifdef O_TMPFILE
    // O_TMPFILE makes a file with no name at all. Where the flag is missing or the call fails, a
    // named file is made from the template and its name is unlinked at once, so only the
    // descriptor reaches it.
    int fd = open(dir, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    std::string path = std::string(dir) + "/ohex-strings-XXXXXX";
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(path.c_str());
    return fd;
}

wxString ErrnoText(int error) { return wxString::FromUTF8(std::strerror(error)); }

} // namespace

// At least one block is kept in memory, even for a budget of 0.
StringInfoList::StringInfoList(uint32_t memoryBlocks) : m_memoryBlocks(std::max(memoryBlocks, 1u))
{
}

StringInfoList::~StringInfoList() { Clear(); }

// Forgets the file's blocks along with the file, and empties every cache entry so a later read
// cannot return records of the closed file.
void StringInfoList::Clear()
{
    m_blocks.clear();
    m_tail.reset();
    m_spilledBlocks = 0;
    m_count = 0;
    m_error.clear();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    for (Cached& c : m_cache)
        c = Cached();
}

// Writes the full tail block to the next block slot of the file, opening the file at the first
// spill. On failure m_spilledBlocks stays as it was and m_error holds the reason.
bool StringInfoList::Spill()
{
    if (m_fd < 0) {
        m_fd = OpenUnnamedTempFile();
        if (m_fd < 0) {
            m_error = "Couldn't create a temporary file: " + ErrnoText(errno);
            return false;
        }
    }
    if (!WriteAt(m_fd, uint64_t(m_spilledBlocks) * kBlockBytes, m_tail->data(), kBlockBytes)) {
        m_error = "Couldn't write the temporary file: " + ErrnoText(errno);
        return false;
    }
    m_spilledBlocks++;
    return true;
}

// Records fill memory blocks up to the budget. After that one tail block takes them, and each time
// it is full the next record first spills it to the file and reuses it. Example with a budget of
// 1: records 0-1023 go to memory and 1024-2047 to the tail; record 2048 writes them out as file
// block 0 and starts the tail over. Get relies on this order.
bool StringInfoList::Add(const T_StringInfo& info)
{
    const uint32_t slot = m_count % kBlockRecords;
    if (slot == 0) {
        if (m_spilledBlocks == 0 && !m_tail && m_blocks.size() < m_memoryBlocks) {
            m_blocks.push_back(std::make_unique<Block>(kBlockRecords));
        } else if (!m_tail) {
            m_tail = std::make_unique<Block>(kBlockRecords);
        } else {
            if (!Spill())
                return false;
            // The reused tail is cleared so it holds no records of the block just written.
            std::fill(m_tail->begin(), m_tail->end(), T_StringInfo());
        }
    }
    Block& block = m_tail ? *m_tail : *m_blocks.back();
    block[slot] = info;
    // After a failed spill the count does not grow, so the record is not in the list.
    m_count++;
    return true;
}

T_StringInfo StringInfoList::Get(uint32_t i) const
{
    // Record i sits in block i / 1024: memory blocks first, then the file's blocks, then the tail.
    // With a budget of 1 and two spilled blocks, record 3000 is in block 2, which is file block 1.
    const uint32_t b = i / kBlockRecords, slot = i % kBlockRecords;
    if (b < m_blocks.size())
        return (*m_blocks[b])[slot];
    const uint32_t spilled = b - uint32_t(m_blocks.size());
    if (spilled >= m_spilledBlocks)
        return m_tail ? (*m_tail)[slot] : T_StringInfo();
    // One pass looks for the block in the four cache entries and keeps the least recently used one
    // to replace on a miss; entries never used have 0 and are taken first.
    Cached* use = &m_cache[0];
    for (Cached& c : m_cache) {
        if (c.block == spilled) {
            c.used = ++m_uses;
            return c.records[slot];
        }
        if (c.used < use->used)
            use = &c;
    }
    use->records.resize(kBlockRecords);
    // A failed read leaves the entry empty, so the next request tries the file again, and gives
    // the all-zero record.
    if (!ReadAt(m_fd, uint64_t(spilled) * kBlockBytes, use->records.data(), kBlockBytes)) {
        use->block = UINT32_MAX;
        use->used = 0;
        return T_StringInfo();
    }
    use->block = spilled;
    use->used = ++m_uses;
    return use->records[slot];
}

wxString DefaultStringCharSet()
{
    // Returned through EscapeString, the form the box shows; SetCharacters takes that form back
    // through UnescapeString.
    wxString set = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ .,:;\"'!?()$%&#"
                   "0123456789 \t\r\n\\~/@^*_-+[]{}|<=>";
    return EscapeString(set);
}

StringScanOptions::StringScanOptions()
{
    // Only ASCII letters count toward minLetters; the 16-bit scan looks them up only for units
    // below 0x80.
    for (int c = 'A'; c <= 'Z'; c++)
        letters[c] = letters[c - 'A' + 'a'] = true;
    SetCharacters(DefaultStringCharSet(), true);
}

void StringScanOptions::SetCharacters(const wxString& escapedSet, bool caseSensitive)
{
    // Both sets start empty, so characters of an earlier set do not remain.
    std::fill(std::begin(ansiSet), std::end(ansiSet), false);
    wideSet = CharBitSet(65536);
    wxString set = UnescapeString(escapedSet);
    // Without case sensitivity the set gets both case forms of every character.
    if (!caseSensitive)
        set = set.Upper() + set.Lower();
    for (wxUniChar ch : set) {
        const uint32_t code = ch.GetValue();
        // The 16-bit set covers single UTF-16 units, so characters beyond 0xFFFF are left out.
        if (code > 0xFFFF)
            continue;
        wideSet.Set(code);
        bool mapped = false;
        const std::string bytes = EncodeText(0, wxString(ch), &mapped);
        // A character gets an 8-bit entry only when code page 0 maps it to exactly one byte.
        if (mapped && bytes.size() == 1)
            ansiSet[uint8_t(bytes[0])] = true;
    }
}

namespace {

// The most characters that the 31 length bits of a record hold.
constexpr uint32_t kLongestRun = 0x7FFFFFFF;

// Tracks one open 8-bit run and one open 16-bit run independently. Both share the options, the
// list and the statistics, and once a record cannot be stored or the limit is reached, every later
// step reports the end.
class Scanner {
public:
    Scanner(const StringScanOptions& options, StringInfoList& list, StringScanStats& stats)
        : m_o(options), m_list(list), m_stats(stats)
    {
    }

    // Each returns false once the scan has to end.
    bool Ansi(uint8_t c, uint64_t pos)
    {
        return Step(m_ansi, c, m_o.ansiSet[c], m_o.letters[c], pos, false);
    }
    bool Wide(uint32_t unit, uint64_t pos)
    {
        return Step(m_wide, unit, m_o.wideSet.Test(unit), unit < 0x80 && m_o.letters[unit], pos,
                    true);
    }
    // Runs still open when the scan ends before `ansiEnd` and `wideEnd`.
    void Finish(uint64_t ansiEnd, uint64_t wideEnd)
    {
        // A run still open at the end has no ending character, so it is kept only when no zero
        // terminator is required. It must also lie within minSize and maxSize, not be weird and
        // come under the limit. Its start is counted back from the end position, two bytes per
        // 16-bit character, and the 16-bit run is skipped when the 8-bit one just ended the scan.
        if (Closing(m_ansi))
            Add(ansiEnd - m_ansi.length, m_ansi.length, false);
        if (!m_ended && Closing(m_wide))
            Add(wideEnd - 2 * uint64_t(m_wide.length), m_wide.length, true);
    }
    bool Ended() const { return m_ended; }

private:
    struct Run {
        uint32_t length = 0, letters = 0, last = 0, repeat = 0;
        bool weird = false;
    };

    bool Step(Run& run, uint32_t c, bool accepted, bool letter, uint64_t pos, bool wide)
    {
        // A rejected character ends the run. A run at kLongestRun is ended as if by a non-zero
        // character, and the current character starts the next run.
        if (!accepted)
            return End(run, c, pos, wide);
        if (run.length == kLongestRun && !End(run, 1, pos, wide))
            return false;
        run.length++;
        if (letter)
            run.letters++;
        // The filter marks a run once one character comes five times in a row: the first sets
        // last, and the next four raise repeat to 4.
        if (m_o.weirdnessFilter) {
            if (c == run.last) {
                if (++run.repeat >= 4)
                    run.weird = true;
            } else {
                run.last = c;
                run.repeat = 0;
            }
        }
        return true;
    }

    bool End(Run& run, uint32_t ending, uint64_t pos, bool wide)
    {
        const uint32_t length = run.length;
        // The ending character has to be 0 only when a zero terminator is required.
        const bool keep = length >= m_o.minSize && (ending == 0 || !m_o.zeroTerminator) &&
                          !run.weird && run.letters >= m_o.minLetters;
        run = Run();
        // pos is where the ending character lies, so the run began length characters before it: a
        // 16-bit run of 6 ending at 100 began at 88.
        if (keep)
            Add(pos - (uint64_t(length) << (wide ? 1 : 0)), length, wide);
        // False when this record reached the limit or could not be stored.
        return !m_ended;
    }

    bool Closing(const Run& run) const
    {
        return !m_o.zeroTerminator && run.length >= m_o.minSize && run.length <= m_o.maxSize &&
               !run.weird && (m_o.limit == 0 || m_stats.count < m_o.limit);
    }

    void Add(uint64_t offset, uint32_t length, bool wide)
    {
        T_StringInfo info;
        info.offset = offset;
        // Bit 31 marks a 16-bit record, as T_StringInfo reads it.
        info.lengthAndKind = length | (wide ? 0x80000000u : 0);
        // When the list refuses the record, its reason becomes the scan's failure and the scan
        // ends; the record is not counted.
        if (!m_list.Add(info)) {
            m_stats.failure = m_list.Error();
            m_ended = true;
            return;
        }
        // The record's index in the list, kept for the longest string of each kind.
        const uint32_t index = m_stats.count++;
        if (wide) {
            m_stats.wideCount++;
            m_stats.wideChars += length;
            if (length > m_stats.longestWide) {
                m_stats.longestWide = length;
                m_stats.longestWideIndex = index;
            }
        } else {
            m_stats.ansiCount++;
            m_stats.ansiChars += length;
            if (length > m_stats.longestAnsi) {
                m_stats.longestAnsi = length;
                m_stats.longestAnsiIndex = index;
            }
        }
        // The count also stops at UINT32_MAX, the most the 32-bit count and indexes hold, as if
        // that were the limit.
        if ((m_o.limit != 0 && m_stats.count >= m_o.limit) || m_stats.count == UINT32_MAX) {
            m_stats.limitReached = true;
            m_ended = true;
        }
    }

    const StringScanOptions& m_o;
    StringInfoList& m_list;
    StringScanStats& m_stats;
    Run m_ansi, m_wide;
    bool m_ended = false;
};

} // namespace

bool ScanStrings(HexDoc& doc, uint64_t start, uint64_t length, const StringScanOptions& options,
                 StringInfoList& list, StringScanStats& stats, uint32_t blockSize)
{
    stats = StringScanStats();
    stats.rangeLength = length;
    // An even block size keeps every block starting at an even distance from start, so 16-bit
    // units stay paired across blocks: 0x100001 becomes 0x100000, and 0 or 1 become 2.
    blockSize = std::clamp<uint32_t>(blockSize & ~1u, 2, HexDoc::kMaxLoad);
    Scanner scanner(options, list, stats);
    std::unique_ptr<ProgressSink> progress;
    // An empty range opens no progress display and never enters the loop that uses it.
    if (length > 0)
        progress = Prompts().StartProgress(length, "Reading...", "String Collection", 1000);
    uint64_t ansiEnd = start, wideEnd = start;
    uint64_t p = 0;
    bool stopped = false;
    for (; p < length; p += blockSize) {
        const uint32_t n = uint32_t(std::min<uint64_t>(blockSize, length - p));
        const uint8_t* bytes = doc.Load(start + p, n);
        if (!bytes) {
            stopped = true;
            break;
        }
        const uint64_t base = start + p;
        // Each step gives the 8-bit run two bytes and the 16-bit run the little-endian unit they
        // make; an odd last byte of the range goes only to the 8-bit run.
        for (uint32_t i = 0; i < n; i += 2) {
            bool on = true;
            if (options.ansi) {
                on = scanner.Ansi(bytes[i], base + i);
                // ansiEnd and wideEnd stay one past the last byte each run was fed, the positions
                // that Finish counts back from.
                ansiEnd = base + i + 1;
                if (on && i + 1 < n) {
                    on = scanner.Ansi(bytes[i + 1], base + i + 1);
                    ansiEnd = base + i + 2;
                }
            }
            if (on && options.unicode && i + 1 < n) {
                on = scanner.Wide(bytes[i] | uint32_t(bytes[i + 1]) << 8, base + i);
                wideEnd = base + i + 2;
            }
            if (!on)
                break;
        }
        // The progress shows the start of the block just scanned; Cancel there stops the scan just
        // as a full list or the limit does.
        if (scanner.Ended() || !progress->UpdateProgress(p, true)) {
            stopped = true;
            break;
        }
    }
    progress.reset();
    stats.complete = !stopped;
    // Relative to start: the offset of the block in which the scan stopped, or the whole length
    // when it ran through.
    stats.endBlockStart = stopped ? p : length;
    // Open runs are recorded even after a failed load or Cancel, unless the scanner itself ended.
    if (!scanner.Ended())
        scanner.Finish(ansiEnd, wideEnd);
    return stats.complete;
}

wxString StringScanReport(const StringScanStats& stats, double seconds)
{
    wxString text = wxString::Format("%d strings found in %0.2f seconds", int(stats.count), seconds);
    // The percentage is where the limit stopped the scan, as a share of the range.
    if (stats.limitReached && !stats.complete && stats.rangeLength > 0)
        text += wxString::Format(" (limit reached at %0.1f%% of document)",
                                 100.0 * double(stats.endBlockStart) / double(stats.rangeLength));
    text += ".\n";
    // Only whole MiB count: 3.5 MiB in 2 seconds reports 1.50, and a range under 1 MiB reports 0.
    const uint64_t mib = (stats.complete ? stats.rangeLength : stats.endBlockStart) / 1048576;
    text += wxString::Format("Average read speed: %0.2f MB/sec.\n",
                             seconds > 0 ? double(mib) / seconds : 0.0);
    if (stats.ansiCount > 0) {
        text += wxString::Format("\n%d 8-bit strings, average length %0.1f\n", int(stats.ansiCount),
                                 double(stats.ansiChars) / stats.ansiCount);
        text += wxString::Format("Longest 8-bit string: #%d, with %d characters.\n",
                                 int(stats.longestAnsiIndex), int(stats.longestAnsi));
    }
    if (stats.wideCount > 0) {
        text += wxString::Format("\n%d 16-bit strings, average length %0.1f\n", int(stats.wideCount),
                                 double(stats.wideChars) / stats.wideCount);
        text += wxString::Format("Longest 16-bit string: #%d, with %d characters.\n",
                                 int(stats.longestWideIndex), int(stats.longestWide));
    }
    if (!stats.failure.empty())
        text += "\nThe scan ended early. " + stats.failure + "\n";
    return text;
}

wxString FormatStringOffset(uint64_t offset, uint64_t startInSource, bool hex, bool relative)
{
    // Relative offsets are within the document; otherwise the document's start in its source is
    // added. Hex is upper case without a prefix.
    const uint64_t value = relative ? offset : offset + startInSource;
    return wxString::Format(hex ? "%" PRIX64 : "%" PRIu64, value);
}

wxString StringText(HexDoc& doc, const T_StringInfo& info, uint32_t most)
{
    // At most `most` characters are read, whatever the string's length.
    const uint32_t n = std::min(info.GetLength(), most);
    return EscapeString(info.IsUnicode() ? doc.ReadUnicodeString(info.offset, n, true)
                                         : doc.ReadAnsiString(info.offset, n, true));
}

bool WriteStringList(const wxString& path, HexDoc& doc, const StringInfoList& list, bool hex,
                     bool relative, uint32_t maxSize, wxString& error)
{
    FILE* file = std::fopen(path.fn_str(), "w");
    if (!file) {
        error = ErrnoText(errno);
        return false;
    }
    const uint64_t base = doc.GetStartInSource();
    // Column widths start at the header words' widths, 5 for "Start" and 4 for "Size", and grow to
    // fit the last record's offset and length.
    int w1 = 5, w2 = 4;
    if (list.GetCount() > 0) {
        const T_StringInfo last = list.Get(list.GetCount() - 1);
        w1 = std::max(w1, int(FormatStringOffset(last.offset, base, hex, relative).length()));
        w2 = std::max(w2, CountDigits(last.GetLength(), 10));
    }
    std::fprintf(file, "%*s %*s String\n", w1, "Start", w2, "Size");
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        const T_StringInfo info = list.Get(i);
        std::fprintf(file, "%*s %*u %s\n", w1,
                     FormatStringOffset(info.offset, base, hex, relative).utf8_str().data(), w2,
                     unsigned(info.GetLength()), StringText(doc, info, maxSize).utf8_str().data());
    }
    const bool failed = std::ferror(file) != 0;
    // errno is taken right after the write check so fclose cannot change it; a write error is
    // reported in preference to a close error.
    const int writeError = errno;
    if (std::fclose(file) != 0 || failed) {
        error = ErrnoText(failed ? writeError : errno);
        return false;
    }
    return true;
}
