// Barcodes read back: each symbology is built into a page, exported to PNG at 300 dpi and to PDF (rendered
// at 300 dpi by pdftoppm), and decoded by zbarimg or, for the symbologies zbar cannot read, ZXingReader;
// the decoded text must be the value. A value the symbology refuses prints the refusal and warns. The
// symbol is vector shapes, never a picture. Definitions with barcodes write back byte for byte.
#include "controls/barcode.h"
#include "controls/controlclasses.h"
#include "engine/engineclasses.h"
#include "export/pdfexportfilter.h"
#include "export/pngexportfilter.h"
#include "expr/environment.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/data/dataclasses.h"
#include "platform/graphics/emfformat.h"
#include "platform/text/format.h"
#include "support_report.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace folio;
using namespace folio::test;

namespace {

// A report whose one detail band holds a barcode 160 x 60 mm.
struct TBarcodeReport
{
    std::unique_ptr<TQRReport> R = MakeReport();
    TQRBarcode* Code = nullptr;
    TBarcodeReport(TQRBarcode::TQRSymbology Symbology, long double Module)
    {
        TQRBand* Band = AddBand(*R, rbDetail, 800);
        Code = new TQRBarcode(Band);
        Code->SetName(QStringLiteral("Barcode1"));
        Code->Size()->SelectUnit(TQRUnit::Native);
        Code->Size()->SetLeft(100);
        Code->Size()->SetTop(100);
        Code->Size()->SetWidth(1600);
        Code->Size()->SetHeight(600);
        Code->SetSymbology(Symbology);
        Code->SetNativeModuleWidth(Module);
    }
};

// The image cut to its dark pixels with a white margin a fifth of their size: ZXing's detectors look for a
// symbol that fills a fair part of the image, and a whole page is mostly paper. The symbol's pixels are
// left as they are.
QString Cropped(const QString& File)
{
    const QImage Page(File);
    if (Page.isNull())
        return File;
    const QImage Gray = Page.convertToFormat(QImage::Format_Grayscale8);
    int L = Gray.width(), T = Gray.height(), R = -1, B = -1;
    for (int Y = 0; Y < Gray.height(); ++Y) {
        const uchar* Line = Gray.constScanLine(Y);
        for (int X = 0; X < Gray.width(); ++X)
            if (Line[X] < 128) {
                L = std::min(L, X);
                R = std::max(R, X);
                T = std::min(T, Y);
                B = std::max(B, Y);
            }
    }
    if (R < 0)
        return File;
    const int Margin = std::max(40, std::max(R - L, B - T) / 5);
    QImage Cut(R - L + 1 + 2 * Margin, B - T + 1 + 2 * Margin, QImage::Format_Grayscale8);
    Cut.fill(255);
    for (int Y = T; Y <= B; ++Y)
        std::memcpy(Cut.scanLine(Y - T + Margin) + Margin, Gray.constScanLine(Y) + L, size_t(R - L + 1));
    const QString Out = File.chopped(4) + QStringLiteral("-cut.png");
    Cut.save(Out);
    return Out;
}

// What a decoder program reads in an image, one symbol a line; a null string when the program is missing.
QString Decode(const QString& Program, const QString& Image)
{
    const QString Path = QStandardPaths::findExecutable(Program);
    if (Path.isEmpty())
        return QString();
    QProcess P;
    if (Program == QLatin1String("zbarimg"))
        P.start(Path, {QStringLiteral("--quiet"), QStringLiteral("--raw"), Image});
    else
        P.start(Path, {QStringLiteral("-bytes"), Image});
    P.waitForFinished(60000);
    return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

// Page 1 of the printer as a 300-dpi PNG and as a PDF rendered at 300 dpi by pdftoppm.
QStringList Images(TQRPrinter& Printer, const QDir& Dir)
{
    QStringList Files;
    const auto Page = Printer.StoredPage(1);
    if (!Page)
        return Files;
    TQRExportOptions Options;
    Options.Dpi = 300;
    {
        TQRPNGExportFilter Png;
        Png.Start(Dir.filePath(QStringLiteral("page.png")), Options);
        Png.AddPage(*Page, 1);
        Png.Finish();
        Files << TQRPNGExportFilter::PageFileName(Dir.filePath(QStringLiteral("page.png")), 1, 1);
    }
    const QString Pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!Pdftoppm.isEmpty()) {
        TQRPDFExportFilter Pdf;
        Pdf.Start(Dir.filePath(QStringLiteral("page.pdf")), Options);
        Pdf.AddPage(*Page, 1);
        Pdf.Finish();
        QProcess P;
        P.start(Pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), Dir.filePath(QStringLiteral("page.pdf")),
                           Dir.filePath(QStringLiteral("frompdf"))});
        P.waitForFinished(60000);
        Files << Dir.filePath(QStringLiteral("frompdf.png"));
    }
    return Files;
}

