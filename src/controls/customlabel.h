#pragma once
// TQRCustomLabel: the base of the text controls (fixed caption, data field, expression).

#include "engine/printable.h"
#include "platform/core/visibility.h"
#include "platform/graphics/canvas.h"

#include <QFont>
#include <QStringList>
#include <functional>

namespace folio {

namespace qrlabel {
Q_NAMESPACE_EXPORT(FOLIO_EXPORT)
// Reading order of a control's text.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
Q_ENUM_NS(TBiDiMode)
} // namespace qrlabel
using qrlabel::TBiDiMode;

// A printable that prints lines of text: it breaks its text into lines that fit its width (or takes the
// width of its widest line with AutoSize) and prints them on the page canvas. With AutoStretch, lines that
// do not fit the box grow the band line by line and continue at the same place on the next page.
class FOLIO_EXPORT TQRCustomLabel : public TQRPrintable
{
    Q_OBJECT
public:
    // May change the text of one print; Value starts as the text of the current record.
    using TQRLabelOnPrintEvent = std::function<void(QObject* Sender, QString& Value)>;

    explicit TQRCustomLabel(TComponent* AOwner = nullptr);
    ~TQRCustomLabel() override;

    // ---- Text ----

    QString Caption() const { return FCaption; }
    // Caption and PrintText take the text; the lines are broken again.
    void SetCaption(const QString& Value);
    QString PrintText() const { return FPrintText; }
    // Whether the lines come from PrintText (true) or from SourceLines (memo fields).
    virtual bool TextFromCaption() const { return FTextFromCaption; }
    // Cuts the current text into BrokenLines and, with AutoSize, fits the control's width (and height)
    // to them. Only for a control that sits on a band or report.
    virtual void BreakIntoLines();
    const QStringList& BrokenLines() const { return FBrokenLines; }
    const QStringList& SourceLines() const { return FSourceLines; }

    // Width of a text in screen pixels at the control's zoom, as the measuring device gives it (the
    // device's extra pixel included).
    int TextPixelWidth(const QString& Text) const;
    // Height of a line in screen pixels at the control's zoom.
    int TextPixelHeight() const;

    // ---- Printing ----

    void BeginRun() override;
    void PrintAt(int X, int Y) override;
    // Prints the lines into the box (native page coordinates); Stretch lets them grow the band.
    void PrintLines(long double Left, long double Top, long double Width, long double Height,
                    long double LineHeight, bool Stretch);

    // ---- Settings ----

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TFont* Font() const { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value) { FParentBiDiMode = Value; }
    QString OnPrintName() const { return FOnPrintName; }
    void SetOnPrintName(const QString& Value) { FOnPrintName = Value; }
    void SetOnPrint(TQRLabelOnPrintEvent Handler) { FOnPrint = std::move(Handler); }
    int NextLineIndex() const { return FNextLineIndex; }
    // The largest font size a definition may store ("FontSize"), in points: the font system's own limit.
    static constexpr int MaxFontSize = 1638;
    int StoredFontSize() const { return FStoredFontSize; }

    // Alignment after right-to-left mirroring.
    TAlignment EffectiveAlignment() const;
    // Whether right-to-left mirrors the alignment (data-field texts narrow it).
    virtual bool UseRightToLeftAlignment() const { return FBiDiMode == TBiDiMode::bdRightToLeft; }
    bool UseRightToLeftReading() const { return FBiDiMode != TBiDiMode::bdLeftToRight; }

    // Paints the designed text over the control's colour, then the corner marks and the frame.
    void PaintDesign(TPainterCanvas& Canvas) override;

    void DefineProperties(TFiler& Filer) override;
    bool IsPropertyStored(const QString& PropertyName) const override;
    void Loaded() override;

protected:
    // The lines of a memo field (data-field texts fill them).
    QStringList& MutableSourceLines() { return FSourceLines; }
    void SetPrintText(const QString& Value) { FPrintText = Value; }
    void SetTextFromCaption(bool Value) { FTextFromCaption = Value; }
    // Whether the report is in the designer (its Name then stands for missing data).
    bool Designing() const;

private:
    // Copies the parent panel's font while ParentFont is set, then the stored size; Rebreak breaks the
    // lines again.
    void FollowParentFont(bool Rebreak);
    // Height of "A" on the measuring device (what the report's MeasureTextHeight gives), cached.
    int MeasureTextHeight() const;
    void PrepareMeasureFont() const;
    void FontChanged();
    void NameChanged(const QString& NewName);
    bool LineFits();
    void PrintOneLine(int Index);
    void FillStrip(long double Left, long double Top, long double Right, long double Bottom);
    int ZoomPercent() const;

    bool FTextFromCaption = true;
    bool FAutoSize = true;
    bool FAutoStretch = false;
    QString FCaption;
    int FNextLineIndex = 0;
    QString FPrintText;
    int FStoredFontSize = 0;
    QStringList FBrokenLines;
    QStringList FSourceLines;
    TQRLabelOnPrintEvent FOnPrint;
    QString FOnPrintName;
    bool FWordWrap = true;
    bool FResizing = false;
    TFont* FFont; // owned
    bool FParentFont = true;
    bool FFollowing = false; // the font is being copied, not changed by the user
    TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;
    bool FParentBiDiMode = true;
    QString FLastName;
    // The font as the 96 pixels-per-inch measuring device sees it; rebuilt after a font change.
    mutable QFont FMeasureFont;
    mutable bool FMeasureFontValid = false;
    mutable int FMeasureHeight = 0;

    // What the last BreakIntoLines broke, and at which settings: breaking the same again is skipped. A
    // stretching text is printed once per page, and breaking its whole text on each would make the cost
    // grow with the square of its length.
    struct TBreakKey
    {
        bool Valid = false;
        bool FromCaption = true;
        QString Text;
        QStringList Lines;
        QString Name;
        int Width = 0, Height = 0, Zoom = 0;
        bool AutoSize = false, WordWrap = false, Measure = false, Designing = false;
        bool FrameLeft = false, FrameRight = false;
        int FrameWidth = 0;
        quint64 Font = 0;
    };
    TBreakKey CurrentBreakKey() const;
    static bool SameBreak(const TBreakKey& A, const TBreakKey& B);
    TBreakKey FBroken;
    quint64 FFontGeneration = 0; // counts font changes

    // State of one PrintLines call.
    struct TPrintState
    {
        long double Left = 0, Top = 0, Width = 0, Height = 0, LineHeight = 0;
        long double BoxBottom = 0, Cursor = 0, Growth = 0, TextX = 0;
        bool Stretch = false;
    } FRun;
    bool FReserved = false;
};

} // namespace folio
