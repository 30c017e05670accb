// TQRBarcode: the value of each print, its symbol from libzint's vector output, the shapes on the canvas.
#include "controls/barcode.h"

#include "controls/printtext.h"
#include "engine/report.h"
#include "expr/evaluator.h"
#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/graphics/paintercanvas.h"
#include "printer/printer.h"

#include <QFontMetricsF>
#include <QMetaEnum>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <numbers>
#include <zint.h>

namespace folio {

namespace {

constexpr long double MaxModuleWidth = 100; // 10 mm: beyond that no page holds a symbol
constexpr int MaxReported = 10;             // refusals (and symbols that do not fit) reported per build
// Bars shorter than this many modules are hardly crossed by a scanner's line: the text gives way to them.
constexpr qreal MinBarModules = 5;

int ZintSymbology(TQRBarcode::TQRSymbology S)
{
    switch (S) {
    case TQRBarcode::Code128:
        return BARCODE_CODE128;
    case TQRBarcode::Code39:
        return BARCODE_CODE39;
    case TQRBarcode::Code93:
        return BARCODE_CODE93;
    case TQRBarcode::Codabar:
        return BARCODE_CODABAR;
    case TQRBarcode::EAN13:
    case TQRBarcode::EAN8:
        return BARCODE_EANX;
    case TQRBarcode::UPCA:
        return BARCODE_UPCA;
    case TQRBarcode::UPCE:
        return BARCODE_UPCE;
    case TQRBarcode::ITF14:
        return BARCODE_ITF14;
    case TQRBarcode::Interleaved2of5:
        return BARCODE_C25INTER;
    case TQRBarcode::QRCode:
        return BARCODE_QRCODE;
    case TQRBarcode::DataMatrix:
        return BARCODE_DATAMATRIX;
    case TQRBarcode::PDF417:
        return BARCODE_PDF417;
    case TQRBarcode::Aztec:
        return BARCODE_AZTEC;
    case TQRBarcode::MaxiCode:
        return BARCODE_MAXICODE;
    }
    return BARCODE_CODE128;
}

// Linear codes take their bars' height from the box; the others have the height their rows give.
bool IsLinear(TQRBarcode::TQRSymbology S)
{
    return S < TQRBarcode::QRCode;
}

QString SymbologyName(TQRBarcode::TQRSymbology S)
{
    return QString::fromLatin1(QMetaEnum::fromType<TQRBarcode::TQRSymbology>().valueToKey(S));
}

// The encoder's symbol, freed however the encoding ends.
struct TZintSymbol
{
    zint_symbol* S = ZBarcode_Create();
    ~TZintSymbol()
    {
        if (S)
            ZBarcode_Delete(S);
    }
};

QPolygonF Circle(qreal X, qreal Y, qreal Radius)
{
    // Enough corners that the edge stays smooth at the module sizes a page uses.
    const int N = std::clamp(static_cast<int>(std::ceil(Radius * 12)), 12, 96);
    QPolygonF P;
    for (int I = 0; I < N; ++I) {
        const qreal A = 2 * std::numbers::pi * I / N;
        P << QPointF(X + Radius * std::cos(A), Y + Radius * std::sin(A));
    }
    return P;
}

QPolygonF Hexagon(qreal X, qreal Y, qreal Diameter, int Rotation)
{
    const qreal R = Diameter / 2, Half = R / 2, Side = R * std::numbers::sqrt3 / 2;
    QPolygonF P;
    if (Rotation == 0 || Rotation == 180)
        P << QPointF(X, Y + R) << QPointF(X + Side, Y + Half) << QPointF(X + Side, Y - Half)
          << QPointF(X, Y - R) << QPointF(X - Side, Y - Half) << QPointF(X - Side, Y + Half);
    else
        P << QPointF(X + R, Y) << QPointF(X + Half, Y + Side) << QPointF(X - Half, Y + Side)
          << QPointF(X - R, Y) << QPointF(X - Half, Y - Side) << QPointF(X + Half, Y - Side);
    return P;
}

} // namespace

TQRBarcode::TQRBarcode(TComponent* AOwner) : TQRPrintable(AOwner), FFont(new TFont(this))
{
    FFont->SetName(QStringLiteral("Arial"));
    connect(FFont, &TFont::Changed, this, [this] { Invalidate(); });
    SetBounds(Left(), Top(), 160, 60);
}

TQRBarcode::~TQRBarcode()
{
    BeginDestroy();
}

void TQRBarcode::SetSymbology(TQRSymbology Value)
{
    FSymbology = Value;
    Invalidate();
}

void TQRBarcode::SetText(const QString& Value)
{
    FText = Value;
    Invalidate();
}

void TQRBarcode::SetDataSet(TDataSet* Value)
{
    SetReference(FDataSet, Value);
}

void TQRBarcode::SetDataField(const QString& Value)
{
    FDataField = Value;
    Invalidate();
}

void TQRBarcode::SetExpression(const QString& Value)
{
    FExpression = Value;
    Invalidate();
}

void TQRBarcode::SetShowText(bool Value)
{
    FShowText = Value;
    Invalidate();
}

void TQRBarcode::SetQuietZones(bool Value)
{
    FQuietZones = Value;
    Invalidate();
}

void TQRBarcode::SetRotation(TQRBarcodeRotation Value)
{
    FRotation = Value;
    Invalidate();
}

void TQRBarcode::SetColor(int Value)
{
    FColor = Value;
    Invalidate();
}

long double TQRBarcode::ModuleWidth() const
{
    return Size()->NativeToUnit(Size()->CurrentUnit(), true, FModuleWidth);
}

void TQRBarcode::SetModuleWidth(long double Value)
{
    SetNativeModuleWidth(Size()->UnitToNative(Size()->CurrentUnit(), true, Value));
}

void TQRBarcode::SetNativeModuleWidth(long double Value)
{
    if (!(Value > 0 && Value <= MaxModuleWidth))
        throw EQRError(QStringLiteral("%1: a module width of %2 mm is not a length above 0 and at most %3 mm")
                           .arg(Name())
                           .arg(double(Value / 10))
                           .arg(double(MaxModuleWidth / 10)));
    FModuleWidth = Value;
    Invalidate();
}

void TQRBarcode::DefineProperties(TFiler& Filer)
{
    TQRPrintable::DefineProperties(Filer);
    // The module width travels natively, whatever unit the report shows it in (as "Values" do).
    Filer.DefineProperty(
        QStringLiteral("ModuleWidthValue"),
        [this](const TDefValue& V) {
            if (!V.IsNumber())
                throw EPlatformError(QString(),
                                     QStringLiteral("expected a length in tenths of a millimetre"));
            try {
                SetNativeModuleWidth(V.AsExtended());
            } catch (const EQRError& E) {
                throw EPlatformError(QString(), E.Message());
            }
        },
        [this] { return TDefValue::FromExtended(FModuleWidth); }, FModuleWidth != DefaultModuleWidth);
}

void TQRBarcode::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRPrintable::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FDataSet) {
        FDataSet = nullptr;
        FField = nullptr;
    }
}

