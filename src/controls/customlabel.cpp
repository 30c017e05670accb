// TQRCustomLabel: line breaking against the measuring device, AutoSize, and printing with stretch.
#include "controls/customlabel.h"

#include "controls/linebreaker.h"
#include "engine/band.h"
#include "engine/handlers.h"
#include "engine/report.h"
#include "platform/core/errors.h"
#include "platform/graphics/paintercanvas.h"
#include "printer/printer.h"

#include <cmath>
#include <utility>

namespace folio {

namespace {
// Multiply-divide rounded to the nearest integer, halves to even.
int MulDivRound(int Value, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return 0;
    // rint rounds as nearbyint does (halves to even in the default mode) without saving and restoring the
    // floating-point environment, which made nearbyint one of the costliest calls of printing a text.
    return static_cast<int>(std::rint(static_cast<long double>(Value) * Numerator / Denominator));
}

// How far the text keeps off a frame line, in native units at Scale device pixels per native unit: the
// line's width in points, rounded to whole native units; a one-pixel line (-1) keeps one device pixel.
// No width keeps the text outside its box.
long double FrameInset(const TQRFrame& Frame, long double Scale)
{
    if (Frame.Width() == -1)
        return Scale > 0 ? 1 / Scale : 0;
    return std::max(0.0L, std::rint(Frame.Width() / 72.0L * 254.0L));
}

// Screen pixels an auto-sized control adds for each side line: the width in points read as pixels, one
// for a one-pixel line, none for a width below that.
int FrameLinePixels(const TQRFrame& Frame)
{
    return Frame.Width() == -1 ? 1 : std::max(0, Frame.Width());
}
} // namespace

TQRCustomLabel::TQRCustomLabel(TComponent* AOwner) : TQRPrintable(AOwner), FFont(new TFont(this))
{
    connect(FFont, &TFont::Changed, this, [this] { FontChanged(); });
    connect(this, &QObject::objectNameChanged, this, [this](const QString& N) { NameChanged(N); });
    FollowParentFont(true);
}

TQRCustomLabel::~TQRCustomLabel() = default;

// ---- Settings ----

void TQRCustomLabel::SetCaption(const QString& Value)
{
    FCaption = Value;
    FPrintText = Value;
    BreakIntoLines();
    Invalidate();
}

void TQRCustomLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    BreakIntoLines();
    Invalidate();
}

void TQRCustomLabel::SetAutoStretch(bool Value)
{
    FAutoStretch = Value;
    Invalidate();
}

void TQRCustomLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Invalidate();
}

void TQRCustomLabel::SetParentFont(bool Value)
{
    FParentFont = Value;
    FollowParentFont(true);
}

void TQRCustomLabel::SetBiDiMode(TBiDiMode Value)
{
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Invalidate();
}

void TQRCustomLabel::FollowParentFont(bool Rebreak)
{
    const TQRBasePanel* Panel = ParentPanel();
    if (!FParentFont || !Panel)
        return;
    FFollowing = true;
    FFont->Assign(*Panel->Font());
    if (FStoredFontSize > 0)
        FFont->SetSize(FStoredFontSize);
    FFollowing = false;
    FMeasureFontValid = false;
    if (Rebreak)
        BreakIntoLines();
}

void TQRCustomLabel::FontChanged()
{
    ++FFontGeneration;
    FMeasureFontValid = false;
    if (FFollowing)
        return;
    // A font set on the control itself stops it from following its parent's, as on the platform; a
    // definition that sets Font.* means that font too, whether or not it also says ParentFont = False
    // (a later "ParentFont = True" still wins).
    FParentFont = false;
    BreakIntoLines();
}

void TQRCustomLabel::NameChanged(const QString& NewName)
{
    // A caption that only showed the old name follows the new one (not while a definition is read).
    if (!Loading() && (FCaption.isEmpty() || FCaption == FLastName))
        SetCaption(NewName);
    FLastName = NewName;
}

TQRPrintable::TAlignment TQRCustomLabel::EffectiveAlignment() const
{
    if (!UseRightToLeftAlignment())
        return Alignment();
    switch (Alignment()) {
    case taLeftJustify:
        return taRightJustify;
    case taRightJustify:
        return taLeftJustify;
    case taCenter:
        break;
    }
    return taCenter;
}

bool TQRCustomLabel::Designing() const
{
    return false;
}

// ---- Stored form ----

