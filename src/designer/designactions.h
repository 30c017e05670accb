#pragma once
// TDesignActions: the designer's edits (add, move, align, z-order, delete, clipboard, properties).

#include "designer/controlgeometry.h"
#include "designer/paletteitems.h"
#include "platform/core/defvalue.h"
#include "platform/core/storedproperty.h"
#include "platform/core/visibility.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <functional>

namespace folio {

class TComponent;
class TDesignDocument;
class TQRCustomBand;
class TQRCustomReport;
class TQRPrintable;

// Every edit the designer's views and menus make, each one undoable edit of the document. Lengths are
// native (tenths of a millimetre). Refusals (a value the engine refuses, unreadable pasted text) change
// nothing, return false and give the reason in *Error as well as through the document's Refused signal.
class FOLIO_EXPORT TDesignActions
{
public:
    explicit TDesignActions(TDesignDocument* Document) : FDocument(Document) {}

    TDesignDocument* Document() const { return FDocument; }
    TQRCustomReport* Report() const;

    // The selected controls (printables), in selection order; the first is the reference of alignments.
    QList<TQRPrintable*> SelectedControls() const;
    // Where new and pasted controls go: the selected band, the band of the first selected control, the
    // detail band, or the first band.
    TQRCustomBand* TargetBand() const;

    // Whether moves snap (the report's SnapToGrid) and the step in the report's unit (0: none).
    bool Snapping() const;
    long double SnapStep() const;

    // ---- Geometry ----

    // Moves the selected controls by DX, DY; keyboard steps of one selection merge into one edit.
    bool MoveBy(long double DX, long double DY, bool Merge = false);
    // Widens and heightens the selected controls by DW, DH.
    bool ResizeBy(long double DW, long double DH, bool Merge = false);
    enum TAlign {
        AlignLefts,
        AlignRights,
        AlignTops,
        AlignBottoms,
        AlignCentresHorizontally,
        AlignCentresVertically
    };
    // Aligns the selected controls to the first selected one.
    bool Align(TAlign How);
    // Gives the selected controls the first one's width or height.
    bool SameSize(bool Width, bool Height);
    // Moves controls onto another band, each to its box there (native, relative to Band), as one edit; they
    // print last on it. False (nothing changed) when Band cannot take them.
    bool MoveToBand(const QList<QPair<TQRPrintable*, TNativeRect>>& Boxes, TQRCustomBand* Band,
                    QString* Error = nullptr);
    // Moves the selected controls to the top or the bottom of their band's order (printed last or first).
    bool BringToFront();
    bool SendToBack();

    // ---- Adding and removing ----

    // Adds a palette entry: a band to the report, a control on Band (TargetBand() when null) at the native
    // position At relative to the band, a dataset to the root. Selects and returns it; null when refused.
    TComponent* Add(const TPaletteItem& Item, TQRCustomBand* Band = nullptr, QPointF At = QPointF(20, 20),
                    QString* Error = nullptr);
    // Adds a data-field control on Band at At, bound to the field of the dataset.
    TComponent* AddDataField(TQRCustomBand* Band, QPointF At, const QString& DataSet, const QString& Field,
                             QString* Error = nullptr);
    bool DeleteSelection();

    // ---- Clipboard ----

    // The selected controls (or bands) as definition text, one "object ... end" block each.
    QString CopyText() const;
    // Pastes definition text: controls go on TargetBand(), bands onto the report, datasets to the root.
    // Names already taken are replaced by new ones. Unreadable text changes nothing; the error names
    // "clipboard", the line and the column in the pasted text.
    bool Paste(const QString& Text, QString* Error = nullptr);

    // ---- Properties ----

    // Sets the property at Path ("Caption", "Font.Name", "Frame.DrawTop", "Size.Left") of every one of
    // Components to Value, as one edit. References (pkReference) take the name of a component of the
    // definition, or an empty name for none. "Name" renames (one component only).
    bool SetProperty(const QList<TComponent*>& Components, const QString& Path, const TDefValue& Value,
                     QString* Error = nullptr);
    // Several properties as one edit (a font chosen in its dialog sets name, size and style together).
    bool SetProperties(const QList<TComponent*>& Components, const QList<QPair<QString, TDefValue>>& Values,
                       QString* Error = nullptr);

    // The object holding the last part of a dotted property path and that part's property; raises
    // EPlatformError when the path names no property.
    static std::pair<QObject*, TStoredProperty> ResolvePath(QObject* Object, const QString& Path);

private:
    bool EditControls(const QString& Description, const std::function<void(TQRPrintable*, int)>& Change,
                      int MergeId = -1);
    TDesignDocument* FDocument;
};

} // namespace folio
