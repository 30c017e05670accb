#pragma once
// TQRBarcode: a printable barcode or two-dimensional symbol, encoded by libzint and drawn as vector shapes.

#include "engine/printable.h"
#include "platform/core/visibility.h"
#include "platform/data/dataset.h"
#include "platform/graphics/font.h"

#include <QPolygonF>
#include <memory>

namespace folio {

class TQREvaluator;

// The symbol of a value: from DataField of DataSet at the current record when both are set, else from
// Expression when it is not empty, else Text. The symbol is drawn in its box with modules ModuleWidth wide
// (in the report's units), centred; a linear code's bars fill the box's height. Nothing is drawn outside
// the box: a symbol longer than its box shrinks into it, and a box too short for a linear code's bars and
// text prints the bars alone; a build warns when the text was left out or the modules came out narrower
// than a device pixel. Bars, squares, hexagons and rings are filled polygons on the page, never a picture,
// so the symbol stays sharp at any resolution. A value the symbology cannot take prints the encoder's
// message in the box and becomes a warning of the build.
class FOLIO_EXPORT TQRBarcode : public TQRPrintable
{
    Q_OBJECT
    Q_CLASSINFO("default:Symbology", "Code128")
    Q_CLASSINFO("default:ShowText", "True")
    Q_CLASSINFO("default:QuietZones", "True")
    Q_CLASSINFO("default:Rotation", "br0")
    Q_CLASSINFO("idents:Color", "TColor")
    Q_CLASSINFO("default:Color", "clBlack")
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(folio::TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(folio::TFont* Font READ Font)
    Q_PROPERTY(long double ModuleWidth READ ModuleWidth WRITE SetModuleWidth STORED false)
    Q_PROPERTY(bool QuietZones READ QuietZones WRITE SetQuietZones)
    Q_PROPERTY(folio::TQRBarcode::TQRBarcodeRotation Rotation READ Rotation WRITE SetRotation)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(folio::TQRBarcode::TQRSymbology Symbology READ Symbology WRITE SetSymbology)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    // The kinds of symbol: linear codes, then the stacked and two-dimensional ones.
    enum TQRSymbology {
        Code128,
        Code39,
        Code93,
        Codabar,
        EAN13,
        EAN8,
        UPCA,
        UPCE,
        ITF14,
        Interleaved2of5,
        QRCode,
        DataMatrix,
        PDF417,
        Aztec,
        MaxiCode
    };
    Q_ENUM(TQRSymbology)
    // Turns of the symbol, clockwise.
    enum TQRBarcodeRotation { br0, br90, br180, br270 };
    Q_ENUM(TQRBarcodeRotation)

    // 0.33 mm, the nominal module of the retail codes.
    static constexpr long double DefaultModuleWidth = 3.3L;

    explicit TQRBarcode(TComponent* AOwner = nullptr);
    ~TQRBarcode() override;

    TQRSymbology Symbology() const { return FSymbology; }
    void SetSymbology(TQRSymbology Value);
    QString Text() const { return FText; }
    void SetText(const QString& Value);
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& Value);
    QString Expression() const { return FExpression; }
    void SetExpression(const QString& Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    bool QuietZones() const { return FQuietZones; }
    void SetQuietZones(bool Value);
    TQRBarcodeRotation Rotation() const { return FRotation; }
    void SetRotation(TQRBarcodeRotation Value);
    int Color() const { return FColor; }
    void SetColor(int Value);
    TFont* Font() const { return FFont; }
    // The width of one module in the unit of the control's Size (the report's); stored natively as
    // "ModuleWidthValue". Refuses a width that is not a positive length of at most 10 mm.
    long double ModuleWidth() const;
    void SetModuleWidth(long double Value);
    long double NativeModuleWidth() const { return FModuleWidth; }
    void SetNativeModuleWidth(long double Value);

    // The value the symbol encodes at the current record.
    QString Value();

    // The symbol of a value, in module units from the symbol's top-left corner (quiet zones included),
    // turned by Rotation: filled shapes, the human-readable texts, the whole size. Error is the encoder's
    // message when the value cannot be encoded (then the rest is empty).
    struct TSymbol
    {
        QList<QPolygonF> Shapes;
        struct TText
        {
            QPointF At;       // on the baseline, where Align says
            qreal Size = 0;   // the font's size in modules
            int Rotation = 0; // degrees clockwise
            int Align = 0;    // 0 centred on At, 1 starting at At, 2 ending at At
            QString Text;
        };
        QList<TText> Texts;
        QSizeF Size;
        qreal BarHeight = 0; // of a linear code, in modules
        QString Error;
    };
    // BarHeight: the height of a linear code's bars in modules (0: the encoder's default). WithText false
    // leaves out the human-readable text that ShowText asks for.
    TSymbol Encode(const QString& Value, qreal BarHeight = 0, bool WithText = true) const;

    void BeginRun() override;
    // Code 0 (the data advanced): one aggregation step of the expression.
    void ReceiveNotice(QObject* Sender, int Code) override;
    void PrintAt(int X, int Y) override;
    void EndRun() override;
    void PaintDesign(TPainterCanvas& Canvas) override;
    void DefineProperties(TFiler& Filer) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Draws the symbol of Value centred in the device rectangle Box, a module ModuleX by ModuleY device
    // pixels at most (less when the box is smaller than the symbol); a value the symbology refuses is
    // drawn as the refusal.
    void DrawSymbol(TCanvas& Canvas, const QRectF& Box, qreal ModuleX, qreal ModuleY, const QString& Value,
                    bool InDesign);
    // The encoder's refusal printed in the box and, during a build, reported as a warning of the build
    // (the first few of each control: a column of bad values must not make a million warnings).
    void DrawError(TCanvas& Canvas, const QRect& Box, const QString& Value, const QString& Message,
                   bool InDesign);
    // A symbol that had to give way to its box, reported like the refusals.
    void WarnOfFit(const QString& Line);
    // Adds Line to the build's warnings once; past the first few (counted in Reported), More once instead.
    void AddWarning(const QString& Line, int& Reported, const QString& More);

    TQRSymbology FSymbology = Code128;
    QString FText;
    TDataSet* FDataSet = nullptr; // not owned
    QString FDataField;
    QString FExpression;
    bool FShowText = true;
    bool FQuietZones = true;
    TQRBarcodeRotation FRotation = br0;
    int FColor = 0; // clBlack
    TFont* FFont;
    long double FModuleWidth = DefaultModuleWidth;
    std::unique_ptr<TQREvaluator> FEvaluator; // during a build, when Expression gives the value
    TField* FField = nullptr;                 // during a build, when DataField gives it
    int FReported = 0;                        // refusals reported in this build
    int FFitReported = 0;                     // symbols that did not fit, reported in this build
};

} // namespace folio