void TQRCustomLabel::DefineProperties(TFiler& Filer)
{
    TQRPrintable::DefineProperties(Filer);
    Filer.DefineProperty(
        QStringLiteral("FontSize"),
        [this](const TDefValue& V) {
            if (V.Kind != TDefValue::vaInteger)
                throw EPlatformError(QString(), QStringLiteral("expected a whole number of points"));
            // 0 means none stored; beyond the font system's sizes a text would vanish or a value wrap round.
            if (V.Integer < 0 || V.Integer > MaxFontSize)
                throw EPlatformError(QString(), QStringLiteral("%1 points is outside the font sizes 1 to %2")
                                                    .arg(V.Integer)
                                                    .arg(MaxFontSize));
            FStoredFontSize = static_cast<int>(V.Integer);
        },
        [this] { return TDefValue::FromInteger(FFont->Size()); }, true);
}

bool TQRCustomLabel::IsPropertyStored(const QString& PropertyName) const
{
    if (PropertyName == QLatin1String("Font"))
        return !FParentFont;
    return TQRPrintable::IsPropertyStored(PropertyName);
}

void TQRCustomLabel::Loaded()
{
    TQRPrintable::Loaded();
    FLastName = Name();
    // The bounds stay as stored: the lines are broken (and the control sized) when a build starts.
    if (FParentFont) {
        FollowParentFont(false);
    } else if (FStoredFontSize > 0) {
        FFollowing = true;
        FFont->SetSize(FStoredFontSize);
        FFollowing = false;
    }
    FMeasureFontValid = false;
}

// ---- Measuring and line breaking ----

int TQRCustomLabel::ZoomPercent() const
{
    return Size()->ZoomPercent();
}

void TQRCustomLabel::PrepareMeasureFont() const
{
    if (!FMeasureFontValid) {
        // The measuring device is 96 pixels per inch whatever the font was set up for.
        TFont F;
        F.Assign(*FFont);
        F.SetPixelsPerInch(96);
        if (FFont->PixelsPerInch() != 96)
            F.SetSize(FFont->Size());
        FMeasureFont = F.ToQFont();
        FMeasureHeight = TFontMetricsCache::TextHeight(FMeasureFont, QStringLiteral("A"));
        FMeasureFontValid = true;
    }
}

int TQRCustomLabel::MeasureTextHeight() const
{
    PrepareMeasureFont();
    return FMeasureHeight;
}

int TQRCustomLabel::TextPixelWidth(const QString& Text) const
{
    PrepareMeasureFont();
    const int Width = TFontMetricsCache::TextWidth(FMeasureFont, Text);
    if (!HostReport())
        return Width;
    return MulDivRound(Width + 1, ZoomPercent(), 100);
}

int TQRCustomLabel::TextPixelHeight() const
{
    if (!ParentPanel()) {
        PrepareMeasureFont();
        return TFontMetricsCache::TextWidth(FMeasureFont, QStringLiteral("W"));
    }
    return MulDivRound(MeasureTextHeight(), ZoomPercent(), 100);
}

TQRCustomLabel::TBreakKey TQRCustomLabel::CurrentBreakKey() const
{
    TBreakKey K;
    K.Valid = true;
    K.FromCaption = TextFromCaption();
    if (K.FromCaption)
        K.Text = FPrintText;
    else
        K.Lines = FSourceLines;
    K.Designing = Designing();
    if (K.Designing)
        K.Name = Name();
    K.Width = Width();
    K.Height = Height();
    K.Zoom = ZoomPercent();
    K.AutoSize = FAutoSize;
    K.WordWrap = FWordWrap;
    K.Measure = HostReport() != nullptr;
    K.FrameLeft = Frame()->DrawLeft();
    K.FrameRight = Frame()->DrawRight();
    K.FrameWidth = Frame()->Width();
    K.Font = FFontGeneration;
    return K;
}

