// The first size of a top-level window that waits for the window manager's frame sizes.
#pragma once

class wxTopLevelWindow;

// Call just before the first Show. A top-level window that the toolkit shows only once the
// window manager has said how wide its frame is would otherwise be realised at 2 x 1 pixels and
// allocated that size when shown: its boxes and scroll bars then get less room than their least
// and GTK reports each with a critical message. Here the window is allocated the size it will
// ask the window manager for (not below its contents' least) before that, so every allocation
// it sees is a real one.
void AllocateBeforeFirstShow(wxTopLevelWindow& window);
