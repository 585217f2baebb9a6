/*
 * Moves `text` to the front of the list and then trims the list; only the first equal entry is
 * removed, so duplicates already present stay.
 */
#include "settings/recenthistory.h"

void PushRecentEntry(wxArrayString& history, const wxString& text, int maximumCount)
{
    for (size_t i = 0; i < history.size(); ++i) {
        if (history[i] == text) {
            history.RemoveAt(i);
            break;
        }
    }
    history.Insert(text, 0);
    if (maximumCount > 0 && history.size() > static_cast<size_t>(maximumCount))
        history.RemoveAt(maximumCount, history.size() - maximumCount);
}
