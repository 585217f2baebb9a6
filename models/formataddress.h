// The address text that the hex view shows for an offset, as its settings ask: relative to
// the document or absolute in the source, grouped or plain, in the address base.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

class ViewSettings;

// Writes the address of `offset` with a terminator and returns its length; without a buffer
// returns the length it would write. `docStart` is the document's start in its source (0
// without a document). Grouped digits in a base that has no grouping give "??". Plain digits
// that do not fit the buffer give 0 and write nothing.
int FormatAddress(const ViewSettings& settings, uint64_t docStart, uint64_t offset,
                  wchar_t* buffer, size_t bufferSize);
wxString FormatAddress(const ViewSettings& settings, uint64_t docStart, uint64_t offset);
