// The text of a message box made to fit a screen: an overlong run without blanks (a path,
// say) is shortened in the middle, and lines are wrapped. Display-free.
#pragma once

#include <wx/string.h>

// Runs of more characters than this without a blank are shortened in the middle.
constexpr size_t kMessageMaxRun = 300;
// Lines are wrapped to at most this many characters.
constexpr size_t kMessageLineWidth = 100;

// `text` with every run longer than kMessageMaxRun cut to its start, an ellipsis and its
// end, and every line longer than kMessageLineWidth broken at its last blank within the
// width, or at the width when it has none there. Short texts come back unchanged.
wxString FitMessageText(const wxString& text);
