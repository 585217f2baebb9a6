/*
 * Checks a saved docking-layout text and rebuilds it in the manager's form from the values it
 * parsed. The text is split at unescaped '|' into a header and parts. Each part is either a dock
 * size, kept when its side, layer, row and pixels lie in bounds, or a pane of ';'-separated
 * key=value fields, kept only when its name matches one of the frame's panes. A Checker keeps the
 * first problem found. Later checks still run but cannot replace that problem, and the loop stops
 * at its next test of it.
 */
#include "models/perspectivecheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

// Docks the frame uses stay in layers 0 and 1 and a row per column of side panes; a few more
// leave room for the user's own arrangements. The manager lays out every layer up to the
// highest, so a huge number is a hang.
constexpr int kMostDockIndex = 64;
// The manager shares a dock's length out by these, multiplied by pixels.
constexpr int kMostProportion = 1000000;

// The side numbers as the saved text gives them; 1 to 5 are valid, and the centre is measured
// against the screen's larger side.
enum Direction { kTop = 1, kRight = 2, kBottom = 3, kLeft = 4, kCentre = 5 };

// The pieces of `text` between unescaped `delimiter`s; a backslash before '|' or ';' makes
// that character part of the piece, still escaped so that the pieces split further alike.
std::vector<wxString> SplitEscaped(const wxString& text, wxUniChar delimiter)
{
    // It starts with one empty piece, so an empty text still gives one piece and pieces[0] always
    // exists; a trailing delimiter gives an empty last piece.
    std::vector<wxString> pieces(1);
    bool escaped = false;
    for (wxUniChar ch : text) {
        if (ch == delimiter && !escaped) {
            pieces.emplace_back();
            continue;
        }
        pieces.back() += ch;
        // Only the character just before counts. In "a\|b" the '|' stays in the piece as "\|", and
        // Unescape later drops the backslash.
        escaped = ch == '\\';
    }
    return pieces;
}

wxString Unescape(const wxString& text)
{
    wxString plain = text;
    plain.Replace("\\|", "|");
    plain.Replace("\\;", ";");
    return plain;
}

wxString Escape(const wxString& text)
{
    // A name written back with '|' or ';' escaped splits as one field again; backslashes
    // themselves are left as they are.
    wxString escaped;
    for (wxUniChar ch : text) {
        if (ch == '|' || ch == ';')
            escaped += '\\';
        escaped += ch;
    }
    return escaped;
}

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// A whole decimal number, with an optional minus sign.
std::optional<long long> ParseNumber(const wxString& text)
{
    // An empty text, a lone "-" or more than 12 digits fails, so value * 10 below stays within
    // long long. No plus sign or blank is taken: "-42" gives -42, while "+4" and " 4" give
    // nothing.
    size_t at = text.length() > 0 && text[0] == '-' ? 1 : 0;
    if (at == text.length() || text.length() - at > 12)
        return std::nullopt;
    long long value = 0;
    for (; at < text.length(); ++at) {
        const wxUniChar ch = text[at];
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch.GetValue() - '0');
    }
    return text[0] == '-' ? -value : value;
}

// Later Fail calls are ignored, so checks can run on after a failure without hiding its first
// cause.
struct Checker {
    LayoutScreen screen;
    wxString problem;

    // The number `text`, when it lies in [least, most]; otherwise a problem.
    std::optional<long long> Number(const wxString& text, long long least, long long most,
                              const wxString& what)
    {
        const std::optional<long long> value = ParseNumber(text);
        if (!value) {
            Fail(what + " is not a number: \"" + text + "\"");
            return std::nullopt;
        }
        if (*value < least || *value > most) {
            Fail(wxString::Format("%s %lld is outside %lld to %lld", what, *value, least, most));
            return std::nullopt;
        }
        return *value;
    }

    // A size the manager reads as "not set" at -1, otherwise within the screen.
    std::optional<long long> Size(const wxString& text, int screenSide, const wxString& what)
    {
        return Number(text, -1, screenSide, what);
    }

    void Fail(const wxString& why)
    {
        if (problem.empty())
            problem = why;
    }
};

const char* const kPaneKeys[] = {"name",  "caption", "state", "dir",    "layer",  "row",
                                 "pos",   "prop",    "bestw", "besth",  "minw",   "minh",
                                 "maxw",  "maxh",    "floatx", "floaty", "floatw", "floath"};

} // namespace

