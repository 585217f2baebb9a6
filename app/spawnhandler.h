// The pipe branch of "Write special": runs an external command over the active view's
// selection or whole document, its output on the debug console. The frame makes one on first
// use and keeps it, so that a command that outlived its run is reaped later.
#pragma once

#include <vector>

#include <wx/string.h>

#include "tools/pipepump.h"

class HexDoc;
class oxFrame;

class SpawnHandler {
public:
    explicit SpawnHandler(oxFrame* frame);

    // Sends the active view's bytes into `command` (the program first) run in `directory`;
    // returns when the run ended. False only when the command was not found.
    bool Start(const std::vector<wxString>& command, const wxString& directory, bool selectionOnly);
    bool IsRunning() const { return m_pump.IsRunning(); }
    // A run over one of these documents stops before they go.
    void DocumentsClosing(const std::vector<HexDoc*>& docs) { m_pump.DocumentsClosing(docs); }

private:
    // The debug console, brought up for each piece of a run's output and messages.
    class RevealingConsole : public ConsoleSink {
    public:
        void Write(const char* data, size_t size) override;
    };

    oxFrame* m_frame;
    RevealingConsole m_console;
    PipePump m_pump;
};
