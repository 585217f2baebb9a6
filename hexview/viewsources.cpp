// The hex view's sources and documents: opening, showing, switching and letting go.
#include "hexview/viewsources.h"

#include <utility>

#include "document/cachedfile.h"
#include "document/datasource.h"
#include "document/diskdatasource.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/procmemdatasource.h"
#include "document/unsaveddatasource.h"
#include "hexview/hexwnd.h"
#include "hexview/hexwndowner.h"
#include "hexview/viewstate.h"
#include "util/userprompts.h"

// Keeps references to the view and the state, so both must outlive this object; the show callback
// is moved in.
ViewSources::ViewSources(HexWnd& view, ViewState& state, ShowFn show)
    : m_view(view), m_state(state), m_show(std::move(show))
{}

bool ViewSources::TakeNewSource(DataSource* source)
{
    // An open source goes to SetDataSource, which takes over the reference this call was handed,
    // including when it refuses the source.
    if (source->IsOpen())
        return SetDataSource(source);
    // A source that failed part-way may have listed documents; nobody else owns them.
    ShownSource::DeleteSourceDocuments(source, nullptr);
    // Drops the reference this call was handed, after the documents the source listed are deleted.
    source->Release();
    return false;
}

bool ViewSources::OpenFile(const wxString& path, bool readOnly)
{
    return TakeNewSource(new FileDataSource(path, readOnly));
}

bool ViewSources::OpenDrive(const wxString& devicePath, bool readOnly)
{
    return TakeNewSource(new DiskDataSource(devicePath, readOnly));
}

bool ViewSources::OpenProcess(int processId, const wxString& name, bool readOnly)
{
    return TakeNewSource(new ProcMemDataSource(processId, name, readOnly));
}

bool ViewSources::OpenCachedFile(const wxString& path)
{
    return TakeNewSource(new CachedFile(path));
}

bool ViewSources::NewDocument()
{
    return TakeNewSource(new UnsavedDataSource());
}

bool ViewSources::OpenVectorMemory(const wxString&)
{
    Prompts().ShowMessage("KV-3 vector memory support disabled in this build.", "O. Hex");
    return false;
}

bool ViewSources::AttachSource(DataSource* source)
{
    if (!source || !source->IsOpen() || IsShownElsewhere(source))
        return false;
    // The reference is added first because SetDataSource takes one over and releases it if it
    // refuses, which leaves the caller's own reference untouched.
    source->AddRef();
    return SetDataSource(source);
}

ShownSource::ClosingFn ViewSources::DocumentsClosingFn()
{
    // Captures this view; the returned function passes the closing documents to the owner, and
    // does nothing while the view has no owner.
    return [this](const std::vector<HexDoc*>& docs) {
        if (m_view.GetOwner())
            m_view.GetOwner()->DocumentsClosing(&m_view, docs);
    };
}

void ViewSources::LetGoOfSource()
{
    // The document pointer and the FAT volume are cleared before LetGo deletes the documents, so
    // neither is left pointing at one.
    m_state.SetDocument(nullptr);
    m_fatVolume.Attach(nullptr);
    m_state.GetShown().LetGo(DocumentsClosingFn());
}

bool ViewSources::IsShownElsewhere(const DataSource* source) const
{
    // Only documents that have a view, and a view other than this one, count; a source whose
    // documents have no view is free to show.
    for (HexDoc* doc : source->GetDocs())
        if (doc->GetView() && doc->GetView() != static_cast<const DocView*>(&m_view))
            return true;
    return false;
}

bool ViewSources::SetDataSource(DataSource* source)
{
    // Two views over one source would each delete the documents the other shows.
    if (source && source != m_state.GetShown().Source() && IsShownElsewhere(source)) {
        source->Release();
        return false;
    }
    // What was shown is let go only after the check above, so a source refused there leaves the
    // view as it was.
    LetGoOfSource();
    if (!source)
        return false;
    // A source without documents is refused as well, since the first document is shown next.
    if (!source->IsOpen() || source->GetDocs().empty()) {
        ShownSource::DeleteSourceDocuments(source, nullptr);
        source->Release();
        return false;
    }
    // Every document then names this view, so IsShownElsewhere in any other view finds them taken.
    m_state.GetShown().Take(source);
    for (HexDoc* doc : m_state.GetShown().Docs())
        doc->SetView(&m_view);
    return SetDocument(m_state.GetShown().Docs().front());
}

bool ViewSources::SetDocument(HexDoc* doc)
{
    if (!doc || !m_state.GetShown().Holds(doc))
        return false;
    int index = m_state.GetShown().EntryOf(doc);
    // The entry being left keeps the current selection and top line, so switching back can restore
    // them.
    if (DOC_INFO* left = m_state.GetShown().CurrentEntry()) {
        m_state.GetSelectionModel().StoreSelection(left->selection);
        left->topLine = m_state.GetTopLine();
    }
    m_state.SetDocument(doc);
    doc->SetView(&m_view);
    // The callback runs while the current entry is still the one just left; SetCurrent comes after
    // it.
    m_show(m_state.GetShown().Entry(index));
    m_state.GetShown().SetCurrent(index);
    // The FAT volume follows the document that is now shown.
    m_fatVolume.Attach(doc);
    return true;
}

void ViewSources::DeleteDocuments()
{
    // Cleared first, as in LetGoOfSource, because the documents are deleted next.
    m_state.SetDocument(nullptr);
    m_fatVolume.Attach(nullptr);
    m_state.GetShown().DeleteDocuments(DocumentsClosingFn());
}

wxString ViewSources::GetTitle() const
{
    const DataSource* source = m_state.GetShown().Source();
    return source ? source->GetTitle() : wxString("[No file]");
}

bool ViewSources::IsSourceOpen() const
{
    const DataSource* source = m_state.GetShown().Source();
    return source && source->IsOpen();
}

bool ViewSources::ToggleReadOnly()
{
    DataSource* source = m_state.GetShown().Source();
    if (!source || !source->ToggleReadOnly())
        return false;
    // Each document takes the source's write access as it stands after the switch, not the
    // direction of the toggle.
    for (HexDoc* doc : m_state.GetShown().Docs())
        doc->SetWritable(source->HasWriteAccess());
    return true;
}

void ViewSources::CallAfterOnDocument(HexDoc* doc, std::function<void(HexDoc*)> fn)
{
    // The generation caught now is compared when the call runs, together with Holds, so the call
    // is dropped unless both still match.
    uint64_t generation = m_state.GetShown().Generation();
    m_view.CallAfter([this, doc, generation, fn = std::move(fn)]() {
        if (m_state.GetShown().Generation() == generation && m_state.GetShown().Holds(doc))
            fn(doc);
    });
}
