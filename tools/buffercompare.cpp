/*
 * Compares two byte ranges of hex documents: a quick check of the first piece and Adler-32
 * checksums, then a full pass that reads both sides piece by piece into private buffers, splits
 * differing bytes into blocks, and prints the first kMaxReportedBlocks of them to the console and
 * a report file. The summary counts every block, the differing bytes, the first and last
 * difference and any length difference. A stop from the progress display or a failed read ends the
 * pass early.
 */
#include "tools/buffercompare.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/hexdoc.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "util/numformat.h"

namespace {

// Blocks past this many are still counted but no longer printed or written to the report.
constexpr uint64_t kMaxReportedBlocks = 1000;
const char kCompareCaption[] = "O.Hex Buffer Comparison";

// The first position from `from` on where the spans differ; n when none does. Long equal
// stretches go by memcmp, which is much faster than a byte loop.
size_t FirstDifference(const uint8_t* left, const uint8_t* right, size_t from, size_t n)
{
    constexpr size_t kStride = 256;
    size_t i = from;
    // n - i cannot underflow since i stays at most n; whole 256-byte strides go by memcmp, the
    // rest byte by byte.
    while (n - i >= kStride && std::memcmp(left + i, right + i, kStride) == 0)
        i += kStride;
    while (i < n && left[i] == right[i])
        ++i;
    return i;
}

// The report file: said once when it cannot be opened or written, then left alone.
class Report {
public:
    explicit Report(const wxString& path) : m_path(path)
    {
        int error = 0;
        // A file that cannot be opened leaves m_fd at -1, which makes every later Add and Flush do
        // nothing.
        m_fd = OpenForAppending(path, error);
        if (m_fd < 0)
            Fail(error);
    }
    ~Report()
    {
        if (m_fd >= 0)
            CloseFile(m_fd);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void Add(const wxString& text)
    {
        if (m_fd >= 0)
            m_pending += text.mb_str(wxConvLibc).data();
    }
    void Flush()
    {
        if (m_fd < 0 || m_pending.empty())
            return;
        // After a failed write the file is closed and never reopened, and the pending text is
        // dropped.
        if (!WriteAll(m_fd, m_pending.data(), m_pending.size())) {
            const int error = errno;
            CloseFile(m_fd);
            m_fd = -1;
            Fail(error);
        }
        m_pending.clear();
    }
    // What the summary says about the report; empty when all went well.
    const wxString& Problem() const { return m_problem; }

private:
    void Fail(int error)
    {
        m_problem = wxString::Format("Couldn't write %s: %s", m_path,
                                     wxString::FromUTF8(SystemErrorText(error)));
        // Printed at once; CompareRanges also appends the problem to the summary it returns.
        std::printf("%s\n", static_cast<const char*>(m_problem.utf8_str()));
    }

    wxString m_path;
    int m_fd = -1;
    std::string m_pending;
    wxString m_problem;
};

wxString DifferenceCountText(uint64_t blocks)
{
    // For example ", 1 difference" or ", 12 differences", the text passed to the progress display.
    return wxString::Format(", %" PRIu64 " difference%s", blocks, blocks == 1 ? "" : "s");
}

void PrintUnreadable(int side, uint64_t offset)
{
    std::printf("Couldn't read from doc %d at 0x%" PRIX64 "\n", side, offset);
}

// The pieces of both sides at one position, read straight from the documents' segments into
// buffers of their own: through the caches they would push out what the views show.
class SidePieces {
public:
    // For a comparison of n bytes.
    explicit SidePieces(uint64_t n)
        : m_left(size_t(std::min<uint64_t>(n, HexDoc::kMaxLoad))), m_right(m_left.size())
    {
    }