// ---- The value and its symbol ----

QString TQRBarcode::Value()
{
    if (FDataSet && !FDataField.isEmpty()) {
        // The field is looked up again at each print: a table recreates its fields when it opens.
        TField* F = FDataSet->Active() ? FDataSet->FindField(FDataField) : nullptr;
        if (!F)
            return QString();
        try {
            return QRFieldPrintText(*F, QString());
        } catch (const std::exception&) {
            return QString();
        }
    }
    if (!FExpression.isEmpty() && FEvaluator)
        return QRValuePrintText(FEvaluator->Compute(), QString());
    return FText;
}

TQRBarcode::TSymbol TQRBarcode::Encode(const QString& Value, qreal BarHeight, bool WithText) const
{
    TSymbol Result;
    if (Value.isEmpty()) {
        Result.Error = QStringLiteral("no value to encode");
        return Result;
    }
    // The retail codes share one encoder that picks the kind by the number of digits: held to the one
    // asked for, so that a short value never prints as another kind of code.
    if (FSymbology == EAN13 || FSymbology == EAN8) {
        const qsizetype Digits = FSymbology == EAN13 ? 12 : 7;
        bool AllDigits = true;
        for (QChar C : Value)
            AllDigits = AllDigits && C >= QLatin1Char('0') && C <= QLatin1Char('9');
        if (!AllDigits || (Value.size() != Digits && Value.size() != Digits + 1)) {
            Result.Error = QStringLiteral("%1 takes %2 digits, or %3 with the check digit")
                               .arg(SymbologyName(FSymbology))
                               .arg(Digits)
                               .arg(Digits + 1);
            return Result;
        }
    }
    TZintSymbol Z;
    if (!Z.S) {
        Result.Error = QStringLiteral("the barcode encoder has no memory left");
        return Result;
    }
    zint_symbol* S = Z.S;
    S->symbology = ZintSymbology(FSymbology);
    S->input_mode = UNICODE_MODE;
    S->scale = 0.5f; // one vector unit per module
    S->show_hrt = FShowText && WithText ? 1 : 0;
    S->output_options = FQuietZones ? BARCODE_QUIET_ZONES : BARCODE_NO_QUIET_ZONES;
    if (BarHeight > 0 && IsLinear(FSymbology))
        S->height = static_cast<float>(BarHeight);
    const QByteArray Utf8 = Value.toUtf8();
    int Code = ZBarcode_Encode(S, reinterpret_cast<const unsigned char*>(Utf8.constData()),
                               static_cast<int>(Utf8.size()));
    if (Code < ZINT_ERROR)
        Code = ZBarcode_Buffer_Vector(S, 90 * static_cast<int>(FRotation));
    if (Code >= ZINT_ERROR || !S->vector) {
        Result.Error = QString::fromUtf8(S->errtxt);
        if (Result.Error.isEmpty())
            Result.Error = QStringLiteral("the value cannot be encoded");
        return Result;
    }
    const zint_vector* V = S->vector;
    Result.Size = QSizeF(V->width, V->height);
    Result.BarHeight = S->height;
    for (const zint_vector_rect* R = V->rectangles; R; R = R->next)
        if (R->colour != 8) // white: the ground
            Result.Shapes << QPolygonF(QRectF(R->x, R->y, R->width, R->height));
    for (const zint_vector_hexagon* H = V->hexagons; H; H = H->next)
        Result.Shapes << Hexagon(H->x, H->y, H->diameter, H->rotation);
    for (const zint_vector_circle* C = V->circles; C; C = C->next) {
        if (C->width > 0) {
            // A ring: its outer and inner edge, the space between filled.
            Result.Shapes << Circle(C->x, C->y, (C->diameter + C->width) / 2);
            Result.Shapes << Circle(C->x, C->y, (C->diameter - C->width) / 2);
        } else {
            // A disc; one in the ground's colour lies on a dark area and is cut out of it.
            Result.Shapes << Circle(C->x, C->y, C->diameter / 2);
        }
    }
    for (const zint_vector_string* T = V->strings; T; T = T->next) {
        TSymbol::TText Text;
        Text.At = QPointF(T->x, T->y);
        Text.Size = T->fsize;
        Text.Rotation = T->rotation;
        Text.Align = T->halign;
        Text.Text = QString::fromUtf8(reinterpret_cast<const char*>(T->text), T->length);
        Result.Texts << Text;
    }
    return Result;
}

