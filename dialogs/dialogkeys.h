// Keys that wxGTK leaves to a control where a dialog's user expects them to choose or finish.
#pragma once

class wxRadioBox;
class wxWindow;

// The arrow keys choose the next or the previous item, as in a group of radio buttons; wxGTK
// moves only the focus.
void ChooseByArrowKeys(wxRadioBox& box);

// Return on a drop-down list (a choice) presses its dialog's default button, as it does in a
// text box; the list would otherwise open again.
void ReturnPressesDefault(wxWindow& list);
