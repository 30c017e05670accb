#pragma once
// TDeviceMode: the printer driver's settings record (paper, copies, bin, duplex, orientation, collate).

#include "platform/core/visibility.h"
#include <QMap>
#include <QString>
#include <QtGlobal>

namespace folio {

// Field-mask bits: which members of a device mode the driver supports and which a caller changed.
enum : quint32 {
    DM_ORIENTATION = 0x1,
    DM_PAPERSIZE = 0x2,
    DM_PAPERLENGTH = 0x4,
    DM_PAPERWIDTH = 0x8,
    DM_COPIES = 0x100,
    DM_DEFAULTSOURCE = 0x200,
    DM_PRINTQUALITY = 0x400,
    DM_COLOR = 0x800,
    DM_DUPLEX = 0x1000,
    DM_COLLATE = 0x8000
};

// Values of the orientation, duplex, colour and collate members, and the user-defined paper code.
enum : qint16 {
    DMORIENT_PORTRAIT = 1,
    DMORIENT_LANDSCAPE = 2,
    DMDUP_SIMPLEX = 1,
    DMDUP_VERTICAL = 2,
    DMDUP_HORIZONTAL = 3,
    DMCOLOR_MONOCHROME = 1,
    DMCOLOR_COLOR = 2,
    DMCOLLATE_FALSE = 0,
    DMCOLLATE_TRUE = 1,
    DMPAPER_USER = 256
};

// Paper sources (bins) as device codes; a driver may add its own above DMBIN_USER.
enum : qint16 {
    DMBIN_UPPER = 1,
    DMBIN_LOWER = 2,
    DMBIN_MIDDLE = 3,
    DMBIN_MANUAL = 4,
    DMBIN_ENVELOPE = 5,
    DMBIN_ENVMANUAL = 6,
    DMBIN_AUTO = 7,
    DMBIN_TRACTOR = 8,
    DMBIN_SMALLFMT = 9,
    DMBIN_LARGEFMT = 10,
    DMBIN_LARGECAPACITY = 11,
    DMBIN_CASSETTE = 14,
    DMBIN_FORMSOURCE = 15,
    DMBIN_USER = 256
};

// The device mode of one printer: what its driver supports (Fields) and the values a job will use.
// Lengths are tenths of a millimetre; PaperSize is a paper code (1 Letter, 9 A4, ..., 256 user-defined).
// DriverOptions are the driver's own choices that have no field here (options of the printer's PPD chosen
// in its properties dialog, by keyword: "Staple" -> "TopLeft"); a job carries them as they are.
struct FOLIO_EXPORT TDeviceMode
{
    quint32 Fields = 0;
    qint16 Orientation = DMORIENT_PORTRAIT;
    qint16 PaperSize = 0;
    qint16 PaperLength = 0;
    qint16 PaperWidth = 0;
    qint16 Copies = 1;
    qint16 DefaultSource = DMBIN_AUTO;
    qint16 PrintQuality = 0;
    qint16 Color = DMCOLOR_MONOCHROME;
    qint16 Duplex = DMDUP_SIMPLEX;
    qint16 Collate = DMCOLLATE_FALSE;
    QMap<QString, QString> DriverOptions;

    bool operator==(const TDeviceMode&) const = default;
};

} // namespace folio
