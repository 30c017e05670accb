#pragma once
// TQRPageSink: what a printer's status window implements to receive each page as it is stored.

#include "platform/core/visibility.h"

namespace folio {

class TMetafile;

// A status window that also implements this is handed each page as the page store takes it, so that the
// pages can be written elsewhere while the report is still being built.
class FOLIO_EXPORT TQRPageSink
{
public:
    virtual ~TQRPageSink() = default;
    // Page is complete and stored as page PageNumber; it lives only during the call (copies share its bytes).
    virtual void PageStored(const TMetafile& Page, int PageNumber) = 0;
};

} // namespace folio
