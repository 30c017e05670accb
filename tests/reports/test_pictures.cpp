// Pictures end to end: PNG, JPEG, BMP and SVG pictures stored in a definition, in a dBase general field and
// in an SQLite blob are recorded in the pages, and the player, the preview, the PNG export and the PDF show
// them at their place and size; damaged pictures print an empty frame and say so; a picture repeated on
// every page is embedded in the PDF once.
#include "controls/dbimage.h"
#include "controls/image.h"
#include "engine/band.h"
#include "engine/report.h"
#include "export/pdfexportfilter.h"
#include "export/pngexportfilter.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/data/table.h"
#include "platform/graphics/emfformat.h"
#include "platform/graphics/metafile.h"
#include "platform/sql/query.h"
#include "preview/drawpageimage.h"
#include "printer/printer.h"
#include "reports/registration.h"

#include "../support/stderrcapture.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace folio;

namespace {

// The test picture: four coloured quarters, so that a picture drawn at a wrong place, at a wrong size or
// upside down shows another colour at some quarter's centre.
constexpr int PicW = 40, PicH = 30;
// Colours in the order top-left, top-right, bottom-left, bottom-right; TestImage, Svg and
// CheckPicture all index them that way, so Q % 2 picks the column and Q / 2 the row.
const QRgb Quarter[4] = {qRgb(220, 20, 20), qRgb(20, 160, 20), qRgb(20, 20, 220), qRgb(240, 200, 0)};

// Each pixel takes the colour of its half row and half column: in the 40 x 30 picture, x >= 20
// adds 1 to the index and y >= 15 adds 2.
QImage TestImage()
{
    QImage Img(PicW, PicH, QImage::Format_RGB32);
    for (int Y = 0; Y < PicH; ++Y)
        for (int X = 0; X < PicW; ++X)
            Img.setPixel(X, Y, Quarter[(Y >= PicH / 2 ? 2 : 0) + (X >= PicW / 2 ? 1 : 0)]);
    return Img;
}

// Encodes Img in memory with Qt's writer for Format at quality 95; Img defaults to the
// four-quarter test picture.
QByteArray Encoded(const char* Format, const QImage& Img = TestImage())
{
    QByteArray B;
    QBuffer Buffer(&B);
    Buffer.open(QIODevice::WriteOnly);
    Img.save(&Buffer, Format, 95);
    return B;
}

// Draws the same four quarters as TestImage with four 20 x 15 rectangles in a 40 x 30 view box,
// each filled with the matching Quarter colour as a #rrggbb name.
QByteArray Svg()
{
    QByteArray S = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30' viewBox='0 0 40 30'>";
    const char* Rects[4] = {"x='0' y='0'", "x='20' y='0'", "x='0' y='15'", "x='20' y='15'"};
    for (int I = 0; I < 4; ++I)
        S += QStringLiteral("<rect %1 width='20' height='15' fill='%2'/>")
                 .arg(QLatin1String(Rects[I]), QColor(Quarter[I]).name())
                 .toLatin1();
    return S + "</svg>";
}

// Any kind other than PNG, JPEG or BMP yields the SVG.
QByteArray Picture(const QString& Kind)
{
    if (Kind == QLatin1String("PNG"))
        return Encoded("PNG");
    if (Kind == QLatin1String("JPEG"))
        return Encoded("JPEG");
    if (Kind == QLatin1String("BMP"))
        return Encoded("BMP");
    return Svg();
}

const QStringList Kinds = {QStringLiteral("PNG"), QStringLiteral("JPEG"), QStringLiteral("BMP"),
                           QStringLiteral("SVG")};

// A dBase IV table with a character and a general column, the pictures in its memo file (blocks with
// the binary-safe dBase IV header).
void WriteGeneralTable(const QString& Dir, const QList<QByteArray>& Pictures)
{
    // The memo file starts with one 512-byte header block, so the first picture lands in block 1;
    // the header's fields are written in after the loop.
    QByteArray Memo(512, '\0');
    QByteArray Records;
    for (qsizetype I = 0; I < Pictures.size(); ++I) {
        // The number of the block where this picture starts, taken before appending: 1 for the
        // first picture, later ones after the blocks their predecessors fill.
        const quint32 Block = quint32(Memo.size() / 512);
        QByteArray Head(8, '\0');
        Head[0] = char(0xFF), Head[1] = char(0xFF), Head[2] = 0x08, Head[3] = 0x00;
        // The stored length counts the 8-byte head as well as the picture.
        qToLittleEndian<quint32>(quint32(Pictures[I].size() + 8), Head.data() + 4);
        Memo += Head + Pictures[I];
        // Pads to a whole number of 512-byte blocks so the next picture starts on a block
        // boundary, e.g. 8 + 700 bytes written from offset 512 grow the memo to 1536.
        Memo.resize((Memo.size() + 511) / 512 * 512, '\0');
        // Each record is a blank deletion flag, the row number left-justified in 4 characters and
        // the memo block right-justified in 10; an empty picture leaves those 10 characters blank,
        // so its record points to no block.
        Records +=
            ' ' + QByteArray::number(I).leftJustified(4, ' ') +
            (Pictures[I].isEmpty() ? QByteArray(10, ' ') : QByteArray::number(Block).rightJustified(10, ' '));
    }
    // Offset 0 of the memo header takes the memo's length in blocks, the next free block, and
    // offset 20 the block size.
    qToLittleEndian<quint32>(quint32(Memo.size() / 512), Memo.data());
    qToLittleEndian<quint16>(512, Memo.data() + 20);
    QByteArray Header(32, '\0');
    Header[0] = char(0x8B);
    Header[1] = 126, Header[2] = 1, Header[3] = 1;
    // Record count at offset 4 of the table header.
    qToLittleEndian<quint32>(quint32(Pictures.size()), Header.data() + 4);
    // Header length: the 32-byte table header, two 32-byte field descriptors and a 1-byte
    // terminator, 97 in all.
    qToLittleEndian<quint16>(32 + 2 * 32 + 1, Header.data() + 8);
    // Record length: 1 deletion byte, the 4-character ID and the 10-character PIC field, 15 in
    // all.
    qToLittleEndian<quint16>(1 + 4 + 10, Header.data() + 10);
    // Builds a 32-byte field descriptor: the name padded with zeros, the type letter at offset 11
    // and the length at offset 16.
    auto Field = [](const char* Name, char Type, int Length) {
        QByteArray F(32, '\0');
        std::memcpy(F.data(), Name, std::strlen(Name));
        F[11] = Type;
        F[16] = char(Length);
        return F;
    };
    QFile Dbf(Dir + QStringLiteral("/PICS.DBF"));
    QVERIFY(Dbf.open(QIODevice::WriteOnly));
    // The descriptors are followed by the terminating carriage return, the records and the
    // end-of-file byte 0x1A.
    Dbf.write(Header + Field("ID", 'C', 4) + Field("PIC", 'G', 10) + "\r" + Records + "\x1A");
    QFile Dbt(Dir + QStringLiteral("/PICS.DBT"));
    QVERIFY(Dbt.open(QIODevice::WriteOnly));
    Dbt.write(Memo);
}

// The inner scope ends every QSqlDatabase and QSqlQuery handle before removeDatabase, which Qt
// expects so that the connection is no longer in use when it is removed.
void WriteSqliteTable(const QString& Path, const QList<QByteArray>& Pictures)
{
    const QString Connection = QStringLiteral("pictures-fixture");
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        Db.setDatabaseName(Path);
        QVERIFY(Db.open());
        QSqlQuery Q(Db);
        QVERIFY(Q.exec(QStringLiteral("CREATE TABLE pics (id INTEGER PRIMARY KEY, pic BLOB)")));
        for (qsizetype I = 0; I < Pictures.size(); ++I) {
            QVERIFY(Q.prepare(QStringLiteral("INSERT INTO pics (id, pic) VALUES (?, ?)")));
            Q.addBindValue(int(I));
            Q.addBindValue(Pictures[I]);
            QVERIFY(Q.exec());
        }
        Db.close();
    }
    QSqlDatabase::removeDatabase(Connection);
}

