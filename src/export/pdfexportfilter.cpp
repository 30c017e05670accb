// TQRPDFExportFilter: the document, the fonts it embeds, and the conversion of one page's records.
#include "export/pdfexportfilter.h"

#include "export/pdfdocument.h"
#include "export/pdffont.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emfplaybackstate.h"
#include "platform/graphics/metafile.h"
#include "printer/papersizes.h"

#include <QCryptographicHash>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <cmath>
#include <optional>
#include <vector>

namespace folio {

namespace {

constexpr double PointsPerPixel = 72.0 / 96.0;

bool Finite(double V)
{
    return std::isfinite(V) && std::abs(V) < 1e7;
}

// A logical font at one device size, resolved to the faces that show its characters.
struct TTextFont
{
    TPdfFont* Primary = nullptr;
    int PrimaryIndex = 0;
    TPdfFont* Fallback = nullptr; // the CJK face, for characters the primary face lacks
    int FallbackIndex = -1;       // embedded only once a character needs it
    QRawFont FallbackFace;        // looked up only once a character is missing from the primary face
    bool FallbackLooked = false;
    int Px = 16;
    double Em = 16; // pixels
    int Ascent = 0, Descent = 0;
    double UnderlinePos = 0, StrikePos = 0, LineWidth = 1;
};

// A stretch of a text shown from one face.
struct TTextRun
{
    int Font;
    size_t From, To; // into the hex digits of the text
};

// What the content stream has set, so that only changes are written. Matches the state a "Q" brings back.
struct TGraphicsCache
{
    QRgb Fill = qRgb(0, 0, 0);
    QRgb Stroke = qRgb(0, 0, 0);
    double Width = 1;
    int Dash = 0;
};

QByteArray Tag(int Index)
{
    QByteArray T(6, 'A');
    for (int I = 5; I >= 0 && Index > 0; --I, Index /= 26)
        T[I] = char('A' + Index % 26);
    return T;
}

template <typename TBuffer> void Color(TBuffer& B, QRgb C)
{
    for (int V : {qRed(C), qGreen(C), qBlue(C)}) {
        pdf::Real(B, V / 255.0);
        B += ' ';
    }
}

} // namespace

struct TQRPDFExportFilter::TImpl
{
    std::unique_ptr<TOutputFile> Out;
    std::unique_ptr<TPdfDocument> Doc;
    int Catalog = 0, Pages = 0, Resources = 0;
    QList<int> PageObjects;
    std::vector<std::unique_ptr<TPdfFont>> Fonts;
    QHash<QString, int> FontByFace;                       // face identity -> index into Fonts
    QHash<QString, TTextFont> TextFonts;                  // logical font and size -> faces
    QList<int> Images;                                    // image objects, /Im1 onwards
    QHash<QByteArray, std::pair<int, QSize>> ImageByHash; // a bitmap's bytes -> its /Im index and pixels
    QList<int> Patterns;                                  // pattern objects, /P1 onwards
    QHash<QString, int> PatternByBrush;                   // hatch style and colour -> index into Patterns
    std::string Content;                                  // the page being converted

    // Page conversion state.
    TEmfPlaybackState* St = nullptr;
    TGraphicsCache Cache;
    QString LastFace; // the font LastFont was resolved for
    int LastHeight = 0;
    bool LastBold = false, LastItalic = false;
    TTextFont* LastFont = nullptr;
    QTransform Xf; // logical to page pixels, while XfValid
    bool XfValid = false;
    QString Str;                // the text of the record being converted
    std::string Hex;            // its glyphs, four hex digits each
    std::vector<TTextRun> Runs; // its runs of one face

