#include "widgets/dblbufwindow_gui.h"

#include <wx/gdicmn.h>

bool DblBufWindow::ResizeBuffer(int width, int height)
{
    if (width < 1 || height < 1) {
        m_buffer = wxNullBitmap;
        return false;
    }
    if (m_buffer.IsOk() && m_buffer.GetWidth() == width && m_buffer.GetHeight() == height)
        return true;
    m_buffer.Create(width, height, wxDisplayDepth());
    return m_buffer.IsOk();
}
