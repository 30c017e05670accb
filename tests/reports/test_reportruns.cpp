// The two shipped reports built from their definitions, as the pages show them: the heading on every page,
// 25 rows a page at fixed positions, the field texts (Chinese included), empty and faulty tables.
#include "engine/report.h"
#include "expr/environment.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/data/dbfwriter.h"
#include "platform/data/table.h"
#include "platform/graphics/emfformat.h"
#include "platform/graphics/metafile.h"
#include "printer/pagelist.h"
#include "printer/printer.h"
#include "reports/form2.h"
#include "reports/form3.h"
#include "reports/registration.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace folio;

namespace {

QString DefinitionPath(const QString& Name)
{
    return QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/") + Name;
}

// One text record of a page: its page, reference point (page pixels) and text.
struct TPageText
{
    int Page;
    int X;
    int Y;
    QString Text;
};

QList<TPageText> PageTexts(TQRPrinter& Printer)
{
    QList<TPageText> Result;
    for (int N = 1; N <= Printer.PagesProduced(); ++N) {
        const auto Page = Printer.StoredPage(N);
        if (!Page)
            continue;
        Page->EnumerateRecords([&](const TEmfRecord& R) {
            if (R.Type == U_EMR_EXTTEXTOUTW) {
                const emf::TRecordView V{R.Bytes.data(), R.Size};
                TPageText T{N, 0, 0, QString()};
                if (emf::RecordText(V, T.Text, T.X, T.Y))
                    Result << T;
            }
            return true;
        });
    }
    return Result;
}

// A native length on the page pictures (96 pixels per inch), halves to even.
int Px(long double Native)
{
    return static_cast<int>(std::nearbyint(Native * 96 / 254));
}

// Writes a WHZZ.DBF with the four columns of Table1 (or the columns given) and these MARK values.
void WriteWhzz(const QString& Dir, const QStringList& Marks,
               const QList<TDbfFieldDef>& Columns = {{QStringLiteral("DATE"), 'C', 6, 0},
                                                     {QStringLiteral("NO"), 'C', 5, 0},
                                                     {QStringLiteral("MARK"), 'C', 20, 0},
                                                     {QStringLiteral("MONEY"), 'N', 12, 2}})
{
    TDbfWriter W(Dir + QStringLiteral("/WHZZ.DBF"), Columns, 936);
    for (const QString& M : Marks) {
        QList<QVariant> Row;
        for (const TDbfFieldDef& C : Columns)
            Row << (C.Name == QLatin1String("MARK") ? QVariant(M)
                    : C.Type == 'N'                 ? QVariant(1.5)
                                                    : QVariant(QStringLiteral("1")));
        W.Append(Row);
    }
    W.Close();
}

QStringList Numbered(int Count)
{
    QStringList L;
    for (int I = 1; I <= Count; ++I)
        L << QStringLiteral("R%1").arg(I);
    return L;
}

// Report 1 built over the tables in Dir.
std::unique_ptr<TQRPrinter> BuildReport1(TForm2& Form, const QString& Dir)
{
    TReader::ReadFile(DefinitionPath(QStringLiteral("report1.qrd")), &Form);
    Form.SetDatabaseDirectory(Dir);
    auto* Report = qobject_cast<TQRCustomReport*>(Form.Report());
    if (!Report)
        throw std::runtime_error("report1.qrd holds no report");
    return Report->BuildToPageStore();
}

} // namespace

class TestReportRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RegisterFolioClasses();
        InitializeEvaluator();
    }

    // ceil(records / 25) pages, each headed by "TEST1" at the top margin; detail row k of a page starts
    // at 206 + 106 k tenths of a millimetre, its text 42.33 further down and right.
    void report1Pages_data()
    {
        QTest::addColumn<int>("Records");
        QTest::addColumn<int>("Pages");
        QTest::newRow("25 records fill one page") << 25 << 1;
        QTest::newRow("the 26th record starts page 2") << 26 << 2;
        QTest::newRow("51 records on three pages") << 51 << 3;
    }

    void report1Pages()
    {
        QFETCH(int, Records);
        QFETCH(int, Pages);
        QTemporaryDir Dir;
        WriteWhzz(Dir.path(), Numbered(Records));
        TForm2 Form;
        const auto P = BuildReport1(Form, Dir.path());
        QCOMPARE(P->PagesProduced(), Pages);
        int Record = 0;
        for (int Page = 1; Page <= Pages; ++Page) {
            QList<TPageText> Texts;
            for (const TPageText& T : PageTexts(*P))
                if (T.Page == Page)
                    Texts << T;
            QVERIFY(!Texts.isEmpty());
            QCOMPARE(Texts.first().Text, QStringLiteral("TEST1"));
            QCOMPARE(Texts.first().X, Px(100 + 740.8333333333333L));
            QCOMPARE(Texts.first().Y, Px(100 + 21.16666666666667L));
            QVERIFY(Texts.size() - 1 <= 25);
            for (int K = 1; K < Texts.size(); ++K) {
                ++Record;
                QCOMPARE(Texts[K].Text, QStringLiteral("R%1").arg(Record));
                QCOMPARE(Texts[K].X, Px(100 + 42.33333333333333L));
                QCOMPARE(Texts[K].Y, Px(206 + 106 * (K - 1) + 42.33333333333333L));
            }
        }
        QCOMPARE(Record, Records);
    }

    // The sample table: its Chinese remarks print as the same characters, in table order.
    void report1PrintsTheSampleMarks()
    {
        QStringList Marks;
        {
            TTable T;
            T.SetDatabaseName(QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
            T.SetTableName(QStringLiteral("WHZZ.DBF"));
            T.Open();
            for (; !T.Eof(); T.Next())
                Marks << T.FieldByName(QStringLiteral("MARK"))->DisplayText();
        }
        QVERIFY(Marks.size() > 25);
        QVERIFY(Marks.first().contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
        TForm2 Form;
        const auto P = BuildReport1(Form, QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
        QCOMPARE(P->PagesProduced(), (int(Marks.size()) + 24) / 25);
        QStringList Printed;
        for (const TPageText& T : PageTexts(*P))
            if (T.Text != QLatin1String("TEST1"))
                Printed << T.Text;
        QCOMPARE(Printed, Marks);
    }

    // Pages written into the page store on a thread of their own are the pages the building thread writes
    // itself: report 1 over remarks that differ on every row, long enough for the store to move to its
    // file, saves the same report file byte for byte either way (but for the header's creation time).
    void report1WrittenBehindSavesTheSameFile_data()
    {
        QTest::addColumn<bool>("Compress");
        QTest::newRow("pages as recorded") << false;
        QTest::newRow("pages compressed") << true;
    }
    void report1WrittenBehindSavesTheSameFile()
    {
        QFETCH(bool, Compress);
        QTemporaryDir Dir;
        QStringList Marks;
        for (int I = 0; I < 6000; ++I)
            Marks << (I % 10 == 3 ? QStringLiteral("Office \u623F\u79DF%1").arg(I)
                                  : QStringLiteral("\u529E\u516C\u7528\u54C1 %1").arg(I * 7919 % 100000));
        WriteWhzz(Dir.path(), Marks);
        QByteArray Files[2];
        for (const bool Behind : {false, true}) {
            TQRPageList::SetWriteBehindChoice(Behind ? TQRPageList::TWriteBehindChoice::On
                                                     : TQRPageList::TWriteBehindChoice::Off);
            TForm2 Form;
            TReader::ReadFile(DefinitionPath(QStringLiteral("report1.qrd")), &Form);
            Form.SetDatabaseDirectory(Dir.path());
            auto* Report = qobject_cast<TQRCustomReport*>(Form.Report());
            QVERIFY(Report);
            TQROptions Options = Report->Options();
            Options.setFlag(qrreport::Compression, Compress);
            Report->SetOptions(Options);
            const auto P = Report->BuildToPageStore();
            QCOMPARE(P->PageStore().WriteBehind(), Behind);
            QCOMPARE(P->PagesProduced(), 240);
            QCOMPARE(P->PageStore().CompressPages(), Compress);
            QVERIFY(!P->PageStore().PageStream()->HeldInMemory());
            const QString Saved = Dir.filePath(QStringLiteral("report1-%1.qrp").arg(Behind));
            P->SaveReportFile(Saved);
            QFile F(Saved);
            QVERIFY(F.open(QIODevice::ReadOnly));
            Files[Behind] = F.readAll();
            Files[Behind].replace(16, 8, QByteArray(8, '\0')); // the creation time
        }
        TQRPageList::SetWriteBehindChoice(TQRPageList::TWriteBehindChoice::Auto);
        QCOMPARE(Files[1].size(), Files[0].size());
        QVERIFY(Files[0] == Files[1]);
    }

    // An empty table: one page with the heading and the one empty detail line.
    void report1OverAnEmptyTable()
    {
        QTemporaryDir Dir;
        WriteWhzz(Dir.path(), {});
        TForm2 Form;
        const auto P = BuildReport1(Form, Dir.path());
        QCOMPARE(P->PagesProduced(), 1);
        const QList<TPageText> Texts = PageTexts(*P);
        QCOMPARE(Texts.size(), 1);
        QCOMPARE(Texts.first().Text, QStringLiteral("TEST1"));
    }

    // A WHZZ.DBF without MARK does not open: the table's error names the file and the field.
    void report1WithoutMarkFails()
    {
        QTemporaryDir Dir;
        WriteWhzz(Dir.path(), {QStringLiteral("x")},
                  {{QStringLiteral("DATE"), 'C', 6, 0},
                   {QStringLiteral("NO"), 'C', 5, 0},
                   {QStringLiteral("MONEY"), 'N', 12, 2}});
        TForm2 Form;
        try {
            BuildReport1(Form, Dir.path());
            QFAIL("the report was built");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().contains(QStringLiteral("WHZZ.DBF")), qPrintable(E.Message()));
            QVERIFY2(E.Message().contains(QStringLiteral("MARK")), qPrintable(E.Message()));
        }
        auto* Report = qobject_cast<TQRCustomReport*>(Form.Report());
        QVERIFY(Report->Idle());
    }

    // Report 2 over an SSJ.DBF without PNO: the heading on each page and empty detail lines.
    void report2WithoutPnoPrintsEmptyLines()
    {
        QTemporaryDir Dir;
        {
            TDbfWriter W(Dir.filePath(QStringLiteral("SSJ.DBF")), {{QStringLiteral("PNAME"), 'C', 20, 0}},
                         936);
            for (int I = 0; I < 30; ++I)
                W.Append({QStringLiteral("钢笔")});
            W.Close();
        }
        TForm3 Form;
        TReader::ReadFile(DefinitionPath(QStringLiteral("report2.qrd")), &Form);
        Form.SetDatabaseDirectory(Dir.path());
        auto* Report = qobject_cast<TQRCustomReport*>(Form.Report());
        QVERIFY(Report);
        const auto P = Report->BuildToPageStore();
        QCOMPARE(P->PagesProduced(), 2);
        const QList<TPageText> Texts = PageTexts(*P);
        QCOMPARE(Texts.size(), 2);
        for (const TPageText& T : Texts) {
            QCOMPARE(T.Text, QStringLiteral("TEST2"));
            QCOMPARE(T.X, Px(100 + 677.3333333333333L));
        }
    }

    // Report 2 over the sample table: PNO values 2.12 mm into each row.
    void report2PrintsTheSamplePnos()
    {
        TForm3 Form;
        TReader::ReadFile(DefinitionPath(QStringLiteral("report2.qrd")), &Form);
        Form.SetDatabaseDirectory(QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
        auto* Report = qobject_cast<TQRCustomReport*>(Form.Report());
        const auto P = Report->BuildToPageStore();
        const QList<TPageText> Texts = PageTexts(*P);
        QVERIFY(Texts.size() > 2);
        QCOMPARE(Texts[1].Text, QStringLiteral("P98001"));
        QCOMPARE(Texts[1].X, Px(100 + 21.16666666666667L));
        QCOMPARE(Texts[1].Y, Px(206 + 21.16666666666667L));
    }
};

QTEST_MAIN(TestReportRuns)
#include "test_reportruns.moc"