    // The state's logical-to-page mapping, computed once for the drawing records between two state changes.
    const QTransform& LogicalToTarget()
    {
        if (!XfValid) {
            Xf = St->LogicalToTarget();
            XfValid = true;
        }
        return Xf;
    }
    int FontIndex(const QRawFont& Raw);
    TTextFont& TextFont(double DevicePx);
    // Page: the page's size in points; its pixels are stretched over it.
    void ConvertPage(const TMetafile& Page, const QSizeF& PagePoints);
    void Record(const emf::TRecordView& R);
    void Clip();
    bool SetStroke();
    bool SetFill(const TGdiBrush& B);
    void SetFillColor(QRgb C);
    int Pattern(const TGdiBrush& B);
    void FillWith(const TGdiBrush& B, const QPainterPath& P, bool Winding);
    void Path(const QPainterPath& P);
    void Shape(const QPainterPath& Fill, const QPainterPath& Stroke, bool HasFill);
    void Arc(const emf::TRecordView& R);
    void Curve(const emf::TRecordView& R);
    void PathDraw(const emf::TRecordView& R);
    void Rect(const QRectF& Logical, int Kind, QSizeF Corner = {});
    void Poly(const emf::TRecordView& R, bool Closed, bool Multi);
    void Text(const emf::TRecordView& R);
    void Image(const emf::TRecordView& R);
    // The /Im index (from 1) of a bitmap record's picture, written on first use; 0 when it cannot be used.
    int ImageObject(const emf::TRecordView& R, QSize& Pixels);
};

int TQRPDFExportFilter::TImpl::FontIndex(const QRawFont& Raw)
{
    const QString Key = Raw.familyName() + QLatin1Char('|') + Raw.styleName() + QLatin1Char('|') +
                        QString::number(Raw.weight()) + QLatin1Char('|') + QString::number(Raw.style());
    const auto It = FontByFace.constFind(Key);
    if (It != FontByFace.constEnd())
        return It.value();
    const int Index = static_cast<int>(Fonts.size());
    Fonts.push_back(std::make_unique<TPdfFont>(Raw, Doc->Reserve(), Tag(Index)));
    FontByFace.insert(Key, Index);
    return Index;
}

TTextFont& TQRPDFExportFilter::TImpl::TextFont(double DevicePx)
{
    const TEmfLogFont& F = St->Dc.Font;
    const int Px = std::max(1, static_cast<int>(std::rint(DevicePx)));
    const int Height = F.Height > 0 ? Px : -Px;
    const bool Bold = F.Weight >= 600;
    // Consecutive texts nearly always share their font: compared field by field, no key is built.
    if (LastFont && Height == LastHeight && Bold == LastBold && F.Italic == LastItalic &&
        F.FaceName == LastFace)
        return *LastFont;
    QString Key = F.FaceName;
    Key += QLatin1Char('|');
    Key += QString::number(Height);
    Key += Bold ? QLatin1String("b") : QLatin1String("");
    Key += F.Italic ? QLatin1String("i") : QLatin1String("");
    auto It = TextFonts.find(Key);
    if (It == TextFonts.end()) {
        TTextFont T;
        // The same Qt font the player draws with, so that the PDF and the preview pick the same faces.
        TFont::TFontStyles Style;
        Style.setFlag(TFont::fsBold, Bold);
        Style.setFlag(TFont::fsItalic, F.Italic);
        const QFont Q = MakeQFont(F.FaceName, Height, Style);
        const QRawFont Raw = QRawFont::fromFont(Q);
        T.PrimaryIndex =
            FontIndex(Raw.isValid() ? Raw : QRawFont::fromFont(QFont(QStringLiteral("Liberation Sans"))));
        T.Px = Px;
        T.Em = Q.pixelSize() > 0 ? Q.pixelSize() : Q.pointSizeF() * 96 / 72;
        // The whole-pixel metrics the recorded text was laid out with (the shared metrics cache belongs
        // to the user-interface thread; this may run on an export thread).
        const QFontMetrics M(Q);
        T.Ascent = M.ascent();
        T.Descent = M.descent();
        const QFontMetricsF Fm(Q);
        T.UnderlinePos = Fm.underlinePos();
        T.StrikePos = Fm.strikeOutPos();
        T.LineWidth = std::max(1.0, Fm.lineWidth());
        It = TextFonts.insert(Key, T);
    }
    // Pointers into Fonts stay valid: the vector holds unique pointers.
    It->Primary = Fonts[It->PrimaryIndex].get();
    It->Fallback = It->FallbackIndex >= 0 ? Fonts[It->FallbackIndex].get() : nullptr;
    LastFace = F.FaceName;
    LastHeight = Height;
    LastBold = Bold;
    LastItalic = F.Italic;
    LastFont = &*It;
    return *It;
}

void TQRPDFExportFilter::TImpl::SetFillColor(QRgb C)
{
    if (C == Cache.Fill)
        return;
    Color(Content, C);
    Content.append("rg\n");
    Cache.Fill = C;
}

bool TQRPDFExportFilter::TImpl::SetFill(const TGdiBrush& B)
{
    if (B.IsNull())
        return false;
    SetFillColor(B.Color);
    return true;
}

// A tiling pattern for a hatched or bitmap brush, made once per brush. Pattern space is the page's
// default space scaled to page pixels, y down, so that a hatch cell is 8 pixels as on the screen.
int TQRPDFExportFilter::TImpl::Pattern(const TGdiBrush& B)
{
    const bool Bitmap = B.Style == 3 && !B.Pattern.isNull();
    QString Key;
    if (Bitmap)
        Key = QStringLiteral("b%1").arg(B.Pattern.cacheKey());
    else
        Key = QStringLiteral("h%1-%2").arg(B.Hatch).arg(B.Color);
    const auto It = PatternByBrush.constFind(Key);
    if (It != PatternByBrush.constEnd())
        return It.value();
    const int Number = Doc->Reserve();
    QByteArray Dict = "/Type/Pattern/PatternType 1/PaintType 1/TilingType 1/Matrix[0.75 0 0 -0.75 0 0]";
    QByteArray Cell;
    if (Bitmap) {
        const QImage Img = B.Pattern.convertToFormat(QImage::Format_RGB888);
        QByteArray Bits;
        for (int Y = 0; Y < Img.height(); ++Y)
            Bits.append(reinterpret_cast<const char*>(Img.constScanLine(Y)), qsizetype(Img.width()) * 3);
        const int ImageObject = Doc->Reserve();
        QByteArray ImageDict = "/Type/XObject/Subtype/Image/Width ";
        pdf::Int(ImageDict, Img.width());
        ImageDict.append("/Height ");
        pdf::Int(ImageDict, Img.height());
        ImageDict.append("/ColorSpace/DeviceRGB/BitsPerComponent 8");
        Doc->StreamObject(ImageObject, ImageDict, Bits);
        Dict.append("/BBox[0 0 ");
        pdf::Int(Dict, Img.width());
        Dict.append(' ');
        pdf::Int(Dict, Img.height());
        Dict.append("]/XStep ");
        pdf::Int(Dict, Img.width());
        Dict.append("/YStep ");
        pdf::Int(Dict, Img.height());
        Dict.append("/Resources<</XObject<</I ");
        pdf::Int(Dict, ImageObject);
        Dict.append(" 0 R>>>>");
        // The image's first row at the top of the cell: pattern space runs y down.
        pdf::Int(Cell, Img.width());
        Cell.append(" 0 0 ");
        pdf::Int(Cell, -Img.height());
        Cell.append(" 0 ");
        pdf::Int(Cell, Img.height());
        Cell.append(" cm/I Do");
    } else {
        Dict.append("/BBox[0 0 8 8]/XStep 8/YStep 8/Resources<<>>");
        Color(Cell, B.Color);
        Cell.append("RG 1 w 0 J\n");
        // Lines through an 8-pixel cell, run past its edges so that neighbouring cells join up.
        static const char* const Lines[] = {
            "-1 0.5 m 9 0.5 l S",                    // horizontal
            "0.5 -1 m 0.5 9 l S",                    // vertical
            "-1 -1 m 9 9 l S",                       // top left to bottom right
            "-1 9 m 9 -1 l S",                       // bottom left to top right
            "-1 0.5 m 9 0.5 l S 0.5 -1 m 0.5 9 l S", // cross
            "-1 -1 m 9 9 l S -1 9 m 9 -1 l S",       // diagonal cross
        };
        Cell.append(Lines[B.Hatch < 6 ? B.Hatch : 4]);
    }
    Doc->StreamObject(Number, Dict, Cell);
    Patterns.append(Number);
    const int Index = static_cast<int>(Patterns.size());
    PatternByBrush.insert(Key, Index);
    return Index;
}

// Fills P (page pixels) with a brush: a colour, or a hatch over the background colour when the
// background mode is opaque, or a bitmap pattern.
void TQRPDFExportFilter::TImpl::FillWith(const TGdiBrush& B, const QPainterPath& P, bool Winding)
{
    const char* Op = Winding ? "f\n" : "f*\n";
    if (B.IsNull())
        return;
    if (B.Style == 0 || (B.Style == 3 && B.Pattern.isNull())) {
        SetFillColor(B.Color);
        Path(P);
        Content.append(Op);
        return;
    }
    if (B.Style == 2 && St->Dc.BkOpaque) {
        SetFillColor(St->Dc.BkColor);
        Path(P);
        Content.append(Op);
    }
    Content.append("/Pattern cs/P");
    pdf::Int(Content, Pattern(B));
    Content.append(" scn\n");
    Cache.Fill = 0; // no colour: the next colour is written again
    Path(P);
    Content.append(Op);
}

bool TQRPDFExportFilter::TImpl::SetStroke()
{
    const TGdiPen& P = St->Dc.Pen;
    if (P.IsNull())
        return false;
    const QTransform& T = LogicalToTarget();
    const double Scale = std::hypot(T.m11(), T.m12());
    double W = P.Width <= 0 ? 1 : P.Width * Scale;
    if (!Finite(W) || W < 1)
        W = 1;
    if (W != Cache.Width) {
        pdf::Real(Content, W);
        Content.append(" w\n");
        Cache.Width = W;
    }
    // Broken styles apply to one-pixel pens only, as on the screen.
    const int Dash = W <= 1 ? static_cast<int>(P.Style & 0xF) : 0;
    const int Styled = Dash >= 1 && Dash <= 4 ? Dash : 0;
    if (Styled != Cache.Dash) {
        static const char* const Patterns[] = {"[]0 d\n", "[18 6]0 d\n", "[3 3]0 d\n", "[9 6 3 6]0 d\n",
                                               "[9 3 3 3 3 3]0 d\n"};
        Content.append(Patterns[Styled]);
        Cache.Dash = Styled;
    }
    if (P.Color != Cache.Stroke) {
        Color(Content, P.Color);
        Content.append("RG\n");
        Cache.Stroke = P.Color;
    }
    return true;
}

void TQRPDFExportFilter::TImpl::Path(const QPainterPath& P)
{
    for (int I = 0; I < P.elementCount(); ++I) {
        const QPainterPath::Element E = P.elementAt(I);
        if (!Finite(E.x) || !Finite(E.y))
            continue;
        pdf::Real(Content, E.x);
        Content += ' ';
        pdf::Real(Content, E.y);
        switch (E.type) {
        case QPainterPath::MoveToElement:
            Content.append(" m\n");
            break;
        case QPainterPath::LineToElement:
            Content.append(" l\n");
            break;
        case QPainterPath::CurveToElement:
            for (int K = 1; K <= 2 && I + 1 < P.elementCount(); ++K) {
                const QPainterPath::Element D = P.elementAt(++I);
                Content += ' ';
                pdf::Real(Content, D.x);
                Content += ' ';
                pdf::Real(Content, D.y);
            }
            Content.append(" c\n");
            break;
        default:
            Content.append(" l\n");
            break;
        }
    }
}

void TQRPDFExportFilter::TImpl::Shape(const QPainterPath& FillPath, const QPainterPath& StrokePath,
                                      bool HasFill)
{
    if (HasFill)
        FillWith(St->Dc.Brush, FillPath, St->Dc.Winding || FillPath.fillRule() == Qt::WindingFill);
    if (SetStroke()) {
        Path(StrokePath);
        Content.append("S\n");
    }
}

// Kind 0 rectangle, 1 ellipse, 2 rounded rectangle. GDI leaves out the right and bottom edge and draws the
// outline on the pixels just inside them; a shape without outline is one pixel smaller.
void TQRPDFExportFilter::TImpl::Rect(const QRectF& Logical, int Kind, QSizeF Corner)
{
    const QTransform& T = LogicalToTarget();
    const QRectF D = T.mapRect(Logical.normalized());
    if (!Finite(D.left()) || !Finite(D.top()) || !Finite(D.right()) || !Finite(D.bottom()))
        return;
    const bool NullPen = St->Dc.Pen.IsNull();
    const QRectF FillBox = NullPen ? D.adjusted(0, 0, -1, -1) : D;
    const QRectF Outline = D.adjusted(0.5, 0.5, -0.5, -0.5);
    const QSizeF C(std::abs(Corner.width() * T.m11()) / 2, std::abs(Corner.height() * T.m22()) / 2);
    auto Make = [&](const QRectF& R) {
        QPainterPath P;
        if (Kind == 0)
            P.addRect(R);
        else if (Kind == 1)
            P.addEllipse(R);
        else
            P.addRoundedRect(R, C.width(), C.height());
        return P;
    };
    const quint32 BrushStyle = St->Dc.Brush.Style;
    if (Kind == 0 && T.type() <= QTransform::TxScale && (BrushStyle == 0 || BrushStyle == 1)) {
        // The common case without building a path.
        if (SetFill(St->Dc.Brush) && FillBox.width() > 0 && FillBox.height() > 0) {
            pdf::Reals(Content, {FillBox.left(), FillBox.top(), FillBox.width(), FillBox.height()}, "re f\n");
        }
        if (SetStroke()) {
            pdf::Reals(Content, {Outline.left(), Outline.top(), Outline.width(), Outline.height()}, "re S\n");
        }
        return;
    }
    Shape(Make(FillBox), Make(Outline), true);
}

void TQRPDFExportFilter::TImpl::Poly(const emf::TRecordView& R, bool Closed, bool Multi)
{
    const quint32 Type = R.Type();
    const bool Short = Type == U_EMR_POLYLINE16 || Type == U_EMR_POLYGON16 || Type == U_EMR_POLYPOLYLINE16 ||
                       Type == U_EMR_POLYPOLYGON16;
    const quint32 Item = Short ? 4 : 8;
    const QTransform& T = LogicalToTarget();
    QList<quint32> Counts;
    quint32 Off;
    if (Multi) {
        const quint32 Polys = R.U32(24), Total = R.U32(28);
        if (!R.Fits(32, Polys, 4) || !R.Fits(32 + 4ull * Polys, Total, Item))
            return;
        quint64 Sum = 0;
        for (quint32 I = 0; I < Polys; ++I) {
            Counts << R.U32(32 + 4 * I);
            Sum += Counts.last();
        }
        if (Sum > Total)
            return;
        Off = 32 + 4 * Polys;
    } else {
        const quint32 N = R.U32(24);
        if (!R.Fits(28, N, Item))
            return;
        Counts << N;
        Off = 28;
    }
    QPainterPath FillPath, StrokePath;
    FillPath.setFillRule(St->Dc.Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (quint32 N : Counts) {
        QPolygonF P;
        for (quint32 I = 0; I < N; ++I, Off += Item)
            P << T.map(Short ? QPointF(R.I16(Off), R.I16(Off + 2)) : QPointF(R.I32(Off), R.I32(Off + 4)));
        if (P.isEmpty())
            continue;
        if (Closed)
            FillPath.addPolygon(P), FillPath.closeSubpath();
        StrokePath.addPolygon(P.translated(0.5, 0.5));
        if (Closed)
            StrokePath.closeSubpath();
    }
    Shape(FillPath, StrokePath, Closed);
}

// Arcs, chords and pies take the box's right and bottom edge out, as the screen does, and are built in
// logical coordinates so that a mapping that turns the axes turns them too.
void TQRPDFExportFilter::TImpl::Arc(const emf::TRecordView& R)
{
    const QTransform& T = LogicalToTarget();
    const double Px = std::hypot(T.m11(), T.m12()), Py = std::hypot(T.m21(), T.m22());
    if (!(Px > 1e-9) || !(Py > 1e-9))
        return;
    const QRectF N = emf::Box(R, 8).normalized();
    const QRectF B(N.left(), N.top(), std::max(0.0, N.width() - 1 / Px), std::max(0.0, N.height() - 1 / Py));
    const QPointF C = B.center(), Start = emf::Pt32(R, 24), End = emf::Pt32(R, 32);
    const double A0 = std::atan2(-(Start.y() - C.y()), Start.x() - C.x()) * 180 / M_PI;
    const double A1 = std::atan2(-(End.y() - C.y()), End.x() - C.x()) * 180 / M_PI;
    double Span = A1 - A0;
    while (Span <= 0)
        Span += 360;
    const int Kind = R.Type() == U_EMR_PIE ? 2 : R.Type() == U_EMR_CHORD ? 1 : 0;
    QPainterPath P;
    if (Kind == 2) {
        P.moveTo(C);
        P.arcTo(B, A0, Span);
        P.closeSubpath();
    } else {
        P.arcMoveTo(B, A0);
        P.arcTo(B, A0, Span);
        if (Kind == 1)
            P.closeSubpath();
    }
    const QPainterPath D = T.map(P);
    Shape(D, D.translated(0.5, 0.5), Kind != 0);
}

// Bezier curves and connected lines from the current position, outlines only.
void TQRPDFExportFilter::TImpl::Curve(const emf::TRecordView& R)
{
    const quint32 Type = R.Type();
    const quint32 N = R.U32(24);
    if (!R.Fits(28, N, emf::IsShort(Type) ? 4 : 8))
        return;
    const QPolygonF Pts = emf::Points(R, 28, N, emf::IsShort(Type));
    if (Pts.isEmpty())
        return;
    TEmfDcState& Dc = St->Dc;
    const bool FromCurrent = Type != U_EMR_POLYBEZIER && Type != U_EMR_POLYBEZIER16;
    const bool Lines = Type == U_EMR_POLYLINETO || Type == U_EMR_POLYLINETO16;
    QPainterPath P(FromCurrent ? Dc.CurrentPos : Pts[0]);
    if (Lines)
        for (const QPointF& Pt : Pts)
            P.lineTo(Pt);
    else
        for (qsizetype I = FromCurrent ? 0 : 1; I + 2 < Pts.size(); I += 3)
            P.cubicTo(Pts[I], Pts[I + 1], Pts[I + 2]);
    if (FromCurrent)
        Dc.CurrentPos = Pts.last();
    if (SetStroke()) {
        Path(LogicalToTarget().map(P).translated(0.5, 0.5));
        Content.append("S\n");
    }
}

// The path the records built between BEGINPATH and ENDPATH, filled, stroked or both.
void TQRPDFExportFilter::TImpl::PathDraw(const emf::TRecordView& R)
{
    const QPainterPath D = LogicalToTarget().map(St->Path);
    switch (R.Type()) {
    case U_EMR_FILLPATH:
        FillWith(St->Dc.Brush, D, St->Dc.Winding);
        break;
    case U_EMR_STROKEANDFILLPATH:
        Shape(D, D.translated(0.5, 0.5), true);
        break;
    default:
        if (SetStroke()) {
            Path(D.translated(0.5, 0.5));
            Content.append("S\n");
        }
        break;
    }
    St->Path = QPainterPath();
    St->InPath = false;
}

void TQRPDFExportFilter::TImpl::Clip()
{
    // A clip can only be narrowed inside a saved state, so every change goes back to the page's state.
    Content.append("Q q\n");
    Cache = TGraphicsCache();
    const TEmfDcState& Dc = St->Dc;
    if (!Dc.HasClip)
        return;
    if (Dc.Clip.isEmpty()) {
        Content.append("0 0 0 0 re W n\n");
        return;
    }
    for (const QRect& C : Dc.Clip) {
        for (int V : {C.left(), C.top(), C.width(), C.height()}) {
            pdf::Int(Content, V);
            Content += ' ';
        }
        Content.append("re\n");
    }
    Content.append("W n\n");
}

void TQRPDFExportFilter::TImpl::Text(const emf::TRecordView& R)
{
    qint32 X, Y;
    if (!emf::RecordText(R, Str, X, Y, St->Dc.Font.Charset))
        return;
    const bool Small = R.Type() == U_EMR_SMALLTEXTOUT;
    const quint32 Options = Small ? R.U32(20) : R.U32(52);
    const bool HasRect = !(Options & emf::ETO_NO_RECT) && (Options & (ETO_OPAQUE | ETO_CLIPPED));
    const quint32 RectOff = Small ? 36 : 56;
    TEmfDcState& Dc = St->Dc;
    const QTransform& T = LogicalToTarget();
    const bool UpdateCp = Dc.TextAlign & TA_UPDATECP;
    const QPointF At = UpdateCp ? Dc.CurrentPos : QPointF(X, Y);
    const QPointF D = T.map(At);
    const double Sx = std::hypot(T.m11(), T.m12()), Sy = std::hypot(T.m21(), T.m22());
    if (!Finite(D.x()) || !Finite(D.y()) || !(Sx > 1e-9) || !(Sy > 1e-9))
        return;
    const double LogicalHeight = Dc.Font.Height == 0 ? 16.0 : std::abs(double(Dc.Font.Height));
    const double DevicePx = LogicalHeight * Sy, Ratio = Sx / Sy;
    if (DevicePx < 0.5 || DevicePx > 4096 || Ratio < 0.05 || Ratio > 20)
        return;

    QRectF Box;
    if (HasRect)
        Box = T.mapRect(QRectF(QPointF(R.I32(RectOff), R.I32(RectOff + 4)),
                               QPointF(R.I32(RectOff + 8), R.I32(RectOff + 12)))
                            .normalized());
    const bool Clipped = HasRect && (Options & ETO_CLIPPED);
    TGraphicsCache Saved;
    if (Clipped) {
        Saved = Cache;
        Content.append("q ");
        pdf::Reals(Content, {Box.left(), Box.top(), Box.width(), Box.height()}, "re W n\n");
    }
    if (HasRect && (Options & ETO_OPAQUE)) {
        SetFillColor(Dc.BkColor);
        pdf::Reals(Content, {Box.left(), Box.top(), Box.width(), Box.height()}, "re f\n");
    }

    TTextFont& F = TextFont(DevicePx);
    // Glyph runs: each character from the primary face, or from the CJK face when the primary lacks it.
    Hex.clear();
    Runs.clear();
    double Advance = 0; // thousandths of the em
    static const char Digits[] = "0123456789ABCDEF";
    const char16_t* U = reinterpret_cast<const char16_t*>(Str.utf16());
    const qsizetype N = Str.size();
    for (qsizetype I = 0; I < N; ++I) {
        char32_t C = U[I];
        if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(U[I + 1])) {
            C = QChar::surrogateToUcs4(U[I], U[I + 1]);
            ++I;
        }
        int Which = F.PrimaryIndex;
        TPdfFont* Face = F.Primary;
        quint16 G = Face->Glyph(C);
        if (G == 0 && !F.FallbackLooked) {
            // Loading the CJK face costs time and memory that text without such characters never needs.
            QFont Cjk(QStringLiteral("WenQuanYi Zen Hei"));
            Cjk.setPixelSize(F.Px);
            F.FallbackFace = QRawFont::fromFont(Cjk);
            F.FallbackLooked = true;
        }
        if (G == 0 && !F.Fallback && F.FallbackFace.isValid() && F.FallbackFace.supportsCharacter(C)) {
            F.FallbackIndex = FontIndex(F.FallbackFace);
            F.Fallback = Fonts[F.FallbackIndex].get();
        }
        if (G == 0 && F.Fallback && F.Fallback != F.Primary) {
            const quint16 G2 = F.Fallback->Glyph(C);
            if (G2 != 0) {
                G = G2;
                Face = F.Fallback;
                Which = F.FallbackIndex;
            }
        }
        Face->Use(G, C);
        Advance += Face->Advance(G);
        if (Runs.empty() || Runs.back().Font != Which)
            Runs.push_back(TTextRun{Which, Hex.size(), Hex.size()});
        const char H[4] = {Digits[G >> 12], Digits[(G >> 8) & 15], Digits[(G >> 4) & 15], Digits[G & 15]};
        Hex.append(H, 4);
        Runs.back().To = Hex.size();
    }
    const double Width = Advance * F.Em / 1000; // local pixels
    double X0 = 0;
    switch (Dc.TextAlign & 6) {
    case TA_RIGHT:
        X0 = -Width;
        break;
    case TA_CENTER:
        X0 = -Width / 2;
        break;
    default:
        break;
    }
    double B0 = 0;
    switch (Dc.TextAlign & 24) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        B0 = -F.Descent;
        break;
    default:
        B0 = F.Ascent;
        break;
    }
    // Local frame: the reference point, stretched horizontally by the mapping, turned by the escapement.
    const int Escapement = Dc.Font.Escapement % 3600;
    QTransform L(Ratio, 0, 0, 1, D.x(), D.y());
    if (Escapement != 0) {
        QTransform Turn;
        Turn.rotate(-Escapement / 10.0);
        L = Turn * L;
    }
    auto LocalBox = [&](double Left, double Top, double W, double H) {
        if (L.type() <= QTransform::TxScale) {
            const QRectF B = L.mapRect(QRectF(Left, Top, W, H));
            pdf::Reals(Content, {B.left(), B.top(), B.width(), B.height()}, "re f\n");
        } else {
            QPainterPath P;
            P.addPolygon(L.map(QPolygonF(QRectF(Left, Top, W, H))));
            Path(P);
            Content.append("f\n");
        }
    };
    if (Dc.BkOpaque && N > 0) {
        SetFillColor(Dc.BkColor);
        LocalBox(X0, B0 - F.Ascent, Width, F.Ascent + F.Descent);
    }
    if (N > 0) {
        SetFillColor(Dc.TextColor);
        // Text space: y up from the baseline's start, in the local frame.
        const QTransform Tm = Escapement != 0 ? QTransform(1, 0, 0, -1, X0, B0) * L
                                              : QTransform(Ratio, 0, 0, -1, X0 * Ratio + D.x(), B0 + D.y());
        Content.append("BT\n");
        pdf::Reals(Content, {Tm.m11(), Tm.m12(), Tm.m21(), Tm.m22(), Tm.dx(), Tm.dy()}, "Tm\n");
        for (const TTextRun& Run : Runs) {
            Content.append("/F");
            pdf::Int(Content, Run.Font + 1);
            Content += ' ';
            pdf::Real(Content, F.Em);
            Content.append(" Tf<");
            Content.append(Hex.data() + Run.From, Run.To - Run.From);
            Content.append(">Tj\n");
        }
        Content.append("ET\n");
        if (Dc.Font.Underline)
            LocalBox(X0, B0 + F.UnderlinePos - F.LineWidth / 2, Width, F.LineWidth);
        if (Dc.Font.StrikeOut)
            LocalBox(X0, B0 - F.StrikePos - F.LineWidth / 2, Width, F.LineWidth);
    }
    if (Clipped) {
        Content.append("Q\n");
        Cache = Saved;
    }
    if (UpdateCp)
        Dc.CurrentPos = At + QPointF(Width * Ratio / Sx, 0);
}

