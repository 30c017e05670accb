// The drawing canvas: fonts and text metrics at 96 ppi, and a page painted directly agreeing with the
// same page recorded as EMF and played back.
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"
#include "platform/graphics/paintercanvas.h"
#include "support_emf.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

using namespace folio;

namespace {

QImage WhitePage()
{
    QImage Img(test::PageWidth, test::PageHeight, QImage::Format_RGB32);
    Img.fill(Qt::white);
    return Img;
}

QImage PaintDirect()
{
    QImage Img = WhitePage();
    QPainter P(&Img);
    TPainterCanvas C(P);
    test::DrawSamplePage(C);
    return Img;
}

QImage PaintRecorded()
{
    TMetafile Recorded;
    test::RecordSamplePage(Recorded);
    TMetafile Loaded;
    Loaded.LoadFromBytes(Recorded.SaveToBytes());
    QImage Img = WhitePage();
    QPainter P(&Img);
    TPainterCanvas C(P);
    C.StretchDraw(QRect(0, 0, test::PageWidth, test::PageHeight), Loaded);
    return Img;
}

int Channel(QRgb A, QRgb B)
{
    return std::max(
        {std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)), std::abs(qBlue(A) - qBlue(B))});
}

QStringList RunFamilies(const QFont& F, const QString& Text)
{
    QTextLayout L(Text, F);
    L.beginLayout();
    L.createLine();
    L.endLayout();
    QStringList R;
    for (const QGlyphRun& Run : L.glyphRuns())
        R << Run.rawFont().familyName();
    return R;
}

} // namespace

class TCanvasTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fontSizeAndHeightAt96Ppi_data();
    void fontSizeAndHeightAt96Ppi();
    void windowsFacesResolveToMetricCompatibleFaces_data();
    void windowsFacesResolveToMetricCompatibleFaces();
    void cjkFallsBackToTheCjkFace();
    void measuredTextsFollowTheFont_data();
    void measuredTextsFollowTheFont();
    void mixedLineTakesTheTallestGlyphRun();
    void assigningAcrossDensitiesKeepsPoints();
    void recordedPageAgreesWithDirectPainting();
    void textAlignmentPlacesTheReferencePoint_data();
    void textAlignmentPlacesTheReferencePoint();
    void clippingAndRemoval();
    void vectorDrawingAgreesAndKeepsTheCanvasState_data();
    void vectorDrawingAgreesAndKeepsTheCanvasState();
};

void TCanvasTest::fontSizeAndHeightAt96Ppi_data()
{
    QTest::addColumn<int>("Size");
    QTest::addColumn<int>("Height");
    QTest::newRow("8 pt") << 8 << -11;
    QTest::newRow("9 pt") << 9 << -12;
    QTest::newRow("10 pt is 13 pixels") << 10 << -13;
    QTest::newRow("12 pt") << 12 << -16;
}

void TCanvasTest::fontSizeAndHeightAt96Ppi()
{
    QFETCH(int, Size);
    QFETCH(int, Height);
    TFont F;
    F.SetSize(Size);
    QCOMPARE(F.Height(), Height);
    QCOMPARE(F.Size(), Size);
    QCOMPARE(F.ToQFont().pixelSize(), -Height);
    // A half-way point size rounds to even: 14 px is 10.5 pt.
    F.SetHeight(-14);
    QCOMPARE(F.Size(), 10);
}

void TCanvasTest::windowsFacesResolveToMetricCompatibleFaces_data()
{
    QTest::addColumn<QString>("Face");
    QTest::addColumn<QString>("Family");
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New"
                                 << "Liberation Mono";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Liberation Sans";
}

void TCanvasTest::windowsFacesResolveToMetricCompatibleFaces()
{
    QFETCH(QString, Face);
    QFETCH(QString, Family);
    const QFont F = MakeQFont(Face, -13, {});
    QCOMPARE(RunFamilies(F, QStringLiteral("Total")), QStringList{Family});
    // Metric compatibility: "Arial" 10 pt text is as wide as Liberation Sans, whole pixels only.
    QFont L(Family);
    L.setPixelSize(13);
    L.setKerning(false);
    L.setHintingPreference(QFont::PreferFullHinting);
    QCOMPARE(TFontMetricsCache::TextWidth(F, QStringLiteral("TEST1")),
             QFontMetrics(L).horizontalAdvance("TEST1"));
}