bool TQRCustomLabel::SameBreak(const TBreakKey& A, const TBreakKey& B)
{
    if (!A.Valid || !B.Valid)
        return false;
    // Texts and lists shared with the last break compare at once; others are compared whole.
    const bool SameText =
        (A.Text.constData() == B.Text.constData() && A.Text.size() == B.Text.size()) || A.Text == B.Text;
    const bool SameLines = (A.Lines.constData() == B.Lines.constData() && A.Lines.size() == B.Lines.size()) ||
                           A.Lines == B.Lines;
    return SameText && SameLines && A.FromCaption == B.FromCaption && A.Name == B.Name &&
           A.Width == B.Width && A.Height == B.Height && A.Zoom == B.Zoom && A.AutoSize == B.AutoSize &&
           A.WordWrap == B.WordWrap && A.Measure == B.Measure && A.Designing == B.Designing &&
           A.FrameLeft == B.FrameLeft && A.FrameRight == B.FrameRight && A.FrameWidth == B.FrameWidth &&
           A.Font == B.Font;
}

void TQRCustomLabel::BreakIntoLines()
{
    if (!ParentPanel() || FResizing || Loading())
        return;
    // The same text at the same settings breaks into the same lines and bounds: keep them.
    if (SameBreak(FBroken, CurrentBreakKey()))
        return;
    FBroken.Valid = false;
    FBrokenLines.clear();
    TQRCustomReport* Report = HostReport();
    const bool Measure = Report != nullptr;
    const int MinHeight = Measure ? MeasureTextHeight() * ZoomPercent() / 100 + 1 : 0;
    TQRLineBreaker Breaker(
        FBrokenLines, [this](const QString& T) { return TextPixelWidth(T); }, Width(), FAutoSize, FWordWrap);

    auto EnsureHeight = [&] {
        if (Measure && Height() < MinHeight) {
            FResizing = true;
            SetBounds(Left(), Top(), Width(), MinHeight);
            FResizing = false;
        }
    };
    if (TextFromCaption()) {
        Breaker.AppendSourceLine(FPrintText);
        EnsureHeight();
    } else if (!FSourceLines.isEmpty()) {
        if (FAutoSize)
            FBrokenLines = FSourceLines;
        else
            for (const QString& Line : std::as_const(FSourceLines))
                Breaker.AppendSourceLine(Line);
    } else if (Designing()) {
        Breaker.AppendSourceLine(Name());
        EnsureHeight();
    }

    // Whatever the breaking did to the bounds is part of what it settled.
    struct TRemember
    {
        TQRCustomLabel* L;
        ~TRemember() { L->FBroken = L->CurrentBreakKey(); }
    } Remember{this};
    if (!FAutoSize || !Measure)
        return;
    int W = 0;
    for (const QString& Line : std::as_const(FBrokenLines))
        W = std::max(W, TextPixelWidth(Line));
    if (Frame()->DrawLeft())
        W += FrameLinePixels(*Frame());
    if (Frame()->DrawRight())
        W += FrameLinePixels(*Frame());
    int NewLeft = Left();
    switch (EffectiveAlignment()) {
    case taRightJustify:
        NewLeft += Width() - W;
        break;
    case taCenter:
        NewLeft += (Width() - W) / 2;
        break;
    case taLeftJustify:
        break;
    }
    int NewHeight = Height();
    if ((FBrokenLines.isEmpty() && Designing()) || NewHeight < MinHeight)
        NewHeight = MinHeight;
    if (NewLeft != Left() || W != Width() || NewHeight != Height()) {
        FResizing = true;
        SetBounds(NewLeft, Top(), W, NewHeight);
        FResizing = false;
    }
}

// ---- Design surface ----