// Upper-case hexadecimal of the picture bytes, the form a picture takes between braces in
// definition text.
QString Hex(const QByteArray& B)
{
    return QString::fromLatin1(B.toHex().toUpper());
}

// Boxes of the pictures: 40 x 30 pixels of the picture at 96 per inch are 105.83 x 79.375 native; the boxes
// are twice that, stretched, so each picture pixel is two page pixels.
constexpr int BoxW = 212, BoxH = 159;     // native
// At 250 native units a detail band is taller than the 159-unit box, so the pictures of successive
// records are 91 units apart.
constexpr int BandH = 250;                // native height of a detail band
// In the definition source picture I's box starts at 200 + 300 I, leaving 300 - 212 = 88 native
// units between neighbouring boxes.
constexpr int FirstLeft = 200, Gap = 300; // native left of the first box, distance between boxes

// The four Size.Values are written as BoxH, Left, Top and BoxW, in that order; Extra is inserted
// as ready-made property lines before the object's end.
QString ImageObject(const QString& Name, const QString& Class, int Left, int Top, const QString& Extra)
{
    return QStringLiteral("    object %1: %2\n"
                          "      Size.Values = (\n        %3\n        %4\n        %5\n        %6)\n"
                          "      Stretch = True\n%7"
                          "    end\n")
        .arg(Name, Class)
        .arg(BoxH)
        .arg(Left)
        .arg(Top)
        .arg(BoxW)
        .arg(Extra);
}

