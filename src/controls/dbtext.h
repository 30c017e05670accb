#pragma once
// TQRDBText: the value of one field of a dataset, printed as text.

#include "controls/customlabel.h"
#include "platform/core/visibility.h"
#include "platform/data/dataset.h"

namespace folio {

// Prints the display text of DataField in DataSet at the current record, through Mask for number and
// date fields; memo and blob fields print their text line by line. A missing dataset or field, or a
// value that cannot be read, prints nothing.
class FOLIO_EXPORT TQRDBText : public TQRCustomLabel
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
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(folio::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(folio::TFont* Font READ Font)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(QString OnPrint READ OnPrintName WRITE SetOnPrintName)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TQRDBText(TComponent* AOwner = nullptr);
    ~TQRDBText() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    QString DataField() const { return FDataField; }
    // Stores the name and shows it as the caption.
    void SetDataField(const QString& Value);
    QString Mask() const { return FMask; }
    void SetMask(const QString& Value) { FMask = Value; }
    // The field found for the build, or null.
    TField* Field() const { return FField; }
    bool HoldsMemo() const { return FHoldsMemo; }

    bool TextFromCaption() const override { return !FHoldsMemo; }
    bool UseRightToLeftAlignment() const override;
    void BeginRun() override;
    void PrintAt(int X, int Y) override;
    void EndRun() override;
    // Screen pixels the text of the current record needs: lines × line height.
    int MeasureNeededHeight() override;
    // Computes the text of the current record into PrintText or, for memos, SourceLines.
    void FetchText() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSet* FDataSet = nullptr; // not owned
    QString FDataField;
    QString FMask;
    TField* FField = nullptr; // not owned; valid during a build
    int FFieldNo = -1;
    bool FFieldOK = false;
    bool FHoldsMemo = false;
};

} // namespace folio
