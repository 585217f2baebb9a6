// A process's memory map and name as the proc file system gives them, read from fixture
// files under a root passed in. The input is the maps file; its first line is also the comm
// file.
#include <vector>

#include "platform/procfs.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string maps(reinterpret_cast<const char*>(data), size);
    const std::string root = FuzzFolder() + "/proc";
    WriteFixture(root + "/42/maps", maps);
    WriteFixture(root + "/42/comm", maps.substr(0, maps.find('\n')));

    const ProcFs procFs(root);
    std::vector<MapRecord> records;
    int error = 0;
    FUZZ_CHECK(procFs.ReadMaps(42, records, &error));
    size_t lines = 0;
    for (size_t start = 0; start < maps.size(); start = maps.find('\n', start) + 1) {
        ++lines;
        if (maps.find('\n', start) == std::string::npos)
            break;
    }
    FUZZ_CHECK(records.size() <= lines);
    for (const MapRecord& record : records)
        FUZZ_CHECK(record.start <= record.end && record.permissions.size() == 4);
    std::string name;
    FUZZ_CHECK(procFs.ReadComm(42, name, &error));
    FUZZ_CHECK(!procFs.ReadMaps(43, records, &error));
    return 0;
}