// A report whose title band holds one TQRImage per kind, or whose detail band prints a TQRDBImage per
// record of a table or query.
QString Definition(const QString& Source, const QString& Dir)
{
    // Every source shares this report header; PictureBox adds 100 native units to the left and the
    // top of each box.
    QString D =
        QStringLiteral("object Pictures: TQRReport\n"
                       "  Page.Values = (\n    100\n    2970\n    100\n    2100\n    100\n    100\n    0)\n"
                       "  Units = MM\n");
    if (Source == QLatin1String("definition")) {
        D += QStringLiteral("  object Title: TQRBand\n    Size.Values = (\n      %1\n      1900)\n"
                            "    BandType = rbTitle\n")
                 .arg(BandH);
        // One TQRImage per kind, side by side with a top of 0, each with its picture inlined as
        // hex.
        for (int I = 0; I < Kinds.size(); ++I)
            D += ImageObject(QStringLiteral("Image") + Kinds[I], QStringLiteral("TQRImage"),
                             FirstLeft + Gap * I, 0,
                             QStringLiteral("      Picture = {%1}\n").arg(Hex(Picture(Kinds[I]))));
        return D + QStringLiteral("  end\nend\n");
    }
    // Both table sources read their pictures from a dataset named Pics through one TQRDBImage in
    // the detail band; the dBase field is PIC, the SQLite column pic.
    if (Source == QLatin1String("dbase"))
        D += QStringLiteral("  DataSet = Pics\n  object Pics: TTable\n    DatabaseName = '%1'\n"
                            "    TableName = 'PICS.DBF'\n  end\n")
                 .arg(Dir);
    else
        D += QStringLiteral("  DataSet = Pics\n  object Pics: TQuery\n    DatabaseName = '%1/pics.db'\n"
                            "    SQL.Strings = (\n      'SELECT pic FROM pics ORDER BY id')\n  end\n")
                 .arg(Dir);
    D += QStringLiteral("  object Detail: TQRBand\n    Size.Values = (\n      %1\n      1900)\n"
                        "    BandType = rbDetail\n")
             .arg(BandH);
    D += ImageObject(
        QStringLiteral("DBImage"), QStringLiteral("TQRDBImage"), FirstLeft, 0,
        QStringLiteral("      DataSet = Pics\n      DataField = '%1'\n")
            .arg(Source == QLatin1String("dbase") ? QStringLiteral("PIC") : QStringLiteral("pic")));
    return D + QStringLiteral("  end\nend\n");
}

// Where picture I of the report lies on page 1, in page pixels (96 per inch).
QRectF PictureBox(const QString& Source, int I)
{
    // A native unit is a tenth of a millimetre, so one is 96 / 254 pixels: for picture 1 from the
    // definition, left = 100 + 200 + 300 = 600 gives 226.8 px and the width 212 gives 80.1 px.
    const double Px = 96 / 254.0;
    const double Left = 100 + (Source == QLatin1String("definition") ? FirstLeft + Gap * I : FirstLeft);
    const double Top = 100 + (Source == QLatin1String("definition") ? 0 : BandH * I);
    return QRectF(Left * Px, Top * Px, BoxW * Px, BoxH * Px);
}

QImage ToRgb(const QImage& Img)
{
    return Img.convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb A, QRgb B, int Tolerance)
{
    return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
           std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

// The quarters' centres show their colours, and just outside the box is paper.
QString CheckPicture(const QImage& Page, const QRectF& Box, double Scale)
{
    // Box is in 96-dpi page pixels; Scale converts it to the pixels of Page, 1.5 for a 144-dpi
    // page.
    const QRectF B(Box.left() * Scale, Box.top() * Scale, Box.width() * Scale, Box.height() * Scale);
    for (int Q = 0; Q < 4; ++Q) {
        // Samples each quarter at its centre, 25% or 75% across and down, far enough from the
        // edges that a shift, a wrong size or a flip lands on another colour.
        const QPoint At(int(B.left() + B.width() * (Q % 2 ? 0.75 : 0.25)),
                        int(B.top() + B.height() * (Q / 2 ? 0.75 : 0.25)));
        if (!Near(Page.pixel(At), Quarter[Q], 40))
            return QStringLiteral("quarter %1 at (%2, %3) is %4, not %5")
                .arg(Q)
                .arg(At.x())
                .arg(At.y())
                .arg(QColor(Page.pixel(At)).name(), QColor(Quarter[Q]).name());
    }
    // Four points 3 pixels outside the middle of each edge must be near white, so a picture drawn
    // too large spills onto them.
    for (const QPoint& Out :
         {QPoint(int(B.left()) - 3, int(B.center().y())), QPoint(int(B.right()) + 3, int(B.center().y())),
          QPoint(int(B.center().x()), int(B.top()) - 3), QPoint(int(B.center().x()), int(B.bottom()) + 3)})
        if (!Near(Page.pixel(Out), qRgb(255, 255, 255), 30))
            return QStringLiteral("outside the box at (%1, %2) is %3")
                .arg(Out.x())
                .arg(Out.y())
                .arg(QColor(Page.pixel(Out)).name());
    // An empty string means every check passed; otherwise only the first failure is described.
    return QString();
}

// Pixels of Other that differ from the player's page by more than the tolerance, in hundredths of a percent.
int Differing(const QImage& Player, const QImage& Other, int Tolerance)
{
    // Images of different sizes count as entirely different, 10000.
    if (Player.size() != Other.size())
        return 10000;
    qint64 Bad = 0;
    for (int Y = 0; Y < Player.height(); ++Y) {
        const QRgb* A = reinterpret_cast<const QRgb*>(Player.constScanLine(Y));
        const QRgb* B = reinterpret_cast<const QRgb*>(Other.constScanLine(Y));
        for (int X = 0; X < Player.width(); ++X)
            Bad += !Near(A[X], B[X], Tolerance);
    }
    // Bad out of all pixels scaled to 10000, e.g. 500 bad pixels of 100000 return 50, that is
    // 0.5%.
    return int(Bad * 10000 / (qint64(Player.width()) * Player.height()));
}

// A poppler tool's standard output; a test failure when it does not run through.
QString Run(const QString& Program, const QStringList& Args)
{
    QProcess P;
    P.start(Program, Args);
    // Failure covers a timeout after 60 seconds, a crash and a non-zero exit code; qFail only
    // records it, so the output is still returned and callers check currentTestFailed.
    const bool Ran = P.waitForFinished(60000) && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
    if (!Ran)
        QTest::qFail(qPrintable(Program + QStringLiteral(" failed: ") +
                                QString::fromLocal8Bit(P.readAllStandardError())),
                     __FILE__, __LINE__);
    return QString::fromLocal8Bit(P.readAllStandardOutput());
}

// A PNG chunk's checksum, so that a test can change a header and keep the file otherwise sound.
quint32 Crc32(const QByteArray& Data)
{
    // The reflected CRC-32 used by PNG: (0 - (C & 1)) is all ones when the low bit is set, so the
    // polynomial 0xEDB88320 is XORed in only then.
    quint32 C = 0xFFFFFFFF;
    for (char Ch : Data) {
        C ^= quint8(Ch);
        for (int K = 0; K < 8; ++K)
            C = (C >> 1) ^ (0xEDB88320 & (0 - (C & 1)));
    }
    return ~C;
}

// Keeps the report alive alongside the printer it built, since tests read pages from one and
// warnings from the other.
struct TBuilt
{
    std::unique_ptr<TQRReport> Report;
    std::unique_ptr<TQRPrinter> Printer;
};

TBuilt Build(const QString& Text, const QString& Name)
{
    TBuilt B;
    // The reader's result is taken as a TQRReport without a check, so Text must describe one.
    B.Report.reset(static_cast<TQRReport*>(TReader(Name).Read(Text)));
    // A dataset has to be open before the pages are built.
    if (TDataSet* D = B.Report->DataSet())
        D->Open();
    B.Printer = B.Report->BuildToPageStore();
    return B;
}

// Counts the page's records of Type; for STRETCHDIBITS it also stores the compression of the last
// such record in Compression when given.
int RecordsOf(const TMetafile& Page, quint32 Type, quint32* Compression = nullptr)
{
    int N = 0;
    Page.EnumerateRecords([&](const TEmfRecord& R) {
        if (R.Type == Type) {
            ++N;
            const emf::TRecordView V{R.Bytes.data(), R.Size};
            if (Compression && Type == U_EMR_STRETCHDIBITS)
                *Compression = V.U32(V.U32(48) + 16);
        }
        // Returning true keeps the enumeration going through all records.
        return true;
    });
    return N;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterFolioClasses(); }

    void appearInEveryOutput_data();
    void appearInEveryOutput();
    void pagesRecordPictures_data();
    void pagesRecordPictures();
    void damagedPictures_data();
    void damagedPictures();
    void definitionsRoundTrip();
    void repeatedPictureEmbeddedOnce();
    void placement_data();
    void placement();
};

