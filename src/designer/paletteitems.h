#pragma once
// TPaletteItems: what the palette offers (band kinds, registered control and dataset classes).

#include "platform/core/visibility.h"
#include <QList>
#include <QString>

namespace folio {

// One entry of the palette.
struct FOLIO_EXPORT TPaletteItem
{
    enum TKind {
        ikBand,            // a TQRBand of BandType
        ikBandClass,       // a band of its own class (group header, sub-detail)
        ikChild,           // a child band of the selected band
        ikSubDetailHeader, // the header of the selected sub-detail
        ikSubDetailFooter, // its footer
        ikControl,         // a printable control class
        ikComponent        // a non-visual component (a dataset)
    };
    TKind Kind = ikControl;
    QString Caption;   // as the palette shows it
    QString ClassName; // the registered class made
    int BandType = -1; // ikBand: the TQRBandType
    // Text for drag and drop and for tests ("band:3", "class:TQRLabel").
    QString Key() const;
};

// The palette's entries. Controls and datasets come from the class registry, so a class registered later
// (by another library) shows without any change here.
class FOLIO_EXPORT TPaletteItems
{
public:
    // Every band kind in the order of the printed page: title, page header, column header, detail, group
    // header and footer, sub-detail with its header and footer, child, summary, page footer.
    static QList<TPaletteItem> Bands();
    // Every registered printable control class, by name.
    static QList<TPaletteItem> Controls();
    // Every registered dataset class, by name.
    static QList<TPaletteItem> Components();
    static QList<TPaletteItem> All() { return Bands() + Controls() + Components(); }
    // The entry of a key, or an entry with an empty ClassName.
    static TPaletteItem FromKey(const QString& Key);
};

} // namespace folio
