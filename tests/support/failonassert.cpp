#include "support/failonassert.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

namespace {

void FailTest(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assertion \"" << cond.utf8_str() << "\" failed in " << func.utf8_str()
        << "()" << (msg.empty() ? "" : ": ") << msg.utf8_str();
}

} // namespace

void InstallAssertFailure()
{
    wxSetAssertHandler(FailTest);
}
