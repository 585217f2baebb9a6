/*
 * Builds the about-box text as one string: a description line, a release or debug build label
 * chosen by NDEBUG with the compile date, the two folders it is given, and each credited library
 * on its own indented line.
 */
#include "models/abouttext.h"

wxString AboutText(const wxString& programFolder, const wxString& currentDirectory)
{
#ifdef NDEBUG
    const wxString build = "Release Unicode build compiled ";
#else
    const wxString build = "Debug Unicode build compiled ";
#endif
    wxString text = "Oxbow Hex is a futuristic yet fatally flawed hex editor for Windows (and "
                    "someday, Linux).\n";
    text << build << __DATE__ << "\n";
    text << "File path: " << programFolder << "\n";
    text << "Current directory: " << currentDirectory << "\n";
    text << "\n";
    text << "Credit goes to";
    for (const char* library : {"wxWidgets", "GTK", "Pango", "HarfBuzz", "zlib", "libdisasm"})
        text << "\n    " << library;
    return text;
}
