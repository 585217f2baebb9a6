#include "app/oxapp.h"

wxIMPLEMENT_APP(oxApp);