void TQRCustomLabel::PaintDesign(TPainterCanvas& Canvas)
{
    if (InRun())
        return;
    const int W = Width(), H = Height();
    if (!Transparent()) {
        Canvas.Brush()->SetStyle(TBrush::bsSolid);
        Canvas.Brush()->SetColor(Color());
        Canvas.FillRect(0, 0, W, H);
    }
    // The designed text: the caption (a data field shows its field name, an expression its text), in
    // the control's font at the zoomed size, broken as the control breaks it.
    QStringList Lines;
    TQRLineBreaker Breaker(
        Lines, [this](const QString& T) { return TextPixelWidth(T); }, W, FAutoSize, FWordWrap);
    Breaker.AppendSourceLine(FCaption);
    Canvas.SetFont(*FFont);
    Canvas.Font()->SetSize(MulDivRound(std::abs(FFont->Size()), ZoomPercent(), 100));
    Canvas.SetBkMode(bmTransparent);
    const long double Scale = DesignScale();
    const bool AnyFrame = Frame()->HasAnyLine();
    const int InsetX = AnyFrame ? std::max(0, Frame()->Thickness(Scale)) : 0;
    const int InsetY = AnyFrame ? std::max(0, Frame()->Thickness(Scale)) : 0;
    const int Left = Frame()->DrawLeft() ? InsetX : 0;
    const int Right = W - (Frame()->DrawRight() ? InsetX : 0);
    int X = Left;
    quint32 Align = TA_TOP;
    switch (EffectiveAlignment()) {
    case taLeftJustify:
        Align |= TA_LEFT;
        break;
    case taRightJustify:
        Align |= TA_RIGHT;
        X = Right;
        break;
    case taCenter:
        Align |= TA_CENTER;
        X = (Left + Right) / 2;
        break;
    }
    const quint32 Options = UseRightToLeftReading() ? quint32(ETO_RTLREADING) : 0u;
    if (UseRightToLeftReading())
        Align |= TA_RTLREADING;
    Canvas.SetTextAlign(Align);
    Canvas.IntersectClipRect(0, 0, W, H);
    const int LineHeight = Canvas.TextHeight(QStringLiteral("W"));
    int Y = Frame()->DrawTop() ? InsetY : 0;
    for (const QString& Line : std::as_const(Lines)) {
        if (Y >= H)
            break;
        if (!Line.isEmpty())
            Canvas.ExtTextOut(X, Y, Options, nullptr, Line);
        Y += LineHeight;
    }
    Canvas.RemoveClipping();
    Canvas.SetTextAlign(TA_LEFT | TA_TOP);
    PaintDesignMarks(Canvas);
}

// ---- Printing ----

void TQRCustomLabel::BeginRun()
{
    TQRPrintable::BeginRun();
    FollowParentFont(false);
    SetCaption(FCaption);
}

void TQRCustomLabel::PrintAt(int X, int Y)
{
    if (!TakesPart())
        return;
    if (!RunPrinter())
        BeginRun();
    TQRPrinter* Printer = RunPrinter();
    if (!Printer || !Printer->PageCanvas())
        return;
    TCanvas* Canvas = Printer->PageCanvas();
    Canvas->SetFont(*FFont);
    const long double LineHeight = Canvas->TextHeight(QStringLiteral("W")) / Printer->ScaleY();
    PrintLines(Size()->Left() + X, Size()->Top() + Y, Size()->Width(), Size()->Height(), LineHeight,
               FAutoStretch);
}