namespace {

// What a PDF reader needs to take a JPEG file as it is: its size and colour components, from its frame
// header. Nothing for a file whose markers run past its end, for 12-bit samples and for CMYK, which
// readers do not agree on (those are decoded and written as pixels instead).
struct TJpegFrame
{
    int Width = 0, Height = 0, Components = 0;
};

std::optional<TJpegFrame> JpegFrame(const uchar* B, qsizetype Size)
{
    if (Size < 4 || B[0] != 0xFF || B[1] != 0xD8)
        return std::nullopt;
    qsizetype At = 2;
    while (At + 4 <= Size) {
        if (B[At] != 0xFF)
            return std::nullopt;
        const uchar Marker = B[At + 1];
        if (Marker == 0xFF) {
            ++At;
            continue;
        }
        if (Marker == 0xD8 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) {
            At += 2;
            continue;
        }
        if (Marker == 0xD9 || Marker == 0xDA)
            return std::nullopt; // image data before any frame header
        const qsizetype Length = (B[At + 2] << 8) | B[At + 3];
        if (Length < 2 || At + 2 + Length > Size)
            return std::nullopt;
        const bool Frame =
            Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC;
        if (Frame) {
            if (Length < 8)
                return std::nullopt;
            const uchar* F = B + At + 4;
            TJpegFrame J{(F[3] << 8) | F[4], (F[1] << 8) | F[2], F[5]};
            if (F[0] != 8 || J.Width <= 0 || J.Height <= 0 || (J.Components != 1 && J.Components != 3))
                return std::nullopt;
            return J;
        }
        At += 2 + Length;
    }
    return std::nullopt;
}

} // namespace