void TestPictures::appearInEveryOutput_data()
{
    QTest::addColumn<QString>("Source");
    QTest::newRow("pictures stored in the definition") << QStringLiteral("definition");
    QTest::newRow("pictures in a dBase general field") << QStringLiteral("dbase");
    QTest::newRow("pictures in an SQLite blob") << QStringLiteral("sqlite");
}

void TestPictures::appearInEveryOutput()
{
    QFETCH(QString, Source);
    QTemporaryDir Dir;
    QList<QByteArray> Pictures;
    for (const QString& K : Kinds)
        Pictures << Picture(K);
    if (Source == QLatin1String("dbase"))
        WriteGeneralTable(Dir.path(), Pictures);
    else if (Source == QLatin1String("sqlite"))
        WriteSqliteTable(Dir.filePath(QStringLiteral("pics.db")), Pictures);
    // The table files are written before the definition is read and built, since Build opens the
    // dataset.
    TBuilt B = Build(Definition(Source, Dir.path()), QStringLiteral("pictures.qrd"));
    QVERIFY(B.Printer);
    // Any warning from the run fails the test and is printed.
    QVERIFY2(B.Report->RunWarnings().isEmpty(), qPrintable(B.Report->RunWarnings().join(QLatin1Char('\n'))));
    const auto Page = B.Printer->StoredPage(1);
    QVERIFY(Page);

    // Our player is the reference: every picture at its place and size.
    constexpr double Scale = 1.5; // 144 dpi
    const QImage Player = ToRgb(Page->ToImage(Scale));
    for (int I = 0; I < Kinds.size(); ++I)
        QVERIFY2(
            CheckPicture(Player, PictureBox(Source, I), Scale).isEmpty(),
            qPrintable(Kinds[I] + QStringLiteral(": ") + CheckPicture(Player, PictureBox(Source, I), Scale)));

    // The preview's page image.
    QImage Preview(Player.size() + QSize(3, 3), QImage::Format_RGB32);
    // The target is 3 pixels wider and taller than the reference and filled with grey; only its
    // top-left part of the reference size is kept for the checks.
    Preview.fill(Qt::gray);
    {
        QPainter P(&Preview);
        DrawPageImage(Page.get(), P, QRect(QPoint(0, 0), Preview.size()), false);
    }
    Preview = Preview.copy(QRect(QPoint(0, 0), Player.size()));
    for (int I = 0; I < Kinds.size(); ++I)
        QVERIFY2(CheckPicture(Preview, PictureBox(Source, I), Scale).isEmpty(), qPrintable(Kinds[I]));

    // The PNG export at the same resolution.
    TQRPNGExportFilter Png;
    TQRExportOptions Options;
    // 144 dpi matches the player's scale of 1.5 times 96, so all images are compared at the same
    // size.
    Options.Dpi = 144;
    const QString PngBase = Dir.filePath(QStringLiteral("page.png"));
    Png.Start(PngBase, Options);
    Png.AddPage(*Page, 1);
    Png.Finish();
    // The file name for page 1 of 1 comes from the filter itself, so the test does not depend on
    // how it numbers pages.
    const QImage Exported = ToRgb(QImage(TQRPNGExportFilter::PageFileName(PngBase, 1, 1)));
    QVERIFY(!Exported.isNull());
    // At most 10 in 10000 pixels, 0.1%, may differ by more than 24 in any channel from the
    // player's image.
    QVERIFY2(Differing(Player, Exported, 24) <= 10,
             qPrintable(QString::number(Differing(Player, Exported, 24))));

    // The PDF, rendered by poppler.
    TQRPDFExportFilter Pdf;
    const QString PdfPath = Dir.filePath(QStringLiteral("page.pdf"));
    Pdf.Start(PdfPath, Options);
    Pdf.AddPage(*Page, 1);
    Pdf.Finish();
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         PdfPath, Dir.filePath(QStringLiteral("pdf"))});
    // Run records a failure without stopping the test, so it stops here when pdftoppm did not run.
    if (QTest::currentTestFailed())
        return;
    // With -singlefile the rendered page is pdf.png, with no page number.
    const QImage Rendered = ToRgb(QImage(Dir.filePath(QStringLiteral("pdf.png"))));
    QVERIFY(!Rendered.isNull());
    for (int I = 0; I < Kinds.size(); ++I)
        QVERIFY2(CheckPicture(Rendered, PictureBox(Source, I), Scale).isEmpty(),
                 qPrintable(Kinds[I] + QStringLiteral(": ") +
                            CheckPicture(Rendered, PictureBox(Source, I), Scale)));
    // Poppler smooths where colours meet and the paper is a fraction of a pixel larger: inside each quarter
    // of each picture the two agree pixel by pixel.
    for (int I = 0; I < Kinds.size(); ++I) {
        const QRectF Box = PictureBox(Source, I);
        const QRectF B(Box.left() * Scale, Box.top() * Scale, Box.width() * Scale, Box.height() * Scale);
        for (int Q = 0; Q < 4; ++Q) {
            // The half-by-half part of the box holding quarter Q, aligned to whole pixels and
            // shrunk by 3 on every side, so the smoothed borders between colours are left out.
            const QRect Inner = QRectF(B.left() + (Q % 2) * B.width() / 2, B.top() + (Q / 2) * B.height() / 2,
                                       B.width() / 2, B.height() / 2)
                                    .toAlignedRect()
                                    .adjusted(3, 3, -3, -3);
            const int Bad = Differing(Player.copy(Inner), Rendered.copy(Inner), 40);
            // Two JPEG decoders fill in the halved colour detail differently near where colours meet.
            QVERIFY2(Bad <= (Kinds[I] == QLatin1String("JPEG") ? 400 : 50),
                     qPrintable(
                         QStringLiteral("%1 quarter %2 differs in %3/10000").arg(Kinds[I]).arg(Q).arg(Bad)));
        }
    }
}

