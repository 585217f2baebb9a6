// Filling a multi-line text control straight through GTK. wxWidgets moves the caret to the end
// before each append, and GTK then lays the text out up to it again, which makes a text
// appended in many pieces cost several times one setting of the whole.
#pragma once

#include <cstddef>

class wxTextCtrl;

// Appends `length` bytes of UTF-8 at the end; the caret, the selection and the scroll
// position stay where they are.
void AppendToTextCtrl(wxTextCtrl& control, const char* text, size_t length);

