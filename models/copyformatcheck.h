// What the copy-format dialog reads from its boxes, and what its OK checks before the dialog
// ends: a record the renderings can work with.
#pragma once

#include <wx/string.h>

#include "models/copyformat.h"

// The leading decimal integer of a box's text, read as strtol reads it: blanks skipped, an
// optional sign, the digits up to the first other character; 0 when there are none. A number
// beyond the range of int gives the nearest end of that range, so the check refuses it.
int LeadingInteger(const wxString& text);

// What is wrong with the record, as the dialog says it; empty when it can be copied.
wxString CopyFormatProblem(const CopyFormat& format);