    // `piece` bytes (at most kMaxLoad, and at most n) of each side from `position` past its
    // start; false, with the side that failed said on the console, when one cannot be read.
    bool Read(const CompareSide& left, const CompareSide& right, uint64_t position,
              uint32_t piece)
    {
        uint64_t failedAt = 0;
        // failedAt is the offset the document reports for the failed read, printed in hex as doc 1
        // or doc 2.
        if (!left.doc->ReadCopyPiece(left.start + position, piece, m_left.data(), failedAt)) {
            PrintUnreadable(1, failedAt);
            return false;
        }
        if (!right.doc->ReadCopyPiece(right.start + position, piece, m_right.data(), failedAt)) {
            PrintUnreadable(2, failedAt);
            return false;
        }
        return true;
    }
    const uint8_t* Left() const { return m_left.data(); }
    const uint8_t* Right() const { return m_right.data(); }

private:
    std::vector<uint8_t> m_left, m_right;
};

} // namespace

void ScanDifferences(const uint8_t* left, const uint8_t* right, size_t n,
                     const std::function<void(size_t position, size_t length)>& onBlock)
{
    for (size_t i = FirstDifference(left, right, 0, n); i < n;
         i = FirstDifference(left, right, i, n)) {
        const size_t begin = i;
        const uint8_t a = left[i], b = right[i];
        size_t last = i;
        // An equal pair ends a block only once each side has shown a byte other than its own first
        // differing byte; until then equal pairs stay inside it. Left 00 00 00 against right FF 00
        // FF gives one block of 3, since left never moves from 00.
        bool leftMoved = false, rightMoved = false;
        for (++i; i < n; ++i) {
            if (left[i] != right[i])
                last = i;
            else if (leftMoved && rightMoved)
                break;
            leftMoved = leftMoved || left[i] != a;
            rightMoved = rightMoved || right[i] != b;
        }
        // The length runs from the first to the last differing byte, so the equal pair that
        // stopped the scan is not counted; skipping it below is safe because it is known equal.
        onBlock(begin, last - begin + 1);
        if (i < n)
            ++i; // the equal pair that ended the block
    }
}

wxString DiffBytesText(const uint8_t* left, const uint8_t* right, size_t length)
{
    // At most the first four bytes of each side are shown: left 01 02 against right 03 04 gives
    // "0102 => 0304".
    const size_t shown = std::min<size_t>(length, 4);
    wxString text;
    for (size_t i = 0; i < shown; ++i)
        text += wxString::Format("%02X", left[i]);
    text += " => ";
    for (size_t i = 0; i < shown; ++i)
        text += wxString::Format("%02X", right[i]);
    return text;
}

wxString DiffLine(int addressWidth, uint64_t position, int countWidth, uint64_t length,
                  const wxString& bytesText)
{
    // The one-byte form has an extra space and no "s" so its columns match the plural form: with
    // addressWidth 8 and countWidth 2, "0x0000001A,   1 byte" lines up with "0x0000001A,  3
    // bytes".
    if (length == 1)
        return wxString::Format("0x%0*" PRIX64 ",  %*d byte  %s\n", addressWidth, position,
                                countWidth, 1, bytesText);
    return wxString::Format("0x%0*" PRIX64 ", %*" PRIu64 " bytes  %s\n", addressWidth, position,
                            countWidth, length, bytesText);
}

wxString LengthDifferenceText(const CompareSide& left, const CompareSide& right)
{
    // Names the longer side and by how much; equal lengths give an empty text, which callers test
    // before appending.
    if (left.length > right.length)
        return left.title + "\n (left side) is longer by " +
               FormatByteSize(left.length - right.length);
    if (right.length > left.length)
        return right.title + "\n (right side) is longer by " +
               FormatByteSize(right.length - left.length);
    return wxString();
}

QuickCheck RunQuickCheck(const CompareSide& left, const CompareSide& right, uint64_t n)
{
    // Only the first piece is compared byte by byte, and the buffers are sized for just that
    // piece.
    const uint32_t piece = uint32_t(std::min<uint64_t>(n, HexDoc::kMaxLoad));
    SidePieces pieces(piece);
    if (!pieces.Read(left, right, 0, piece))
        return QuickCheck::NoResult;
    if (std::memcmp(pieces.Left(), pieces.Right(), piece) != 0)
        return QuickCheck::FirstMegabyteDiffers;
    // A checksum that was stopped or could not be read decides nothing.
    uint32_t leftSum = 0, rightSum = 0;
    if (!left.doc->ComputeAdler32(left.start, n, leftSum) ||
        !right.doc->ComputeAdler32(right.start, n, rightSum))
        return QuickCheck::NoResult;
    return leftSum == rightSum ? QuickCheck::ChecksumsMatch : QuickCheck::Different;
}

wxString QuickCheckQuestion(QuickCheck result, const CompareSide& left, const CompareSide& right)
{
    // FirstMegabyteDiffers and ChecksumsMatch have their own opening line; any other result,
    // NoResult included, reads as "Files are different."
    wxString text = result == QuickCheck::FirstMegabyteDiffers
                        ? "Differences found in first megabyte.\n"
                    : result == QuickCheck::ChecksumsMatch ? "Checksums match.\n"
                                                           : "Files are different.\n";
    const wxString lengthText = LengthDifferenceText(left, right);
    if (!lengthText.empty())
        text += lengthText + ".";
    return text + "\nDo full byte-by-byte comparison?";
}

wxString CompareSummary(const CompareResult& result, const CompareSide& left,
                        const CompareSide& right)
{
    wxString text = FormatByteSize(result.compared) + " compared.\n";
    if (result.blocks == 0) {
        text += "No differences found";
    } else {
        text += FormatDecimalGrouped(result.blocks) + " different block" +
                (result.blocks == 1 ? "" : "s") + " found in " +
                FormatByteSize(result.differingBytes) + ".\nFirst difference is at 0x" +
                ToHexString(result.firstDifference) + ".\nLast difference is at 0x" +
                ToHexString(result.lastDifference);
    }
    const wxString lengthText = LengthDifferenceText(left, right);
    if (!lengthText.empty())
        text += ".\n" + lengthText;
    return text;
}

CompareResult CompareRanges(const CompareSide& left, const CompareSide& right, int addressWidth,
                            const wxString& reportPath)
{
    CompareResult result;
    // Only the shorter length is compared; the excess of the longer side appears only as the
    // length line of the summary.
    const uint64_t n = std::min(left.length, right.length);
    result.compared = n;
    Report report(reportPath);
    // The titles are written at once, so a report that cannot be written is said before the pass
    // starts.
    report.Add(left.title + "\n" + right.title + "\n");
    report.Flush();

    // Nothing to compare needs no progress display (whose range would be empty).
    std::unique_ptr<ProgressSink> progress;
    if (n > 0)
        progress =
            Prompts().StartProgress(n, left.title + "\n" + right.title, kCompareCaption, 1000);
    // The count column starts two digits wide and widens after each printed block to the longest
    // length so far, so a line is aligned to earlier blocks only.
    int countWidth = 2;
    SidePieces pieces(n);
    for (uint64_t p = 0; p < n;) {
        // progress is set whenever the loop runs, since that needs n > 0; a false answer ends the
        // pass as Stopped, with no summary.
        if (!progress->UpdateProgress(p, true, DifferenceCountText(result.blocks))) {
            result.outcome = CompareResult::Stopped;
            return result;
        }
        const uint32_t piece = uint32_t(std::min<uint64_t>(n - p, HexDoc::kMaxLoad));
        if (!pieces.Read(left, right, p, piece)) {
            result.outcome = CompareResult::ReadFailed;
            return result;
        }
        const uint8_t* a = pieces.Left();
        const uint8_t* b = pieces.Right();
        // A piece equal as a whole skips the block scan; each piece is scanned by itself, so a run
        // of differences crossing a piece boundary is counted as two blocks.
        if (std::memcmp(a, b, piece) != 0) {
            ScanDifferences(a, b, piece, [&](size_t position, size_t length) {
                // Block positions are relative to the piece, so p is added to make them offsets
                // into the compared range.
                const uint64_t at = p + position;
                if (result.blocks == 0)
                    result.firstDifference = at;
                result.lastDifference = at;
                if (result.blocks < kMaxReportedBlocks) {
                    const wxString line =
                        DiffLine(addressWidth, at, countWidth, length,
                                 DiffBytesText(a + position, b + position, length));
                    std::printf("%s", static_cast<const char*>(line.utf8_str()));
                    report.Add(line);
                    countWidth = std::max(countWidth, CountDigits(length, 10));
                } else if (result.blocks == kMaxReportedBlocks) {
                    std::printf("Too many differences.\n");
                }
                ++result.blocks;
                result.differingBytes += length;
            });
            // Writing after each piece with differences keeps the pending text to at most one
            // piece's lines.
            report.Flush();
        }
        p += piece;
    }
    if (progress)
        progress->UpdateProgress(n - 1, true, DifferenceCountText(result.blocks));

    result.summary = CompareSummary(result, left, right);
    std::printf("%s.\n", static_cast<const char*>(result.summary.utf8_str()));
    // The summary goes to the report with a full stop and a blank line, keeping later comparisons
    // appended to the same file apart.
    report.Add(result.summary + ".\n\n");
    report.Flush();
    // The console heard of it when it happened.
    if (!report.Problem().empty())
        result.summary += ".\n" + report.Problem();
    return result;
}
