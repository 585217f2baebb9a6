// Keyboard focus inside GTK's composite controls, where wxGTK's defaults differ from what a
// keyboard user expects of a dialog.
#pragma once

class wxComboBox;
class wxRadioBox;
class wxWindow;

// The drop-down button of an editable combo box is a stop of its own for Tab, so Tab from the
// text would go to the button instead of the next control: it is taken out of the Tab order
// (a click and Alt+Down still open the list).
void KeepTabOffDropDownButton(wxComboBox& box);

// wxGTK moves only the focus between the items of a radio box on the arrow keys: an item that
// takes the focus is chosen, as in any group of radio buttons.
void ChooseRadioItemsOnFocus(wxRadioBox& box);

// Return on the button of a drop-down list (a choice) opens the list again: it presses the
// window's default button instead, as Return does in a text box.
void ReturnPressesDefaultButton(wxWindow& list);