// 200 characters of Chinese text (with a few Latin letters and digits among them).
QString ChineseText()
{
    const QString Piece = QStringLiteral("报表引擎打印预览条形码二维码测试中文内容第%1页共计");
    QString Text;
    for (int N = 1; Text.size() < 200; ++N)
        Text += Piece.arg(N);
    return Text.left(200);
}

} // namespace

class TestBarcode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        SetFormatSettings(TFormatSettings());
        RegisterDataClasses();
        RegisterEngineClasses();
        RegisterControlClasses();
    }

    // One row per symbology (and per way of giving the value): the value comes back from the PNG and the
    // PDF of the page.
    void decodesBack_data()
    {
        QTest::addColumn<TQRBarcode::TQRSymbology>("Symbology");
        QTest::addColumn<QString>("Source");
        QTest::addColumn<QString>("Value");
        QTest::addColumn<TQRBarcode::TQRBarcodeRotation>("Rotation");
        QTest::addColumn<QString>("Decoder");
        QTest::addColumn<QString>("Decoded");
        using B = TQRBarcode;
        const QString Zbar = QStringLiteral("zbarimg"), Zxing = QStringLiteral("ZXingReader");
        QTest::newRow("Code128") << B::Code128 << "Text"
                                 << "Folio-128 abc" << B::br0 << Zbar << "Folio-128 abc";
        QTest::newRow("Code128 from an expression") << B::Code128 << "Expression"
                                                    << "'INV-' + STR(40 + 2)" << B::br0 << Zbar << "INV-42";
        QTest::newRow("Code128 from a field") << B::Code128 << "DataField"
                                              << "ART-0815" << B::br0 << Zbar << "ART-0815";
        QTest::newRow("Code128 turned 90") << B::Code128 << "Text"
                                           << "TURNED" << B::br90 << Zbar << "TURNED";
        QTest::newRow("Code39") << B::Code39 << "Text"
                                << "FOLIO 39" << B::br0 << Zbar << "FOLIO 39";
        QTest::newRow("Code93") << B::Code93 << "Text"
                                << "FOLIO93" << B::br0 << Zbar << "FOLIO93";
        QTest::newRow("Codabar") << B::Codabar << "Text"
                                 << "A40156B" << B::br0 << Zbar << "A40156B";
        QTest::newRow("EAN13 check digit added") << B::EAN13 << "Text"
                                                 << "590123412345" << B::br0 << Zbar << "5901234123457";
        QTest::newRow("EAN8") << B::EAN8 << "Text"
                              << "9638507" << B::br0 << Zbar << "96385074";
        // zbar reads a UPC-A as the EAN-13 it is part of: a leading 0.
        QTest::newRow("UPCA") << B::UPCA << "Text"
                              << "03600029145" << B::br0 << Zbar << "0036000291452";
        QTest::newRow("UPCE") << B::UPCE << "Text"
                              << "0123456" << B::br0 << Zxing << "01234565";
        QTest::newRow("ITF14") << B::ITF14 << "Text"
                               << "1234567890123" << B::br0 << Zbar << "12345678901231";
        QTest::newRow("Interleaved2of5") << B::Interleaved2of5 << "Text"
                                         << "12345678" << B::br0 << Zbar << "12345678";
        QTest::newRow("QRCode") << B::QRCode << "Text"
                                << "https://example.com/folio?q=1" << B::br0 << Zbar
                                << "https://example.com/folio?q=1";
        QTest::newRow("QRCode of 200 Chinese characters")
            << B::QRCode << "Text" << ChineseText() << B::br0 << Zbar << ChineseText();
        QTest::newRow("QRCode turned 270") << B::QRCode << "Text"
                                           << "upside" << B::br270 << Zbar << "upside";
        QTest::newRow("DataMatrix") << B::DataMatrix << "Text"
                                    << "Folio DataMatrix 123" << B::br0 << Zxing << "Folio DataMatrix 123";
        QTest::newRow("PDF417") << B::PDF417 << "Text"
                                << "Folio PDF417 stacked" << B::br0 << Zxing << "Folio PDF417 stacked";
        QTest::newRow("Aztec") << B::Aztec << "Text"
                               << "Folio Aztec" << B::br0 << Zxing << "Folio Aztec";
    }
    void decodesBack()
    {
        QFETCH(TQRBarcode::TQRSymbology, Symbology);
        QFETCH(QString, Source);
        QFETCH(QString, Value);
        QFETCH(TQRBarcode::TQRBarcodeRotation, Rotation);
        QFETCH(QString, Decoder);
        QFETCH(QString, Decoded);
        if (QStandardPaths::findExecutable(Decoder).isEmpty())
            QSKIP(qPrintable(Decoder + QStringLiteral(" is not installed")));
        const bool TwoD = Symbology >= TQRBarcode::QRCode;
        TBarcodeReport Report(Symbology, TwoD ? 5 : 3.5L);
        Report.Code->SetRotation(Rotation);
        TRowsDataSet Data({{QStringLiteral("CODE"), ftString}}, {{Value}});
        if (Source == QLatin1String("Expression")) {
            Report.Code->SetExpression(Value);
        } else if (Source == QLatin1String("DataField")) {
            Data.Open();
            Report.R->SetDataSet(&Data);
            Report.Code->SetDataSet(&Data);
            Report.Code->SetDataField(QStringLiteral("CODE"));
        } else {
            Report.Code->SetText(Value);
        }
        if (Rotation == TQRBarcode::br90 || Rotation == TQRBarcode::br270) {
            Report.Code->Size()->SetWidth(600);
            Report.Code->Size()->SetHeight(1600);
            Report.R->FindBandOfType(rbDetail)->Size()->SetHeight(1900);
        }
        const auto P = Build(*Report.R);
        QVERIFY2(Report.R->RunWarnings().isEmpty(), qPrintable(Report.R->RunWarnings().join('\n')));
        QTemporaryDir Dir;
        Dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEPBC"));
        const QStringList Files = Images(*P, QDir(Dir.path()));
        QVERIFY(!Files.isEmpty());
        for (const QString& Page : Files) {
            const QString File = Cropped(Page);
            QVERIFY2(
                Decode(Decoder, File) == Decoded,
                qPrintable(QStringLiteral("%1 read \"%2\" in %3").arg(Decoder, Decode(Decoder, File), File)));
        }
    }

    // The symbol is vector shapes: polygons in fractions of a pixel, no bitmap; the value under the bars is
    // text of the page.
    void drawnAsShapes()
    {
        TBarcodeReport Report(TQRBarcode::EAN13, 3.3L);
        Report.Code->SetText(QStringLiteral("590123412345"));
        const auto P = Build(*Report.R);
        int Polygons = 0, Pictures = 0;
        P->StoredPage(1)->EnumerateRecords([&](const TEmfRecord& R) {
            Polygons += R.Type == U_EMR_POLYPOLYGON;
            Pictures += R.Type == U_EMR_STRETCHDIBITS || R.Type == U_EMR_BITBLT || R.Type == U_EMR_STRETCHBLT;
            return true;
        });
        QCOMPARE(Polygons, 1);
        QCOMPARE(Pictures, 0);
        QCOMPARE(TextsOnly(*P).join(QString()), QStringLiteral("5901234123457"));

        // Without the human-readable text only the bars are drawn.
        Report.Code->SetShowText(false);
        QVERIFY(TextsOnly(*Build(*Report.R)).isEmpty());
    }

    // A box smaller than the symbol: nothing is drawn outside it, whatever the box. A linear code's bars
    // take the box's height; a symbol longer than its box shrinks into it; a box too short for the bars
    // and their text prints the bars alone. The build warns when the text was left out or the box made
    // the modules narrower than a device pixel; a symbol that still has a pixel a module reads back.
    void keptInItsBox_data()
    {
        QTest::addColumn<TQRBarcode::TQRSymbology>("Symbology");
        QTest::addColumn<QString>("Value");
        QTest::addColumn<TQRBarcode::TQRBarcodeRotation>("Rotation");
        QTest::addColumn<bool>("QuietZones");
        QTest::addColumn<QSizeF>("Box"); // native
        QTest::addColumn<QString>("Warning");
        QTest::addColumn<bool>("Text"); // the human-readable text is on the page (turned, it is outlines)
        QTest::addColumn<QString>("Decoded");
        using B = TQRBarcode;
        QTest::newRow("short box scales bars to the box")
            << B::Code128 << "SHORT" << B::br0 << true << QSizeF(1600, 120) << "" << true << "SHORT";
        QTest::newRow("box too short for bars and text prints the bars alone")
            << B::Code128 << "BARS" << B::br0 << true << QSizeF(1600, 40)
            << "too short for the bars of \"BARS\"" << false << "BARS";
        QTest::newRow("box lower than a module presses the bars into it")
            << B::Code128 << "FLAT" << B::br0 << true << QSizeF(1600, 2) << "too short" << false << "";
        QTest::newRow("turned code in a narrow box scales its bars to the width")
            << B::Code128 << "TURN" << B::br90 << true << QSizeF(100, 1600) << "" << false << "TURN";
        QTest::newRow("symbol longer than its box shrinks into it")
            << B::Code128 << "A" << B::br0 << true << QSizeF(200, 300) << "" << true << "A";
        QTest::newRow("modules pressed below a device pixel warn")
            << B::Code128 << "A long value for a small box" << B::br0 << true << QSizeF(300, 300)
            << "too narrow to be read" << true << "";
        QTest::newRow("QR code in a smaller box shrinks into it")
            << B::QRCode << "https://example.com/folio" << B::br0 << true << QSizeF(250, 150) << "" << false
            << "https://example.com/folio";
        QTest::newRow("EAN13 without quiet zones keeps its digits in the box")
            << B::EAN13 << "590123412345" << B::br0 << false << QSizeF(320, 200) << "" << true
            << "5901234123457";
    }
    void keptInItsBox()
    {
        QFETCH(TQRBarcode::TQRSymbology, Symbology);
        QFETCH(QString, Value);
        QFETCH(TQRBarcode::TQRBarcodeRotation, Rotation);
        QFETCH(bool, QuietZones);
        QFETCH(QSizeF, Box);
        QFETCH(QString, Warning);
        QFETCH(bool, Text);
        QFETCH(QString, Decoded);
        TBarcodeReport Report(Symbology, Symbology == TQRBarcode::QRCode ? 10 : 3.3L);
        Report.Code->SetText(Value);
        Report.Code->SetRotation(Rotation);
        Report.Code->SetQuietZones(QuietZones);
        Report.Code->Size()->SetWidth(Box.width());
        Report.Code->Size()->SetHeight(Box.height());
        Report.R->FindBandOfType(rbDetail)->Size()->SetHeight(std::max(800.0, Box.height() + 200));
        const auto P = Build(*Report.R);
        const QStringList Warnings = Report.R->RunWarnings();
        if (Warning.isEmpty())
            QVERIFY2(Warnings.isEmpty(), qPrintable(Warnings.join('\n')));
        else
            QVERIFY2(Warnings.size() == 1 && Warnings[0].startsWith(QLatin1String("Barcode1: ")) &&
                         Warnings[0].contains(Warning),
                     qPrintable(Warnings.join('\n')));
        QCOMPARE(!TextsOnly(*P).isEmpty(), Text);

        // Every dark pixel of the page lies in the box (page margin 100 and the control at 100 in its
        // band), at three times the page store's resolution; the edges' antialiasing may touch the
        // pixel beyond.
        const double Scale = 3, PerNative = 96 / 254.0 * Scale;
        const QImage Page = P->StoredPage(1)->ToImage(Scale).convertToFormat(QImage::Format_Grayscale8);
        const QRectF Expected(200 * PerNative, 200 * PerNative, Box.width() * PerNative,
                              Box.height() * PerNative);
        QRect Dark;
        for (int Y = 0; Y < Page.height(); ++Y)
            for (int X = 0; X < Page.width(); ++X)
                if (Page.constScanLine(Y)[X] < 160)
                    Dark |= QRect(X, Y, 1, 1);
        QVERIFY(!Dark.isEmpty());
        QVERIFY2(Expected.adjusted(-1, -1, 1, 1).contains(QRectF(Dark)),
                 qPrintable(QStringLiteral("drawn over (%1,%2)-(%3,%4), the box is (%5,%6)-(%7,%8)")
                                .arg(Dark.left())
                                .arg(Dark.top())
                                .arg(Dark.right() + 1)
                                .arg(Dark.bottom() + 1)
                                .arg(Expected.left())
                                .arg(Expected.top())
                                .arg(Expected.right())
                                .arg(Expected.bottom())));
        // A linear code's bars reach across the box (the text's line below them is not all ink).
        if (Symbology < TQRBarcode::QRCode) {
            const bool Turned = Rotation == TQRBarcode::br90;
            QVERIFY2(Turned ? Dark.width() >= Expected.width() * 0.9 - 1
                            : Dark.height() >= Expected.height() * 0.9 - 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(Dark.width()).arg(Dark.height())));
        }

        if (Decoded.isEmpty())
            return;
        const QString Decoder = Symbology == TQRBarcode::QRCode || Symbology == TQRBarcode::EAN13 ||
                                        Symbology == TQRBarcode::Code128
                                    ? QStringLiteral("zbarimg")
                                    : QStringLiteral("ZXingReader");
        if (QStandardPaths::findExecutable(Decoder).isEmpty())
            QSKIP(qPrintable(Decoder + QStringLiteral(" is not installed")));
        QTemporaryDir Dir;
        const QStringList Files = Images(*P, QDir(Dir.path()));
        QVERIFY(!Files.isEmpty());
        for (const QString& File : Files) {
            const QString Read = Decode(Decoder, Cropped(File));
            QVERIFY2(Read == Decoded,
                     qPrintable(QStringLiteral("%1 read \"%2\" in %3").arg(Decoder, Read, File)));
        }
    }

    // A value the symbology cannot take: the page says why in the barcode's box, the build warns (naming
    // the control and the encoder's message), and nothing is drawn as if it were the symbol.
    void refusedValues_data()
    {
        QTest::addColumn<TQRBarcode::TQRSymbology>("Symbology");
        QTest::addColumn<QString>("Value");
        QTest::addColumn<QString>("Reason");
        QTest::newRow("letters in an EAN13") << TQRBarcode::EAN13 << "12AB"
                                             << "EAN13 takes 12 digits";
        QTest::newRow("wrong check digit") << TQRBarcode::EAN13 << "5901234123458"
                                           << "check digit";
        QTest::newRow("a letter in a UPC-A") << TQRBarcode::UPCA << "0360002914X"
                                             << "Invalid character";
        QTest::newRow("too long for a QR code")
            << TQRBarcode::QRCode << QString(8000, QLatin1Char('x')) << "too long";
        QTest::newRow("nothing to encode") << TQRBarcode::Code128 << ""
                                           << "no value to encode";
    }
    void refusedValues()
    {
        QFETCH(TQRBarcode::TQRSymbology, Symbology);
        QFETCH(QString, Value);
        QFETCH(QString, Reason);
        TBarcodeReport Report(Symbology, 3.3L);
        Report.Code->SetText(Value);
        const auto P = Build(*Report.R);
        const QString Page = TextsOnly(*P).join(QLatin1Char('\n'));
        QVERIFY2(Page.contains(QLatin1String("cannot encode")) && Page.contains(Reason, Qt::CaseInsensitive),
                 qPrintable(Page));
        QCOMPARE(Report.R->RunWarnings().size(), 1);
        QVERIFY(Report.R->RunWarnings().first().startsWith(QLatin1String("Barcode1: ")));
        QVERIFY(Report.R->RunWarnings().first().contains(Reason, Qt::CaseInsensitive));
    }

    // A column of bad values warns for the first few records only, then once more that there were more;
    // the same bad value on every record warns once.
    void manyRefusalsWarnAFewTimes()
    {
        TBarcodeReport Report(TQRBarcode::EAN8, 3.3L);
        Report.R->FindBandOfType(rbDetail)->Size()->SetHeight(100);
        Report.Code->Size()->SetHeight(90);
        QList<QList<QVariant>> Rows;
        for (int N = 0; N < 500; ++N)
            Rows << QList<QVariant>{QStringLiteral("bad%1").arg(N)};
        TRowsDataSet Data({{QStringLiteral("CODE"), ftString}}, Rows);
        Data.Open();
        Report.R->SetDataSet(&Data);
        Report.Code->SetDataSet(&Data);
        Report.Code->SetDataField(QStringLiteral("CODE"));
        Build(*Report.R);
        QCOMPARE(Report.R->RunWarnings().size(), 11);
        QCOMPARE(Report.R->RunWarnings().last(),
                 QStringLiteral("Barcode1: more values could not be encoded"));

        // One bad value on every record is one warning.
        Report.R->SetDataSet(nullptr);
        Report.Code->SetDataSet(nullptr);
        Report.Code->SetText(QStringLiteral("bad"));
        int Records = 0;
        Report.R->SetOnNeedData([&](QObject*, bool& More) { More = Records++ < 500; });
        Build(*Report.R);
        QCOMPARE(Report.R->RunWarnings().size(), 1);
    }

    // Every property away from its default travels through the definition and writes back byte for byte;
    // the module width is stored natively and shown in the report's unit.
    void roundTrip()
    {
        TBarcodeReport Report(TQRBarcode::DataMatrix, 5);
        Report.R->SetName(QStringLiteral("Report1"));
        Report.Code->SetText(QStringLiteral("Folio"));
        Report.Code->SetExpression(QStringLiteral("'A' + 'B'"));
        Report.Code->SetDataField(QStringLiteral("CODE"));
        Report.Code->SetShowText(false);
        Report.Code->SetQuietZones(false);
        Report.Code->SetRotation(TQRBarcode::br180);
        Report.Code->SetColor(clRed);
        Report.Code->Font()->SetSize(12);
        const QString Text = TWriter().Write(Report.R.get());
        for (const char* Line : {"object Barcode1: TQRBarcode", "Symbology = DataMatrix", "ShowText = False",
                                 "QuietZones = False", "Rotation = br180", "Color = clRed",
                                 "ModuleWidthValue = 5.0", "Text = 'Folio'", "DataField = 'CODE'"})
            QVERIFY2(Text.contains(QLatin1String(Line)), Line);
        std::unique_ptr<TComponent> Copy(TReader(QStringLiteral("copy")).Read(Text));
        QCOMPARE(TWriter().Write(Copy.get()), Text);
        auto* Code = Copy->findChild<TQRBarcode*>(QStringLiteral("Barcode1"));
        QVERIFY(Code);
        QCOMPARE(Code->NativeModuleWidth(), 5.0L);
        Code->Size()->SelectUnit(TQRUnit::MM);
        QCOMPARE(double(Code->ModuleWidth()), 0.5);

        // A fresh barcode writes none of its defaults.
        TBarcodeReport Fresh(TQRBarcode::Code128, TQRBarcode::DefaultModuleWidth);
        const QString Plain = TWriter().Write(Fresh.R.get());
        for (const char* Name :
             {"Symbology", "ShowText", "QuietZones", "Rotation", "ModuleWidthValue", "Color"})
            QVERIFY2(!Plain.contains(QRegularExpression(QStringLiteral("\n *%1 =").arg(QLatin1String(Name)))),
                     Name);

        // A module width no page could hold is refused with the reason.
        const QString Bad = QString(Text).replace(QStringLiteral("ModuleWidthValue = 5.0"),
                                                  QStringLiteral("ModuleWidthValue = -1.0"));
        try {
            std::unique_ptr<TComponent> Refused(TReader(QStringLiteral("bad.qrd")).Read(Bad));
            QFAIL("a negative module width was taken");
        } catch (const std::exception& E) {
            QVERIFY2(QString::fromUtf8(E.what()).contains(QLatin1String("module width")), E.what());
        }
    }
};

QTEST_MAIN(TestBarcode)
#include "test_barcode.moc"
