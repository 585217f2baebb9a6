// The disassembly view in a real frame: what it lists for the active view's selection, a
// source that refuses reads, and a long listing filled in over idle cycles.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "formats/disasmlisting.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/doc_fixtures.h"
#include "views/disasmview.h"

namespace {

class DisasmViewTest : public FrameFixture {
protected:
    DisasmView* View() { return m_frame->GetDisasmView(); }
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }

    void StartShown(const std::string& bytes)
    {
        WriteSettings("bDisasmView=1\n");
        Start({File("code.bin", bytes)});
        ASSERT_NE(View(), nullptr);
        ASSERT_TRUE(WaitUntil([this] { return View()->GetHexWnd() == Active(); }));
    }

    // Shows a source whose second document starts 0x100 bytes into it.
    MemorySource* ShowRegions(const std::vector<uint8_t>& bytes)
    {
        MemorySource* source = MemorySource::Create(bytes);
        for (HexDoc* doc : source->GetDocs())
            delete doc;
        source->AddDoc(0, 0x100, "first");
        source->AddDoc(0x100, bytes.size() - 0x100, "second");
        EXPECT_TRUE(Active()->SetDataSource(source));
        EXPECT_TRUE(Active()->SetDocument(Active()->State().GetDocuments()[1]));
        return source;
    }

    // Selects and waits until the view holds its whole listing.
    wxString ListingOf(uint64_t anchor, uint64_t cursor)
    {
        Active()->Select(anchor, cursor, 0, 0, 0);
        EXPECT_TRUE(WaitUntil(
            [this] { return View()->GetPendingFlags() == 0 && !View()->IsFilling(); }));
        return View()->GetValue();
    }

    std::string Address(uint64_t offset)
    {
        wchar_t text[100];
        const int length = Active()->State().FormatAddress(offset, text, 100);
        return wxString(text, size_t(length)).ToStdString();
    }
};

} // namespace

// The listing's columns line up: its face draws every character as wide as any other.
TEST_F(DisasmViewTest, TheListingIsInAFaceOfFixedPitch)
{
    StartShown(std::string("\x90\xC3", 2));
    wxClientDC dc(View());
    dc.SetFont(View()->GetFont());
    EXPECT_EQ(dc.GetTextExtent("iiiiiiii").x, dc.GetTextExtent("WWWWWWWW").x);
    EXPECT_EQ(dc.GetTextExtent("[esi+0x10]").x, dc.GetTextExtent("mov   eax,").x);
}

TEST_F(DisasmViewTest, ToggledByItsMenuCommandOnTheRight)
{
    Start({File("code.bin")});
    ASSERT_EQ(View(), nullptr);
    SendCommand(IDM_VIEW_DISASM_VIEW);
    ASSERT_NE(View(), nullptr);
    wxAuiPaneInfo& pane = m_frame->GetDockingManager().GetPane(View());
    EXPECT_EQ(pane.name, "Disassembly");
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_TRUE(pane.IsShown());
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(IDM_VIEW_DISASM_VIEW));
    SendCommand(IDM_VIEW_DISASM_VIEW);
    EXPECT_FALSE(pane.IsShown());
    EXPECT_FALSE(GetAppSettings().bDisasmView);
}

TEST_F(DisasmViewTest, ListsTheSelectionWithTheViewsAddressesAndSourceTargets)
{
    StartShown("x");
    // push ebp; mov ebp, esp; call +0x10; nop; ret
    std::vector<uint8_t> bytes(0x200, 0x90);
    const uint8_t code[] = {0x55, 0x8B, 0xEC, 0xE8, 0x10, 0x00, 0x00, 0x00, 0x90, 0xC3};
    std::copy(std::begin(code), std::end(code), bytes.begin() + 0x120);
    ShowRegions(bytes);

    // The selection ends inside the call, which still shows whole; its target is a source
    // position, the lines' addresses the view's.
    EXPECT_EQ(ListingOf(0x21, 0x24), Address(0x21) + "  8B EC     mov ebp, esp\n" +
                                         Address(0x23) + "  E8 10 00..call 0x00000138\n");
    // No selection: the instruction at the cursor.
    EXPECT_EQ(ListingOf(0x29, 0x29), Address(0x29) + "  C3        ret\n");
    // The cursor at the end lists nothing and says nothing.
    EXPECT_EQ(ListingOf(0x100, 0x100), "");
}

TEST_F(DisasmViewTest, ASourceThatRefusesReadsSaysSo)
{
    StartShown("x");
    MemorySource* source = ShowRegions(std::vector<uint8_t>(0x200, 0x90));
    EXPECT_EQ(ListingOf(0, 4), Address(0) + "  90        nop\n" + Address(1) + "  90        nop\n" +
                                   Address(2) + "  90        nop\n" + Address(3) +
                                   "  90        nop\n");
    source->failReads = true;
    Active()->State().GetDocument()->ClearCache();
    EXPECT_EQ(ListingOf(0x10, 0x14), "Couldn't read from document.");
}

TEST_F(DisasmViewTest, ALongListingFillsInPiecesAndANewRefreshDropsTheRest)
{
    // One-byte instructions: inc, dec, push, pop of each register and nop.
    std::string bytes(0xFFFF, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 5 == 4 ? 0x90 : 0x40 + i % 0x20);
    StartShown(bytes);
    const wxString listing = ListingOf(0, 0xFFFF);
    const std::string expected = BuildDisasmListing(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bytes.size(), 0,
        kDisasmIgnoreNulls, [this](uint64_t offset, wchar_t* buffer, size_t size) {
            return Active()->State().FormatAddress(offset, buffer, size);
        });
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 0xFFFF);
    EXPECT_TRUE(listing.ToStdString() == expected);
    EXPECT_EQ(View()->GetPiecesShown(), 66);

    // A refresh while pieces are still to come starts over.
    Active()->Select(0, 0xFFF0, 0, 0, 0);
    View()->UpdateView();
    ASSERT_TRUE(View()->IsFilling());
    EXPECT_EQ(ListingOf(0, 2), Address(0) + "  40        inc eax\n" + Address(1) +
                                   "  41        inc ecx\n");
}
