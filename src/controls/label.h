/*
 * Publishes a text control that prints a fixed caption. TQRLabel adds no behaviour of its own to
 * TQRCustomLabel: it only chooses which inherited properties the Qt property system exposes,
 * Caption among them, and attaches class-info entries that give each property's default and the
 * OnPrint handler's parameter list. Printing, sizing and wrapping all come from the base class.
 */
#pragma once
// TQRLabel: a fixed caption on a band.

#include "controls/customlabel.h"
#include "platform/core/visibility.h"

namespace folio {

// Prints its Caption.
class FOLIO_EXPORT TQRLabel : public TQRCustomLabel
{
    Q_OBJECT
    Q_CLASSINFO("default:Alignment", "taLeftJustify")
    Q_CLASSINFO("default:AlignToBand", "False")
    Q_CLASSINFO("default:AutoSize", "True")
    Q_CLASSINFO("default:AutoStretch", "False")
    Q_CLASSINFO("default:BiDiMode", "bdLeftToRight")
    Q_CLASSINFO("default:ParentBiDiMode", "True")
    Q_CLASSINFO("idents:Color", "TColor")
    Q_CLASSINFO("default:Color", "clWhite")
    Q_CLASSINFO("ident:OnPrint", "true")
    Q_CLASSINFO("handler:OnPrint", "(TObject*, QString&)")
    Q_CLASSINFO("default:ParentFont", "True")
    Q_CLASSINFO("default:Transparent", "False")
    Q_CLASSINFO("default:WordWrap", "True")
    Q_PROPERTY(folio::TQRPrintable::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AlignToBand READ AlignToBand WRITE SetAlignToBand)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(folio::qrlabel::TBiDiMode BiDiMode READ BiDiMode WRITE SetBiDiMode)
    Q_PROPERTY(bool ParentBiDiMode READ ParentBiDiMode WRITE SetParentBiDiMode)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(folio::TFont* Font READ Font)
    Q_PROPERTY(QString OnPrint READ OnPrintName WRITE SetOnPrintName)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    // Only forwards the owner to TQRCustomLabel; the class declares no fields, so every property
    // read or written here goes to the base class's state.
    explicit TQRLabel(TComponent* AOwner = nullptr) : TQRCustomLabel(AOwner) {}
};

} // namespace folio
