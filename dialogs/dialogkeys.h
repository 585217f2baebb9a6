// Keys that wxGTK leaves to a control where a dialog's user expects them to choose or finish.
#pragma once

class wxDialog;
class wxRadioBox;
class wxWindow;

// The arrow keys choose the next or the previous item, as in a group of radio buttons; wxGTK
// moves only the focus.
void ChooseByArrowKeys(wxRadioBox& box);

// Return on a drop-down list (a choice) presses its dialog's default button, as it does in a
// text box; the list would otherwise open again.
void ReturnPressesDefault(wxWindow& list);

// Return (without modifiers) in the dialog presses the focused button, else the default button,
// at once: GTK's own activation shows a button pressed for a quarter of a second before it
// clicks, which a dialog that runs a command on Return should not cost.
void ReturnClicksAtOnce(wxDialog& dialog);
