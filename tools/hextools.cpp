/*
 * Byte tools that work straight on a HexDoc: adding a constant to 32-bit words, finding where a
 * repeating byte or block pattern changes, walking MPEG audio frames, reading a palette, planning
 * the recovery of a file from a FAT volume, and small text helpers. The long scans read the
 * document in pieces of kPiece and call GoOn after each piece, so with no progress sink a scan
 * cannot be stopped, and with one it stops through AskAbort. AddToWords writes through ReplaceAt
 * inside one ChangeBatch and UndoGroup. The FAT functions only read the document and describe
 * their findings in a FatSavePlan, which FatSaveMessage turns into text.
 */
#include "tools/hextools.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "document/hexdoc.h"
#include "settings/palette.h"
#include "util/stopwatch.h"
#include "util/userprompts.h"

namespace {

// The piece in which long searches read and report progress.
constexpr uint32_t kPiece = HexDoc::kMaxLoad;

// A null sink always goes on; a refused update ends the scan only when AskAbort confirms.
bool GoOn(ProgressSink* progress, uint64_t position)
{
    return !progress || progress->UpdateProgress(position) || !AskAbort();
}

// The first byte of [data, data + length) that is not `value`, or `length`.
size_t FindOtherByte(const uint8_t* data, size_t length, uint8_t value)
{
    // The multiplication copies the byte into all eight lanes, so 0x41 gives 0x4141414141414141
    // and a word XORed with it is zero only when all eight of its bytes equal the value.
    const uint64_t pattern = 0x0101010101010101ull * value;
    size_t i = 0;
    // Whole 64-byte blocks first, eight words folded into one test.
    for (; i + 64 <= length; i += 64) {
        uint64_t words[8];
        std::memcpy(words, data + i, sizeof words);
        uint64_t folded = 0;
        for (uint64_t w : words)
            folded |= w ^ pattern;
        // A block holding any other byte stops the fast loop, and the byte loop below then finds
        // that byte inside the block; the byte loop also covers a tail shorter than 64 bytes.
        if (folded)
            break;
    }
    while (i < length && data[i] == value)
        ++i;
    return i;
}

size_t CountDifferences(const uint8_t* a, const uint8_t* b, size_t length)
{
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
        count += a[i] != b[i];
    return count;
}

bool Differs(const uint8_t* a, const uint8_t* b, size_t n)
{
    // Two blocks count as different only when more than half of their bytes differ: with n = 4,
    // three differing bytes do and two do not. The memcmp spares the count for equal blocks.
    return std::memcmp(a, b, n) != 0 && CountDifferences(a, b, n) > n / 2;
}

// The position of the next 0xFF 0xFB at or after `from`, or -1.
int64_t FindMpegSync(HexDoc& doc, uint64_t from, ProgressSink* progress, bool& aborted)
{
    const uint64_t size = doc.GetSize();
    for (uint64_t pos = from; pos + 2 <= size;) {
        uint32_t length = uint32_t(std::min<uint64_t>(kPiece, size - pos));
        const uint8_t* data = doc.Load(pos, length);
        if (!data)
            return -1;
        for (uint32_t i = 0; i + 1 < length; ++i) {
            // Searching only up to the second-last byte keeps data[i + 1] inside the piece. An
            // 0xFF that is not followed by 0xFB lets the loop go on from the next byte.
            const void* hit = std::memchr(data + i, 0xFF, length - 1 - i);
            if (!hit)
                break;
            i = uint32_t(static_cast<const uint8_t*>(hit) - data);
            if (data[i + 1] == 0xFB)
                return int64_t(pos + i);
        }
        pos += length - 1; // a pattern may start at the piece's last byte
        // The progress display here gets the absolute position, not the distance searched.
        if (!GoOn(progress, pos)) {
            aborted = true;
            return -1;
        }
    }
    return -1;
}

// Add32 reads its pieces in blocks of this size, so that a piece can end as soon as the
// progress display is due, however slowly the document reads.
constexpr uint32_t kAddBlock = 0x10000;
// Milliseconds after the last progress report at which AddToWords cuts a piece short.
constexpr uint64_t kProgressDueMs = 50;

// Reads `length` bytes (whole words) at `pos`; after a failed read as many words as read one
// by one before the first that does not. The bytes read.
uint32_t ReadWords(HexDoc& doc, uint64_t pos, uint32_t length, uint8_t* out)
{
    if (doc.Read(pos, length, out))
        return length;
    uint32_t n = 0;
    // Word by word, so a read that fails partway still returns the words before the failure.
    while (n < length && doc.Read(pos + n, 4, out + n))
        n += 4;
    return n;
}

// The words one piece of Add32 changed: how many, and the bytes from the first to the end of
// the last.
struct ChangedWords {
    uint64_t count = 0;
    // first is the offset of the first changed word and last is just past the last one, so [first,
    // last) is the one span to write back. Example: changed words at 8 and 20 give 8 and 24, a
    // 16-byte write that also rewrites the unchanged words between them.
    uint32_t first = 0;
    uint32_t last = 0;
};

// Adds `addend` to every non-zero word of the buffer, in the byte order.
ChangedWords AddToBuffer(uint8_t* data, uint32_t length, uint32_t addend, bool bigEndian)
{
    ChangedWords changed;
    for (uint32_t at = 0; at + 4 <= length; at += 4) {
        uint8_t* bytes = data + at;
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= uint32_t(bytes[bigEndian ? 3 - i : i]) << (8 * i);
        // Zero words are never changed and are not counted.
        if (word == 0)
            continue;
        // The addend is the caller's signed value cast to unsigned, so a negative one subtracts
        // with wrap-around: -1 turns 5 into 4 and 1 into 0.
        word += addend;
        for (int i = 0; i < 4; ++i)
            bytes[bigEndian ? 3 - i : i] = uint8_t(word >> (8 * i));
        // The post-increment sets first only for the first changed word.
        if (changed.count++ == 0)
            changed.first = at;
        changed.last = at + 4;
    }
    return changed;
}

bool IsRealDate(const FatDateTime& t)
{
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years before 1980 are refused, as are months outside 1 to 12 and a day of 0.
    if (t.year < 1980 || t.month < 1 || t.month > 12 || t.day < 1)
        return false;
    bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
    // February has 29 days only in leap years: 2000 is a leap year and 2100 is not, so 29 February
    // 2100 is refused.
    int days = t.month == 2 && !leap ? 28 : kDays[t.month - 1];
    return t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60;
}

timespec EntryTime(const FatDateTime& t)
{
    time_t seconds;
    if (!FatTimeToLocal(t, seconds))
        return {0, UTIME_OMIT};
    // Milliseconds become nanoseconds.
    return {seconds, long(t.millisecond) * 1000000};
}

} // namespace