void TQRBarcode::DrawSymbol(TCanvas& Canvas, const QRectF& Box, qreal ModuleX, qreal ModuleY,
                            const QString& Value, bool InDesign)
{
    TSymbol Symbol = Encode(Value);
    if (!Symbol.Error.isEmpty()) {
        DrawError(Canvas, Box.toAlignedRect(), Value, Symbol.Error, InDesign);
        return;
    }
    if (!(Box.width() > 0 && Box.height() > 0))
        return;
    const bool Linear = IsLinear(FSymbology);
    const bool Turned = FRotation == br90 || FRotation == br270;
    const qreal Asked = Linear ? (Turned ? ModuleY : ModuleX) : std::min(ModuleX, ModuleY);
    // A symbol longer than its box shrinks into it with its proportions kept: bars cut off at the box's
    // edge, or bars over the neighbouring controls, would be a symbol nobody can read. The length of a
    // linear code runs along its row of bars; its bars' height comes from the box below.
    qreal Shrink = 1;
    if (Linear) {
        const qreal Along = Turned ? Symbol.Size.height() * ModuleY : Symbol.Size.width() * ModuleX;
        const qreal Room = Turned ? Box.height() : Box.width();
        if (Along > Room)
            Shrink = Room / Along;
    } else {
        Shrink = std::min({qreal(1), Box.width() / (Symbol.Size.width() * ModuleX),
                           Box.height() / (Symbol.Size.height() * ModuleY)});
    }
    ModuleX *= Shrink;
    ModuleY *= Shrink;
    const QString Who = Name().isEmpty() ? QStringLiteral("a barcode") : Name();
    const QString Shown = Value.size() > 40 ? Value.left(40) + QStringLiteral("...") : Value;
    // A linear code's bars take the box's height (its width when turned), less the room of the text. When
    // that leaves bars too short to be read, the text gives way: the bars are what a scanner reads.
    if (Linear) {
        const qreal Room = Turned ? Box.width() / ModuleX : Box.height() / ModuleY;
        const qreal Across = Turned ? Symbol.Size.width() : Symbol.Size.height();
        const qreal Bars = Room - (Across - Symbol.BarHeight);
        if (Bars >= MinBarModules || !FShowText || Symbol.Texts.isEmpty()) {
            if (Bars >= 1 && std::abs(Bars - Symbol.BarHeight) > 0.01)
                Symbol = Encode(Value, Bars);
        } else {
            Symbol = Encode(Value, std::max<qreal>(Room, 1), false);
            if (!InDesign)
                WarnOfFit(
                    QStringLiteral("%1: the box is too short for the bars of \"%2\" and their text: the "
                                   "text is left out")
                        .arg(Who, Shown));
        }
    }
    // What still reaches past the box (bars in a box less than a module high, guard bars reaching below
    // the others) is pressed into it.
    const qreal FitX = Box.width() / (Symbol.Size.width() * ModuleX);
    const qreal FitY = Box.height() / (Symbol.Size.height() * ModuleY);
    if (FitX < 1)
        ModuleX *= FitX;
    if (FitY < 1)
        ModuleY *= FitY;
    // A module the box made narrower than a device pixel is lost to the pixel grid: the symbol stays in
    // its box, but the build says that it cannot be read. (A module width that is itself below a pixel
    // is the design's choice, for a device finer than this one.)
    const qreal Narrowest = Linear ? (Turned ? ModuleY : ModuleX) : std::min(ModuleX, ModuleY);
    if (Narrowest < 1 && Narrowest < Asked * 0.999 && !InDesign)
        WarnOfFit(
            QStringLiteral("%1: the box leaves the modules of \"%2\" %3 device pixels wide, too narrow to "
                           "be read")
                .arg(Who, Shown, QString::number(Narrowest, 'f', 2)));
    const QPointF Origin(Box.center().x() - Symbol.Size.width() * ModuleX / 2,
                         Box.center().y() - Symbol.Size.height() * ModuleY / 2);
    QTransform ToDevice;
    ToDevice.translate(Origin.x(), Origin.y());
    ToDevice.scale(ModuleX, ModuleY);
    QList<QPolygonF> Shapes;
    Shapes.reserve(Symbol.Shapes.size());
    for (const QPolygonF& P : std::as_const(Symbol.Shapes))
        Shapes << ToDevice.map(P);
    for (const TSymbol::TText& T : std::as_const(Symbol.Texts)) {
        int Pixels = std::max(1, static_cast<int>(std::lround(T.Size * ModuleY)));
        if (T.Rotation == 0) {
            // Upright text is text on the page: searchable and exported as such. A face wider than the
            // encoder's estimate is made smaller rather than let out of the box.
            Canvas.SetFont(*FFont);
            Canvas.Font()->SetHeight(-Pixels);
            const qreal Wide = Canvas.TextWidth(T.Text);
            const qreal X = ToDevice.map(T.At).x();
            const qreal Room = T.Align == 1   ? Box.right() - X
                               : T.Align == 2 ? X - Box.left()
                                              : 2 * std::min(X - Box.left(), Box.right() - X);
            if (Wide > Room && Wide > 0) {
                Pixels = std::max(1, static_cast<int>(std::floor(Pixels * Room / Wide)));
                Canvas.Font()->SetHeight(-Pixels);
            }
            Canvas.SetBkMode(bmTransparent);
            Canvas.SetTextAlign((T.Align == 1 ? TA_LEFT : T.Align == 2 ? TA_RIGHT : TA_CENTER) | TA_BASELINE);
            const QPointF At = ToDevice.map(T.At);
            Canvas.TextOut(static_cast<int>(std::lround(At.x())), static_cast<int>(std::lround(At.y())),
                           T.Text);
            Canvas.SetTextAlign(TA_LEFT | TA_TOP);
        } else {
            // Turned text goes as the outlines of its glyphs (the page's text has no turn).
            QFont F = FFont->ToQFont();
            F.setPixelSize(Pixels);
            QPainterPath Path;
            Path.addText(0, 0, F, T.Text);
            const qreal Advance = QFontMetricsF(F).horizontalAdvance(T.Text);
            QTransform Place;
            const QPointF At = ToDevice.map(T.At);
            Place.translate(At.x(), At.y());
            Place.rotate(T.Rotation);
            Place.translate(T.Align == 1 ? 0 : T.Align == 2 ? -Advance : -Advance / 2, 0);
            for (const QPolygonF& P : Path.toFillPolygons(Place))
                Shapes << P;
        }
    }
    Canvas.Brush()->SetStyle(TBrush::bsSolid);
    Canvas.Brush()->SetColor(FColor);
    Canvas.FillPolygons(Shapes);
}

