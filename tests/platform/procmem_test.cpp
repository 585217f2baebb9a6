/*
 * Checks that the permission letters of a memory mapping turn into the program's protection
 * numbers, and that opening an impossible process fails with its error code.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cerrno>

#include "platform/procmem.h"

TEST(PageProtection, PermissionsMapToTheProgramsProtectionNumbers)
{
    // Write without read still counts as read-write, the shared flag in the fourth letter changes
    // nothing, and an empty string means no access.
    const std::pair<const char*, int32_t> cases[] = {
        {"---p", kPageNoAccess},         {"r--p", kPageReadOnly},
        {"rw-p", kPageReadWrite},        {"rw-s", kPageReadWrite},
        {"-w-p", kPageReadWrite},        {"--xp", kPageExecute},
        {"r-xp", kPageExecuteRead},      {"rwxp", kPageExecuteReadWrite},
        {"", kPageNoAccess},
    };
    for (const auto& [permissions, protection] : cases)
        EXPECT_EQ(PageProtectionOf(permissions), protection) << permissions;
}

TEST(ProcessMemory, OpeningAMissingProcessFailsWithItsCode)
{
    ProcessMemory memory;
    int error = 0;
    // INT_MAX is above any process id the test expects to exist, so Open fails and reports ENOENT
    // through error.
    EXPECT_FALSE(memory.Open(INT_MAX, false, error));
    EXPECT_EQ(error, ENOENT);
}
