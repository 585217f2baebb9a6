// Saved layouts that a damaged or hand-edited settings file may hold, made by seeded
// mutations of the layout a frame with side views saved: every start shows the hex view
// without a toolkit complaint (the test main fails on those), and the layout saved at the
// next close passes the check a start makes.
#include <climits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/display.h>

#include "app/frame_fixture.h"
#include "models/perspectivecheck.h"

namespace {

// Each value is one test parameter; its integer value also indexes kMutationNames and is mixed
// into the mutator's seed.
enum class Mutation {
    kSizeIntMax,
    kSizeZero,
    kSizeNegative,
    kCentreHidden,
    kCentreMissing,
    kUnknownPane,
    kFloatingHuge,
    kByteFlips,
};

// Kept in the enum's order, since the test names are looked up as kMutationNames[int(mutation)].
const char* const kMutationNames[] = {"SizeIntMax",    "SizeZero",    "SizeNegative",
                                      "CentreHidden",  "CentreMissing", "UnknownPane",
                                      "FloatingHuge",  "ByteFlips"};

// Written before every start so the frame has side views beside the hex view; the first saved
// layout must then hold a Map pane.
const char kSideViews[] = "bFileMap=1\nbNumberView=1\nbStringView=1\nbDocList=1\nbToolBar=1\n";
const int kSeeds = 4;

// The bounding box of all displays, e.g. two 1920 x 1080 displays side by side give 3840 x 1080.
LayoutScreen Screen()
{
    wxRect all;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        all.Union(wxDisplay(i).GetGeometry());
    return {all.width, all.height};
}

// The layout's parts between the '|'s (no pane name here holds one).
std::vector<std::string> Parts(const std::string& layout)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // A layout ending in '|' leaves a last empty part, so Join gives back the same text, e.g.
    // "a|b|" splits to {"a", "b", ""}.
    for (size_t bar; (bar = layout.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(layout.substr(start, bar - start));
    parts.push_back(layout.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string layout;
    for (size_t i = 0; i < parts.size(); ++i)
        layout += (i ? "|" : "") + parts[i];
    return layout;
}

// A prefix test: rfind at position 0 matches only at the start.
bool IsPane(const std::string& part) { return part.rfind("name=", 0) == 0; }

std::string SetEntry(std::string part, const std::string& key, const std::string& value)
{
    // The "(^|;)" anchor matches the key only as a whole entry, and "$1" keeps the ';'. A part
    // without the key comes back unchanged.
    return std::regex_replace(part, std::regex("(^|;)" + key + "=[^;]*"), "$1" + key + "=" + value);
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    std::string Apply(Mutation mutation, const std::string& layout)
    {
        std::vector<std::string> parts = Parts(layout);
        // centre stays 0 when no pane is named HexWnd.
        std::vector<size_t> panes;
        size_t centre = 0;
        for (size_t i = 0; i < parts.size(); ++i)
            if (IsPane(parts[i])) {
                panes.push_back(i);
                if (parts[i].rfind("name=HexWnd;", 0) == 0)
                    centre = i;
            }
        // A reference into parts, so the floating mutation edits the layout in place; it may be
        // the centre pane itself.
        std::string& side = parts[panes[Pick(panes.size())]];
        switch (mutation) {
        case Mutation::kSizeIntMax: SetSize(parts, std::to_string(INT_MAX)); break;
        case Mutation::kSizeZero: SetSize(parts, "0"); break;
        case Mutation::kSizeNegative:
            // Pick gives 0 to INT_MAX - 3, so the size is between -2 and -(INT_MAX - 1).
            SetSize(parts, "-" + std::to_string(2 + Pick(INT_MAX - 2)));
            break;
        case Mutation::kCentreHidden:
            // The whole state entry is replaced, so every other flag the pane had is dropped too.
            parts[centre] = SetEntry(parts[centre], "state", std::to_string(768 | 2));
            break;
        case Mutation::kCentreMissing: parts.erase(parts.begin() + long(centre)); break;
        case Mutation::kUnknownPane:
            // The position is 1 to size - 1, so the copy never lands before the first part. The
            // copy is named Pane0 to Pane999.
            parts.insert(parts.begin() + 1 + long(Pick(parts.size() - 1)),
                         SetEntry(side, "name", "Pane" + std::to_string(Pick(1000))));
            break;
        case Mutation::kFloatingHuge: {
            // Mutating the centre pane here would make it float, so the layout is returned as it
            // was.
            if (&side == &parts[centre])
                break;
            const std::string huge[] = {std::to_string(INT_MAX), "100000", "40000", "1000"};
            side = SetEntry(side, "state", "2099197");
            side = SetEntry(side, "floatw", huge[Pick(4)]);
            side = SetEntry(side, "floath", huge[Pick(4)]);
            // The float position is between -2000 and 1999.
            side = SetEntry(side, "floatx", std::to_string(int(Pick(4000)) - 2000));
            break;
        }
        case Mutation::kByteFlips: {
            std::string text = Join(parts);
            const std::string likely = "0123456789-;|=\\(),";
            // There are one to eight flips, which may hit the same spot. Half of them come from
            // characters the layout's syntax uses and half from printable ASCII (0x20 to 0x7e).
            for (size_t flips = 1 + Pick(8); flips > 0; --flips) {
                const size_t at = Pick(text.size());
                text[at] = Pick(2) ? likely[Pick(likely.size())] : char(0x20 + Pick(0x5f));
            }
            // Returned as flipped, since the text may no longer split into the same parts.
            return text;
        }
        }
        return Join(parts);
    }

private:
    // Uniform over 0 to count - 1 inclusive.
    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(m_random); }

    // One of the sizes, chosen at random, becomes `value`.
    void SetSize(std::vector<std::string>& parts, const std::string& value)
    {
        // Matches named sizes and the "...)=N" entries of dock sizes. Group 1 keeps the key with
        // its '=', so "bestw=300" with value "0" becomes "bestw=0".
        static const std::regex size("((bestw|besth|minw|minh|maxw|maxh|floatw|floath)=|\\)=)-?[0-9]+");
        std::vector<std::pair<size_t, std::smatch>> found;
        for (size_t i = 0; i < parts.size(); ++i)
            for (auto it = std::sregex_iterator(parts[i].begin(), parts[i].end(), size);
                 it != std::sregex_iterator(); ++it)
                found.emplace_back(i, *it);
        const auto& [part, match] = found[Pick(found.size())];
        // Only the matched number is replaced; the text around it is kept.
        parts[part] = parts[part].substr(0, size_t(match.position(0))) + match[1].str() + value +
                      parts[part].substr(size_t(match.position(0) + match.length(0)));
    }

    std::mt19937 m_random;
};

class PerspectiveTest : public FrameFixture, public ::testing::WithParamInterface<Mutation> {
protected:
    // The frame's panes, for the check of what it saves.
    std::vector<LayoutPane> Panes()
    {
        std::vector<LayoutPane> panes;
        const wxAuiPaneInfoArray& all = m_frame->GetDockingManager().GetAllPanes();
        // Name, caption and state of every pane the docking manager holds.
        for (size_t i = 0; i < all.size(); ++i)
            panes.push_back({all[i].name, all[i].caption, all[i].state});
        return panes;
    }

    // Starts over `layout`, checks the centre pane, closes; the layout saved then.
    wxString Restart(const wxString& layout)
    {
        // The settings file is rewritten first, then the layout is put in under Perspective, so
        // each start sees only that layout.
        WriteSettings(kSideViews);
        {
            std::unique_ptr<wxFileConfig> config = OpenSettingsFile(FrameTestSettingsFile());
            config->Write("Perspective", layout);
            config->Flush();
        }
        Start({m_file});
        const wxAuiPaneInfo& centre = m_frame->GetDockingManager().GetPane("HexWnd");
        EXPECT_TRUE(centre.IsOk() && centre.IsShown() && centre.IsDocked());
        EXPECT_TRUE(CentreWindow() && CentreWindow()->IsShown());
        // Read before Close, while the frame still exists.
        m_panes = Panes();
        EXPECT_TRUE(Close());
        // Read after Close, because the layout is saved at the close.
        return ReadSetting("Perspective");
    }

    std::string m_file;
    std::vector<LayoutPane> m_panes;
};

TEST_P(PerspectiveTest, EveryMutatedLayoutShowsTheHexViewAndSavesOneThatPasses)
{
    m_file = File("a.bin");
    // An empty layout gives the frame's own layout as the baseline for every mutation.
    const std::string saved = Restart(wxString()).ToStdString();
    ASSERT_TRUE(CheckPerspective(saved, Screen(), m_panes, "HexWnd").Passed()) << saved;
    ASSERT_NE(saved.find("name=Map;"), std::string::npos) << saved;

    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        // With eight mutations, seed * 8 + mutation is distinct for every pair, e.g. seed 2 with
        // kSizeZero (1) gives 17.
        const std::string mutated = Mutator(seed * 8 + unsigned(GetParam())).Apply(GetParam(), saved);
        SCOPED_TRACE(mutated);
        const wxString again = Restart(wxString::FromUTF8(mutated));
        // Checked against the panes of this run, recorded by Restart.
        const PerspectiveCheck check = CheckPerspective(again, Screen(), m_panes, "HexWnd");
        EXPECT_TRUE(check.Passed()) << check.problem << "\n" << again;
    }
}

INSTANTIATE_TEST_SUITE_P(Mutations, PerspectiveTest,
                         ::testing::Values(Mutation::kSizeIntMax, Mutation::kSizeZero,
                                           Mutation::kSizeNegative, Mutation::kCentreHidden,
                                           Mutation::kCentreMissing, Mutation::kUnknownPane,
                                           Mutation::kFloatingHuge, Mutation::kByteFlips),
                         [](const ::testing::TestParamInfo<Mutation>& info) {
                             return std::string(kMutationNames[int(info.param)]);
                         });

} // namespace