void TCanvasTest::cjkFallsBackToTheCjkFace()
{
    const QFont F = MakeQFont(QStringLiteral("Arial"), -13, {});
    const QStringList Runs = RunFamilies(F, QStringLiteral("Page \u9801\u78BC"));
    QVERIFY2(Runs.contains(QStringLiteral("Liberation Sans")), qPrintable(Runs.join(',')));
    QVERIFY2(Runs.contains(QStringLiteral("WenQuanYi Zen Hei")), qPrintable(Runs.join(',')));
}

void TCanvasTest::measuredTextsFollowTheFont_data()
{
    // Two fonts a single attribute apart: what is remembered for one must never answer for the other.
    QTest::addColumn<QString>("FaceB");
    QTest::addColumn<int>("HeightB");
    QTest::addColumn<int>("StyleB");
    QTest::newRow("another pixel size") << "Arial" << -16 << 0;
    QTest::newRow("bold") << "Arial" << -13 << int(TFont::fsBold);
    QTest::newRow("italic") << "Arial" << -13 << int(TFont::fsItalic);
    QTest::newRow("another face") << "Courier New" << -13 << 0;
    QTest::newRow("a cell height instead of a character height") << "Arial" << 13 << 0;
}

void TCanvasTest::measuredTextsFollowTheFont()
{
    QFETCH(QString, FaceB);
    QFETCH(int, HeightB);
    QFETCH(int, StyleB);
    const QStringList Texts = {QStringLiteral("TEST1"), QStringLiteral("\u63D0\u53D6\u73B0\u91D1"),
                               QStringLiteral("Total 1234.50")};
    // Measured twice over, alternating: the second round answers from what the first remembered.
    for (int Round = 0; Round < 2; ++Round)
        for (int Which = 0; Which < 2; ++Which) {
            const QFont F = Which == 0 ? MakeQFont(QStringLiteral("Arial"), -13, {})
                                       : MakeQFont(FaceB, HeightB, TFont::TFontStyles(StyleB));
            QCOMPARE(F.bold(), Which == 1 && (StyleB & TFont::fsBold));
            QCOMPARE(F.italic(), Which == 1 && (StyleB & TFont::fsItalic));
            const QFontMetrics M(F);
            for (const QString& T : Texts)
                QCOMPARE(TFontMetricsCache::TextWidth(F, T), M.horizontalAdvance(T));
            const TFontMetricsCache::TEntry& E = TFontMetricsCache::Get(F, true);
            QCOMPARE(E.Height, M.height());
            QCOMPARE(TFontMetricsCache::CharAdvance(F, E, U'\u63D0'),
                     M.horizontalAdvance(QStringLiteral("\u63D0")));
            QCOMPARE(TFontMetricsCache::CharAdvance(F, E, U'W'), M.horizontalAdvance(QLatin1Char('W')));
            // Control characters are measured when asked for, not kept in the Latin-1 table.
            QCOMPARE(TFontMetricsCache::CharAdvance(F, E, U'\x01'), M.horizontalAdvance(QChar(1)));
            QCOMPARE(TFontMetricsCache::CharAdvance(F, E, U'\x85'), M.horizontalAdvance(QChar(0x85)));
        }
    // The two fonts really differ (otherwise the rounds above prove nothing).
    QVERIFY(MakeQFont(QStringLiteral("Arial"), -13, {}) !=
            MakeQFont(FaceB, HeightB, TFont::TFontStyles(StyleB)));
}

void TCanvasTest::mixedLineTakesTheTallestGlyphRun()
{
    QImage Img(10, 10, QImage::Format_RGB32);
    QPainter P(&Img);
    TPainterCanvas C(P);
    C.Font()->SetName(QStringLiteral("Arial"));
    C.Font()->SetSize(10);
    const int Latin = C.TextHeight(QStringLiteral("W"));
    QCOMPARE(Latin, QFontMetrics(C.Font()->ToQFont()).height());
    QFont Cjk(QStringLiteral("WenQuanYi Zen Hei"));
    Cjk.setPixelSize(13);
    const QRawFont Raw = QRawFont::fromFont(Cjk);
    const int Expected = std::max<int>(QFontMetrics(C.Font()->ToQFont()).ascent(), std::ceil(Raw.ascent())) +
                         std::max<int>(QFontMetrics(C.Font()->ToQFont()).descent(), std::ceil(Raw.descent()));
    QCOMPARE(C.TextHeight(QStringLiteral("W\u9801")), Expected);
    QVERIFY(C.TextHeight(QStringLiteral("W\u9801")) >= Latin);
    QVERIFY(C.TextWidth(QStringLiteral("W\u9801")) > C.TextWidth(QStringLiteral("W")));
}

