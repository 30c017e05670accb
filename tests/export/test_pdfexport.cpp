// PDF export: the file poppler reads back has the pages, paper sizes, text (Chinese included) and embedded
// font subsets with Unicode maps; a failed or unfinished export leaves nothing behind.
#include "export/exportfilter.h"
#include "export/pdfexportfilter.h"
#include "platform/core/errors.h"
#include "platform/graphics/metafilecanvas.h"

#include "printer/exportfilterlibrary.h"
#include "support_export.h"
#include <array>

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

class TestPdfExport : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString Export(const QList<TMetafile>& Pages, const QString& Name)
    {
        const QString Path = FDir.filePath(Name);
        TQRPDFExportFilter Filter;
        TQRExportOptions Options;
        Filter.Start(Path, Options);
        int N = 0;
        for (const TMetafile& P : Pages)
            Filter.AddPage(P, ++N);
        Filter.Finish();
        return Path;
    }

private Q_SLOTS:
    void TextIsExtractedAndFontsAreEmbeddedSubsets()
    {
        const TMetafile Page = MakeTextPage({{76, 76, QStringLiteral("Quarterly total 1,234.50")},
                                             {76, 120, QStringLiteral("呼叫表一 测试 TEST1")},
                                             {400, 120, QStringLiteral("Ünïcode àccents")}});
        const QString Path = Export({Page}, QStringLiteral("text.pdf"));
        const QString Text =
            Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path, QStringLiteral("-")});
        QVERIFY2(Text.contains(QStringLiteral("Quarterly total 1,234.50")), qPrintable(Text));
        QVERIFY2(Text.contains(QStringLiteral("呼叫表一 测试 TEST1")), qPrintable(Text));
        QVERIFY2(Text.contains(QStringLiteral("Ünïcode àccents")), qPrintable(Text));

        // Both faces are embedded as subsets with a ToUnicode map: "emb sub uni" all "yes".
        const QStringList Fonts =
            Poppler(QStringLiteral("pdffonts"), {Path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QCOMPARE(Fonts.size(), 2);
        bool SawCjk = false, SawLatin = false;
        for (const QString& Line : Fonts) {
            QVERIFY2(Line.contains(QRegularExpression(
                         QStringLiteral("CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes"))),
                     qPrintable(Line));
            QVERIFY2(Line.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+"))), qPrintable(Line));
            SawCjk |= Line.contains(QStringLiteral("WenQuanYi"));
            SawLatin |= Line.contains(QStringLiteral("Liberation"));
        }
        QVERIFY(SawCjk && SawLatin);
        // A subset, not the whole CJK face (which is over 10 MB).
        QVERIFY2(QFileInfo(Path).size() < 200 * 1024, qPrintable(QString::number(QFileInfo(Path).size())));
    }

    void PaperSizeAndOrientationFollowThePage_data()
    {
        QTest::addColumn<int>("Width");
        QTest::addColumn<int>("Height");
        QTest::addColumn<QString>("Size");
        // A page of a standard paper, stored in whole pixels, gets the paper's exact size.
        QTest::newRow("A4 portrait") << 794 << 1123 << QStringLiteral("595.276 x 841.89 pts (A4)");
        QTest::newRow("A4 landscape") << 1123 << 794 << QStringLiteral("841.89 x 595.276 pts (A4)");
        QTest::newRow("Letter portrait") << 816 << 1056 << QStringLiteral("612 x 792 pts (letter)");
        QTest::newRow("A5 portrait") << 559 << 794 << QStringLiteral("419.528 x 595.276 pts");
        // Any other page keeps three quarters of a point a pixel.
        QTest::newRow("a page of no paper") << 700 << 900 << QStringLiteral("525 x 675 pts");
    }
    void PaperSizeAndOrientationFollowThePage()
    {
        QFETCH(int, Width);
        QFETCH(int, Height);
        QFETCH(QString, Size);
        const QString Path = Export({MakeTextPage({{10, 10, QStringLiteral("x")}}, Width, Height),
                                     MakeTextPage({{10, 10, QStringLiteral("y")}}, Width, Height)},
                                    QStringLiteral("size.pdf"));
        const QString Info = Poppler(QStringLiteral("pdfinfo"), {Path});
        QVERIFY2(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(Info));
        QVERIFY2(Info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") +
                                                  QRegularExpression::escape(Size) + QStringLiteral("\n"))),
                 qPrintable(Info));
    }

    void PagesKeepTheirOrderAndTextTheirPlace()
    {
        // Text placed at the top and at the bottom of each page comes back on the right page, top first.
        QList<TMetafile> Pages;
        for (int N = 1; N <= 3; ++N)
            Pages << MakeTextPage({{76, 1000, QStringLiteral("bottom of %1").arg(N)},
                                   {76, 76, QStringLiteral("top of %1").arg(N)}});
        const QString Path = Export(Pages, QStringLiteral("order.pdf"));
        const QStringList Texts =
            Poppler(QStringLiteral("pdftotext"), {Path, QStringLiteral("-")}).split(QLatin1Char('\f'));
        QCOMPARE(Texts.size(), 4); // pdftotext ends every page with a form feed
        for (int N = 1; N <= 3; ++N) {
            const QString& T = Texts[N - 1];
            QVERIFY2(T.indexOf(QStringLiteral("top of %1").arg(N)) >= 0 &&
                         T.indexOf(QStringLiteral("top of %1").arg(N)) <
                             T.indexOf(QStringLiteral("bottom of %1").arg(N)),
                     qPrintable(T));
        }
        // Latin text alone embeds the Latin face alone.
        QCOMPARE(
            Poppler(QStringLiteral("pdffonts"), {Path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(),
            3);
        // Glyph positions: the text starts at its reference point (76 px = 57 pt from the left).
        const QString Box = Poppler(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), Path, QStringLiteral("-")});
        const QRegularExpressionMatch M =
            QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>top<")).match(Box);
        QVERIFY2(M.hasMatch(), qPrintable(Box));
        QVERIFY2(qAbs(M.captured(1).toDouble() - 57) < 1, qPrintable(M.captured(0)));
        QVERIFY2(qAbs(M.captured(2).toDouble() - 57) < 3, qPrintable(M.captured(0)));
    }

    void ShapesBecomePathOperators()
    {
        TMetafile Picture;
        Picture.SetWidth(794);
        Picture.SetHeight(1123);
        {
            TMetafileCanvas C(&Picture);
            C.Brush()->SetColor(clRed);
            C.Rectangle(100, 100, 300, 200);
            C.MoveTo(100, 300);
            C.LineTo(500, 300);
            C.Ellipse(100, 400, 200, 500);
        }
        const QString Path = Export({Picture}, QStringLiteral("shapes.pdf"));
        // Render with poppler and look at pixels: red inside the rectangle, black on the line, white
        // elsewhere.
        const QString Png = FDir.filePath(QStringLiteral("shapes"));
        Poppler(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), Path, Png});
        const QImage Img(Png + QStringLiteral(".png"));
        QVERIFY(!Img.isNull());
        QCOMPARE(QColor(Img.pixel(200, 150)), QColor(Qt::red));
        QCOMPARE(qGray(Img.pixel(300, 300)) < 100, true);
        QCOMPARE(QColor(Img.pixel(600, 600)), QColor(Qt::white));
        QCOMPARE(qGray(Img.pixel(100, 450)) < 128, true); // the ellipse's outline at its left edge
    }

    // Each shape a report draws (shape control kinds, frames as filled strips, polygons, every brush hatch
    // over an opaque or transparent background) and a picture of every record type: the PDF rendered by
    // poppler matches the player's own rendering at the same resolution. Both are averaged over 8-pixel
    // cells, so a hatch whose lines fall one pixel apart still compares equal; a shape left out or filled
    // wrongly does not.
    void ShapesRenderAsThePlayerDrawsThem_data()
    {
        QTest::addColumn<QString>("Source"); // an EMF file, or empty for the drawing below
        QTest::addColumn<int>("Brush");      // TBrush::TBrushStyle for the drawing
        QTest::addColumn<bool>("Opaque");
        QTest::addColumn<double>("Tolerance"); // share of cells allowed to differ
        QTest::newRow("solid brush") << QString() << int(TBrush::bsSolid) << false << 0.01;
        QTest::newRow("no brush") << QString() << int(TBrush::bsClear) << false << 0.01;
        for (int B = TBrush::bsHorizontal; B <= TBrush::bsDiagCross; ++B) {
            QTest::addRow("hatch %d, transparent", B - TBrush::bsHorizontal)
                << QString() << B << false << 0.02;
            QTest::addRow("hatch %d, opaque", B - TBrush::bsHorizontal) << QString() << B << true << 0.02;
        }
        // Arcs, chords, pies, Beziers, paths, pattern brushes and hatches as another program writes them;
        // its text and raster operations are not all carried over, hence the wider tolerance.
        QTest::newRow("every record type")
            << QStringLiteral(FOLIO_SOURCE_DIR "/tests/platform/data/emf/record-types/test_libuemf_ref.emf")
            << 0 << false << 0.10;
    }
    void ShapesRenderAsThePlayerDrawsThem()
    {
        QFETCH(QString, Source);
        QFETCH(int, Brush);
        QFETCH(bool, Opaque);
        QFETCH(double, Tolerance);
        TMetafile Picture;
        if (!Source.isEmpty())
            Picture.LoadFromFile(Source);
        else {
            Picture.SetWidth(794);
            Picture.SetHeight(1123);
            TMetafileCanvas C(&Picture);
            C.SetBkMode(Opaque ? bmOpaque : bmTransparent);
            C.SetBkColor(clYellow);
            C.Pen()->SetWidth(2);
            C.Brush()->SetColor(clBlue);
            C.Brush()->SetStyle(static_cast<TBrush::TBrushStyle>(Brush));
            C.Rectangle(60, 60, 300, 200);          // rectangle
            C.Ellipse(340, 60, 600, 240);           // circle kind
            C.RoundRect(60, 260, 300, 420, 60, 60); // rounded rectangle
            C.Polygon({QPoint(340, 420), QPoint(470, 260), QPoint(600, 420)});
            C.Pen()->SetWidth(1);
            C.MoveTo(60, 460), C.LineTo(600, 460);  // horizontal line
            C.MoveTo(330, 480), C.LineTo(330, 700); // vertical line
            C.Brush()->SetStyle(TBrush::bsSolid);
            C.Brush()->SetColor(clRed);
            C.FillRect(60, 500, 300, 504), C.FillRect(60, 696, 300, 700); // a frame's strips
            C.FillRect(60, 500, 64, 700), C.FillRect(296, 500, 300, 700);
        }
        const QImage Player = Picture.ToImage(1.0).convertToFormat(QImage::Format_RGB32);
        const QString Path = Export({Picture}, QStringLiteral("shape.pdf"));
        const QString Png = FDir.filePath(QStringLiteral("shape"));
        Poppler(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), QStringLiteral("-aa"), QStringLiteral("no"),
                 QStringLiteral("-aaVector"), QStringLiteral("no"), Path, Png});
        QImage Pdf(Png + QStringLiteral(".png"));
        QVERIFY(!Pdf.isNull());
        Pdf = Pdf.convertToFormat(QImage::Format_RGB32);
        QVERIFY2(qAbs(Pdf.width() - Player.width()) <= 1 && qAbs(Pdf.height() - Player.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2 against %3x%4")
                                .arg(Pdf.width())
                                .arg(Pdf.height())
                                .arg(Player.width())
                                .arg(Player.height())));
        constexpr int Cell = 8;
        const int W = std::min(Pdf.width(), Player.width()) / Cell,
                  H = std::min(Pdf.height(), Player.height()) / Cell;
        const auto Mean = [&](const QImage& I, int Cx, int Cy) {
            int R = 0, G = 0, B = 0;
            for (int Y = Cy * Cell; Y < (Cy + 1) * Cell; ++Y)
                for (int X = Cx * Cell; X < (Cx + 1) * Cell; ++X) {
                    const QRgb P = I.pixel(X, Y);
                    R += qRed(P), G += qGreen(P), B += qBlue(P);
                }
            return std::array<int, 3>{R / (Cell * Cell), G / (Cell * Cell), B / (Cell * Cell)};
        };
        int Differ = 0, Inked = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const auto A = Mean(Pdf, X, Y), B = Mean(Player, X, Y);
                if (B != std::array<int, 3>{255, 255, 255} || A != std::array<int, 3>{255, 255, 255})
                    ++Inked;
                for (int K = 0; K < 3; ++K)
                    if (std::abs(A[K] - B[K]) > 80) {
                        ++Differ;
                        break;
                    }
            }
        QVERIFY(Inked > 0);
        // Measured against the cells either rendering draws on, so that blank paper does not dilute it.
        QVERIFY2(Differ <= Tolerance * Inked,
                 qPrintable(QStringLiteral("%1 of %2 inked cells differ").arg(Differ).arg(Inked)));
    }

    void UnfinishedOrFailedExportLeavesNoFile()
    {
        const QString Path = FDir.filePath(QStringLiteral("unfinished.pdf"));
        {
            TQRPDFExportFilter Filter;
            Filter.Start(Path, TQRExportOptions());
            Filter.AddPage(MakeTextPage({{10, 10, QStringLiteral("x")}}), 1);
        }
        QVERIFY(!QFile::exists(Path));
        QVERIFY(QDir(FDir.path()).entryList(QDir::Files).filter(QStringLiteral("unfinished")).isEmpty());

        TQRPDFExportFilter Empty;
        Empty.Start(Path, TQRExportOptions());
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Empty.Finish());
        QVERIFY(!QFile::exists(Path));

        TQRPDFExportFilter Nowhere;
        QVERIFY_THROWS_EXCEPTION(
            EPlatformError,
            Nowhere.Start(FDir.filePath(QStringLiteral("no/such/folder/x.pdf")), TQRExportOptions()));
    }

    void FiltersAreRegisteredAfterTheReportFile()
    {
        RegisterExportFilters();
        RegisterExportFilters(); // once only
        QCOMPARE(BuildSaveFilter(),
                 QStringLiteral(
                     "Report file(*.QRP)|*.QRP|PDF document (*.pdf)|*.pdf|PNG images "
                     "(*.png)|*.png|Text file (*.txt)|*.txt|CSV file of the detail rows (*.csv)|*.csv"));
        for (const QString& Ext :
             {QStringLiteral("pdf"), QStringLiteral("PNG"), QStringLiteral("txt"), QStringLiteral("csv")})
            QVERIFY2(CreateExportFilter(Ext) != nullptr, qPrintable(Ext));
        QVERIFY(CreateExportFilter(QStringLiteral("doc")) == nullptr);
    }
};

QTEST_MAIN(TestPdfExport)
#include "test_pdfexport.moc"
