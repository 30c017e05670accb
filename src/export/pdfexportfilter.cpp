// TQRPDFExportFilter: the document, the fonts it embeds, and the conversion of one page's records.
#include "export/pdfexportfilter.h"

#include "export/emfstate.h"
#include "export/pdfdocument.h"
#include "export/pdffont.h"
#include "platform/core/errors.h"
#include "platform/core/fileaccess.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <cmath>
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
    QRawFont FallbackFace;
    double Em = 16; // pixels
    int Ascent = 0, Descent = 0;
    double UnderlinePos = 0, StrikePos = 0, LineWidth = 1;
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

void Color(QByteArray& B, QRgb C)
{
    for (int V : {qRed(C), qGreen(C), qBlue(C)}) {
        pdf::Real(B, V / 255.0);
        B.append(' ');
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
    QHash<QString, int> FontByFace;      // face identity -> index into Fonts
    QHash<QString, TTextFont> TextFonts; // logical font and size -> faces
    QList<int> Images;
    QByteArray Content;

    // Page conversion state.
    TEmfStateTracker* Tracker = nullptr;
    TGraphicsCache Cache;
    QString LastFontKey;
    TTextFont* LastFont = nullptr;

    int FontIndex(const QRawFont& Raw);
    TTextFont& TextFont(double DevicePx);
    void ConvertPage(const TMetafile& Page);
    void Record(const emf::TRecordView& R);
    void Clip();
    bool SetStroke();
    bool SetFill(const TGdiBrush& B);
    void SetFillColor(QRgb C);
    void Path(const QPainterPath& P);
    void Shape(const QPainterPath& Fill, const QPainterPath& Stroke, bool HasFill);
    void Rect(const QRectF& Logical, int Kind, QSizeF Corner = {});
    void Poly(const emf::TRecordView& R, bool Closed, bool Multi);
    void Text(const emf::TRecordView& R);
    void Image(const emf::TRecordView& R);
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
    const TEmfLogFont& F = Tracker->Dc().Font;
    const int Px = std::max(1, static_cast<int>(std::nearbyint(DevicePx)));
    const int Height = F.Height > 0 ? Px : -Px;
    const bool Bold = F.Weight >= 600;
    QString Key = F.FaceName;
    Key += QLatin1Char('|');
    Key += QString::number(Height);
    Key += Bold ? QLatin1String("b") : QLatin1String("");
    Key += F.Italic ? QLatin1String("i") : QLatin1String("");
    if (LastFont && Key == LastFontKey)
        return *LastFont;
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
        QFont Cjk(QStringLiteral("WenQuanYi Zen Hei"));
        Cjk.setPixelSize(Px);
        T.FallbackFace = QRawFont::fromFont(Cjk);
        T.Em = Q.pixelSize() > 0 ? Q.pixelSize() : Q.pointSizeF() * 96 / 72;
        const TFontMetricsCache::TEntry& M = TFontMetricsCache::Get(Q);
        T.Ascent = M.Ascent;
        T.Descent = M.Descent;
        const QFontMetricsF Fm(Q);
        T.UnderlinePos = Fm.underlinePos();
        T.StrikePos = Fm.strikeOutPos();
        T.LineWidth = std::max(1.0, Fm.lineWidth());
        It = TextFonts.insert(Key, T);
    }
    // Pointers into Fonts stay valid: the vector holds unique pointers.
    It->Primary = Fonts[It->PrimaryIndex].get();
    It->Fallback = It->FallbackIndex >= 0 ? Fonts[It->FallbackIndex].get() : nullptr;
    LastFontKey = Key;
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
    // Hatches and patterns are shown as their colour: a report's shading stays visible as shading.
    if (B.IsNull())
        return false;
    SetFillColor(B.Color);
    return true;
}

bool TQRPDFExportFilter::TImpl::SetStroke()
{
    const TGdiPen& P = Tracker->Dc().Pen;
    if (P.IsNull())
        return false;
    const QTransform T = Tracker->ToPage();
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
        Content.append(' ');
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
                Content.append(' ');
                pdf::Real(Content, D.x);
                Content.append(' ');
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
    if (HasFill && SetFill(Tracker->Dc().Brush)) {
        Path(FillPath);
        Content.append(Tracker->Dc().Winding || FillPath.fillRule() == Qt::WindingFill ? "f\n" : "f*\n");
    }
    if (SetStroke()) {
        Path(StrokePath);
        Content.append("S\n");
    }
}