int TQRPDFExportFilter::TImpl::ImageObject(const emf::TRecordView& R, QSize& Pixels)
{
    const quint32 OffBmi = R.U32(48), CbBmi = R.U32(52), OffBits = R.U32(56), CbBits = R.U32(60);
    // The same picture on many pages (a logo in every page header) is embedded once: pictures are
    // told apart by their bytes.
    QCryptographicHash Hash(QCryptographicHash::Sha1);
    Hash.addData(QByteArrayView(R.P + OffBmi, CbBmi));
    Hash.addData(QByteArrayView(R.P + OffBits, CbBits));
    Hash.addData(QByteArrayView(R.P + 64, 4)); // colour table usage
    const QByteArray Key = Hash.result();
    if (const auto It = ImageByHash.constFind(Key); It != ImageByHash.constEnd()) {
        Pixels = It->second;
        return It->first;
    }
    const quint32 Compression = CbBmi >= 40 && R.U32(OffBmi) >= 40 ? R.U32(OffBmi + 16) : 0;
    if (Compression == 4) {
        if (const std::optional<TJpegFrame> J =
                JpegFrame(reinterpret_cast<const uchar*>(R.P + OffBits), qsizetype(CbBits))) {
            // A JPEG goes in as it is: readers decode it themselves.
            const int Number = Doc->Reserve();
            QByteArray Dict = "/Type/XObject/Subtype/Image/Width ";
            pdf::Int(Dict, J->Width);
            Dict.append("/Height ");
            pdf::Int(Dict, J->Height);
            Dict.append(J->Components == 1 ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB");
            Dict.append("/BitsPerComponent 8/Filter/DCTDecode");
            Doc->StreamObject(Number, Dict, QByteArray::fromRawData(R.P + OffBits, qsizetype(CbBits)), false);
            Pixels = QSize(J->Width, J->Height);
            Images.append(Number);
            ImageByHash.insert(Key, {int(Images.size()), Pixels});
            return int(Images.size());
        }
    }
    // Everything else is decoded within the page's bitmap budget and written as compressed pixels, its
    // transparency (a PNG's) as a soft mask.
    QImage Img = St->DecodeBitmap(R, 48, R.U32(64));
    if (Img.isNull())
        return 0;
    const int Number = Doc->Reserve();
    bool Alpha = false;
    if (Img.hasAlphaChannel()) {
        const QImage A = Img.convertToFormat(QImage::Format_ARGB32);
        for (int Y = 0; Y < A.height() && !Alpha; ++Y) {
            const QRgb* Line = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
            for (int X = 0; X < A.width() && !Alpha; ++X)
                Alpha = qAlpha(Line[X]) != 255;
        }
    }
    const bool Gray = Img.allGray();
    int Mask = 0;
    if (Alpha) {
        const QImage A = Img.convertToFormat(QImage::Format_ARGB32);
        QByteArray Bits;
        Bits.reserve(qsizetype(A.width()) * A.height());
        for (int Y = 0; Y < A.height(); ++Y) {
            const QRgb* Line = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
            for (int X = 0; X < A.width(); ++X)
                Bits.append(char(qAlpha(Line[X])));
        }
        Mask = Doc->Reserve();
        QByteArray Dict = "/Type/XObject/Subtype/Image/Width ";
        pdf::Int(Dict, A.width());
        Dict.append("/Height ");
        pdf::Int(Dict, A.height());
        Dict.append("/ColorSpace/DeviceGray/BitsPerComponent 8");
        Doc->StreamObject(Mask, Dict, Bits);
    }
    const QImage Rgb = Img.convertToFormat(Gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const qsizetype Row = qsizetype(Rgb.width()) * (Gray ? 1 : 3);
    QByteArray Bits;
    Bits.reserve(Row * Rgb.height());
    for (int Y = 0; Y < Rgb.height(); ++Y)
        Bits.append(reinterpret_cast<const char*>(Rgb.constScanLine(Y)), Row);
    QByteArray Dict = "/Type/XObject/Subtype/Image/Width ";
    pdf::Int(Dict, Rgb.width());
    Dict.append("/Height ");
    pdf::Int(Dict, Rgb.height());
    Dict.append(Gray ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB");
    Dict.append("/BitsPerComponent 8");
    if (Mask) {
        Dict.append("/SMask ");
        pdf::Int(Dict, Mask);
        Dict.append(" 0 R");
    }
    Doc->StreamObject(Number, Dict, Bits);
    Pixels = Rgb.size();
    Images.append(Number);
    ImageByHash.insert(Key, {int(Images.size()), Pixels});
    return int(Images.size());
}

void TQRPDFExportFilter::TImpl::Image(const emf::TRecordView& R)
{
    if (R.U32(52) == 0)
        return; // no bitmap: a pattern operation
    const QRectF Dest = LogicalToTarget().mapRect(QRectF(R.I32(24), R.I32(28), R.I32(72), R.I32(76)));
    if (!Finite(Dest.left()) || !Finite(Dest.top()) || !Finite(Dest.width()) || !Finite(Dest.height()) ||
        Dest.isEmpty())
        return;
    QSize Pixels;
    const int Index = ImageObject(R, Pixels);
    if (!Index || Pixels.isEmpty())
        return;
    // The record shows the part Src of the bitmap in Dest: the whole bitmap is placed so that Src lands
    // on Dest, and cut to Dest.
    const QRect Whole(QPoint(0, 0), Pixels);
    QRect Src(R.I32(32), R.I32(36), R.I32(40), R.I32(44));
    if (!Src.isValid() || !Whole.contains(Src))
        Src = Whole;
    const double Sx = Dest.width() / Src.width(), Sy = Dest.height() / Src.height();
    const QRectF Placed(Dest.left() - Src.left() * Sx, Dest.top() - Src.top() * Sy, Pixels.width() * Sx,
                        Pixels.height() * Sy);
    Content.append("q ");
    if (Src != Whole)
        pdf::Reals(Content, {Dest.left(), Dest.top(), Dest.width(), Dest.height()}, "re W n ");
    pdf::Reals(Content, {Placed.width(), 0.0, 0.0, -Placed.height(), Placed.left(), Placed.bottom()},
               "cm/Im");
    pdf::Int(Content, Index);
    Content.append(" Do Q\n");
}

void TQRPDFExportFilter::TImpl::Record(const emf::TRecordView& R)
{
    // A restored state often brings back the clip it had: only a real change costs a state reset.
    const bool HadClip = St->Dc.HasClip;
    const QRegion OldClip = St->Dc.Clip;
    if (St->Apply(R)) {
        XfValid = false; // the record may have changed the mapping
        if (St->ClipChanged) {
            St->ClipChanged = false;
            if (HadClip != St->Dc.HasClip || OldClip != St->Dc.Clip)
                Clip();
        }
        return;
    }
    if (St->AddToPath(R))
        return;
    TEmfDcState& Dc = St->Dc;
    switch (R.Type()) {
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_SMALLTEXTOUT:
        Text(R);
        break;
    case U_EMR_LINETO: {
        const QPointF To(R.I32(8), R.I32(12));
        if (SetStroke()) {
            const QTransform& T = LogicalToTarget();
            QPainterPath P(T.map(Dc.CurrentPos) + QPointF(0.5, 0.5));
            P.lineTo(T.map(To) + QPointF(0.5, 0.5));
            Path(P);
            Content.append("S\n");
        }
        Dc.CurrentPos = To;
        break;
    }
    case U_EMR_RECTANGLE:
        Rect(QRectF(QPointF(R.I32(8), R.I32(12)), QPointF(R.I32(16), R.I32(20))), 0);
        break;
    case U_EMR_ELLIPSE:
        Rect(QRectF(QPointF(R.I32(8), R.I32(12)), QPointF(R.I32(16), R.I32(20))), 1);
        break;
    case U_EMR_ROUNDRECT:
        Rect(QRectF(QPointF(R.I32(8), R.I32(12)), QPointF(R.I32(16), R.I32(20))), 2,
             QSizeF(R.I32(24), R.I32(28)));
        break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
        Poly(R, false, false);
        break;
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
        Poly(R, true, false);
        break;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYLINE16:
        Poly(R, false, true);
        break;
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYGON16:
        Poly(R, true, true);
        break;
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
        Arc(R);
        break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16:
        Curve(R);
        break;
    case U_EMR_FILLPATH:
    case U_EMR_STROKEPATH:
    case U_EMR_STROKEANDFILLPATH:
        PathDraw(R);
        break;
    case U_EMR_STRETCHDIBITS:
        Image(R);
        break;
    default:
        break; // block transfers other than device-independent bitmaps are not carried over
    }
}

void TQRPDFExportFilter::TImpl::ConvertPage(const TMetafile& Page, const QSizeF& PagePoints)
{
    TEmfPlaybackState State(Page);
    St = &State;
    XfValid = false;
    Cache = TGraphicsCache();
    Content.clear(); // keeps the capacity from page to page
    // Page pixels (y down) to PDF points (y up), the pixels spread over the whole page.
    pdf::Real(Content, PagePoints.width() / std::max(1, Page.Width()));
    Content.append(" 0 0 ");
    pdf::Real(Content, -PagePoints.height() / std::max(1, Page.Height()));
    Content.append(" 0 ");
    pdf::Real(Content, PagePoints.height());
    Content.append(" cm\nq\n");
    Page.EnumerateRecords([&](const TEmfRecord& Rec) {
        if (Rec.Type == U_EMR_EOF)
            return false;
        Record(emf::TRecordView{Rec.Bytes.data(), Rec.Size});
        return true;
    });
    Content.append("Q\n");
    St = nullptr;
}

QSizeF TQRPDFExportFilter::PagePoints(int WidthPixels, int HeightPixels)
{
    // A page of a standard paper is stored in whole screen pixels, up to half a pixel off the paper (A4
    // becomes 595.5 by 842.25 points); the PDF page gets the paper's exact size, so that printers and
    // viewers recognise it.
    if (const std::optional<TQRPaperMatch> Paper = PaperOfPage(WidthPixels, HeightPixels, 96)) {
        const TQRPaperDimensions Mm = PaperDimensions(Paper->Size);
        const QSizeF Portrait(double(Mm.Width * 72 / 25.4L), double(Mm.Length * 72 / 25.4L));
        return Paper->Orientation == TPrinterOrientation::poPortrait ? Portrait : Portrait.transposed();
    }
    return QSizeF(std::max(1, WidthPixels) * PointsPerPixel, std::max(1, HeightPixels) * PointsPerPixel);
}

TQRPDFExportFilter::TQRPDFExportFilter(QObject* Parent)
    : TQRExportFilter(Parent), F(std::make_unique<TImpl>())
{
}

TQRPDFExportFilter::~TQRPDFExportFilter() = default;

void TQRPDFExportFilter::Start(const QString& FileName, const TQRExportOptions&)
{
    F = std::make_unique<TImpl>();
    F->Out = std::make_unique<TOutputFile>(FileName);
    F->Doc = std::make_unique<TPdfDocument>(F->Out->Device());
    F->Catalog = F->Doc->Reserve();
    F->Pages = F->Doc->Reserve();
    F->Resources = F->Doc->Reserve();
    F->Content.reserve(1 << 16);
}

void TQRPDFExportFilter::AddPage(const TMetafile& Page, int)
{
    if (!F->Doc)
        throw EPlatformError(QString(), QStringLiteral("PDF export not started"));
    try {
        const QSizeF Points = PagePoints(Page.Width(), Page.Height());
        F->ConvertPage(Page, Points);
        TPdfDocument& Doc = *F->Doc;
        const int Contents = Doc.Reserve(), PageObject = Doc.Reserve();
        Doc.StreamObject(Contents, QByteArray(),
                         QByteArray::fromRawData(F->Content.data(), qsizetype(F->Content.size())));
        Doc.BeginObject(PageObject);
        QByteArray& B = Doc.Body();
        B.append("<</Type/Page/Parent ");
        pdf::Int(B, F->Pages);
        B.append(" 0 R/MediaBox[0 0 ");
        pdf::Real(B, Points.width());
        B.append(' ');
        pdf::Real(B, Points.height());
        B.append("]/Resources ");
        pdf::Int(B, F->Resources);
        B.append(" 0 R/Contents ");
        pdf::Int(B, Contents);
        B.append(" 0 R>>");
        Doc.EndObject();
        F->PageObjects.append(PageObject);
    } catch (const EPlatformError& E) {
        throw EPlatformError(F->Out->FileName(), E.Reason());
    }
}

void TQRPDFExportFilter::Finish()
{
    if (!F->Doc)
        throw EPlatformError(QString(), QStringLiteral("PDF export not started"));
    if (F->PageObjects.isEmpty())
        throw EPlatformError(F->Out->FileName(), QStringLiteral("no pages to export"));
    try {
        TPdfDocument& Doc = *F->Doc;
        for (const auto& Font : F->Fonts)
            Font->Write(Doc);
        QByteArray& B = Doc.Body();
        Doc.BeginObject(F->Resources);
        B.append("<</ProcSet[/PDF/Text/ImageC]/Font<<");
        for (size_t I = 0; I < F->Fonts.size(); ++I) {
            B.append("/F");
            pdf::Int(B, static_cast<qint64>(I + 1));
            B.append(' ');
            pdf::Int(B, F->Fonts[I]->ObjectNumber());
            B.append(" 0 R");
        }
        B.append(">>");
        if (!F->Patterns.isEmpty()) {
            B.append("/Pattern<<");
            for (qsizetype I = 0; I < F->Patterns.size(); ++I) {
                B.append("/P");
                pdf::Int(B, I + 1);
                B.append(' ');
                pdf::Int(B, F->Patterns[I]);
                B.append(" 0 R");
            }
            B.append(">>");
        }
        if (!F->Images.isEmpty()) {
            B.append("/XObject<<");
            for (qsizetype I = 0; I < F->Images.size(); ++I) {
                B.append("/Im");
                pdf::Int(B, I + 1);
                B.append(' ');
                pdf::Int(B, F->Images[I]);
                B.append(" 0 R");
            }
            B.append(">>");
        }
        B.append(">>");
        Doc.EndObject();
        Doc.BeginObject(F->Pages);
        B.append("<</Type/Pages/Count ");
        pdf::Int(B, F->PageObjects.size());
        B.append("/Kids[");
        for (int P : std::as_const(F->PageObjects)) {
            pdf::Int(B, P);
            B.append(" 0 R ");
        }
        B.append("]>>");
        Doc.EndObject();
        Doc.BeginObject(F->Catalog);
        B.append("<</Type/Catalog/Pages ");
        pdf::Int(B, F->Pages);
        B.append(" 0 R>>");
        Doc.EndObject();
        const int Info = Doc.Reserve();
        Doc.BeginObject(Info);
        B.append("<</Producer(Folio " FOLIO_VERSION ")>>");
        Doc.EndObject();
        Doc.Finish(F->Catalog, Info);
    } catch (const EPlatformError& E) {
        throw EPlatformError(F->Out->FileName(), E.Reason());
    }
    F->Out->Commit();
}

} // namespace folio