Add32Result AddToWords(HexDoc& doc, uint64_t start, uint64_t end, int32_t addend,
                       ProgressSink* progress)
{
    Add32Result result;
    // Only whole words are changed: start 0 and end 10 give 8 bytes, two words, and the last two
    // bytes stay.
    const uint64_t total = end > start ? (end - start) / 4 * 4 : 0;
    // Byte order 1 is big-endian; any other value reads the words little-endian.
    const bool bigEndian = doc.GetByteOrder() == 1;
    HexDoc::ChangeBatch batch(doc);
    // Every piece written, including those before a failure or a stop, forms one undo step.
    HexDoc::UndoGroup oneStep(doc);
    std::vector<uint8_t> piece(size_t(std::min<uint64_t>(total, kPiece)));
    uint64_t lastProgress = MonotonicTickCount();
    for (uint64_t done = 0; done < total;) {
        // A piece is read in blocks and ends early once the progress is due.
        const uint32_t most = uint32_t(std::min<uint64_t>(kPiece, total - done));
        uint32_t length = 0;
        bool readFailed = false;
        // Reads 64 KiB at a time and stops filling the piece once 50 ms have passed since the last
        // report, so a slow document still reports progress often; a piece can therefore be
        // shorter than kPiece.
        do {
            const uint32_t n = std::min(kAddBlock, most - length);
            const uint32_t got = ReadWords(doc, start + done + length, n, piece.data() + length);
            length += got;
            readFailed = got < n;
        } while (!readFailed && length < most &&
                 MonotonicTickCount() - lastProgress < kProgressDueMs);
        // Words read before a failed read are still changed and written.
        const ChangedWords changed =
            AddToBuffer(piece.data(), length, uint32_t(addend), bigEndian);
        // Only the span from the first to the last changed word is replaced, and a piece with no
        // non-zero word writes nothing.
        if (changed.count && !doc.ReplaceAt(start + done + changed.first,
                                             changed.last - changed.first,
                                             piece.data() + changed.first,
                                             changed.last - changed.first)) {
            // Pieces written earlier stay changed. wordsChanged counts only the pieces that were
            // written.
            result.status = Add32Status::WriteRefused;
            break;
        }
        result.wordsChanged += changed.count;
        done += length;
        if (readFailed) {
            result.status = Add32Status::ReadFailed;
            break;
        }
        // The last piece gets no progress call.
        if (done < total && !GoOn(progress, done)) {
            result.status = Add32Status::Aborted;
            break;
        }
        lastProgress = MonotonicTickCount();
    }
    return result;
}

