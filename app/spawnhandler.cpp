/*
 * Runs an external command over the active document through a PipePump. The pump's output goes to
 * a console sink that brings up the debug console before each write. When the child exits, the
 * console is brought up again and the frame reports the exit.
 */
#include "app/spawnhandler.h"

#include "app/oxframe.h"
#include "hexview/hexwnd.h"
#include "util/sysutil.h"

void SpawnHandler::RevealingConsole::Write(const char* data, size_t size)
{
    RevealConsole();
    StandardOutputSink().Write(data, size);
}

SpawnHandler::SpawnHandler(oxFrame* frame)
    : m_frame(frame),
      m_pump(m_console,
             [frame](const ChildExit& exit) {
                 RevealConsole();
                 frame->ReportChildExit(exit);
             })
{}

bool SpawnHandler::Start(const std::vector<wxString>& command, const wxString& directory,
                         bool selectionOnly)
{
    HexWnd* view = m_frame->GetActiveHexWnd();
    // With no view or no document nothing runs, and true is returned just as for a command that
    // was found.
    if (!view || !view->State().GetDocument())
        return true;
    PipeJob job;
    job.command = command;
    job.directory = directory;
    job.doc = view->State().GetDocument();
    job.selectionOnly = selectionOnly;
    uint64_t start = 0, end = 0;
    view->State().GetSelectionRange(start, end);
    job.offset = selectionOnly ? start : 0;
    job.length = selectionOnly ? end - start : job.doc->GetSize();
    return m_pump.Run(job).found;
}
