// What the file system records about one file: the facts its properties dialog shows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fileio.h"

struct FileStatus {
    FileKind kind = FileKind::Missing;
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1970
    int64_t accessed = 0;
    int64_t changed = 0;  // the last change of the file's status
    uint32_t mode = 0;    // permission bits with set-id and sticky bits
    uint32_t ownerId = 0;
    uint32_t groupId = 0;
    std::string ownerName; // empty when the id has no name
    std::string groupName;
};

// The status of `path`, symbolic links followed. False with `errorCode` set when it cannot
// be read.
bool ReadFileStatus(const wxString& path, FileStatus& status, int& errorCode);
