// The settings command: Alt+S in the view opens the dialog on the view's own settings; the
// view follows what OK writes and keeps its settings on Cancel.
#include <string>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "dialogs/recentchoice.h"
#include "dialogs/settingsdialog.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/paintrules.h"
#include "settings/settingslogic.h"
#include "support/modaldrive_gui.h"

namespace {

class SettingsCommandTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        Start({File("data.bin", std::string(0x100, 'a'))});
        m_view = m_frame->GetActiveHexWnd();
        ASSERT_NE(m_view, nullptr);
    }

    void PressAltS()
    {
        m_frame->Raise();
        wxUIActionSimulator().MouseMove(m_view->GetScreenRect().GetPosition() + wxPoint(5, 5));
        m_view->SetFocus();
        PumpEvents();
        wxUIActionSimulator().Char('S', wxMOD_ALT);
    }

    // Bytes per line 8, code page 437 and a red byte 0, then OK or Cancel.
    static void Change(SettingsDialog& dialog, int button)
    {
        dialog.GetLineBytesBox()->SetValue(8);
        dialog.GetCodePageBox()->SetValue("437");
        dialog.GetEntryList()->SetSelection(0);
        dialog.GetEntryEditBox()->SetValue("0 (255 0 0) - 128 (0 156 30)");
        ClickButton(&dialog, button);
    }

    // Pixels of the byte and text panes' first lines that blend text and background.
    int BlendedTextPixels()
    {
        wxBitmap bitmap;
        m_view->RenderToBitmap(bitmap);
        const wxImage image = bitmap.ConvertToImage();
        const ViewSettings& settings = m_view->State().GetSettings();
        int blended = 0;
        for (int pane : {1, 2}) {
            const DisplayPane& shown = m_view->GetPane(pane);
            wxRect lines(shown.m_contentLeft, m_view->State().LineToY(1), shown.m_contentWidth,
                         4 * m_view->State().GetLineHeight());
            blended += BlendedPixels(image, lines, ToColour(settings.clrEOBack0),
                                     ToColour(settings.clrEOText0));
        }
        return blended;
    }

    HexWnd* m_view = nullptr;
};

TEST_F(SettingsCommandTest, TheViewFollowsOk)
{
    DriveWhenShown<SettingsDialog> drive([](SettingsDialog& dialog) { Change(dialog, wxID_OK); });
    PressAltS();
    ASSERT_TRUE(
        WaitUntil([&] { return drive.shown && m_view->State().GetSettings().iLineBytes == 8; }));
    const ViewSettings& settings = m_view->State().GetSettings();
    EXPECT_EQ(settings.iCodePage, 437);
    EXPECT_EQ(m_view->GetFontState().GetCodePage(), 437);
    EXPECT_EQ(settings.palText.GetColour(0), MakeRgb(255, 0, 0));
    EXPECT_EQ(m_view->State().GetLineCount(), 0x100u / 8 + 1); // and the end's own line
    EXPECT_EQ(LastUsedViewSettings().iLineBytes, 8);
    EXPECT_EQ(LastUsedViewSettings().TextPalette, settings.TextPalette);
}

TEST_F(SettingsCommandTest, TheViewStaysOnCancel)
{
    const ViewSettings before = m_view->State().GetSettings();
    DriveWhenShown<SettingsDialog> drive(
        [](SettingsDialog& dialog) { Change(dialog, wxID_CANCEL); });
    PressAltS();
    ASSERT_TRUE(WaitUntil([&] { return drive.shown; }));
    const ViewSettings& settings = m_view->State().GetSettings();
    EXPECT_EQ(settings.iLineBytes, before.iLineBytes);
    EXPECT_EQ(settings.iCodePage, before.iCodePage);
    EXPECT_EQ(settings.TextPalette, before.TextPalette);
    EXPECT_EQ(settings.palText.GetColour(0), before.palText.GetColour(0));
    EXPECT_EQ(m_view->State().GetLineCount(), 0x100u / 16 + 1);
}

// The last-used record may already hold the quality chosen (another view's command left it
// there): the font is rebuilt because this view's own quality differs.
TEST_F(SettingsCommandTest, NonAntialiasedQualityRebuildsTheViewsFont)
{
    ViewSettings plain = m_view->State().GetSettings();
    plain.bEvenOddColors = true;
    plain.clrEOBack0 = plain.clrEOBack1 = MakeRgb(255, 255, 255);
    plain.clrEOText0 = plain.clrEOText1 = MakeRgb(0, 0, 0);
    plain.iFontQuality = 4;
    m_view->ApplySettings(plain);
    m_view->ApplyFont(m_view->GetFontState().GetFont());
    ASSERT_GT(BlendedTextPixels(), 0);
    LastUsedViewSettings().iFontQuality = 3;

    DriveWhenShown<SettingsDialog> drive([](SettingsDialog& dialog) {
        dialog.GetFontQualityChoice()->SetSelection(FontQualityChoice(3));
        ClickButton(&dialog, wxID_OK);
    });
    SendCommand(IDM_SETTINGS);
    ASSERT_TRUE(drive.shown);
    EXPECT_EQ(m_view->State().GetSettings().iFontQuality, 3);
    EXPECT_EQ(BlendedTextPixels(), 0);
}

} // namespace
