#pragma once
// The texts a page picture draws: in record order for the search, in reading order for text export.

#include "platform/core/visibility.h"
#include <QList>
#include <QRectF>
#include <QString>

namespace folio {

class TMetafile;

// One text-output record: its whole text and the box it covers on the page (96-dpi page pixels).
struct FOLIO_EXPORT TPageTextItem
{
    QString Text;
    QRectF Box;
};

// Every non-empty text of the page in record order.
FOLIO_EXPORT QList<TPageTextItem> PageTextItems(const TMetafile& Page);

// The page's texts as lines from top to bottom, each line's texts from left to right separated by a blank;
// texts whose boxes share most of their height count as one line. Every line ends with a newline.
FOLIO_EXPORT QString PageTextInReadingOrder(const TMetafile& Page);

// Whether one text record of the page contains Text: compared over the whole Unicode text, with case
// folded unless MatchCase. An empty Text never matches.
FOLIO_EXPORT bool PageContainsText(const QString& Text, const TMetafile& Page, bool MatchCase);

} // namespace folio
