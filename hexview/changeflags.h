// The bits a hex view reports to its owner after a change.
#pragma once

enum ChangeFlags : int {
    CF_SCROLLED = 1,
    CF_RESIZED = 2,
    // Always sent together with CF_DATA.
    CF_DOC_SIZE = 4,
    CF_DATA = 8,
    CF_SELECTION = 16,
    // Another document is shown; always sent together with CF_DATA and CF_DOC_SIZE.
    CF_DOCUMENT = 64,
    CF_ALL = 127,
};
