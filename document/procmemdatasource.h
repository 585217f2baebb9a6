// The memory of a running process (or of this one), addressed by virtual address, with one
// document per module, one for the heap and one per other committed region.
#pragma once

#include <string>
#include <vector>

#include "document/datasource.h"
#include "platform/procmem.h"

struct MapRecord;

class ProcMemDataSource : public DataSource {
public:
    // A process id below 1 means this process.
    ProcMemDataSource(int processId, const wxString& name, bool readOnly);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool Write(uint64_t offset, uint32_t size, const uint8_t* data) override;
    // Prints a summary of the regions to the debug console.
    void ShowProperties() override;
    bool IsProcessMemory() const override { return true; }

    int GetProcessId() const { return m_nProcessId; }
    bool IsOwnProcess() const { return m_bOwnProcess; }

private:
    ~ProcMemDataSource() override = default;

    void AddModules(const std::vector<MapRecord>& records);
    void AddHeaps(const std::vector<MapRecord>& records);
    void AddRegions(const std::vector<MapRecord>& records);

    bool m_bOwnProcess = false;
    int m_nProcessId = 0;
    ProcessMemory m_memory;
};
