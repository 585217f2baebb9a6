// The frame's byte tools over a document, without a window: the steps to the next and the
// previous binary character (a byte, or a 16-bit unit, outside the text characters), and the
// byte-order swap of a range in groups of 2 or 4.
#pragma once

#include <cstdint>

class HexDoc;

// Searches longer than this run under a progress display that can stop them.
constexpr uint64_t kQuietBinarySearch = 16u << 20;

enum class StepResult { Found, NotFound, Stopped };

// From `anchor`, past the character there (a byte, or in `unicode` mode a 16-bit unit read in
// `byteOrder`, 0 little-endian), the next binary character; `found` gets its first byte.
StepResult FindNextBinaryChar(HexDoc& doc, uint64_t anchor, bool unicode, int byteOrder,
                              uint64_t& found);
// The last binary byte before `anchor`.
StepResult FindPrevBinaryChar(HexDoc& doc, uint64_t anchor, uint64_t& found);

enum class SwapResult { Swapped, Empty, TooLarge, Refused, ReadFailed, Stopped };

// The most a swap takes: its new bytes are held in memory.
constexpr uint64_t kMaxSwapBytes = uint64_t(1) << 30;

// Reverses each whole group of `groupSize` bytes of [start, start + length) in place; the
// bytes after the last whole group stay. Written in pieces of up to 1 MiB that make one undo
// step, the view told of them together; more than one piece shows "Swapping..." under a
// progress display, whose stop keeps the pieces done, in that one step.
SwapResult SwapByteGroups(HexDoc& doc, uint64_t start, uint64_t length, int groupSize);