// Kind 0 rectangle, 1 ellipse, 2 rounded rectangle. GDI leaves out the right and bottom edge and draws the
// outline on the pixels just inside them; a shape without outline is one pixel smaller.
void TQRPDFExportFilter::TImpl::Rect(const QRectF& Logical, int Kind, QSizeF Corner)
{
    const QTransform T = Tracker->ToPage();
    const QRectF D = T.mapRect(Logical.normalized());
    if (!Finite(D.left()) || !Finite(D.top()) || !Finite(D.right()) || !Finite(D.bottom()))
        return;
    const bool NullPen = Tracker->Dc().Pen.IsNull();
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
    if (Kind == 0 && T.type() <= QTransform::TxScale) {
        // The common case without building a path.
        if (SetFill(Tracker->Dc().Brush) && FillBox.width() > 0 && FillBox.height() > 0) {
            for (double V : {FillBox.left(), FillBox.top(), FillBox.width(), FillBox.height()}) {
                pdf::Real(Content, V);
                Content.append(' ');
            }
            Content.append("re f\n");
        }
        if (SetStroke()) {
            for (double V : {Outline.left(), Outline.top(), Outline.width(), Outline.height()}) {
                pdf::Real(Content, V);
                Content.append(' ');
            }
            Content.append("re S\n");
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
    const QTransform T = Tracker->ToPage();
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
    FillPath.setFillRule(Tracker->Dc().Winding ? Qt::WindingFill : Qt::OddEvenFill);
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

void TQRPDFExportFilter::TImpl::Clip()
{
    // A clip can only be narrowed inside a saved state, so every change goes back to the page's state.
    Content.append("Q q\n");
    Cache = TGraphicsCache();
    const TEmfDcState& Dc = Tracker->Dc();
    if (!Dc.HasClip)
        return;
    if (Dc.Clip.isEmpty()) {
        Content.append("0 0 0 0 re W n\n");
        return;
    }
    for (const QRect& C : Dc.Clip) {
        for (int V : {C.left(), C.top(), C.width(), C.height()}) {
            pdf::Int(Content, V);
            Content.append(' ');
        }
        Content.append("re\n");
    }
    Content.append("W n\n");
}

void TQRPDFExportFilter::TImpl::Text(const emf::TRecordView& R)
{
    QString Str;
    qint32 X, Y;
    if (!emf::RecordText(R, Str, X, Y))
        return;
    const bool Small = R.Type() == U_EMR_SMALLTEXTOUT;
    const quint32 Options = Small ? R.U32(20) : R.U32(52);
    const bool HasRect = !(Options & emf::ETO_NO_RECT) && (Options & (ETO_OPAQUE | ETO_CLIPPED));
    const quint32 RectOff = Small ? 36 : 56;
    TEmfDcState& Dc = Tracker->State().Dc;
    const QTransform T = Tracker->ToPage();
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
        for (double V : {Box.left(), Box.top(), Box.width(), Box.height()}) {
            pdf::Real(Content, V);
            Content.append(' ');
        }
        Content.append("re W n\n");
    }
    if (HasRect && (Options & ETO_OPAQUE)) {
        SetFillColor(Dc.BkColor);
        for (double V : {Box.left(), Box.top(), Box.width(), Box.height()}) {
            pdf::Real(Content, V);
            Content.append(' ');
        }
        Content.append("re f\n");
    }

    TTextFont& F = TextFont(DevicePx);
    // Glyph runs: each character from the primary face, or from the CJK face when the primary lacks it.
    struct TRun
    {
        int Font;
        qsizetype From, To; // into Hex
    };
    QByteArray Hex;
    Hex.reserve(Str.size() * 4);
    QList<TRun> Runs;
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
        if (Runs.isEmpty() || Runs.last().Font != Which)
            Runs.append(TRun{Which, Hex.size(), Hex.size()});
        const char H[4] = {Digits[G >> 12], Digits[(G >> 8) & 15], Digits[(G >> 4) & 15], Digits[G & 15]};
        Hex.append(H, 4);
        Runs.last().To = Hex.size();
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
    QTransform L;
    const int Escapement = Dc.Font.Escapement % 3600;
    if (Escapement != 0)
        L.rotate(-Escapement / 10.0);
    L = L * QTransform::fromScale(Ratio, 1) * QTransform::fromTranslate(D.x(), D.y());
    auto LocalBox = [&](double Left, double Top, double W, double H) {
        if (L.type() <= QTransform::TxScale) {
            const QRectF B = L.mapRect(QRectF(Left, Top, W, H));
            for (double V : {B.left(), B.top(), B.width(), B.height()}) {
                pdf::Real(Content, V);
                Content.append(' ');
            }
            Content.append("re f\n");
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
        const QTransform Tm = QTransform(1, 0, 0, -1, X0, B0) * L;
        Content.append("BT\n");
        for (double V : {Tm.m11(), Tm.m12(), Tm.m21(), Tm.m22(), Tm.dx(), Tm.dy()}) {
            pdf::Real(Content, V);
            Content.append(' ');
        }
        Content.append("Tm\n");
        for (const TRun& Run : Runs) {
            Content.append("/F");
            pdf::Int(Content, Run.Font + 1);
            Content.append(' ');
            pdf::Real(Content, F.Em);
            Content.append(" Tf<");
            Content.append(Hex.constData() + Run.From, Run.To - Run.From);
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

void TQRPDFExportFilter::TImpl::Image(const emf::TRecordView& R)
{
    QImage Img;
    if (!emf::DecodeDib(R, R.U32(48), R.U32(52), R.U32(56), R.U32(60), R.U32(64), &Img).isEmpty() ||
        Img.isNull())
        return;
    const QRect Src(R.I32(32), R.I32(36), R.I32(40), R.I32(44));
    if (Src.isValid() && Src != Img.rect() && Img.rect().contains(Src))
        Img = Img.copy(Src);
    Img = Img.convertToFormat(QImage::Format_RGB888);
    const QRectF Dest = Tracker->ToPage().mapRect(QRectF(R.I32(24), R.I32(28), R.I32(72), R.I32(76)));
    if (!Finite(Dest.left()) || !Finite(Dest.top()) || !Finite(Dest.width()) || !Finite(Dest.height()))
        return;
    QByteArray Bits;
    Bits.reserve(qsizetype(Img.width()) * Img.height() * 3);
    for (int Y = 0; Y < Img.height(); ++Y)
        Bits.append(reinterpret_cast<const char*>(Img.constScanLine(Y)), qsizetype(Img.width()) * 3);
    const int Number = Doc->Reserve();
    QByteArray Dict = "/Type/XObject/Subtype/Image/Width ";
    pdf::Int(Dict, Img.width());
    Dict.append("/Height ");
    pdf::Int(Dict, Img.height());
    Dict.append("/ColorSpace/DeviceRGB/BitsPerComponent 8");
    Doc->StreamObject(Number, Dict, Bits);
    Images.append(Number);
    Content.append("q ");
    for (double V : {Dest.width(), 0.0, 0.0, -Dest.height(), Dest.left(), Dest.bottom()}) {
        pdf::Real(Content, V);
        Content.append(' ');
    }
    Content.append("cm/Im");
    pdf::Int(Content, Images.size());
    Content.append(" Do Q\n");
}

void TQRPDFExportFilter::TImpl::Record(const emf::TRecordView& R)
{
    bool ClipChanged = false;
    if (Tracker->Apply(R, ClipChanged)) {
        if (ClipChanged)
            Clip();
        return;
    }
    TEmfDcState& Dc = Tracker->State().Dc;
    switch (R.Type()) {
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_SMALLTEXTOUT:
        Text(R);
        break;
    case U_EMR_LINETO: {
        const QPointF To(R.I32(8), R.I32(12));
        if (SetStroke()) {
            const QTransform T = Tracker->ToPage();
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
    case U_EMR_STRETCHDIBITS:
        Image(R);
        break;
    default:
        break; // paths, arcs and raster operations without a bitmap are not carried over
    }
}

void TQRPDFExportFilter::TImpl::ConvertPage(const TMetafile& Page)
{
    TEmfStateTracker State(Page);
    Tracker = &State;
    Cache = TGraphicsCache();
    Content.resize(0); // keeps the capacity from page to page
    // Page pixels (96 per inch, y down) to PDF points (y up).
    Content.append("0.75 0 0 -0.75 0 ");
    pdf::Real(Content, Page.Height() * PointsPerPixel);
    Content.append(" cm\nq\n");
    Page.EnumerateRecords([&](const TEmfRecord& Rec) {
        if (Rec.Type == U_EMR_EOF)
            return false;
        Record(emf::TRecordView{Rec.Bytes.data(), Rec.Size});
        return true;
    });
    Content.append("Q\n");
    Tracker = nullptr;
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
        F->ConvertPage(Page);
        TPdfDocument& Doc = *F->Doc;
        const int Contents = Doc.Reserve(), PageObject = Doc.Reserve();
        Doc.StreamObject(Contents, QByteArray(), F->Content);
        Doc.BeginObject(PageObject);
        QByteArray& B = Doc.Body();
        B.append("<</Type/Page/Parent ");
        pdf::Int(B, F->Pages);
        B.append(" 0 R/MediaBox[0 0 ");
        pdf::Real(B, std::max(1, Page.Width()) * PointsPerPixel);
        B.append(' ');
        pdf::Real(B, std::max(1, Page.Height()) * PointsPerPixel);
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
