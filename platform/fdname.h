// What an open descriptor of this process refers to.
#pragma once

#include <string>

struct DescriptorName {
    std::string path;         // the file's path; empty when the descriptor names no file
    bool isEmptyFile = false; // a regular file of length 0
};

// Fails (with the errno value in `error`) for a descriptor that is not open.
bool GetDescriptorName(int fd, DescriptorName& name, int* error = nullptr);