DiffResult FindNextDifference(HexDoc& doc, uint64_t start, uint64_t end, ProgressSink* progress)
{
    DiffResult result;
    const uint64_t size = doc.GetSize();
    if (start >= size)
        return result;
    // The selection's length is the period, and no selection means a period of 1. Longer periods
    // are cut to kMaxDiffPeriod.
    const uint64_t n = std::clamp<uint64_t>(end > start ? end - start : 1, 1, kMaxDiffPeriod);
    // With period 1, the search is for the first byte after start that differs from the byte at
    // start.
    if (n == 1) {
        uint8_t value;
        if (!doc.Read(start, 1, &value))
            return result;
        for (uint64_t pos = start + 1; pos < size;) {
            uint32_t length = uint32_t(std::min<uint64_t>(kPiece, size - pos));
            const uint8_t* data = doc.Load(pos, length);
            if (!data)
                return result;
            size_t i = FindOtherByte(data, length, value);
            if (i < length) {
                // The pair of positions spans the differing byte: the byte itself and the position
                // after it.
                result = {DiffStatus::Found, pos + i, pos + i + 1};
                return result;
            }
            pos += length;
            if (!GoOn(progress, pos - start))
                return {DiffStatus::Aborted};
        }
        return result;
    }
    // Needs the block at start and at least one whole block after it to compare with.
    if (start + 2 * n > size)
        return result;
    // The buffer holds no more blocks than the document has after the first.
    const uint64_t perPiece = std::clamp<uint64_t>(kPiece / n, 1, (size - start - n) / n);
    // The extra block at the front holds the block just before the piece, so the first block read
    // has something to be compared with.
    std::vector<uint8_t> buffer((perPiece + 1) * n);
    if (!doc.Read(start, uint32_t(n), buffer.data()))
        return result;
    // A trailing part shorter than n is never compared.
    for (uint64_t pos = start + n; pos + n <= size;) {
        uint64_t count = std::min(perPiece, (size - pos) / n);
        if (!doc.Read(pos, uint32_t(count * n), buffer.data() + n))
            return result;
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* block = buffer.data() + n + i * n;
            // Each block is compared with the block n bytes before it, under Differs'
            // more-than-half rule.
            if (Differs(block - n, block, n)) {
                result = {DiffStatus::Found, pos + i * n, pos + i * n + n};
                return result;
            }
        }
        // The piece's last block moves to the front, where it becomes the previous block for the
        // next piece.
        std::memcpy(buffer.data(), buffer.data() + count * n, n);
        pos += count * n;
        if (!GoOn(progress, pos - start))
            return {DiffStatus::Aborted};
    }
    return result;
}

