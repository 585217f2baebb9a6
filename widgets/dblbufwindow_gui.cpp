#include "widgets/dblbufwindow_gui.h"

#include <wx/gdicmn.h>

namespace {

// The toolkit draws into bitmaps through cairo, which makes no surface with a side beyond
// this; an area beyond the other is no window on any screen, and its memory is better kept.
constexpr int kMostBufferSide = 32767;
constexpr long long kMostBufferArea = 8192LL * 8192;

} // namespace

bool DblBufWindow::ResizeBuffer(int width, int height)
{
    if (width < 1 || height < 1 || width > kMostBufferSide || height > kMostBufferSide ||
        (long long)width * height > kMostBufferArea) {
        m_buffer = wxNullBitmap;
        return false;
    }
    if (m_buffer.IsOk() && m_buffer.GetWidth() == width && m_buffer.GetHeight() == height)
        return true;
    m_buffer.Create(width, height, wxDisplayDepth());
    return m_buffer.IsOk();
}
