// Command ids of the menu bar and the tool bar that the frame handles itself.
#pragma once

enum MenuId : int {
    IDM_SAVE = 112,
    IDM_OPEN_FILE = 114,
    IDM_OPEN_PROCESS = 115,
    IDM_FULL_SCREEN = 144,
    IDM_VIEW_TOOL_BAR = 162,
    IDM_CLOSE_TAB = 181,
};