DiffResult FindPrevDifference(HexDoc& doc, uint64_t start, uint64_t end, ProgressSink* progress)
{
    DiffResult result;
    const uint64_t size = doc.GetSize();
    if (start == 0 || size == 0)
        return result;
    const uint64_t n = std::clamp<uint64_t>(end > start ? end - start : 1, 1, kMaxDiffPeriod);
    if (n == 1) {
        // A start at or past the end uses the last byte as the reference.
        uint64_t pos = std::min(start, size - 1);
        uint8_t value;
        if (!doc.Read(pos, 1, &value))
            return result;
        while (pos > 0) {
            uint32_t length = uint32_t(std::min<uint64_t>(kPiece, pos));
            uint64_t base = pos - length;
            const uint8_t* data = doc.Load(base, length);
            if (!data)
                return result;
            for (uint32_t i = length; i-- > 0;) {
                if (data[i] != value) {
                    // The pair runs backwards, from just past the differing byte to the byte
                    // itself.
                    result = {DiffStatus::Found, base + i + 1, base + i};
                    return result;
                }
            }
            pos = base;
            if (!GoOn(progress, start - pos))
                return {DiffStatus::Aborted};
        }
        return result;
    }
    // Needs the block at start to lie inside the document, with at least one whole block before
    // it.
    if (start + n > size || start < n)
        return result;
    // The buffer holds no more blocks than the document has before `start`.
    const uint64_t perPiece = std::clamp<uint64_t>(kPiece / n, 1, start / n);
    std::vector<uint8_t> buffer((perPiece + 1) * n);
    // `after` holds the block that follows the piece: at first the block at start, later the first
    // block of the piece just scanned.
    std::vector<uint8_t> after(n);
    if (!doc.Read(start, uint32_t(n), after.data()))
        return result;
    for (uint64_t pos = start; pos >= n;) {
        uint64_t count = std::min(perPiece, pos / n);
        uint64_t base = pos - count * n;
        if (!doc.Read(base, uint32_t(count * n), buffer.data()))
            return result;
        // Appending it lets the piece's last block be compared with the block that follows it.
        std::memcpy(buffer.data() + count * n, after.data(), n);
        // Scans backwards, so the difference nearest start is found first. The result is the
        // earlier block, given from its end back to its start.
        for (uint64_t i = count; i-- > 0;) {
            const uint8_t* block = buffer.data() + i * n;
            if (Differs(block, block + n, n)) {
                result = {DiffStatus::Found, base + i * n + n, base + i * n};
                return result;
            }
        }
        std::memcpy(after.data(), buffer.data(), n);
        pos = base;
        if (!GoOn(progress, start - pos))
            return {DiffStatus::Aborted};
    }
    return result;
}

