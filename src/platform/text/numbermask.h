#pragma once
// Mask-driven number text (display masks such as "#,##0.00;(#,##0.00);'nil'").

#include "platform/core/visibility.h"
#include "platform/text/formatsettings.h"

#include <QString>

namespace folio {

// Mask-driven number text: sections split by ';' (positive;negative;zero), '0', '#', '.', ',', "E+00",
// "E-00", quoted literals. An empty mask gives the general format. Never throws.
FOLIO_EXPORT QString FormatFloat(const QString& Format, long double Value,
                                 const TFormatSettings& S = FormatSettings());

} // namespace folio
