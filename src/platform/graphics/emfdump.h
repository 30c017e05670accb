#pragma once
// A text listing of a picture's records, for the tool and for tests.

#include "platform/core/visibility.h"
#include "platform/graphics/metafile.h"

#include <QString>

namespace folio {

// One line per record: index, type name, size; text records add the reference point and the text in
// double quotes (control characters as \xNN).
FOLIO_EXPORT QString EmfDump(const TMetafile& Picture);

} // namespace folio
