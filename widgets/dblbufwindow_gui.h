// The back buffer of a window that draws into a bitmap first and copies it to the screen in
// one step. A window derives from it besides its window class, or keeps one as a member.
#pragma once

#include <wx/bitmap.h>

class DblBufWindow {
public:
    DblBufWindow() = default;

    // Keeps the buffer when it already has this size; otherwise creates it anew at the
    // screen's colour depth. A window without area (a collapsed pane, a minimised frame) gets
    // no buffer, nor does one larger than the toolkit can draw into (a side beyond 32767
    // pixels, or more than 8192 x 8192 in all): nothing is drawn rather than the toolkit
    // stopping. True when the buffer is ready to draw into.
    bool ResizeBuffer(int width, int height);

    wxBitmap& GetBuffer() { return m_buffer; }

protected:
    wxBitmap m_buffer;
};