void TestPictures::pagesRecordPictures_data()
{
    QTest::addColumn<QString>("Kind");
    QTest::addColumn<int>("Bitmaps");
    // Compression is the bitmap header's compression value; with no bitmap for SVG its -1 is never
    // compared.
    QTest::addColumn<int>("Compression");
    QTest::addColumn<bool>("Figures");
    QTest::newRow("a JPEG stays a JPEG (BI_JPEG)") << QStringLiteral("JPEG") << 1 << 4 << false;
    QTest::newRow("a PNG stays a PNG (BI_PNG)") << QStringLiteral("PNG") << 1 << 5 << false;
    QTest::newRow("a BMP becomes pixels (BI_RGB)") << QStringLiteral("BMP") << 1 << 0 << false;
    QTest::newRow("an SVG becomes vector figures, no bitmap") << QStringLiteral("SVG") << 0 << -1 << true;
}

void TestPictures::pagesRecordPictures()
{
    QFETCH(QString, Kind);
    QFETCH(int, Bitmaps);
    QFETCH(int, Compression);
    QFETCH(bool, Figures);
    TQRReport Report;
    Report.SetUnits(TQRUnit::Native);
    auto* Band = new TQRBand(&Report);
    Band->SetBandType(rbTitle);
    Band->Size()->SetHeight(300);
    auto* Image = new TQRImage(Band);
    Image->SetName(QStringLiteral("Logo"));
    Image->Size()->SelectUnit(TQRUnit::Native);
    Image->Size()->SetWidth(BoxW);
    Image->Size()->SetHeight(BoxH);
    Image->SetStretch(true);
    Image->SetPicture(Picture(Kind));
    const auto Printer = Report.BuildToPageStore();
    QVERIFY(Printer);
    const auto Page = Printer->StoredPage(1);
    // Found starts at a value no row expects, so a compression that was never read cannot pass.
    quint32 Found = 99;
    QCOMPARE(RecordsOf(*Page, U_EMR_STRETCHDIBITS, &Found), Bitmaps);
    if (Bitmaps)
        QCOMPARE(int(Found), Compression);
    // An SVG must yield at least four filled paths, one per rectangle; the bitmap kinds must yield
    // fewer than four.
    QCOMPARE(RecordsOf(*Page, U_EMR_FILLPATH) >= 4, Figures);
    if (Kind == QLatin1String("JPEG")) {
        // The file's bytes themselves.
        QByteArray Bits;
        Page->EnumerateRecords([&](const TEmfRecord& R) {
            if (R.Type == U_EMR_STRETCHDIBITS) {
                const emf::TRecordView V{R.Bytes.data(), R.Size};
                // The value at 56 is the offset of the bits within the record and the one at 60
                // their length, so Bits is the payload of the last bitmap record.
                Bits = QByteArray(R.Bytes.data() + V.U32(56), V.U32(60));
            }
            return true;
        });
        QCOMPARE(Bits, Picture(Kind));
    }
}

