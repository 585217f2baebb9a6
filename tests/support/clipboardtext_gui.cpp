/*
 * A lock file shared through flock keeps tests in different programs on one display from using the
 * clipboard at once. The readers fetch Unicode text from the clipboard or the primary selection,
 * and TakeClipboardText empties it afterwards.
 */
#include "support/clipboardtext_gui.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>

ClipboardTurn::ClipboardTurn()
{
    m_lock = open("/tmp/ohex-clipboard-guitest.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    EXPECT_GE(m_lock, 0);
    if (m_lock >= 0) {
        // LOCK_EX blocks until another program's ClipboardTurn has unlocked or closed the same
        // file.
        EXPECT_EQ(flock(m_lock, LOCK_EX), 0);
    }
}

ClipboardTurn::~ClipboardTurn()
{
    if (m_lock >= 0) {
        flock(m_lock, LOCK_UN);
        close(m_lock);
    }
}

wxString ClipboardText()
{
    wxClipboardLocker locker;
    wxTextDataObject text;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
        !wxTheClipboard->GetData(text))
        return "<none>";
    return text.GetText();
}

wxString TakeClipboardText(bool primary)
{
    wxTheClipboard->UsePrimarySelection(primary);
    const wxString text = ClipboardText();
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    // Switched back to the regular clipboard so later calls do not read the selection.
    wxTheClipboard->UsePrimarySelection(false);
    return text;
}
