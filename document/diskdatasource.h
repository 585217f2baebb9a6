// A raw disk, partition or volume, or a disk-image file, read and written in whole sectors.
// A device that cannot be read as sectors is taken for an audio CD: then the source reads
// 2352-byte audio frames and offers one document per track.
#pragma once

#include <memory>
#include <vector>

#include "document/datasource.h"
#include "platform/sectordevice.h"

class CdAudioDrive;

class DiskDataSource : public DataSource {
public:
    DiskDataSource(const wxString& devicePath, bool readOnly);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool Write(uint64_t offset, uint32_t size, const uint8_t* data) override;
    bool Flush() override;
    bool GetFileIdentity(FileIdentity& identity) const override;
    void ForgetCachedBytes() override;

    bool IsCdAudio() const { return m_bCdAudio; }

private:
    ~DiskDataSource() override;

    void OpenCdAudio(const wxString& devicePath);
    // Makes the sector buffer hold the sector that contains `offset`; false with `error` set.
    bool LoadSector(uint64_t offset, int& error);
    // Reads the sector that contains `offset` from the device itself, for a write that keeps
    // the rest of it: bytes kept from before may be older than what another source wrote.
    bool LoadSectorFresh(uint64_t offset, int& error);
    // How much of the sector at `sectorStart` the image holds: an image file can end inside
    // its last sector.
    uint32_t SectorBytes(uint64_t sectorStart) const;
    // Writes the sector buffer back as the sector at `sectorStart`.
    bool WriteLoadedSector(uint64_t sectorStart, int line);
    void ReportWriteFailure(int line, int error);

    static constexpr uint64_t kNoSector = ~uint64_t(0);

    SectorDevice m_device;
    FileIdentity m_identity;
    uint64_t m_nLength = 0;
    std::vector<uint8_t> m_sector;
    uint64_t m_nLoadedSector = kNoSector;
    bool m_bCdAudio = false;
    std::unique_ptr<CdAudioDrive> m_cd;
};