void TCanvasTest::assigningAcrossDensitiesKeepsPoints()
{
    TFont Screen;
    Screen.SetSize(10);
    TFont Printer;
    Printer.SetPixelsPerInch(600);
    Printer.Assign(Screen);
    QCOMPARE(Printer.Size(), 10);
    QCOMPARE(Printer.Height(), -83); // 10 × 600 / 72 = 83.3
    TFont Same;
    Same.Assign(Screen);
    QCOMPARE(Same.Height(), -13);
}

void TCanvasTest::recordedPageAgreesWithDirectPainting()
{
    const QImage A = PaintDirect();
    const QImage B = PaintRecorded();
    QCOMPARE(A.size(), B.size());
    // Tolerance: at most 0.2 % of the pixels may differ by more than 32 in a colour channel (edge
    // pixels of glyphs); everything else must match exactly.
    int Differing = 0, Worst = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X) {
            const int D = Channel(A.pixel(X, Y), B.pixel(X, Y));
            Worst = std::max(Worst, D);
            Differing += D > 32;
        }
    const int Allowed = A.width() * A.height() / 500;
    qInfo("%d pixels differ by more than 32, worst difference %d", Differing, Worst);
    if (Differing > Allowed || qEnvironmentVariableIsSet("FOLIO_SAVE_IMAGES")) {
        A.save(QStringLiteral(FOLIO_BINARY_DIR "/canvas-direct.png"));
        B.save(QStringLiteral(FOLIO_BINARY_DIR "/canvas-played.png"));
    }
    QVERIFY2(Differing <= Allowed,
             qPrintable(QStringLiteral("%1 pixels differ (worst %2)").arg(Differing).arg(Worst)));
    // And the page is not blank: the clipped fill stopped at its box, the frame is there.
    QCOMPARE(QColor(B.pixel(430, 270)), QColor(Qt::green));
    QCOMPARE(QColor(B.pixel(565, 270)), QColor(Qt::white));
    QCOMPARE(QColor(B.pixel(300, 351)), QColor(Qt::black));
}

void TCanvasTest::textAlignmentPlacesTheReferencePoint_data()
{
    QTest::addColumn<quint32>("Align");
    QTest::addColumn<int>("Left"); // expected ink start relative to the reference x, in text widths
    QTest::newRow("left") << quint32(TA_LEFT | TA_TOP) << 0;
    QTest::newRow("right") << quint32(TA_RIGHT | TA_TOP) << -2;
    QTest::newRow("centre") << quint32(TA_CENTER | TA_TOP) << -1;
}

void TCanvasTest::textAlignmentPlacesTheReferencePoint()
{
    QFETCH(quint32, Align);
    QFETCH(int, Left);
    // Played from EMF: the ink of "HHHH" starts near reference x + Left × width / 2.
    TMetafile M;
    M.SetWidth(300);
    M.SetHeight(60);
    int Width;
    {
        TMetafileCanvas C(&M);
        C.Font()->SetName(QStringLiteral("Arial"));
        C.Font()->SetSize(10);
        C.SetBkMode(bmTransparent);
        C.SetTextAlign(Align);
        C.TextOut(150, 20, QStringLiteral("HHHH"));
        Width = C.TextWidth(QStringLiteral("HHHH"));
    }
    const QImage Img = M.ToImage();
    int InkLeft = -1, InkTop = -1;
    for (int X = 0; X < Img.width() && InkLeft < 0; ++X)
        for (int Y = 0; Y < Img.height(); ++Y)
            if (qGray(Img.pixel(X, Y)) < 128) {
                InkLeft = X;
                break;
            }
    for (int Y = 0; Y < Img.height() && InkTop < 0; ++Y)
        for (int X = 0; X < Img.width(); ++X)
            if (qGray(Img.pixel(X, Y)) < 128) {
                InkTop = Y;
                break;
            }
    const int Expected = 150 + Left * Width / 2;
    QVERIFY2(std::abs(InkLeft - Expected) <= 2,
             qPrintable(QStringLiteral("ink at %1, expected %2").arg(InkLeft).arg(Expected)));
    // Top alignment: the cell starts at y = 20, the capitals a little below it.
    QVERIFY(InkTop >= 20 && InkTop <= 25);
}