void TQRCustomLabel::PrintLines(long double Left, long double Top, long double Width, long double Height,
                                long double LineHeight, bool Stretch)
{
    TQRPrinter* Printer = RunPrinter();
    TCanvas* Canvas = Printer->PageCanvas();

    // 1. The handler may replace the text of this print.
    const QString KeptText = FPrintText;
    bool Replaced = false;
    if (FOnPrint || !FOnPrintName.isEmpty()) {
        QString Value = FPrintText;
        if (FOnPrint)
            FOnPrint(this, Value);
        else
            InvokeHandler<TLabelPrintHandler>(this, "OnPrint", FOnPrintName, this, Value);
        Canvas->SetFont(*FFont);
        Height = Size()->Height();
        LineHeight = Canvas->TextHeight(QStringLiteral("W")) / Printer->ScaleY();
        if (Value != FPrintText) {
            FPrintText = Value;
            Replaced = true;
            BreakIntoLines();
        }
    }

    // 2. The breaking may resize the control: keep the width given.
    BreakIntoLines();
    const long double EarlierWidth = Width;
    Width = Size()->Width();
    // An auto-sized control moved its left edge to keep its right edge or centre; the box follows it so
    // that the fill and the frame stay under the text.
    if (FAutoSize) {
        if (EffectiveAlignment() == taRightJustify)
            Left -= Width - EarlierWidth;
        else if (EffectiveAlignment() == taCenter)
            Left -= (Width - EarlierWidth) / 2;
    }

    // 3. Background.
    if (!Transparent())
        FillStrip(Left, Top, Left + Width, Top + Height);

    // 4. Frame inset: frame widths are points. The right line is kept clear too, or right-aligned text
    // would end under it.
    const long double InsetX = FrameInset(*Frame(), Printer->ScaleX());
    const long double InsetY = FrameInset(*Frame(), Printer->ScaleY());
    const bool AnyFrame = Frame()->HasAnyLine();
    long double RightInset = 0;
    if (AnyFrame) {
        if (Frame()->DrawTop())
            Top += InsetY;
        if (Frame()->DrawLeft())
            Left += InsetX;
        if (Frame()->DrawRight())
            RightInset = InsetX;
    }

    // 5.
    FRun.Left = Left;
    FRun.Top = Top;
    FRun.Width = Width;
    FRun.Height = Height;
    FRun.LineHeight = LineHeight;
    FRun.Stretch = Stretch;
    FRun.BoxBottom = Top + Height + 1;
    FRun.Cursor = Top;
    FRun.Growth = 0;
    FReserved = false;

    // 6, 7. Text position and alignment.
    FRun.TextX = Left;
    Canvas->SetBkMode(bmTransparent);
    quint32 Align = TA_TOP;
    switch (EffectiveAlignment()) {
    case taLeftJustify:
        Align |= TA_LEFT;
        break;
    case taRightJustify:
        Align |= TA_RIGHT;
        FRun.TextX += Width - RightInset;
        break;
    case taCenter:
        Align |= TA_CENTER;
        FRun.TextX += (Width - RightInset) / 2;
        break;
    }
    if (UseRightToLeftReading())
        Align |= TA_RTLREADING;
    Canvas->SetTextAlign(Align);

    // 8-10. Lines, continuing where the previous page stopped.
    // A continuation on a new page prints at least one line, even one taller than the room there: text
    // that can never fit would otherwise hold its band back page after page.
    bool MustPrintOne = !AllPrinted() && FNextLineIndex < FBrokenLines.size();
    if (AllPrinted())
        FNextLineIndex = 0;
    while (FNextLineIndex < FBrokenLines.size() && (LineFits() || std::exchange(MustPrintOne, false))) {
        MustPrintOne = false;
        PrintOneLine(FNextLineIndex);
        ++FNextLineIndex;
    }
    SetAllPrinted(!(FNextLineIndex < FBrokenLines.size() && FAutoStretch));

    // 11, 12.
    Canvas->RemoveClipping();
    if (AnyFrame) {
        const int X1 = Printer->ToDeviceX(Left - InsetX);
        const int Y1 = Printer->ToDeviceY(Top - InsetY);
        const int X2 = Printer->ToDeviceX(Left + Width);
        const int Y2 = Printer->ToDeviceY(Top + Height + FRun.Growth);
        Frame()->DrawFrame(*Canvas, QRect(X1, Y1, X2 - X1, Y2 - Y1), Printer->ScaleX(), Printer->ScaleY());
    }

    // 13.
    if (Replaced)
        FPrintText = KeptText;
}

void TQRCustomLabel::FillStrip(long double Left, long double Top, long double Right, long double Bottom)
{
    TQRPrinter* Printer = RunPrinter();
    TCanvas* Canvas = Printer->PageCanvas();
    Canvas->Brush()->SetStyle(TBrush::bsSolid);
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(Printer->ToDeviceX(Left), Printer->ToDeviceY(Top), Printer->ToDeviceX(Right),
                     Printer->ToDeviceY(Bottom));
}

bool TQRCustomLabel::LineFits()
{
    if (FRun.Cursor + FRun.LineHeight <= FRun.BoxBottom)
        return true;
    if (!FRun.Stretch)
        return false;
    TQRCustomBand* Band = ParentBand();
    if (!Band || !Band->CanReserveExtraHeight(FRun.LineHeight, FReserved))
        return false;
    const long double Remembered = FRun.Growth;
    Band->ReserveExtraHeight(FRun.LineHeight, FReserved, FRun.Growth);
    FRun.BoxBottom = FRun.Top + FRun.Height + 1 + FRun.Growth;
    if (!Transparent())
        FillStrip(FRun.Left, FRun.Top + FRun.Height + Remembered, FRun.Left + FRun.Width,
                  FRun.Top + FRun.Height + FRun.Growth);
    return true;
}

void TQRCustomLabel::PrintOneLine(int Index)
{
    const QString& Line = FBrokenLines.at(Index);
    if (!Line.isEmpty()) {
        TQRPrinter* Printer = RunPrinter();
        const quint32 Options = UseRightToLeftReading() ? quint32(ETO_RTLREADING) : 0u;
        Printer->PageCanvas()->ExtTextOut(Printer->ToDeviceX(FRun.TextX), Printer->ToDeviceY(FRun.Cursor),
                                          Options, nullptr, Line);
    }
    FRun.Cursor += FRun.LineHeight;
}

} // namespace folio