void TestPictures::damagedPictures_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Warning");
    const QByteArray Png = Encoded("PNG");
    QByteArray Huge = Png;
    // The header says 100000 x 100000 pixels: refused by its size, before decoding.
    qToBigEndian<quint32>(100000, Huge.data() + 16);
    qToBigEndian<quint32>(100000, Huge.data() + 20);
    qToBigEndian<quint32>(Crc32(Huge.mid(12, 17)), Huge.data() + 29);
    QByteArray BadBmp = Encoded("BMP");
    // Offset 18 of a BMP is the width in its info header, right after the 14-byte file header.
    qToLittleEndian<qint32>(-7, BadBmp.data() + 18);
    // A picture data chunk whose bytes no longer inflate, its checksum made right so that only the
    // compressed data is wrong.
    QByteArray BadData = Png;
    const qsizetype Idat = BadData.indexOf("IDAT");
    // The chunk length sits in the 4 bytes before the type; the data follows the type.
    const quint32 IdatLength = qFromBigEndian<quint32>(BadData.constData() + Idat - 4);
    // Overwrites the chunk's data from its third byte on, leaving the 2-byte zlib header as it was
    // so the stream still begins like zlib data.
    for (quint32 I = 2; I < IdatLength; ++I)
        BadData[Idat + 4 + I] = char(0xA5 ^ I);
    // The CRC over type and data is recomputed and stored right after the data.
    qToBigEndian<quint32>(Crc32(BadData.mid(Idat, 4 + IdatLength)), BadData.data() + Idat + 4 + IdatLength);
    QTest::newRow("a PNG cut short") << Png.left(Png.size() / 2)
                                     << QStringLiteral("PNG picture cannot be decoded");
    QTest::newRow("a PNG whose pixel data does not inflate")
        << BadData << QStringLiteral("PNG picture cannot be decoded");
    // 20 bytes keep the 8-byte signature and the IHDR length and type but only 4 of its 13 data
    // bytes.
    QTest::newRow("a PNG cut inside its header")
        << Png.left(20) << QStringLiteral("PNG picture cannot be read");
    QTest::newRow("a JPEG cut short")
        << Encoded("JPEG").left(Encoded("JPEG").size() / 2) << QStringLiteral("JPEG picture");
    QTest::newRow("bytes of no picture format")
        << QByteArray("GIF89a not supported here") << QStringLiteral("not a PNG, JPEG, BMP or SVG picture");
    QTest::newRow("a PNG past the bitmap budget") << Huge << QStringLiteral("pixels is past the");
    QTest::newRow("a BMP with a negative width") << BadBmp << QStringLiteral("BMP picture");
    QTest::newRow("an SVG that is not well formed")
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect")
        << QStringLiteral("SVG picture cannot be read");
    QTest::newRow("a JPEG of only its signature")
        << QByteArray("\xFF\xD8\xFF\xE0", 4) << QStringLiteral("JPEG picture");
}

