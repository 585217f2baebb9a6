// The view's search over its document or every region of its source.
#include "hexview/findinview.h"

#include <algorithm>
#include <cstdio>

#include "document/hexdoc.h"
#include "document/search.h"
#include "hexview/hexwnd.h"
#include "tools/searchplan.h"
#include "util/scrollmath.h"
#include "util/sysutil.h"
#include "util/userprompts.h"

using ScrollMath::kScrollToCursor;

namespace {

const char* const kCaption = "O. Hex";

} // namespace

bool FindInView(HexWnd& view, const uint8_t* pattern, uint32_t length, int flags)
{
    if (length == 0) {
        Prompts().ShowMessage("Search string is empty.", kCaption);
        return false;
    }
    const std::vector<HexDoc*>& docs = view.State().GetDocuments();
    auto shown = std::find(docs.begin(), docs.end(), view.State().GetDocument());
    if (shown == docs.end())
        return false;
    std::vector<uint64_t> sizes;
    for (const HexDoc* doc : docs)
        sizes.push_back(doc->GetSize());
    uint64_t selectionStart = 0, selectionEnd = 0;
    view.State().GetSelectionRange(selectionStart, selectionEnd);

    const uint64_t topLine = view.State().GetTopLine();
    const int horizontalPos = view.State().GetHorizontalPosition();
    const bool matchCase = (flags & SearchFlags::kIgnoreCase) == 0;
    const bool allRegions = (flags & SearchFlags::kAllRegions) != 0;
    // Regions that could not be read, with what went wrong: a walk through all regions goes
    // on past them and never reads them again.
    std::vector<size_t> failedRegions;
    wxString failures;
    for (const SearchPass& pass : PlanSearch(uint32_t(flags), selectionStart, selectionEnd, length,
                                             sizes, size_t(shown - docs.begin()))) {
        if (std::find(failedRegions.begin(), failedRegions.end(), pass.region) !=
            failedRegions.end())
            continue;
        HexDoc* doc = docs[pass.region];
        uint64_t start = pass.from, end = pass.to;
        wxString error;
        const int result = doc->Find(pattern, length, 0, matchCase, start, end, &error);
        if (result == kSearchFound) {
            // Said nowhere else: the console comes up with it.
            if (!failures.empty()) {
                std::printf("Find skipped what it could not read:\n%s\n",
                            static_cast<const char*>(failures.utf8_str()));
                RevealConsole();
            }
            if (doc != view.State().GetDocument())
                view.SetDocument(doc);
            view.Select(start, end, 0, 0, kScrollToCursor);
            return true;
        }
        // The user stopped it: nothing more is searched and nothing is said. A region not
        // shown scrolls this view to where it stopped; the shown region stays as it was.
        if (result == kSearchAborted) {
            if (doc != view.State().GetDocument())
                view.ScrollTo(topLine, horizontalPos);
            return false;
        }
        if (result == kSearchFailed) {
            if (docs.size() > 1)
                error = wxString::Format("Region \"%s\": %s", doc->GetTitle(), error);
            // Part of the document was never searched, so "not found" would be untrue.
            if (!allRegions) {
                Prompts().ShowMessage(error, kCaption);
                return false;
            }
            failedRegions.push_back(pass.region);
            failures += (failures.empty() ? "" : "\n") + error;
        }
    }
    if (failures.empty())
        Prompts().ShowMessage("Search string not found.", kCaption);
    else
        Prompts().ShowMessage(failures + "\nSearch string not found in the other regions.",
                              kCaption);
    return false;
}