void TQRBarcode::DrawError(TCanvas& Canvas, const QRect& Box, const QString& Value, const QString& Message,
                           bool InDesign)
{
    const QString Shown = Value.size() > 40 ? Value.left(40) + QStringLiteral("...") : Value;
    const QString Text =
        QStringLiteral("%1 cannot encode \"%2\": %3").arg(SymbologyName(FSymbology), Shown, Message);
    Canvas.SetFont(*FFont);
    Canvas.Font()->SetColor(clRed);
    Canvas.SetBkMode(bmTransparent);
    Canvas.SetTextAlign(TA_LEFT | TA_TOP);
    Canvas.TextRect(Box, Box.left(), Box.top(), Text);
    if (InDesign)
        return;
    const QString Who = Name().isEmpty() ? QStringLiteral("a barcode") : Name();
    AddWarning(QStringLiteral("%1: %2").arg(Who, Text), FReported,
               QStringLiteral("%1: more values could not be encoded").arg(Who));
}

void TQRBarcode::WarnOfFit(const QString& Line)
{
    const QString Who = Name().isEmpty() ? QStringLiteral("a barcode") : Name();
    AddWarning(Line, FFitReported, QStringLiteral("%1: more symbols do not fit their box").arg(Who));
}

void TQRBarcode::AddWarning(const QString& Line, int& Reported, const QString& More)
{
    TQRCustomReport* Report = HostReport();
    if (!Report || Reported > MaxReported)
        return;
    // The same line on every record (a fixed Text) is one warning, not the start of a list.
    if (Report->RunWarnings().contains(Line))
        return;
    ++Reported;
    Report->AddRunWarning(Reported > MaxReported ? More : Line);
}

