// Page protections: how the bytes of a document may be reached, as the region list shows them,
// in the numbering of the Windows PAGE_* values that the rest of the program keeps. Process
// memory takes each mapping's; files and disks take read-write or read-only.
#pragma once

#include <cstdint>

constexpr int32_t kPageUnknown = 0; // none given yet
constexpr int32_t kPageNoAccess = 0x01;
constexpr int32_t kPageReadOnly = 0x02;
constexpr int32_t kPageReadWrite = 0x04;
constexpr int32_t kPageExecute = 0x10;
constexpr int32_t kPageExecuteRead = 0x20;
constexpr int32_t kPageExecuteReadWrite = 0x40;
