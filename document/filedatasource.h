// Sources over a file: one opened by path, and one over a descriptor that another process
// holds open.
#pragma once

#include "document/datasource.h"

class FileDataSource : public DataSource {
public:
    FileDataSource(const wxString& path, bool readOnly);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool ReadsScattered() const override { return true; }
    bool ReadScattered(uint64_t offset, const ReadPart* parts, size_t count) override;
    bool ReadConcurrently(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool Write(uint64_t offset, uint32_t size, const uint8_t* data) override;
    bool Flush() override;
    bool SetSize(uint64_t size) override;
    bool Reserve(uint64_t size) override;
    bool ReserveOverwrites(const std::vector<ByteRange>& ranges) override;
    void ShowProperties() override;
    wxString GetFileName() const override { return m_path; }
    bool IsWritable() const override;
    bool IsFile() const override { return true; }
    bool GetLength(uint64_t& length) const override;
    bool GetFileIdentity(FileIdentity& identity) const override;

    void MarkReplaced() override { m_bReplaced = true; }
    bool IsReplaced() const { return m_bReplaced; }
    // Whether the path still names the open file, which was not deleted in the meantime.
    bool StillNamesItsFile() const;
    // A read-only source over the file this one reads now, for what must go on reading it
    // once this source adopts a new file; nullptr with errno set when the descriptor cannot
    // be duplicated.
    FileDataSource* KeepOldFile() const;
    // Made by KeepOldFile: it reads a file that a save superseded.
    bool IsSuperseded() const { return m_bSuperseded; }
    // Reads from `fd` (the new file now at this path) from here on; the old descriptor closes.
    void AdoptFile(int fd);
    // This source's document was just written whole into the file it reads, `length` bytes:
    // the source is the file's own again, as after an in-place save. False when the file is
    // not that long.
    bool TakeWrittenContent(uint64_t length);
    // The file was found shorter than expected: something else cut it, so it is not written
    // in place again unless it adopts a new file.
    bool HasChangedUnderUs() const { return m_bChangedUnderUs; }
    // True while the file is as long as expected or longer; otherwise says so, once, and from
    // then on the source has changed under us.
    bool CheckLength();

protected:
    // For the foreign-descriptor source: no file yet, nothing opened.
    FileDataSource();
    ~FileDataSource() override;

    // What a read returned; a failed one may mean the file was cut short under us, which is
    // checked, and errno is kept for whoever reports the failure.
    bool Checked(bool read);
    // Sets the title and the full path from `path`.
    void SetPath(const wxString& path);

    wxString m_path;
    int m_fd = -1;
    // The length at open, moved along by our own resizes and by an adopted file.
    uint64_t m_nLengthAtOpen = 0;
    bool m_bReplaced = false;
    bool m_bChangedUnderUs = false;
    bool m_bSuperseded = false;
};

class ProcessFileDataSource : public FileDataSource {
public:
    // Reads the file that process `pid` holds open on descriptor `fd`, without ever moving
    // that process's file position.
    ProcessFileDataSource(int pid, int fd);

private:
    ~ProcessFileDataSource() override = default;
};
