/*
 * Scans the arguments gtest kept for "--name="; the first match wins and is read in base 10, so
 * text with no leading digits gives 0.
 */
#include "support/testoptions.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

uint64_t OptionValue(const char* name, uint64_t fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (const std::string& arg : testing::internal::GetArgvs())
        if (arg.compare(0, prefix.size(), prefix) == 0)
            return std::strtoull(arg.c_str() + prefix.size(), nullptr, 10);
    return fallback;
}
