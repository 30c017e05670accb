#pragma once
// TQRExpr: the value of a report expression, printed as text.

#include "controls/customlabel.h"
#include "platform/core/visibility.h"

#include <memory>

namespace folio {

class TQREvaluator;

// Prints the value of Expression, computed by its own evaluator at each print, through Mask. Aggregates
// (SUM, COUNT, ...) step once per record of the data loop it is registered with: its Master's (a report or
// a sub-detail), or, without Master, its report's when the expression has an aggregate.
class FOLIO_EXPORT TQRExpr : public TQRCustomLabel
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
    Q_CLASSINFO("default:ResetAfterPrint", "False")
    Q_CLASSINFO("default:Transparent", "False")
    Q_CLASSINFO("default:WordWrap", "True")
    Q_PROPERTY(folio::TQRPrintable::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AlignToBand READ AlignToBand WRITE SetAlignToBand)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(folio::qrlabel::TBiDiMode BiDiMode READ BiDiMode WRITE SetBiDiMode)
    Q_PROPERTY(bool ParentBiDiMode READ ParentBiDiMode WRITE SetParentBiDiMode)
    Q_PROPERTY(folio::TFont* Font READ Font)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(folio::TComponent* Master READ Master WRITE SetMaster)
    Q_PROPERTY(QString OnPrint READ OnPrintName WRITE SetOnPrintName)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ResetAfterPrint READ ResetAfterPrint WRITE SetResetAfterPrint)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
public:
    explicit TQRExpr(TComponent* AOwner = nullptr);
    ~TQRExpr() override;

    QString Expression() const { return FExpression; }
    // Stores the text; the caption shows it, or "(none)".
    void SetExpression(const QString& Value);
    QString Mask() const { return FMask; }
    void SetMask(const QString& Value);
    TComponent* Master() const { return FMaster; }
    void SetMaster(TComponent* Value);
    bool ResetAfterPrint() const { return FResetAfterPrint; }
    void SetResetAfterPrint(bool Value) { FResetAfterPrint = Value; }
    TQREvaluator* Evaluator() const { return FEvaluator.get(); }

    void BeginRun() override;
    // Code 0 (the data advanced): one aggregation step.
    void ReceiveNotice(QObject* Sender, int Code) override;
    void PrintAt(int X, int Y) override;
    void EndRun() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TQREvaluator> FEvaluator;
    QString FExpression;
    QString FMask;
    TComponent* FMaster = nullptr; // not owned
    bool FResetAfterPrint = false;
};

} // namespace folio
