/*
 * GUI tests that drive a HexWnd inside the fixture's frame: they open sources, switch documents,
 * edit, scroll, resize and restyle, then check the view's state together with what the fixture
 * records. `owner` collects the change-flag entries the view reports, plus the document batches it
 * announces before closing them; `prompts` collects the messages it shows. Most tests call
 * `owner.Clear()` right before the step under test, so that only that step's reports are compared.
 * `LastUsedViewSettings()` is process-wide state that `MakeView` and closing both touch. Tests
 * that change it save it first and restore it, so that it cannot leak into later tests.
 */
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "settings/viewsettings.h"
#include "support/guiutil_gui.h"
#include "support/hexwnd_fixture_gui.h"
#include "toolkit/fontface_gui.h"

namespace {

using HexWndTest = HexWndFixture;

// A source of three documents of 0x4000 bytes each over one buffer.
MemorySource* ThreeRegionSource()
{
    // The default documents from Create are deleted before AddDoc, so the source ends with exactly
    // regions A, B and C. The reference from Create goes to the caller, which releases it or keeps
    // it until the view lets go.
    MemorySource* source = MemorySource::Create(TestPattern(0xC000));
    for (HexDoc* doc : source->GetDocs())
        delete doc; // the whole-buffer document is not wanted here
    source->AddDoc(0x0000, 0x4000, "A");
    source->AddDoc(0x4000, 0x4000, "B");
    source->AddDoc(0x8000, 0x4000, "C");
    return source;
}

TEST_F(HexWndTest, ShowsTheOpenedFile)
{
    // Before each test the fixture opens data.bin writable; its document points back at the view,
    // and pane 1 is active.
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->GetSize(), kFileSize);
    EXPECT_EQ(View()->GetTitle(), "data.bin");
    EXPECT_TRUE(View()->IsSourceOpen());
    EXPECT_FALSE(View()->State().IsReadOnly());
    EXPECT_EQ(Doc()->GetView(), View());
    EXPECT_EQ(View()->State().GetActivePane(), 1);
    EXPECT_EQ(View()->GetName(), "HexWnd");
    // wxWANTS_CHARS lets the window receive keys such as Tab and arrows, and wxBG_STYLE_PAINT
    // leaves all background drawing to the paint handler.
    EXPECT_TRUE(View()->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(View()->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_GT(View()->State().GetVisibleLines(), 1);
}

// The background follows the settings: the first even/odd colour when those are on.
TEST_F(HexWndTest, TakesItsBackgroundFromTheSettings)
{
    // MakeView reads the shared settings, so they are set just before it and restored just after
    // it.
    ViewSettings saved = LastUsedViewSettings();
    LastUsedViewSettings().bEvenOddColors = true;
    LastUsedViewSettings().clrEOBack0 = MakeRgb(200, 40, 90);
    HexWnd* view = MakeView();
    LastUsedViewSettings() = saved;
    EXPECT_EQ(view->GetBackgroundColour(), wxColour(200, 40, 90));
    // The fixture's view was made before the change, so it keeps the default black.
    EXPECT_EQ(View()->GetBackgroundColour(), wxColour(0, 0, 0));
}

// No source switches its access mode in place; the frame reopens instead.
TEST_F(HexWndTest, ToggleReadOnlyLeavesTheDocumentAsItWas)
{
    // ToggleReadOnly reports false and the state stays writable.
    EXPECT_FALSE(View()->ToggleReadOnly());
    EXPECT_FALSE(View()->State().IsReadOnly());
}

TEST_F(HexWndTest, AViewWithoutSourceShowsNothing)
{
    // A view made without any source is read-only, has size 0 and refuses a null source.
    HexWnd* view = MakeView();
    EXPECT_EQ(view->GetTitle(), "[No file]");
    EXPECT_TRUE(view->State().IsReadOnly());
    EXPECT_EQ(view->State().GetDocSize(), 0u);
    EXPECT_FALSE(view->IsSourceOpen());
    EXPECT_FALSE(view->SetDataSource(nullptr));
    EXPECT_FALSE(view->ToggleReadOnly());
}

// Every kind of source that a test can make opens, shows its first document and replaces
// what the view showed before, whose documents are announced while they still stand.
TEST_F(HexWndTest, OpensEverySourceKind)
{
    // Eight 512-byte sectors are written to a temporary file, so OpenDrive has a real path to
    // open.
    std::string image = MakeFile("disk.img", TestPattern(8 * 512));
    struct Case {
        const char* name;
        std::function<bool(HexWnd*)> open;
        // Own memory varies from run to run, so its size is not checked.
        int64_t size; // -1: any
    };
    const Case cases[] = {
        {"file", [&](HexWnd* v) { return v->OpenFile(wxString::FromUTF8(FilePath()), true); },
         int64_t(kFileSize)},
        {"disk image", [&](HexWnd* v) { return v->OpenDrive(wxString::FromUTF8(image), true); },
         8 * 512},
        {"own memory", [](HexWnd* v) { return v->OpenProcess(0, "self", true); }, -1},
        {"new document", [](HexWnd* v) { return v->NewDocument(); }, 0},
        {"cached file", [&](HexWnd* v) { return v->OpenCachedFile(wxString::FromUTF8(FilePath())); },
         int64_t(kFileSize)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of documents held before the open is what the single closing batch must
        // contain.
        size_t before = View()->State().GetDocuments().size();
        // Clearing here limits the flags and closings checked below to this one open.
        owner.Clear();
        ASSERT_TRUE(c.open(View()));
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(Doc(), View()->State().GetDocuments().front());
        if (c.size >= 0) {
            EXPECT_EQ(Doc()->GetSize(), uint64_t(c.size));
        }
        EXPECT_NE(owner.Find(CF_DOCUMENT | CF_DATA | CF_DOC_SIZE), -1);
        // Exactly one batch is announced per open, and it holds every document of the previous
        // source.
        ASSERT_EQ(owner.closings.size(), 1u);
        EXPECT_EQ(owner.closings[0].size(), before);
        EXPECT_EQ(View()->State().GetCurrentState(), 0);
    }
    // None of the five opens shows a prompt.
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(HexWndTest, OwnMemoryIsListedByRegion)
{
    // Pid 0 with "self" opens this test process; its title carries the real pid, and each region
    // becomes a document bound to the view.
    ASSERT_TRUE(View()->OpenProcess(0, "self", true));
    EXPECT_GT(View()->State().GetDocuments().size(), 1u);
    EXPECT_TRUE(View()->GetTitle().Contains(wxString::Format("(PID %d)", int(getpid()))));
    for (HexDoc* doc : View()->State().GetDocuments())
        EXPECT_EQ(doc->GetView(), View());
}

TEST_F(HexWndTest, AFailedOpenKeepsWhatWasShown)
{
    // A missing file leaves the shown document and title untouched, announces no closings and
    // shows one message.
    HexDoc* shown = Doc();
    EXPECT_FALSE(View()->OpenFile(wxString::FromUTF8(folder.File("missing.bin")), true));
    EXPECT_EQ(Doc(), shown);
    EXPECT_EQ(View()->GetTitle(), "data.bin");
    EXPECT_TRUE(owner.closings.empty());
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
}

TEST_F(HexWndTest, VectorMemorySaysItIsNotBuiltIn)
{
    HexDoc* shown = Doc();
    // The call fails with one fixed prompt, and the document stays as it was.
    EXPECT_FALSE(View()->OpenVectorMemory("anything"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "KV-3 vector memory support disabled in this build.");
    EXPECT_EQ(prompts.shown[0].caption, "O. Hex");
    EXPECT_EQ(Doc(), shown);
}

// A foreign source keeps the reference its owner holds; the view's own goes when it lets go.
TEST_F(HexWndTest, AttachedSourceKeepsItsOwnersReference)
{
    // Once NewDocument replaces this source, the view deletes its three documents and drops only
    // its own reference, so the count of 1 left is the one from Create, which is released at the
    // end.
    MemorySource* source = ThreeRegionSource();
    ASSERT_TRUE(View()->AttachSource(source));
    EXPECT_EQ(View()->State().GetDocuments().size(), 3u);
    EXPECT_EQ(View()->GetTitle(), "memory");
    ASSERT_TRUE(View()->NewDocument());
    EXPECT_TRUE(source->GetDocs().empty());
    EXPECT_EQ(source->GetRefCount(), 1);
    source->Release();
}

// Each view deletes the documents of the source it lets go of, so one source is never shown
// by two views.
TEST_F(HexWndTest, ASourceShownByAnotherViewIsRefused)
{
    // The fixture's source is already shown by View(), so this second view must refuse it.
    HexWnd* other = MakeView();
    DataSource* source = View()->State().GetSource();
    int refs = source->GetRefCount();
    EXPECT_FALSE(other->AttachSource(source));
    // The extra reference handed to SetDataSource is given up on refusal, so the count returns to
    // the value it had before.
    source->AddRef();
    EXPECT_FALSE(other->SetDataSource(source));
    EXPECT_EQ(source->GetRefCount(), refs);
    EXPECT_EQ(other->State().GetDocument(), nullptr);
    EXPECT_EQ(Doc()->GetView(), View());
}

TEST_F(HexWndTest, SwitchingDocumentsRestoresEachOnesState)
{
    MemorySource* source = ThreeRegionSource();
    ASSERT_TRUE(View()->AttachSource(source));
    // Releasing right after attaching leaves the view's reference as the one that keeps the source
    // alive.
    source->Release();
    std::vector<HexDoc*> docs = View()->State().GetDocuments();
    HexDoc* a = docs[0];
    HexDoc* b = docs[1];

    View()->SetSelection(0x100, 0x250, 2, 0);
    ASSERT_TRUE(View()->ScrollTo(200, -1));
    owner.Clear();

    // B has no stored state yet, so cursor, anchor and top line start at 0.
    ASSERT_TRUE(View()->SetDocument(b));
    EXPECT_EQ(View()->State().GetDocument(), b);
    EXPECT_EQ(View()->State().GetCursor(), 0u);
    EXPECT_EQ(View()->State().GetAnchor(), 0u);
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
    EXPECT_EQ(View()->State().GetActivePane(), 2); // a new entry keeps the pane
    int shown = owner.Find(CF_DOCUMENT | CF_DATA | CF_DOC_SIZE);
    ASSERT_NE(shown, -1);
    EXPECT_EQ(owner.flags[size_t(shown)], 76);
    // The document first, then the selection and the scroll that restore its state.
    EXPECT_GT(owner.Find(CF_SELECTION), shown);
    EXPECT_GT(owner.Find(CF_SCROLLED), shown);

    View()->SetSelection(0x30, 0x10, 3, 0);
    ASSERT_TRUE(View()->ScrollTo(7, -1));
    owner.Clear();
    // Back on A, its stored selection, pane and top line return. Here the document bit comes in
    // the same entry as the data and size bits.
    ASSERT_TRUE(View()->SetDocument(a));
    EXPECT_EQ(View()->State().GetAnchor(), 0x100u);
    EXPECT_EQ(View()->State().GetCursor(), 0x250u);
    EXPECT_EQ(View()->State().GetActivePane(), 2);
    EXPECT_EQ(View()->State().GetTopLine(), 200u);
    EXPECT_EQ(owner.Find(CF_DOCUMENT), owner.Find(CF_DATA | CF_DOC_SIZE));

    // B's own later state (anchor 0x30, cursor 0x10, pane 3, top 7) was stored in turn.
    ASSERT_TRUE(View()->SetDocument(b));
    EXPECT_EQ(View()->State().GetAnchor(), 0x30u);
    EXPECT_EQ(View()->State().GetCursor(), 0x10u);
    EXPECT_EQ(View()->State().GetActivePane(), 3);
    EXPECT_EQ(View()->State().GetTopLine(), 7u);
    // Only A and B were visited, so only those two states exist.
    EXPECT_EQ(View()->State().GetDocStates().size(), 2u);
}

// The top byte a layout keeps is the shown document's: the offset that stood at the top of a
// longer document shown before never moves a layout that follows, even one where the shown
// document no longer fits.
TEST_F(HexWndTest, ALayoutAfterSwitchingDocumentsKeepsTheShownTopLine)
{
    MemorySource* source = MemorySource::Create(TestPattern(0x4040));
    for (HexDoc* doc : source->GetDocs())
        delete doc;
    source->AddDoc(0, 0x4000, "long");
    source->AddDoc(0x4000, 64, "short");
    ASSERT_TRUE(View()->AttachSource(source));
    source->Release();
    HexDoc* longDoc = View()->State().GetDocuments()[0];
    HexDoc* shortDoc = View()->State().GetDocuments()[1];
    // The settings and client size are kept so that every case starts from the same layout.
    const ViewSettings settings = View()->State().GetSettings();
    const wxSize size = Frame()->GetClientSize();

    struct Case {
        const char* name;
        std::function<void()> relayout;
    };
    const Case cases[] = {
        {"a byte a line",
         [&] {
             ViewSettings oneByte = settings;
             oneByte.iLineBytes = 1;
             View()->ApplySettings(oneByte);
         }},
        {"two lines high",
         [&] {
             // Four line heights minus the ruler leave fewer than five visible lines.
             ASSERT_TRUE(ResizeFrameClient(wxSize(size.x, 4 * View()->State().GetLineHeight())));
             ASSERT_LT(View()->State().GetVisibleLines(), 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the layout, scrolls the long document to 200 and switches to the short
        // one. A relayout must not bring back the long document's top offset.
        View()->ApplySettings(settings);
        ASSERT_TRUE(ResizeFrameClient(size));
        ASSERT_TRUE(View()->SetDocument(longDoc));
        View()->ScrollTo(200, -1);
        ASSERT_EQ(View()->State().GetTopLine(), 200u);
        ASSERT_TRUE(View()->SetDocument(shortDoc));
        ASSERT_EQ(View()->State().GetTopLine(), 0u);
        c.relayout();
        EXPECT_EQ(View()->State().GetTopLine(), 0u);
    }
}

// A new document starts at its own top: growing it does not scroll to where the file shown
// before was.
TEST_F(HexWndTest, ANewDocumentGrowsFromItsOwnTop)
{
    ASSERT_TRUE(View()->ScrollTo(200, -1));
    ASSERT_TRUE(View()->NewDocument());
    const uint8_t zero = 0;
    ASSERT_TRUE(Doc()->ReplaceAt(0, 0, &zero, 1, 0x4000));
    EXPECT_EQ(View()->State().GetTopLine(), 0u);
}

TEST_F(HexWndTest, SwitchingToTheSameStateReportsOnlyTheDocument)
{
    owner.Clear();
    // Re-selecting the shown document reports the document entry but no selection or scroll, since
    // neither changes.
    ASSERT_TRUE(View()->SetDocument(Doc()));
    EXPECT_NE(owner.Find(76), -1);
    EXPECT_FALSE(owner.AnyWith(CF_SELECTION | CF_SCROLLED));
}

TEST_F(HexWndTest, RefusesADocumentOfAnotherSource)
{
    // This document belongs to a source the view never opened. Nothing owns it, so the test
    // deletes it and releases the source itself.
    MemorySource* other = MemorySource::Create(TestPattern(64));
    HexDoc* shown = Doc();
    EXPECT_FALSE(View()->SetDocument(other->Doc()));
    EXPECT_EQ(Doc(), shown);
    EXPECT_FALSE(View()->SetDocument(nullptr));
    delete other->Doc();
    other->Release();
}

// What each document call reports: equal lengths 8; a changed length 12, after the layout
// that it reruns (2); a selection 16, a scroll 1; SetModified nothing.
TEST_F(HexWndTest, DocumentCallsReportTheirChangeFlags)
{
    struct Case {
        const char* name;
        std::function<void(HexWnd*, HexDoc*)> act;
        std::vector<int> expected;
    };
    // In the undo case the entries are: select 5, overwrite, select 9, undo's data, then the
    // selection the step recorded (cursor 5). Redo reinserts two bytes at 5, so the cursor lands
    // at 7. A save after an overwrite reports a second equal-length entry.
    const Case cases[] = {
        {"overwrite", [](HexWnd*, HexDoc* d) { ASSERT_TRUE(d->PutByte(5, 0xAA)); }, {8}},
        {"insert", [](HexWnd*, HexDoc* d) {
             uint8_t b[3] = {1, 2, 3};
             ASSERT_TRUE(d->ReplaceAt(10, 0, b, 3));
         }, {2, 12}},
        {"delete", [](HexWnd*, HexDoc* d) { ASSERT_TRUE(d->DeleteRange(0, 4)); }, {2, 12}},
        {"undo of an overwrite", [](HexWnd* v, HexDoc* d) {
             v->SetSelection(5, 5, 1, 0);
             ASSERT_TRUE(d->PutByte(5, 0x11));
             v->SetSelection(9, 9, 1, 0);
             ASSERT_TRUE(d->Undo());
             EXPECT_EQ(v->State().GetCursor(), 5u); // the selection the step took from the view
         }, {16, 8, 16, 8, 16}},
        {"redo of an insertion", [this](HexWnd* v, HexDoc* d) {
             uint8_t b[2] = {1, 2};
             ASSERT_TRUE(d->ReplaceAt(5, 0, b, 2));
             ASSERT_TRUE(d->Undo());
             owner.Clear();
             ASSERT_TRUE(d->Redo());
             EXPECT_EQ(v->State().GetCursor(), 7u);
         }, {2, 12, 16}},
        {"save", [](HexWnd*, HexDoc* d) {
             ASSERT_TRUE(d->PutByte(7, 0x42));
             ASSERT_EQ(d->Save(), SaveResult::Saved);
         }, {8, 8}},
        {"restore", [](HexWnd* v, HexDoc*) { v->RestoreSelection(Selection(40, 80, 1, 0)); }, {16}},
        {"restore unchanged", [](HexWnd* v, HexDoc*) { v->RestoreSelection(v->GetSelection()); }, {}},
        {"scroll to the cursor", [](HexWnd* v, HexDoc*) {
             v->SetSelection(0x8000, 0x8000, 1, 0);
             v->ScrollToCursor();
         }, {16, 1}},
        {"scroll to a range", [](HexWnd* v, HexDoc*) { v->ScrollToRange(0x9000, 0x9010, 0x11, -1); },
         {1}},
        {"modified", [](HexWnd* v, HexDoc*) { v->SetModified(true); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening the file for each case keeps one case's edits and scrolls from reaching the
        // next.
        ASSERT_TRUE(View()->OpenFile(wxString::FromUTF8(FilePath()), false));
        owner.Clear();
        c.act(View(), Doc());
        EXPECT_EQ(owner.flags, c.expected);
    }
}

TEST_F(HexWndTest, GetSelectionAndStoreSelectionAgree)
{
    // Anchor 0x20 above cursor 0x10 stays as given; the selection is not reordered.
    View()->SetSelection(0x20, 0x10, 2, 0);
    Selection stored;
    View()->StoreSelection(stored);
    Selection got = View()->GetSelection();
    EXPECT_EQ(got.anchor, 0x20u);
    EXPECT_EQ(got.cursor, 0x10u);
    EXPECT_EQ(got.pane, 2);
    EXPECT_EQ(got.digit, 0);
    EXPECT_EQ(stored.anchor, got.anchor);
    EXPECT_EQ(stored.cursor, got.cursor);
    EXPECT_EQ(stored.pane, got.pane);
    EXPECT_EQ(stored.digit, got.digit);
}

TEST_F(HexWndTest, HighlightBelongsToItsOwner)
{
    // Each SetHighlight runs over [start, start + length), so 10 and 5 give 10..15. A clear by any
    // caller empties the highlight and makes that caller the owner. After that, only the owner's
    // SetHighlight takes effect. SetLink replaces the highlight whoever owns it.
    int first = 0, second = 0;
    View()->ClearHighlight(&first);
    View()->SetHighlight(10, 5, &first);
    EXPECT_EQ(View()->GetMarks().GetHighlightStart(), 10u);
    EXPECT_EQ(View()->GetMarks().GetHighlightEnd(), 15u);
    View()->SetHighlight(20, 5, &second);
    EXPECT_EQ(View()->GetMarks().GetHighlightStart(), 10u);
    View()->ClearHighlight(&second);
    EXPECT_EQ(View()->GetMarks().GetHighlightStart(), View()->GetMarks().GetHighlightEnd());
    EXPECT_EQ(View()->GetMarks().GetHighlightOwner(), &second);
    View()->SetHighlight(20, 5, &first);
    EXPECT_EQ(View()->GetMarks().GetHighlightStart(), View()->GetMarks().GetHighlightEnd());
    View()->SetHighlight(20, 5, &second);
    EXPECT_EQ(View()->GetMarks().GetHighlightStart(), 20u);

    View()->SetLink(30, 4, 0x100);
    EXPECT_EQ(View()->GetMarks().GetHighlightStart(), 30u);
    EXPECT_EQ(View()->GetMarks().GetLinkTarget(), 0x100u);
}

// A call queued for a document does not run once the view has let go of it.
TEST_F(HexWndTest, PendingCallsDieWithTheirDocument)
{
    int ran = 0;
    // Queued calls run only when events are pumped.
    View()->CallAfterOnDocument(Doc(), [&](HexDoc*) { ++ran; });
    PumpEvents();
    EXPECT_EQ(ran, 1);
    View()->CallAfterOnDocument(Doc(), [&](HexDoc*) { ++ran; });
    // Replacing the document before the pump drops the call queued for it.
    ASSERT_TRUE(View()->NewDocument());
    PumpEvents();
    EXPECT_EQ(ran, 1);
    HexWnd* other = MakeView();
    ASSERT_TRUE(other->NewDocument());
    other->CallAfterOnDocument(other->State().GetDocument(), [&](HexDoc*) { ++ran; });
    // Destroying the second view drops its queued call as well, so the counter stays at 1.
    other->Destroy();
    PumpEvents();
    EXPECT_EQ(ran, 1);
}

TEST_F(HexWndTest, ClosingAnnouncesTheDocumentsAndKeepsTheSettings)
{
    ViewSettings saved = LastUsedViewSettings();
    // Closing copies the view's settings into the shared ones, so the 24 set here shows up there
    // afterwards.
    View()->GetSettings().iLineBytes = 24;
    HexDoc* doc = Doc();
    CloseFrame();
    ASSERT_EQ(owner.closings.size(), 1u);
    ASSERT_EQ(owner.closings[0].size(), 1u);
    EXPECT_EQ(owner.closings[0][0], doc);
    EXPECT_EQ(owner.closingSizes[0], kFileSize);
    EXPECT_EQ(LastUsedViewSettings().iLineBytes, 24);
    LastUsedViewSettings() = saved;
}

TEST_F(HexWndTest, ANewViewStartsFromTheLastUsedSettings)
{
    ViewSettings saved = LastUsedViewSettings();
    // In base 8 the byte 255 is 377, which takes three digits per byte.
    LastUsedViewSettings().iByteBase = 8;
    HexWnd* view = MakeView();
    EXPECT_EQ(view->State().GetDigitsPerByte(), 3);
    EXPECT_EQ(view->State().GetSettings().iByteBase, 8);
    LastUsedViewSettings() = saved;
}

// DejaVu Sans Mono is installed by the set-up, so the figures do not depend on the machine.
wxFont TestFont()
{
    // A fixed face keeps the pixel figures the same on every machine.
    return wxFont(wxFontInfo(10).FaceName("DejaVu Sans Mono"));
}

// Whatever the fitted line length becomes, the byte that stood at the top stays on the top
// line.
TEST_F(HexWndTest, ResizingKeepsTheTopByte)
{
    View()->ApplyFont(TestFont());
    ViewSettings settings = View()->State().GetSettings();
    // With bAdjustLineBytes on, every resize refits the line length to the client width.
    settings.bAdjustLineBytes = true;
    View()->ApplySettings(settings);
    ASSERT_TRUE(View()->ScrollTo(300, -1));
    uint64_t top = View()->State().LineColToOffset(300, 0);
    std::vector<int> lineBytes;
    for (wxSize size : {wxSize(520, 300), wxSize(1300, 900), wxSize(760, 450), wxSize(761, 450)}) {
        SCOPED_TRACE(size.x);
        ASSERT_TRUE(ResizeFrameClient(size));
        int length = View()->State().GetSettings().iLineBytes;
        lineBytes.push_back(length);
        uint64_t start = View()->State().LineColToOffset(View()->State().GetTopLine(), 0);
        // Whatever length is fitted, the remembered byte lies in [start, start + length) of the
        // new top line.
        EXPECT_LE(start, top);
        EXPECT_LT(top, start + uint64_t(length));
        EXPECT_LE(View()->State().GetLineWidth(), View()->GetClientSize().x);
    }
    // Widening from 520 to 1300 lengthens the line, and narrowing to 760 shortens it again.
    EXPECT_LT(lineBytes[0], lineBytes[1]);
    EXPECT_GT(lineBytes[1], lineBytes[2]);
    // Many size events do not move it either: the byte is remembered, not re-derived.
    for (int i = 0; i < 10; ++i)
        View()->UpdateLayout();
    // The top line is exactly the line that holds the remembered byte.
    EXPECT_EQ(View()->State().GetTopLine(), View()->State().OffsetToLine(top));
}

// Steps of a sixth from 20 pixels up, of one pixel below; repeated steps go on from the size
// asked for. The font really changes, and its description is what the settings keep.
TEST_F(HexWndTest, FontSizeSteps)
{
    View()->ApplyFont(FontFace::WithEmPixels(TestFont(), 20));
    int height = View()->State().GetLineHeight();
    // At 20 pixels a step up gives 24 and the next gives 28, with the line height growing each
    // time.
    PostCommand(134);
    EXPECT_EQ(View()->GetFontState().GetRequestedSize(), 24);
    EXPECT_GT(View()->State().GetLineHeight(), height);
    PostCommand(134);
    EXPECT_EQ(View()->GetFontState().GetRequestedSize(), 28);
    EXPECT_EQ(View()->State().GetSettings().sFont, View()->GetFont().GetNativeFontInfoDesc());

    View()->ApplyFont(FontFace::WithEmPixels(TestFont(), 25));
    // From 25 a step down gives 20, and the step from 20 takes just one pixel, to 19.
    PostCommand(135);
    EXPECT_EQ(View()->GetFontState().GetRequestedSize(), 20);
    PostCommand(135);
    EXPECT_EQ(View()->GetFontState().GetRequestedSize(), 19);

    View()->ApplyFont(FontFace::WithEmPixels(TestFont(), 1));
    wxString font = View()->State().GetSettings().sFont;
    // At 1 pixel no smaller step exists, so StepFont fails and the stored font description stays.
    EXPECT_FALSE(View()->StepFont(false));
    EXPECT_EQ(View()->State().GetSettings().sFont, font);
}

// A shorter line, from the settings or from fitting the width, keeps the shift below it.
TEST_F(HexWndTest, TheLineStartShiftStaysBelowTheLineLength)
{
    View()->SetLineStartShift(12);
    EXPECT_EQ(View()->State().GetLineStartShift(), 12);
    ViewSettings settings = View()->State().GetSettings();
    settings.iLineBytes = 8;
    View()->ApplySettings(settings);
    // A shift of 12 cannot stay on an 8-byte line, so it is clamped to 7, the line length minus
    // one.
    EXPECT_EQ(View()->State().GetLineStartShift(), 7);

    settings.iLineBytes = 16;
    View()->ApplySettings(settings);
    View()->SetLineStartShift(15);
    settings = View()->State().GetSettings();
    settings.bAdjustLineBytes = true;
    // The frame is made 400 wide before the fitting settings are applied, so the fit produces a
    // line shorter than 15 bytes.
    ASSERT_TRUE(ResizeFrameClient(wxSize(400, 300)));
    View()->ApplySettings(settings);
    EXPECT_LT(View()->State().GetSettings().iLineBytes, 15);
    EXPECT_LT(View()->State().GetLineStartShift(), View()->State().GetSettings().iLineBytes);
    // Every byte still lies on a line the view has.
    int column = 0;
    // The last byte's line must be below the line count, or the clamped shift would leave bytes
    // off the view.
    EXPECT_LT(View()->State().OffsetToLine(Doc()->GetSize() - 1, &column),
              View()->State().GetLineCount());
}

} // namespace