void TestPictures::damagedPictures()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Warning);
    // The run's warning is the only word about the damage: nothing from the decoding libraries reaches
    // standard error (libpng writes there itself) or Qt's messages (the JPEG plugin's).
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The same damage from the definition and from a field: both print the frame alone and say why.
    for (const bool FromField : {false, true}) {
        QTemporaryDir Dir;
        TQRReport Report;
        Report.SetUnits(TQRUnit::Native);
        std::unique_ptr<TTable> Table;
        auto* Band = new TQRBand(&Report);
        Band->SetBandType(FromField ? rbDetail : rbTitle);
        Band->Size()->SetHeight(300);
        TQRCustomImage* Control;
        if (FromField) {
            // The same bytes become the one record's general field, read through a table opened
            // before the build.
            WriteGeneralTable(Dir.path(), {Bytes});
            Table = std::make_unique<TTable>();
            Table->SetDatabaseName(Dir.path());
            Table->SetTableName(QStringLiteral("PICS.DBF"));
            Table->Open();
            Report.SetDataSet(Table.get());
            auto* Db = new TQRDBImage(Band);
            Db->SetDataSet(Table.get());
            Db->SetDataField(QStringLiteral("PIC"));
            Control = Db;
        } else {
            auto* Image = new TQRImage(Band);
            Image->SetPicture(Bytes);
            Control = Image;
        }
        Control->SetName(QStringLiteral("Photo"));
        Control->Size()->SelectUnit(TQRUnit::Native);
        Control->Size()->SetWidth(BoxW);
        Control->Size()->SetHeight(BoxH);
        Control->SetStretch(true);
        Control->Frame()->SetDrawTop(true);
        Control->Frame()->SetDrawBottom(true);
        Control->Frame()->SetDrawLeft(true);
        Control->Frame()->SetDrawRight(true);
        // Standard error is captured around the build alone, and anything captured fails the test
        // with its text shown.
        test::TStderrCapture Stderr;
        const auto Printer = Report.BuildToPageStore();
        const QByteArray Printed = Stderr.Text();
        QVERIFY2(Printed.isEmpty(), Printed.constData());
        QVERIFY(Printer);
        const QString Warnings = Report.RunWarnings().join(QLatin1Char('\n'));
        const QString Expected =
            QStringLiteral("Photo: ") +
            (FromField ? QStringLiteral("the picture in field PIC: ") : QStringLiteral("the picture: "));
        // Exactly one warning, starting with the control name and the source and ending with ';
        // printed empty'; Warning only has to appear somewhere inside.
        QVERIFY2(Report.RunWarnings().size() == 1 && Warnings.startsWith(Expected) &&
                     Warnings.contains(Warning) && Warnings.endsWith(QStringLiteral("; printed empty")),
                 qPrintable(Warnings));
        const auto Page = Printer->StoredPage(1);
        // Neither a bitmap nor a vector figure is recorded for a damaged picture.
        QCOMPARE(RecordsOf(*Page, U_EMR_STRETCHDIBITS), 0);
        QCOMPARE(RecordsOf(*Page, U_EMR_FILLPATH), 0);
        // The frame is there.
        const QImage Img = ToRgb(Page->ToImage());
        // The box in 96-dpi page pixels, moved by the 100-unit margin: about 37.8, 37.8 with size
        // 80.1 x 60.1.
        const QRectF Box(100 * 96 / 254.0, 100 * 96 / 254.0, BoxW * 96 / 254.0, BoxH * 96 / 254.0);
        // The middle of the top edge must be near black, the frame line, while the box's centre
        // must be pure white.
        QVERIFY(Near(Img.pixel(int(Box.center().x()), qRound(Box.top())), qRgb(0, 0, 0), 60));
        QVERIFY(Near(Img.pixel(Box.center().toPoint()), qRgb(255, 255, 255), 0));
    }
}

void TestPictures::definitionsRoundTrip()
{
    // Every kind of picture, a picture of one byte, a definition without a picture and a bound image:
    // read and written again, the text is the same to the byte.
    QTemporaryDir Dir;
    QList<QByteArray> All;
    for (const QString& K : Kinds)
        All << Picture(K);
    // A one-byte picture holding zero and an empty picture, both of which must come back
    // unchanged.
    All << QByteArray("\x00", 1) << QByteArray();
    // Written by the writer from objects made in code, then read and written again.
    TQRReport Report;
    Report.SetName(QStringLiteral("Pictures"));
    auto* Band = new TQRBand(&Report);
    Band->SetName(QStringLiteral("Title"));
    Band->SetBandType(rbTitle);
    int N = 0;
    for (const QByteArray& P : All) {
        auto* Image = new TQRImage(Band);
        Image->SetName(QStringLiteral("Image%1").arg(++N));
        Image->SetPicture(P);
        // N % 2, N % 3 and N % 4 vary Center, KeepAspect and Stretch across the images, so several
        // combinations of the flags are round-tripped.
        Image->SetCenter(N % 2);
        Image->SetKeepAspect(N % 3 == 0);
        Image->SetStretch(N % 4 == 0);
    }
    auto* Db = new TQRDBImage(Band);
    Db->SetName(QStringLiteral("Photo"));
    Db->SetDataField(QStringLiteral("PIC"));
    Db->SetAutoSize(true);
    const QString First = TWriter().Write(&Report);
    QVERIFY(First.contains(QStringLiteral("Picture = {")));
    QVERIFY(First.contains(QStringLiteral("object Photo: TQRDBImage")));
    std::unique_ptr<TComponent> Read(TReader(QStringLiteral("roundtrip.qrd")).Read(First));
    // The second write must equal the first byte for byte, and each image must return exactly the
    // bytes it was given.
    QCOMPARE(TWriter().Write(Read.get()), First);
    for (int I = 0; I < All.size(); ++I) {
        auto* Image = Read->findChild<TQRImage*>(QStringLiteral("Image%1").arg(I + 1));
        QVERIFY(Image);
        QCOMPARE(Image->Picture(), All[I]);
    }
}

