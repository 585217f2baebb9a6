// The sources a hex view opens and shows, and the documents of the shown one: it opens each
// kind of source, refuses a source that another view shows, lets go of the shown source with
// its documents, switches between them with their saved states, and keeps the FAT volume of
// the shown document. It writes the view's state it is handed; laying out, telling the owner
// and restoring the cursor and scroll position of a document shown are the view's, which it
// calls back for them.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

#include "formats/fatvolume.h"
#include "models/shownsource.h"

class DataSource;
class HexDoc;
class HexWnd;
class ViewState;

class ViewSources {
public:
    // Called with the saved state of a document just made the view's document, before it
    // becomes the current entry.
    using ShowFn = std::function<void(const DOC_INFO&)>;

    ViewSources(HexWnd& view, ViewState& state, ShowFn show);

    // ---- Opening (true on success) ----
    // An open that fails leaves the view showing what it showed; the source reports why.
    bool OpenFile(const wxString& path, bool readOnly);
    bool OpenDrive(const wxString& devicePath, bool readOnly);
    // A process id below 1 means this process.
    bool OpenProcess(int processId, const wxString& name, bool readOnly);
    bool OpenCachedFile(const wxString& path);
    bool NewDocument();
    // Opens nothing: says so and returns false.
    bool OpenVectorMemory(const wxString& name);
    // Shows a source that is open and owned elsewhere (a foreign handle); adds a reference.
    // False for a source that another view shows.
    bool AttachSource(DataSource* source);

    // ---- The shown source and its documents ----
    // Lets go of the current source, then takes over the caller's reference to `source` and
    // shows its first document. False (showing nothing) without an open source; false
    // (showing what it showed, the reference released) for a source another view shows.
    bool SetDataSource(DataSource* source);
    // Shows another document of the shown source, restoring its saved state. False for a
    // document that is not one of them.
    bool SetDocument(HexDoc* doc);
    // Deletes every document of the shown source (the view owns them), telling the owner
    // first.
    void DeleteDocuments();
    // Shows nothing: deletes the documents, telling the owner first, and releases the source.
    void LetGoOfSource();
    // The FAT volume of the shown document (attached to none while none is shown).
    FatVolume& GetFatVolume() { return m_fatVolume; }

    // The source's title, or "[No file]".
    wxString GetTitle() const;
    bool IsSourceOpen() const;
    // Asks the source to switch between read-only and writable in place.
    bool ToggleReadOnly();

    // Runs `fn` from the event loop with `doc`, but only when the view still holds that
    // document then: a source let go of in between takes the call with it.
    void CallAfterOnDocument(HexDoc* doc, std::function<void(HexDoc*)> fn);

private:
    // Takes a newly made source when it opened; otherwise destroys it.
    bool TakeNewSource(DataSource* source);
    bool IsShownElsewhere(const DataSource* source) const;
    ShownSource::ClosingFn DocumentsClosingFn();

    HexWnd& m_view;
    ViewState& m_state;
    ShowFn m_show;
    FatVolume m_fatVolume;
};
