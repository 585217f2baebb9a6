#include "dialogs/dialogkeys.h"

#include <wx/radiobox.h>

#include "platform/combofocus_gui.h"

void ChooseByArrowKeys(wxRadioBox& box)
{
    ChooseRadioItemsOnFocus(box);
}

void ReturnPressesDefault(wxWindow& list)
{
    ReturnPressesDefaultButton(list);
}
