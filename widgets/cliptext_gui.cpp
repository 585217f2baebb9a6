/*
 * Places text on the clipboard, or on the primary selection, through the toolkit.
 */
#include "widgets/cliptext_gui.h"

#include <wx/clipbrd.h>

void PutTextOnClipboard(const wxString& text, bool primary)
{
    wxTheClipboard->UsePrimarySelection(primary);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
    // Later users get the ordinary clipboard again.
    wxTheClipboard->UsePrimarySelection(false);
}
