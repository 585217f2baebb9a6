// A menu item that shows a key another item owns. GTK binds every key a menu item shows;
// two items showing one key would both be bound, and which one a press runs is GTK's choice.
#pragma once

#include <wx/string.h>

class wxMenuItem;

// Keeps the key shown beside `item` and unbinds it from the item, so the key runs only the
// item that binds it too. Call once the item is in its menu bar.
void ShowMenuKeyUnbound(wxMenuItem& item);
// Takes every key GTK bound to `item` away, the ones it adds for a stock id included, and
// shows none. Call once the item is in its menu bar.
void RemoveMenuKeys(wxMenuItem& item);
// Lets the keys bound to `item` run it only when pressed with exactly the modifiers of their
// binding, on every display backend. GTK's own matching ignores a modifier that the keyboard
// map counts as consumed by the key: on Wayland Alt with a function key, so that Alt+F1
// would run the item bound to F1. Call once the item is in its menu bar.
void MatchMenuKeysExactly(wxMenuItem& item);
// The key text shown beside `item` in the menu, as GTK labels it ("Shift+Ctrl+S"); empty
// for none.
wxString ShownMenuKey(const wxMenuItem& item);