// ---- The build ----

void TQRBarcode::BeginRun()
{
    TQRPrintable::BeginRun();
    FReported = 0;
    FFitReported = 0;
    FEvaluator.reset();
    if (FExpression.isEmpty() || (FDataSet && !FDataField.isEmpty()))
        return;
    TQRCustomReport* Report = HostReport();
    FEvaluator = std::make_unique<TQREvaluator>();
    FEvaluator->SetSourceDataSets(Report ? Report->RunDataSets() : nullptr);
    FEvaluator->SetLocalEnvironment(Report ? Report->Functions() : nullptr);
    FEvaluator->Compile(FExpression);
    if (Report && FEvaluator->HasAggregate())
        Report->AddPrintClient(this);
    FEvaluator->ClearAggregates();
}

void TQRBarcode::ReceiveNotice(QObject* Sender, int Code)
{
    TQRPrintable::ReceiveNotice(Sender, Code);
    if (Code == 0 && FEvaluator)
        FEvaluator->Accumulate();
}

void TQRBarcode::PrintAt(int X, int Y)
{
    if (!TakesPart())
        return;
    TQRPrintable::PrintAt(X, Y);
    TQRPrinter* P = RunPrinter();
    if (!P || !P->PageCanvas())
        return;
    // The counting pass of a double-pass build lays out but draws nothing: a symbol changes no layout.
    if (TQRCustomReport* Report = HostReport(); Report && Report->FirstPass())
        return;
    const long double L = Size()->Left() + X, T = Size()->Top() + Y;
    const QRectF Box(double((L - P->DeviceLeftOffset()) * P->ScaleX()),
                     double((T - P->DeviceTopOffset()) * P->ScaleY()), double(Size()->Width() * P->ScaleX()),
                     double(Size()->Height() * P->ScaleY()));
    DrawSymbol(*P->PageCanvas(), Box, double(FModuleWidth * P->ScaleX()), double(FModuleWidth * P->ScaleY()),
               Value(), false);
}

void TQRBarcode::EndRun()
{
    if (FEvaluator) {
        FEvaluator->SetSourceDataSets(nullptr);
        FEvaluator->Discard();
        FEvaluator.reset();
    }
    FField = nullptr;
    TQRPrintable::EndRun();
}

void TQRBarcode::PaintDesign(TPainterCanvas& Canvas)
{
    TQRPrintable::PaintDesign(Canvas);
    // The design shows the symbol of Text; a value from a field or an expression is named instead.
    const qreal Module = double(FModuleWidth * DesignScale());
    if (FDataSet && !FDataField.isEmpty())
        Canvas.TextOut(2, 2, FDataField);
    else if (!FExpression.isEmpty())
        Canvas.TextOut(2, 2, FExpression);
    else
        DrawSymbol(Canvas, QRectF(0, 0, Width(), Height()), Module, Module, FText, true);
}

} // namespace folio
