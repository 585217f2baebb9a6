// File choosers that a test answers from queues, recording how they were shown. Answers are
// names in the file system's bytes, as the toolkit's chooser gives them.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "app/filechoosers.h"

// Installed while alive.
class ScriptedChoosers : public FileChoosers {
public:
    struct OpenAnswer {
        std::vector<std::string> paths; // none answers Cancel
        bool readOnly;
    };

    ScriptedChoosers() : m_previous(InstallChoosers(this)) {}
    ~ScriptedChoosers() override { InstallChoosers(m_previous); }

    bool ChooseFilesToOpen(wxWindow*, const wxString& folder, bool& readOnly,
                           wxArrayString& paths) override
    {
        openFolders.push_back(folder.utf8_string());
        readOnlyShown.push_back(readOnly);
        if (openAnswers.empty() || openAnswers.front().paths.empty())
            return false;
        for (const std::string& path : openAnswers.front().paths)
            paths.Add(wxString(path.c_str(), wxConvFile));
        readOnly = openAnswers.front().readOnly;
        openAnswers.pop_front();
        return true;
    }

    bool ChooseFileToSave(wxWindow*, wxString& path) override
    {
        if (saveAnswers.empty())
            return false;
        path = wxString(saveAnswers.front().c_str(), wxConvFile);
        saveAnswers.pop_front();
        return true;
    }

    std::deque<OpenAnswer> openAnswers;
    std::deque<std::string> saveAnswers;
    std::vector<std::string> openFolders;
    std::vector<bool> readOnlyShown;

private:
    FileChoosers* m_previous;
};

