// A hex view in a real top-level window over a temporary file, with an owner that records
// everything the view reports, and helpers to drive the view and read its state back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "hexview/hexwnd.h"
#include "hexview/hexwndowner.h"
#include "settings/viewsettings.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

// Bytes whose value is the low byte of offset x 7 + 3.
std::vector<uint8_t> TestPattern(size_t size);

class RecordingOwner : public HexWndOwner {
public:
    void UpdateViews(HexWnd* view, int changeFlags) override;
    void DocumentsClosing(HexWnd* view, const std::vector<HexDoc*>& docs) override;
    ClipboardManager* GetViewClipboard() override { return clipboard; }

    // The position of the first report from `from` on that holds every bit of `bits`, or -1.
    int Find(int bits, size_t from = 0) const;
    // Whether some report from `from` on holds any bit of `bits`.
    bool AnyWith(int bits, size_t from = 0) const;
    void Clear();

    std::vector<int> flags;               // every set of ChangeFlags, in order
    std::vector<HexWnd*> views;           // the view of each report
    std::vector<std::vector<HexDoc*>> closings; // each announced deletion
    // What each announced document's size read at the announcement: it still stood.
    std::vector<uint64_t> closingSizes;
    // What the views' edit commands use; none unless a test sets one.
    ClipboardManager* clipboard = nullptr;
};

class HexWndFixture : public ::testing::Test {
protected:
    static constexpr size_t kFileSize = 0x10000;

    // A shown frame holding a view that shows the temporary file, writable.
    void SetUp() override;
    // Destroys the frame (and with it the view) unless a test did.
    void TearDown() override;

    HexWnd* View() const { return m_view; }
    HexDoc* Doc() const { return m_view ? m_view->State().GetDocument() : nullptr; }
    wxFrame* Frame() const { return m_frame; }
    const std::string& FilePath() const { return m_filePath; }
    const std::vector<uint8_t>& FileBytes() const { return m_fileBytes; }

    // The document's bytes there, read back.
    std::vector<uint8_t> DocBytes(uint64_t offset, uint32_t length);
    // A file in the test's folder.
    std::string MakeFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // A second view in the same frame, reporting to the same owner, showing nothing.
    HexWnd* MakeView();
    // Gives the frame that client size and waits until the toolkit has laid the frame and the
    // view, which fills it, out at that size: the X server answers a resize in its own time.
    // False if it never came.
    bool ResizeFrameClient(const wxSize& size);
    // Sends a menu command to the view and lets the event loop deliver it.
    void PostCommand(int id);
    // Destroys the frame with its views and lets the toolkit finish.
    void CloseFrame();

    RecordingOwner owner;
    ScriptedPrompts prompts;
    TempFolder folder;

private:
    wxFrame* m_frame = nullptr;
    HexWnd* m_view = nullptr;
    std::string m_filePath;
    std::vector<uint8_t> m_fileBytes;
    ViewSettings m_savedSettings;
    bool m_savedInsertMode = true;
};