void TestPictures::repeatedPictureEmbeddedOnce()
{
    // A logo in the page header of 3 pages and a photo repeated in every detail: two images in the PDF,
    // the JPEG as DCT data, the PNG with transparency as pixels with a soft mask.
    QTemporaryDir Dir;
    QImage Translucent = TestImage().convertToFormat(QImage::Format_ARGB32);
    // Makes the whole top row fully transparent so the PNG carries alpha.
    for (int X = 0; X < PicW; ++X)
        Translucent.setPixel(X, 0, qRgba(0, 0, 0, 0));
    const QByteArray Logo = Encoded("JPEG"), Photo = Encoded("PNG", Translucent);
    // 30 records all holding the same PNG bytes.
    QList<QByteArray> Rows(30, Photo);
    WriteGeneralTable(Dir.path(), Rows);
    TTable Table;
    Table.SetDatabaseName(Dir.path());
    Table.SetTableName(QStringLiteral("PICS.DBF"));
    Table.Open();
    TQRReport Report;
    Report.SetUnits(TQRUnit::Native);
    Report.SetDataSet(&Table);
    auto* Header = new TQRBand(&Report);
    Header->SetBandType(rbPageHeader);
    Header->Size()->SetHeight(200);
    auto* Image = new TQRImage(Header);
    Image->SetPicture(Logo);
    Image->SetStretch(true);
    auto* Detail = new TQRBand(&Report);
    Detail->SetBandType(rbDetail);
    Detail->Size()->SetHeight(BandH);
    auto* Db = new TQRDBImage(Detail);
    Db->SetDataSet(&Table);
    Db->SetDataField(QStringLiteral("PIC"));
    Db->SetStretch(true);
    const auto Printer = Report.BuildToPageStore();
    QVERIFY(Printer);
    // At least three pages, so the logo repeats in the page header of each.
    QVERIFY(Printer->PagesProduced() >= 3);
    TQRPDFExportFilter Pdf;
    const QString Path = Dir.filePath(QStringLiteral("repeated.pdf"));
    Pdf.Start(Path, TQRExportOptions());
    for (int N = 1; N <= Printer->PagesProduced(); ++N)
        Pdf.AddPage(*Printer->StoredPage(N), N);
    Pdf.Finish();
    // mid(2) drops pdfimages' two heading lines; in each row field 2 is the type, 8 the encoding
    // and 10 the object number.
    const QStringList Lines = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .mid(2);
    QSet<QString> Objects, Encodings, Masks;
    int Uses = 0;
    for (const QString& L : Lines) {
        const QStringList F = L.simplified().split(QLatin1Char(' '));
        QVERIFY(F.size() > 10);
        // A soft mask row belongs to the image listed with it and is not counted as a use.
        if (F[2] == QLatin1String("smask")) {
            Masks << F[10];
            continue;
        }
        ++Uses;
        Objects << F[10];
        Encodings << F[8];
    }
    // One use per detail record and one logo per page, yet only two image objects and one mask:
    // each picture is embedded once and referenced again.
    QCOMPARE(Uses, 30 + Printer->PagesProduced());
    QCOMPARE(Objects.size(), 2);
    QCOMPARE(Masks.size(), 1);
    // The JPEG is kept as DCT data, listed as jpeg, and the PNG as plain pixels, listed as image.
    QCOMPARE(Encodings, (QSet<QString>{QStringLiteral("jpeg"), QStringLiteral("image")}));
}

void TestPictures::placement_data()
{
    QTest::addColumn<bool>("Stretch");
    QTest::addColumn<bool>("Center");
    QTest::addColumn<bool>("KeepAspect");
    QTest::addColumn<bool>("AutoSize");
    QTest::addColumn<QRectF>("Expected");
    // Box (0, 0, 100, 100); picture 40 x 20.
    QTest::newRow("own size at the top left") << false << false << false << false << QRectF(0, 0, 40, 20);
    // Centred at its own size: (100 - 40) / 2 = 30 across and (100 - 20) / 2 = 40 down.
    QTest::newRow("own size, centred") << false << true << false << false << QRectF(30, 40, 40, 20);
    QTest::newRow("stretched fills the box") << true << false << false << false << QRectF(0, 0, 100, 100);
    // In proportion the scale is min(100 / 40, 100 / 20) = 2.5, giving 100 x 50; centred, it sits
    // (100 - 50) / 2 = 25 down.
    QTest::newRow("stretched in proportion, top left")
        << true << false << true << false << QRectF(0, 0, 100, 50);
    QTest::newRow("stretched in proportion, centred")
        << true << true << true << false << QRectF(0, 25, 100, 50);
    // AutoSize ignores Center and keeps the own size at the top left.
    QTest::newRow("auto size is the own size even when centred")
        << false << true << false << true << QRectF(0, 0, 40, 20);
}

void TestPictures::placement()
{
    QFETCH(bool, Stretch);
    QFETCH(bool, Center);
    QFETCH(bool, KeepAspect);
    QFETCH(bool, AutoSize);
    QFETCH(QRectF, Expected);
    // Place takes the box, the picture's size and the flags in the order Stretch, Center,
    // KeepAspect, AutoSize.
    TQRPictureData Data;
    QCOMPARE(Data.Place(QRectF(0, 0, 100, 100), QSizeF(40, 20), {Stretch, Center, KeepAspect, AutoSize}),
             Expected);
    // A picture larger than its box: cut when kept at its size, shrunk into the box when in proportion.
    QCOMPARE(Data.Place(QRectF(0, 0, 100, 100), QSizeF(400, 200), {false, false, false, false}),
             QRectF(0, 0, 400, 200));
    // Without Stretch, KeepAspect with Center still shrinks the 400 x 200 picture by 0.25 to 100 x
    // 50, centred 25 down.
    QCOMPARE(Data.Place(QRectF(0, 0, 100, 100), QSizeF(400, 200), {false, true, true, false}),
             QRectF(0, 25, 100, 50));
}

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
