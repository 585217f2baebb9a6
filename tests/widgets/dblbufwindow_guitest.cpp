/*
 * Tests ResizeBuffer: the bitmap is kept across equal sizes and replaced on any change, while a
 * size with no area, or too large to draw, returns false and leaves no buffer.
 */
#include <gtest/gtest.h>

#include "widgets/dblbufwindow_gui.h"

TEST(DblBufWindow, BufferIsRecreatedOnlyWhenTheSizeChanges)
{
    DblBufWindow window;
    ASSERT_TRUE(window.ResizeBuffer(40, 30));
    wxBitmap first = window.GetBuffer();
    ASSERT_TRUE(window.ResizeBuffer(40, 30));
    EXPECT_TRUE(window.GetBuffer().IsSameAs(first)) << "same size keeps the bitmap";
    ASSERT_TRUE(window.ResizeBuffer(41, 30));
    EXPECT_FALSE(window.GetBuffer().IsSameAs(first));
    EXPECT_EQ(window.GetBuffer().GetSize(), wxSize(41, 30));
}

// Nor does one larger than the toolkit can draw into: it would stop the program in cairo.
TEST(DblBufWindow, WindowWithoutAreaOrTooLargeGetsNoBuffer)
{
    DblBufWindow window;
    for (wxSize size : {wxSize(0, 0), wxSize(0, 20), wxSize(20, 0), wxSize(-1, 5),
                        wxSize(2147483647, 20), wxSize(20, 32768), wxSize(30000, 30000)}) {
        // A 10 by 10 buffer is made first each round, so the failing resize is shown to drop a
        // bitmap that already exists.
        ASSERT_TRUE(window.ResizeBuffer(10, 10));
        EXPECT_FALSE(window.ResizeBuffer(size.x, size.y)) << size.x << "x" << size.y;
        EXPECT_FALSE(window.GetBuffer().IsOk());
    }
}
