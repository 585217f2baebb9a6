// Audio CD access: the table of contents and raw 2352-byte audio frames by block address.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

constexpr uint32_t kCdFrameSize = 2352;

struct CdTableOfContents {
    int firstTrack = 0;
    int lastTrack = 0;
    // The start block of each track from the first to the last, then the lead-out's.
    std::vector<uint32_t> startBlocks;
};

class CdAudioDrive {
public:
    virtual ~CdAudioDrive() = default;
    virtual bool ReadTableOfContents(CdTableOfContents& toc, int& error) = 0;
    // Reads one frame of kCdFrameSize bytes at logical block `block`.
    virtual bool ReadFrame(uint32_t block, uint8_t* frame, int& error) = 0;
};

// Opens the CD drive at `path`; nullptr with `error` set when it cannot be opened or is no CD
// drive.
std::unique_ptr<CdAudioDrive> OpenCdAudioDrive(const wxString& path, int& error);

// Tests put a fake drive in place of every real one; an empty function restores the real ones.
using CdAudioOpener = std::function<std::unique_ptr<CdAudioDrive>(const wxString& path, int& error)>;
void SetCdAudioOpener(CdAudioOpener opener);
