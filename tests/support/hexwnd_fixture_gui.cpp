/*
 * Implements the hex-view fixture. RecordingOwner appends each report and each deletion
 * announcement to vectors that tests search with Find and AnyWith. HexWndFixture builds a shown
 * frame with a view over a patterned temporary file in SetUp and restores the shared view settings
 * and insert mode in TearDown. Helpers that change the window pump the event loop before
 * returning, so their effects have landed before a test checks them.
 */
#include "support/hexwnd_fixture_gui.h"

#include <wx/event.h>

#include "app/waituntil.h"
#include "dialogs/dialogviewprompts.h"
#include "document/hexdoc.h"
#include "settings/appsettings.h"
#include "settings/viewsettings.h"
#include "support/guiutil_gui.h"

void RecordingOwner::UpdateViews(HexWnd* view, int changeFlags)
{
    // flags and views grow together, so index i of both describes the same report.
    flags.push_back(changeFlags);
    views.push_back(view);
}

void RecordingOwner::DocumentsClosing(HexWnd*, const std::vector<HexDoc*>& docs)
{
    closings.push_back(docs);
    // Sizes are read now, while the documents still stand; one entry per document, so closingSizes
    // runs flat across all closings.
    for (HexDoc* doc : docs)
        closingSizes.push_back(doc->GetSize());
}

int RecordingOwner::Find(int bits, size_t from) const
{
    // Find needs every bit and AnyWith just one: bits 0b110 against a report of 0b010 fails Find
    // but passes AnyWith. A `from` past the end gives -1 or false.
    for (size_t i = from; i < flags.size(); ++i)
        if ((flags[i] & bits) == bits)
            return int(i);
    return -1;
}

bool RecordingOwner::AnyWith(int bits, size_t from) const
{
    for (size_t i = from; i < flags.size(); ++i)
        if (flags[i] & bits)
            return true;
    return false;
}

void RecordingOwner::Clear()
{
    flags.clear();
    views.clear();
    closings.clear();
    closingSizes.clear();
}

std::vector<uint8_t> TestPattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

void HexWndFixture::SetUp()
{
    // Taken before any view exists, so TearDown can undo what the test's views left behind.
    m_savedSettings = LastUsedViewSettings();
    m_savedInsertMode = GetAppSettings().bInsertMode;
    m_fileBytes = TestPattern(kFileSize);
    m_filePath = MakeFile("data.bin", m_fileBytes);
    // The view's questions come up as the program's dialogs, as under the main frame.
    InstallDialogViewPrompts();
    m_frame = new wxFrame(nullptr, wxID_ANY, "HexWnd test", wxDefaultPosition, wxSize(800, 600));
    m_view = new HexWnd(m_frame, &owner);
    m_frame->Show();
    PumpEvents();
    // A failed assertion here skips the test body, but TearDown still runs and destroys the frame.
    ASSERT_TRUE(m_view->IsCreated());
    ASSERT_TRUE(m_view->OpenFile(wxString::FromUTF8(m_filePath), false));
    PumpEvents();
    // Reports from opening the file are dropped so a test sees only its own.
    owner.Clear();
}

void HexWndFixture::TearDown()
{
    if (m_frame)
        CloseFrame();
    // A closing view leaves its settings behind for the next; the next test starts afresh.
    LastUsedViewSettings() = m_savedSettings;
    GetAppSettings().bInsertMode = m_savedInsertMode;
}

std::vector<uint8_t> HexWndFixture::DocBytes(uint64_t offset, uint32_t length)
{
    std::vector<uint8_t> bytes(length);
    EXPECT_TRUE(Doc()->Read(offset, length, bytes.data()));
    return bytes;
}

std::string HexWndFixture::MakeFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = folder.File(name);
    WriteWholeFile(path, bytes);
    return path;
}

HexWnd* HexWndFixture::MakeView()
{
    // The frame sizes only its first child; left at its default size, the second would be
    // too small for its own scroll bars, which GTK refuses.
    auto* view = new HexWnd(m_frame, &owner);
    // Takes the first view's size, which the frame has set.
    view->SetSize(m_view->GetSize());
    return view;
}

bool HexWndFixture::ResizeFrameClient(const wxSize& size)
{
    m_frame->SetClientSize(size);
    // All four must hold, since wx takes the new size at once while GTK lays out only after the X
    // server answers.
    const bool arrived = WaitUntil([&] {
        return m_frame->GetClientSize() == size && m_view->GetSize() == size &&
               IsLaidOut(m_frame) && IsLaidOut(m_view);
    });
    PumpEvents();
    return arrived;
}

void HexWndFixture::PostCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_view);
    // QueueEvent takes ownership of a heap copy, hence Clone; the command is delivered during
    // PumpEvents, not inside this call.
    m_view->GetEventHandler()->QueueEvent(event.Clone());
    PumpEvents();
}

void HexWndFixture::CloseFrame()
{
    // Destroy defers deletion; the pointers are cleared at once so Doc() returns null and TearDown
    // skips this, and pumping lets the deletion happen.
    m_frame->Destroy();
    m_frame = nullptr;
    m_view = nullptr;
    PumpEvents();
}
