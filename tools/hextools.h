// The engines of the hex view's tool commands: adding to the 32-bit words of a range, the
// search for where the data changes, the walk over MPEG-1 audio frames, a palette taken from
// bytes, the range a FAT directory entry's file is saved from, and a FAT entry's times. The
// view only asks, calls these and shows what they return.
#pragma once

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "document/selection.h"
#include "formats/fatvolume.h"

class HexDoc;
class ProgressSink;

// ---- Add32 ----
enum class Add32Status { Done, ReadFailed, WriteRefused, Aborted };
struct Add32Result {
    Add32Status status = Add32Status::Done;
    uint64_t wordsChanged = 0;
};
// Adds `addend` (modulo 2^32) to every non-zero 32-bit word that lies whole inside
// [start, end), read and written in the document's byte order, in pieces of at most 1 MiB
// that make one undo step (HexDoc::UndoGroup), also when the run stops early; the view hears
// of the pieces together (HexDoc::ChangeBatch), and the progress is asked at least every 50 ms.
Add32Result AddToWords(HexDoc& doc, uint64_t start, uint64_t end, int32_t addend,
                       ProgressSink* progress = nullptr);

// ---- Difference search ----
enum class DiffStatus { Found, End, Aborted };
struct DiffResult {
    DiffStatus status = DiffStatus::End;
    uint64_t anchor = 0;
    uint64_t cursor = 0;
};
// The longest period compared.
constexpr uint64_t kMaxDiffPeriod = 1000;
// The next place after the selection [start, end) where the data changes: with nothing
// selected the first byte of another value than the one at `start`; otherwise the first
// block of the selection's size that differs from the one before it in more than half its
// bytes.
DiffResult FindNextDifference(HexDoc& doc, uint64_t start, uint64_t end,
                              ProgressSink* progress = nullptr);
// The same backward from `start`.
DiffResult FindPrevDifference(HexDoc& doc, uint64_t start, uint64_t end,
                              ProgressSink* progress = nullptr);

// ---- MPEG-1 Layer III frames ----
enum class MpegStatus { NoSync, EndOfFile, BadHeader, Gap, Aborted };
struct MpegWalkResult {
    MpegStatus status = MpegStatus::NoSync;
    // The selection: the bad header, or the last good header up to the misplaced one.
    uint64_t anchor = 0;
    uint64_t cursor = 0;
    // Gap: the bytes between the predicted and the found header, lower end first.
    uint64_t gapStart = 0;
    uint64_t gapEnd = 0;
};
// Walks frame headers (sync 0xFF 0xFB) from `from` while each one lies where the one before
// predicted it.
MpegWalkResult WalkMpegFrames(HexDoc& doc, uint64_t from, ProgressSink* progress = nullptr);

// ---- Palette from bytes ----
// The colours (0x00BBGGRR) of the bytes in [start, end): 768 bytes give 256 blue, green, red
// triples; otherwise 4-byte entries, up to 256 of them (256 with nothing selected), cut at
// the document's end. False when no entry can be formed or a read fails.
bool ReadPaletteColours(HexDoc& doc, uint64_t start, uint64_t end, std::vector<uint32_t>& colours);

// ---- FAT auto-save ----
enum class FatSaveStatus { Nothing, CantTell, Ready };
// What ends a file's data before its size is reached.
enum class FatSaveCut {
    None,
    ChainEnds,   // its cluster chain ends early
    ChainLoops,  // its cluster chain runs into itself
    NextFile,    // deleted: the next file's data begins
    DocumentEnd, // the document ends
};
struct FatSavePlan {
    FatDirEntry entry;
    // The file's data: document ranges in the file's order, `offset` the first one's start and
    // `length` their total.
    std::vector<ByteRange> ranges;
    uint64_t offset = 0;
    uint64_t length = 0;
    // The bytes of the entry's size that the data does not reach, and why.
    uint64_t missing = 0;
    FatSaveCut cut = FatSaveCut::None;
    wxString name; // safe to offer as a file name
};
// The file whose directory entry is at `cursor`. While its first cluster is in use, its data
// follows the cluster chain, up to the entry's size (to the chain's end for a size of 0) and
// the document's end. A free first cluster (a deleted file, whose chain is gone) has its data
// taken as contiguous from there up to the next file's first cluster, capped at the entry's
// size when that is not 0 and at the document's end.
FatSaveStatus PlanFatSave(FatVolume& volume, uint64_t cursor, FatSavePlan& plan);
// What the save of `plan` tells the user: the bytes saved, and when the entry's size is not
// reached, how many of its bytes are missing and why.
wxString FatSaveMessage(const FatSavePlan& plan);
// A name from a disk offered as a file name: "/", NUL and control characters become "_",
// and it is never empty, "." or "..".
wxString SafeFileName(const wxString& name);
// The instant of a FAT date and time taken as local time; false when it is no real date.
bool FatTimeToLocal(const FatDateTime& time, time_t& result);
// Sets the file's access and modification times from the entry (the creation time has no
// place here); a time that is no real date is left as it is. False when setting failed.
bool SetFileTimesFromEntry(const wxString& path, const FatDirEntry& entry);

// ---- Font code points ----
// Every code point of the inclusive ranges in order, without U+0000 and surrogates.
wxString CodePointsText(const std::vector<std::pair<uint32_t, uint32_t>>& ranges);

// ---- Copy sector ----
// The bytes as upper-case hexadecimal digits without separators.
wxString HexDigits(const uint8_t* data, size_t length);