MpegWalkResult WalkMpegFrames(HexDoc& doc, uint64_t from, ProgressSink* progress)
{
    // Indexed by the top four bits of the third header byte, in kbit/s as the frame-length formula
    // below uses them; the entries 0 and -1 make the header bad.
    static const int kBitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                      112, 128, 160, 192, 224, 256, 320, -1};
    MpegWalkResult result;
    const uint64_t size = doc.GetSize();
    bool aborted = false;
    // Only the first frame is searched for from `from`; each later frame is expected where the
    // previous frame's length predicts.
    int64_t found = FindMpegSync(doc, from, progress, aborted);
    if (found < 0) {
        result.status = aborted ? MpegStatus::Aborted : MpegStatus::NoSync;
        return result;
    }
    uint64_t pos = uint64_t(found);
    bool predicted = false;
    uint64_t prediction = 0, previous = 0;
    for (;;) {
        if (pos + 4 > size) {
            result.status = MpegStatus::EndOfFile;
            return result;
        }
        // A frame found anywhere but at the predicted position is reported as a gap between the
        // two positions, with the previous frame as the anchor.
        if (predicted && pos != prediction) {
            result.status = MpegStatus::Gap;
            result.anchor = previous;
            result.cursor = pos;
            result.gapStart = std::min(pos, prediction);
            result.gapEnd = std::max(pos, prediction);
            return result;
        }
        uint8_t header[4];
        int bitrate = -1;
        // A failed read leaves the bitrate at -1, so it is reported as a bad header.
        if (doc.Read(pos, 4, header))
            bitrate = kBitrates[header[2] >> 4];
        if (bitrate <= 0) {
            result.status = MpegStatus::BadHeader;
            result.anchor = pos;
            result.cursor = pos + 4;
            return result;
        }
        // Frame length in bytes at 44100 Hz, plus the padding bit (bit 1 of the third byte).
        // Example: 128 kbit/s gives 128 * 144000 / 44100 = 417, or 418 with padding.
        uint64_t length = uint64_t(bitrate) * 144000 / 44100 + ((header[2] >> 1) & 1);
        previous = pos;
        prediction = pos + length;
        predicted = true;
        uint8_t sync[2];
        // When the predicted position starts with the sync bytes, the walk moves there. Otherwise
        // it searches from just past this frame's start, and the next pass reports the gap up to
        // what it finds.
        if (prediction + 2 <= size && doc.Read(prediction, 2, sync) && sync[0] == 0xFF &&
            sync[1] == 0xFB) {
            pos = prediction;
        } else {
            found = FindMpegSync(doc, pos + 1, progress, aborted);
            if (found < 0) {
                // Running out of sync bytes after a frame ends the walk as end of file, not as no
                // sync.
                result.status = aborted ? MpegStatus::Aborted : MpegStatus::EndOfFile;
                return result;
            }
            pos = uint64_t(found);
        }
        // Progress is measured from where the walk began.
        if (!GoOn(progress, pos - from)) {
            result.status = MpegStatus::Aborted;
            return result;
        }
    }
}

bool ReadPaletteColours(HexDoc& doc, uint64_t start, uint64_t end, std::vector<uint32_t>& colours)
{
    const uint64_t selected = end > start ? end - start : 0;
    const uint64_t size = doc.GetSize();
    // A selection of exactly 768 bytes is read as 256 three-byte entries, and anything else as
    // four-byte entries: 256 with no selection, otherwise selection / 4 up to 256. Example: 40
    // selected bytes give 10 entries.
    const uint64_t step = selected == 768 ? 3 : 4;
    uint64_t count = selected == 768 ? 256 : selected == 0 ? 256 : std::min<uint64_t>(selected / 4, 256);
    // The count is cut to the whole entries left in the document; with none left, the function
    // returns false.
    count = std::min(count, start < size ? (size - start) / step : 0);
    if (count == 0)
        return false;
    std::vector<uint8_t> bytes(count * step);
    if (!doc.Read(start, uint32_t(bytes.size()), bytes.data()))
        return false;
    // Cleared only after the read succeeds, so a failure leaves the caller's colours as they were.
    colours.clear();
    for (uint64_t j = 0; j < count; ++j) {
        const uint8_t* entry = &bytes[j * step];
        // The entry's first three bytes go to MakeRgb in reverse order; the fourth byte of a
        // four-byte entry is not used.
        colours.push_back(MakeRgb(entry[2], entry[1], entry[0]));
    }
    return true;
}