PerspectiveCheck CheckPerspective(const wxString& saved, LayoutScreen screen,
                                  const std::vector<LayoutPane>& panes, const wxString& centre)
{
    Checker check{screen, wxString()};
    PerspectiveCheck result;
    // Returns the first problem with an empty perspective, so a caller never gets a partly checked
    // layout.
    auto failed = [&] {
        result.problem = check.problem;
        result.perspective.clear();
        return result;
    };
    // The manager splits its text at control characters of its own.
    for (wxUniChar ch : saved)
        if (ch < 0x20 || ch == 0x7f) {
            check.Fail("it holds control characters");
            return failed();
        }
    const std::vector<wxString> parts = SplitEscaped(saved, '|');
    // Blanks around "layout2" are allowed.
    if (Trimmed(parts[0]) != "layout2") {
        check.Fail("it does not begin with \"layout2\"");
        return failed();
    }
    // Bounds positions, and also the size of a centre dock, which has no single side to measure.
    const int extent = std::max(screen.width, screen.height);
    std::set<wxString> seen;
    std::set<std::tuple<int, int, int>> docks;
    wxString paneText;
    wxString dockText;
    bool centreShown = false;
    for (size_t i = 1; i < parts.size() && check.problem.empty(); ++i) {
        const wxString part = Trimmed(parts[i]);
        if (part.empty())
            continue;
        if (part.StartsWith("dock_size")) {
            wxString rest;
            wxString index;
            wxString size;
            // StartsWith fills `rest` with what follows "dock_size(". The index is what precedes
            // the first ')' and the size is what follows the first '='.
            if (!part.StartsWith("dock_size(", &rest) || rest.Find(")=") == wxNOT_FOUND) {
                check.Fail("a dock size is malformed: \"" + part + "\"");
                break;
            }
            index = rest.BeforeFirst(')');
            size = Trimmed(rest.AfterFirst('='));
            const std::vector<wxString> numbers = SplitEscaped(index, ',');
            if (numbers.size() != 3) {
                check.Fail("a dock size is malformed: \"" + part + "\"");
                break;
            }
            const std::optional<long long> dir = check.Number(numbers[0], kTop, kCentre, "a dock's side");
            const std::optional<long long> layer = check.Number(numbers[1], 0, kMostDockIndex, "a dock's layer");
            const std::optional<long long> row = check.Number(numbers[2], 0, kMostDockIndex, "a dock's row");
            if (!dir || !layer || !row)
                break;
            // A left or right dock is measured across the screen's width, and a top or bottom dock
            // across its height. On a 1920 by 1080 screen, a bottom dock of 1200 fails.
            const int side = *dir == kLeft || *dir == kRight    ? screen.width
                             : *dir == kTop || *dir == kBottom ? screen.height
                                                               : extent;
            const std::optional<long long> pixels = check.Number(size, 0, side, "a dock size");
            if (!pixels)
                break;
            if (!docks.insert({*dir, *layer, *row}).second) {
                check.Fail("a dock's size is given twice");
                break;
            }
            // The text is rebuilt from the parsed numbers, so "007" is written as 7. Dock sizes go
            // after all panes.
            dockText += wxString::Format("dock_size(%lld,%lld,%lld)=%lld|", *dir, *layer, *row, *pixels);
            continue;
        }

        std::map<wxString, wxString> values;
        for (const wxString& field : SplitEscaped(part, ';')) {
            if (Trimmed(field).empty())
                continue;
            // Keys compare in lowercase. BeforeFirst gives the whole field when there is no '=',
            // so the Find test catches that case.
            const wxString key = Trimmed(field.BeforeFirst('=')).Lower();
            if (field.Find('=') == wxNOT_FOUND || key.empty()) {
                check.Fail("a pane's entry is malformed: \"" + Unescape(field) + "\"");
                break;
            }
            if (!values.emplace(key, Unescape(Trimmed(field.AfterFirst('=')))).second) {
                check.Fail("a pane gives \"" + key + "\" twice");
                break;
            }
        }
        if (!check.problem.empty())
            break;
        // A pane the frame has not got this time (a view not made) is left out.
        const wxString name = values.count("name") ? values["name"] : wxString();
        const auto known = std::find_if(panes.begin(), panes.end(),
                                        [&](const LayoutPane& pane) { return pane.name == name; });
        if (known == panes.end())
            continue;
        const wxString what = "pane \"" + name + "\"";
        if (!seen.insert(name).second) {
            check.Fail(what + " is given twice");
            break;
        }
        for (const char* key : kPaneKeys)
            if (!values.count(key))
                check.Fail(what + " has no \"" + key + "\"");
        for (const auto& [key, value] : values)
            if (std::find(std::begin(kPaneKeys), std::end(kPaneKeys), key) == std::end(kPaneKeys))
                check.Fail(what + " has an unknown entry \"" + key + "\"");
        if (!check.problem.empty())
            break;

        // Every field is checked even after one fails, so the reported problem is the first in
        // this order. The map lookups find keys already proven present.
        const std::optional<long long> savedState =
            check.Number(values["state"], 0, 0xffffffffLL, what + "'s state");
        const std::optional<long long> dir = check.Number(values["dir"], kTop, kCentre, what + "'s side");
        const std::optional<long long> layer =
            check.Number(values["layer"], 0, kMostDockIndex, what + "'s layer");
        const std::optional<long long> row = check.Number(values["row"], 0, kMostDockIndex, what + "'s row");
        const std::optional<long long> pos = check.Number(values["pos"], -extent, extent, what + "'s position");
        const std::optional<long long> prop =
            check.Number(values["prop"], 0, kMostProportion, what + "'s proportion");
        // Even indexes are widths and odd ones are heights, matching sizeKeys: bestw is checked
        // against the screen width, besth against its height, and so on.
        std::optional<long long> sizes[8];
        const char* const sizeKeys[] = {"bestw", "besth", "minw", "minh",
                                        "maxw",  "maxh",  "floatw", "floath"};
        for (int s = 0; s < 8; ++s)
            sizes[s] = check.Size(values[sizeKeys[s]], s % 2 ? screen.height : screen.width,
                                  what + "'s " + sizeKeys[s]);
        const std::optional<long long> floatX =
            check.Number(values["floatx"], -screen.width, screen.width, what + "'s floatx");
        const std::optional<long long> floatY =
            check.Number(values["floaty"], -screen.height, screen.height, what + "'s floaty");
        if (!check.problem.empty())
            break;

        // Only floating and hidden come from the saved state. A saved 0x2003 over a built state of
        // 0x4000 gives 0x4003.
        const unsigned layoutBits =
            unsigned(*savedState) & (kLayoutPaneFloating | kLayoutPaneHidden);
        const unsigned state = (known->state & ~(kLayoutPaneFloating | kLayoutPaneHidden)) | layoutBits;
        // The centre pane must be docked at kCentre, not floating and not hidden; any other pane
        // at kCentre fails.
        if (name == centre) {
            if (*dir != kCentre || (layoutBits & kLayoutPaneFloating))
                check.Fail("the centre pane \"" + centre + "\" is not in the centre");
            else if (layoutBits & kLayoutPaneHidden)
                check.Fail("the centre pane \"" + centre + "\" is hidden");
            centreShown = true;
        } else if (*dir == kCentre) {
            check.Fail(what + " is in the centre");
        }
        if (!check.problem.empty())
            break;
        // The caption comes from the frame and not from the saved text. floatx and floaty precede
        // floatw and floath, matching sizes[6] and sizes[7] at the end of the arguments.
        paneText += "name=" + Escape(name) + ";caption=" + Escape(known->caption) + ";" +
                    wxString::Format("state=%u;dir=%lld;layer=%lld;row=%lld;pos=%lld;prop=%lld;"
                                     "bestw=%lld;besth=%lld;minw=%lld;minh=%lld;maxw=%lld;"
                                     "maxh=%lld;floatx=%lld;floaty=%lld;floatw=%lld;floath=%lld|",
                                     state, *dir, *layer, *row, *pos, *prop, *sizes[0],
                                     *sizes[1], *sizes[2], *sizes[3], *sizes[4], *sizes[5],
                                     *floatX, *floatY, *sizes[6], *sizes[7]);
    }
    // Other frame panes may be absent from the saved text, but the centre pane may not.
    if (check.problem.empty() && !centreShown)
        check.Fail("the centre pane \"" + centre + "\" is missing");
    if (!check.problem.empty())
        return failed();
    result.perspective = "layout2|" + paneText + dockText;
    return result;
}