void TCanvasTest::clippingAndRemoval()
{
    QImage Img = WhitePage();
    QPainter P(&Img);
    TPainterCanvas C(P);
    C.Brush()->SetColor(clRed);
    C.IntersectClipRect(10, 10, 20, 20);
    C.IntersectClipRect(15, 0, 100, 100); // narrows to (15, 10)-(20, 20)
    C.FillRect(QRect(0, 0, 50, 50));
    C.RemoveClipping();
    C.Brush()->SetColor(clBlue);
    C.FillRect(QRect(30, 30, 5, 5));
    P.end();
    QCOMPARE(QColor(Img.pixel(15, 10)), QColor(Qt::red));
    QCOMPARE(QColor(Img.pixel(19, 19)), QColor(Qt::red));
    QCOMPARE(QColor(Img.pixel(14, 15)), QColor(Qt::white));
    QCOMPARE(QColor(Img.pixel(20, 15)), QColor(Qt::white));
    QCOMPARE(QColor(Img.pixel(34, 34)), QColor(Qt::blue));
    QCOMPARE(QColor(Img.pixel(35, 34)), QColor(Qt::white));
}

void TCanvasTest::vectorDrawingAgreesAndKeepsTheCanvasState_data()
{
    QTest::addColumn<bool>("Recorded");
    QTest::newRow("recorded into a page") << true;
    QTest::newRow("painted at once") << false;
}

void TCanvasTest::vectorDrawingAgreesAndKeepsTheCanvasState()
{
    // A vector drawing between two fills of the canvas: its figures are cut to its box and sharp, and the
    // canvas's brush and clipping are the same after it (a recorder that let the drawing's objects stay
    // selected would fill the second box in the drawing's colour).
    QFETCH(bool, Recorded);
    auto Draw = [](TCanvas& C) {
        C.Brush()->SetColor(clRed);
        C.FillRect(QRect(10, 10, 20, 20));
        C.DrawVector(QRect(40, 10, 30, 30), [](QPainter& P) {
            P.setPen(Qt::NoPen);
            P.setBrush(QColor(0, 0, 255));
            P.drawEllipse(QRectF(35, 5, 40, 40)); // larger than the box: cut to it
            P.setBrush(QColor(0, 160, 0));
            P.translate(50, 50);
            P.scale(2, 2);
            P.drawRect(QRectF(0, 0, 5, 5)); // through a transform: (50, 50) to (60, 60), outside the box
        });
        C.FillRect(QRect(80, 10, 20, 20));
    };
    QImage Img = WhitePage();
    if (Recorded) {
        TMetafile M;
        M.SetWidth(Img.width());
        M.SetHeight(Img.height());
        {
            TMetafileCanvas C(&M);
            Draw(C);
        }
        TMetafile Loaded;
        Loaded.LoadFromBytes(M.SaveToBytes()); // the records pass the checks of a stored page
        Img = Loaded.ToImage();
    } else {
        QPainter P(&Img);
        TPainterCanvas C(P);
        Draw(C);
    }
    QCOMPARE(QColor(Img.pixel(20, 20)), QColor(Qt::red));
    QCOMPARE(QColor(Img.pixel(90, 20)), QColor(Qt::red));
    QCOMPARE(QColor(Img.pixel(55, 25)), QColor(0, 0, 255));
    QCOMPARE(QColor(Img.pixel(45, 15)), QColor(0, 0, 255)); // inside the ellipse, inside the box
    QCOMPARE(QColor(Img.pixel(72, 25)), QColor(Qt::white)); // inside the ellipse, outside the box
    QCOMPARE(QColor(Img.pixel(55, 55)), QColor(Qt::white)); // the square lies outside the box
}

QTEST_MAIN(TCanvasTest)
#include "test_canvas.moc"