namespace {

// The bytes of the entry's size that the plan's data does not reach; with none, no cut.
void NoteMissing(FatSavePlan& plan)
{
    // An entry size of 0 gives no missing bytes.
    plan.missing = plan.entry.size > plan.length ? plan.entry.size - plan.length : 0;
    if (plan.missing == 0)
        plan.cut = FatSaveCut::None;
}

// The data of the file of `plan.entry`, cluster after cluster along its chain.
FatSaveStatus FollowChain(const FatVolume& volume, FatSavePlan& plan)
{
    const FatLayout& layout = volume.GetLayout();
    const uint64_t docSize = volume.GetDocument()->GetSize();
    // A size of 0 sets no limit, so the chain is followed to its end.
    const uint64_t wanted = plan.entry.size ? plan.entry.size : UINT64_MAX;
    // One mark per cluster of the volume catches a chain that comes back to a cluster it already
    // took. Without memory for the marks, nothing can be told.
    ClusterSet visited(layout.clusterCount);
    if (!visited.Reserve())
        return FatSaveStatus::CantTell;
    uint64_t cluster = plan.entry.firstCluster;
    // This cut stands when the loop ends on a cluster number that is not valid; NoteMissing clears
    // it when the whole size was read.
    plan.cut = FatSaveCut::ChainEnds;
    while (plan.length < wanted && volume.IsValidCluster(cluster)) {
        if (!visited.Add(cluster)) {
            plan.cut = FatSaveCut::ChainLoops;
            break;
        }
        const uint64_t at = volume.GetRegionOffset(kFatRegionData, cluster);
        if (at >= docSize) {
            plan.cut = FatSaveCut::DocumentEnd;
            break;
        }
        // The last cluster gives only the bytes that the size still needs, and the document's end
        // can cut it further.
        const uint64_t clusterTake = std::min<uint64_t>(layout.clusterBytes, wanted - plan.length);
        const uint64_t take = std::min(clusterTake, docSize - at);
        if (take < clusterTake)
            plan.cut = FatSaveCut::DocumentEnd;
        // Clusters that follow each other in the document extend the previous range: a cluster at
        // 0x4000 of 0x1000 bytes and the next one at 0x5000 make one range [0x4000, 0x6000).
        if (!plan.ranges.empty() && plan.ranges.back().end == at)
            plan.ranges.back().end += take;
        else
            plan.ranges.push_back({at, at + take});
        plan.length += take;
        // The top four bits of a FAT32 entry are not part of the cluster number.
        cluster = volume.ReadFatEntry(cluster) & (layout.type == 32 ? 0x0FFFFFFFu : 0xFFFFu);
    }
    if (plan.ranges.empty())
        return FatSaveStatus::Nothing;
    // The plan's offset is where the first cluster's data begins.
    plan.offset = plan.ranges.front().start;
    NoteMissing(plan);
    return FatSaveStatus::Ready;
}

} // namespace

FatSaveStatus PlanFatSave(FatVolume& volume, uint64_t cursor, FatSavePlan& plan)
{
    plan = FatSavePlan();
    if (!volume.IsValid())
        return FatSaveStatus::Nothing;
    HexDoc& doc = *volume.GetDocument();
    // Rounds the cursor down to the start of the directory entry it lies in; the mask needs kSize
    // to be a power of two.
    const uint64_t base = cursor & ~uint64_t(FatDirEntry::kSize - 1);
    uint8_t raw[FatDirEntry::kSize];
    if (!doc.Read(base, sizeof raw, raw))
        return FatSaveStatus::Nothing;
    plan.entry.Clear();
    plan.entry.Decode(raw, volume);
    if (!volume.IsValidCluster(plan.entry.firstCluster))
        return FatSaveStatus::Nothing;
    const uint64_t start = volume.GetRegionOffset(kFatRegionData, plan.entry.firstCluster);
    if (start >= doc.GetSize())
        return FatSaveStatus::Nothing;
    plan.name = SafeFileName(plan.entry.GetName());
    // A non-zero FAT entry for the first cluster means a chain to follow. A zero entry leaves only
    // the guess that the data lies in one run from the first cluster.
    if (volume.ReadFatEntry(plan.entry.firstCluster) != 0)
        return FollowChain(volume, plan);

    // The next entry with data of its own, within 99 entries.
    uint64_t next = 0;
    // Looks through up to 99 following entries for one that is not deleted, is not a long-name
    // entry and has a valid cluster; its data start bounds this file's data. A failed read ends
    // the search.
    for (int i = 1; i <= 99; ++i) {
        if (!doc.Read(base + uint64_t(i) * FatDirEntry::kSize, sizeof raw, raw))
            break;
        FatDirEntry other;
        other.Decode(raw, volume);
        if (raw[0] == FatDirEntry::kDeleted || other.attributes == FatDirEntry::kLongNameAttributes ||
            !volume.IsValidCluster(other.firstCluster))
            continue;
        next = volume.GetRegionOffset(kFatRegionData, other.firstCluster);
        break;
    }
    uint64_t length;
    // Example: start 0x8000, next file at 0xA000 and size 0x3000 give 0x2000 bytes taken and
    // 0x1000 missing. A next file at or before start sets no bound, and if the size is also 0 the
    // length cannot be told.
    if (next > start) {
        length = plan.entry.size ? std::min<uint64_t>(next - start, plan.entry.size) : next - start;
        plan.cut = FatSaveCut::NextFile;
    } else if (plan.entry.size) {
        length = plan.entry.size;
    } else {
        return FatSaveStatus::CantTell;
    }
    // Clipped at the document's end.
    if (length > doc.GetSize() - start) {
        length = doc.GetSize() - start;
        plan.cut = FatSaveCut::DocumentEnd;
    }
    plan.offset = start;
    plan.length = length;
    plan.ranges = {{plan.offset, plan.offset + plan.length}};
    NoteMissing(plan);
    return FatSaveStatus::Ready;
}

