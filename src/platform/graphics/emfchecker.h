#pragma once
// Checks every record of an enhanced-metafile picture before anything reads it.

#include "platform/core/visibility.h"
#include "platform/graphics/emfformat.h"
#include "platform/graphics/metafile.h"

#include <QList>
#include <QString>

namespace folio {

// Walks the bytes of a picture: the header, then every record's size (at least 8, a multiple of 4,
// inside the picture), then each known record's own fields (counts, string and bitmap offsets inside
// the record, object indexes inside the handle table). A picture that passes can be played and
// enumerated without further bounds checks.
class FOLIO_EXPORT TEmfChecker
{
public:
    // Returns the reason the picture is not valid, or an empty string; on success fills Header and the
    // start offset of every record (header and EOF included).
    static QString Check(const char* Data, quint32 Size, TEmfHeader& Header, QList<quint32>& Offsets);
    // Checks one record's own fields; Handles is the header's handle count.
    static QString CheckRecord(const emf::TRecordView& R, quint32 Handles);
};

} // namespace folio
