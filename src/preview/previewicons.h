#pragma once
// The toolbar pictures of the preview window, drawn by the program so that no icon theme is needed.

#include "platform/core/visibility.h"
#include <QIcon>

namespace folio {

// The 14 pictures of the preview's image list, by index: 0 zoom to fit, 1 100 %, 2 zoom to width,
// 3 first page, 4 previous page, 5 next page, 6 last page, 7 printer setup, 8 print, 9 load, 10 save,
// 11 search, 12 go to page, 13 blank.
FOLIO_EXPORT QIcon PreviewIcon(int Index);
constexpr int PreviewIconCount = 14;

} // namespace folio