wxString FatSaveMessage(const FatSavePlan& plan)
{
    wxString text = wxString::Format("%" PRIu64 " bytes saved.", plan.length);
    if (plan.missing == 0)
        return text;
    const char* why = "";
    // None shares the text of a chain that ends.
    switch (plan.cut) {
    case FatSaveCut::None:
    case FatSaveCut::ChainEnds: why = "its cluster chain ends"; break;
    case FatSaveCut::ChainLoops: why = "its cluster chain runs into itself"; break;
    case FatSaveCut::NextFile: why = "it is deleted and the next file's data begins"; break;
    case FatSaveCut::DocumentEnd: why = "the document ends"; break;
    }
    return text + wxString::Format("\nThe file is %" PRIu64 " bytes long, but %s after %" PRIu64
                                   " bytes: %" PRIu64 " bytes are missing.",
                                   uint64_t(plan.entry.size), why, plan.length, plan.missing);
}

wxString SafeFileName(const wxString& name)
{
    wxString safe;
    for (wxUniChar c : name)
        safe += c == '/' || c < 0x20 || c == 0x7F ? wxUniChar('_') : c;
    // A name that is empty, "." or ".." gets a leading '_': ".." becomes "_..".
    if (safe.empty() || safe == "." || safe == "..")
        safe.Prepend("_");
    return safe;
}

bool FatTimeToLocal(const FatDateTime& time, time_t& result)
{
    if (!IsRealDate(time))
        return false;
    tm t = {};
    t.tm_year = time.year - 1900;
    t.tm_mon = time.month - 1;
    t.tm_mday = time.day;
    t.tm_hour = time.hour;
    t.tm_min = time.minute;
    t.tm_sec = time.second;
    // A value of -1 lets mktime decide whether daylight saving time applies, so the time is read
    // as the local clock showed it.
    t.tm_isdst = -1;
    result = mktime(&t);
    // A valid date from 1980 on cannot map to -1, so -1 here only means that mktime failed.
    return result != time_t(-1);
}

bool SetFileTimesFromEntry(const wxString& path, const FatDirEntry& entry)
{
    // utimensat takes the access time first and the modification time second. Flags of 0 follow a
    // symbolic link at the path.
    timespec times[2] = {EntryTime(entry.accessed), EntryTime(entry.modified)};
    return utimensat(AT_FDCWD, path.fn_str(), times, 0) == 0;
}

wxString CodePointsText(const std::vector<std::pair<uint32_t, uint32_t>>& ranges)
{
    wxString text;
    for (const auto& range : ranges) {
        // Ranges are inclusive. The counter is 64-bit, so a range ending at 0xFFFFFFFF still ends.
        for (uint64_t c = range.first; c <= range.second; ++c) {
            // Skips 0, the surrogates 0xD800 to 0xDFFF and values past 0x10FFFF, none of which are
            // characters.
            if (c != 0 && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF)
                text += wxUniChar(uint32_t(c));
        }
    }
    return text;
}

wxString HexDigits(const uint8_t* data, size_t length)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // Upper-case digits, high nibble first: the bytes 0x0A 0xFF give "0AFF".
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return wxString::FromAscii(text.c_str());
}
