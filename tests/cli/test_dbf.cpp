// folio dbf: the header and records of a table as text and as JSON, and its errors.
#include "support_cli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <sys/resource.h>
#include <utility>

namespace {

// What one run of the tool gave back: its exit code and its two output streams as text.
struct TRun
{
    int Code = -1;
    QString Out;
    QString Err;
};

// Runs folio with "dbf" put in front of Args. If the run does not finish normally, a failure is
// recorded, but the function still returns what was captured. The caller's own checks then run as
// well and may report more.
TRun Folio(const QStringList& Args)
{
    const test::TCliRun R = test::RunFolioProcess(QStringList{QStringLiteral("dbf")} + Args);
    if (!R.Finished)
        QTest::qFail("folio did not finish normally", __FILE__, __LINE__);
    return {R.ExitCode, R.Out, R.Err};
}

QString Fixture(const char* Name)
{
    // FOLIO_SOURCE_DIR is a string literal from the build, joined to the folder path at compile
    // time. Name is read as Latin-1, as every fixture name here is.
    return QStringLiteral(FOLIO_SOURCE_DIR "/tests/platform/data/") + QString::fromLatin1(Name);
}

} // namespace

class TestCliDbf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The whole standard output is parsed as one JSON document, so any other text on it fails the
    // parse check. Fields carry a name, a one-letter type and the class that reads the field;
    // records are arrays in field order.
    void json()
    {
        const TRun R = Folio({Fixture("db3types.dbf"), QStringLiteral("--json")});
        QCOMPARE(R.Code, 0);
        QJsonParseError E;
        const QJsonObject Root = QJsonDocument::fromJson(R.Out.toUtf8(), &E).object();
        QCOMPARE(E.error, QJsonParseError::NoError);
        const QJsonArray Fields = Root.value(QStringLiteral("fields")).toArray();
        // Six fields, so Fields[5] below is the last one, the memo.
        QCOMPARE(Fields.size(), 6);
        QCOMPARE(Fields[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("NAME"));
        QCOMPARE(Fields[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("C"));
        QCOMPARE(Fields[0].toObject().value(QStringLiteral("class")).toString(),
                 QStringLiteral("TStringField"));
        QCOMPARE(Fields[1].toObject().value(QStringLiteral("class")).toString(),
                 QStringLiteral("TFloatField"));
        QCOMPARE(Fields[5].toObject().value(QStringLiteral("class")).toString(),
                 QStringLiteral("TMemoField"));
        // The deleted record is left out; the memo keeps its line break.
        const QJsonArray Records = Root.value(QStringLiteral("records")).toArray();
        QCOMPARE(Records.size(), 4);
        QCOMPARE(Records[0].toArray()[0].toString(), QStringLiteral("Alice"));
        // 1234.5 is exact in binary, so comparing the doubles for equality is meaningful here.
        QCOMPARE(Records[0].toArray()[1].toDouble(), 1234.5);
        QCOMPARE(Records[0].toArray()[5].toString(), QStringLiteral("first line\r\nsecond line"));
        QCOMPARE(Records[1].toArray()[0].toString(), QStringLiteral("Bob"));
    }

    // Typed values: numbers as numbers, logicals as true/false, dates and date-times in ISO 8601, binary
    // data in base64, empty values as null.
    void jsonTypes_data()
    {
        // Table is a fixture file name and Record a zero-based index into the "records" array of
        // its JSON.
        QTest::addColumn<QString>("Table");
        QTest::addColumn<int>("Record");
        QTest::addColumn<QString>("Expected"); // the record as compact JSON
        QTest::newRow("dBase III text, numbers, date, logical, memo")
            << "db3types.dbf" << 0
            << "[\"Alice\",1234.5,7,\"1998-01-05\",true,\"first line\\r\\nsecond line\"]";
        QTest::newRow("dBase III blank values are null")
            << "db3types.dbf" << 2 << "[null,null,null,null,null,null]";
        // The memo value here is ten copies of "memo text ", 100 characters in all.
        QTest::newRow("Visual FoxPro integer, double, currency, date-time, general")
            << "vfptypes.dbf" << 0
            << "[1,2.5,12.3456,\"2020-05-17T13:45:30\",\"Foxy\",\"" +
                   QStringLiteral("memo text ").repeated(10) + "\",true,\"2020-05-17\",\"AAECYmluYXJ5\"]";
        // Qt's compact writer gives -0.0000001 as -1e-07, so this row pins Qt's number text as
        // well as the tool's value.
        QTest::newRow("Visual FoxPro nulls")
            << "vfptypes.dbf" << 1 << "[-7,-1e-07,-0.5,null,null,null,false,null,null]";
    }
    void jsonTypes()
    {
        QFETCH(QString, Table);
        QFETCH(int, Record);
        QFETCH(QString, Expected);
        const TRun R = Folio({Fixture(qPrintable(Table)), QStringLiteral("--json")});
        QCOMPARE(R.Code, 0);
        QJsonParseError E;
        const QJsonObject Root = QJsonDocument::fromJson(R.Out.toUtf8(), &E).object();
        QCOMPARE(E.error, QJsonParseError::NoError);
        const QJsonArray Row = Root.value(QStringLiteral("records")).toArray()[Record].toArray();
        // The row is written out again by Qt, so the tool's own spacing does not matter, only
        // values, types and order. A Record past the end gives an undefined value, hence an empty
        // array, and the compare fails.
        QCOMPARE(QString::fromUtf8(QJsonDocument(Row).toJson(QJsonDocument::Compact)), Expected);
    }

    // Memory follows the input: 200 records that all name one 1 MB memo block are written as they are
    // read, not gathered into a document of gigabytes first.
    void jsonOfManyLargeMemos()
    {
        QTemporaryDir Dir;
        const int Records = 200;
        // A 32-byte table header in dBase layout: offset 4 holds the record count, 8 the header
        // length and 10 the record length, all little-endian.
        QByteArray Table(32, '\0');
        Table[0] = char(0x83);
        qToLittleEndian<quint32>(Records, Table.data() + 4);
        // 65 = this 32-byte header + one 32-byte field descriptor + the 1-byte '\r' that ends the
        // descriptors, appended below.
        qToLittleEndian<quint16>(32 + 32 + 1, Table.data() + 8);
        // 11 bytes a record: the 1-byte deletion flag plus the 10 characters of the memo field.
        qToLittleEndian<quint16>(11, Table.data() + 10);
        // The descriptor holds the name at byte 0, the type 'M' at byte 11 and the length 10 at
        // byte 16.
        QByteArray Field(32, '\0');
        Field.replace(0, 5, "NOTES");
        Field[11] = 'M';
        Field[16] = 10;
        Table += Field + '\r';
        // Each record is a blank deletion flag, so not deleted, and block number 1 padded to ten
        // characters. All 200 therefore point at the same memo.
        for (int I = 0; I < Records; ++I)
            Table += " " + QByteArray("1").rightJustified(10, ' ');
        // The memo file is a 512-byte first block whose first four bytes hold 2050, followed by
        // the text starting at block 1.
        QByteArray Memo(512, '\0');
        qToLittleEndian<quint32>(2050, Memo.data());
        // 512 + 1,048,576 + 1 = 1,049,089 bytes, which ends inside block 2049, so 2050 is the
        // first block past the data. The 0x1a byte closes the memo text.
        Memo += QByteArray(1024 * 1024, 'x') + '\x1a';
        for (const auto& [Name, Bytes] : {std::pair{"FAN.DBF", Table}, std::pair{"FAN.DBT", Memo}}) {
            QFile F(Dir.filePath(QString::fromLatin1(Name)));
            QVERIFY(F.open(QIODevice::WriteOnly));
            QCOMPARE(F.write(Bytes), Bytes.size());
        }
        QProcess P;
        // Standard output goes to the null device. The test then neither holds about 200 MB of
        // JSON nor leaves the child blocked on a full pipe.
        P.setStandardOutputFile(QProcess::nullDevice());
        P.start(QStringLiteral(FOLIO_CLI),
                {QStringLiteral("dbf"), Dir.filePath(QStringLiteral("FAN.DBF")), QStringLiteral("--json")});
        QVERIFY(P.waitForFinished(120000));
        QCOMPARE(P.exitStatus(), QProcess::NormalExit);
        QCOMPARE(P.exitCode(), 0);
        // The largest resident size of the children waited for (kilobytes): a tool that holds every record
        // at once needs about 2 GB here.
        rusage Usage{};
        // The limit below is 768 MB, since ru_maxrss counts kilobytes on Linux. The figure is the
        // largest over every child this process has waited for, so earlier folio runs count too.
        QCOMPARE(::getrusage(RUSAGE_CHILDREN, &Usage), 0);
        QVERIFY2(Usage.ru_maxrss < 768L * 1024, qPrintable(QStringLiteral("%1 KB").arg(Usage.ru_maxrss)));
    }

    void textWithCodePage()
    {
        TRun R = Folio({Fixture("cp936.dbf")});
        QCOMPARE(R.Code, 0);
        // No --codepage is given, so 936 comes from the table itself. The label's spacing is
        // matched exactly.
        QVERIFY2(R.Out.contains(QLatin1String("Code page:   936")), qPrintable(R.Out));
        // Name, type with width, and reading class appear in fixed columns.
        QVERIFY(R.Out.contains(QLatin1String("TEXT        C(30)     TStringField")));
        // The newline on each side makes the decoded text a whole line of output.
        QVERIFY(R.Out.contains(QStringLiteral("\n提取现金备用\n")));
        // Overridden code page, and a limit of one record.
        R = Folio({Fixture("cp936.dbf"), QStringLiteral("--codepage"), QStringLiteral("1252"),
                   QStringLiteral("--limit"), QStringLiteral("1"), QStringLiteral("--json")});
        QCOMPARE(R.Code, 0);
        // The parse is unchecked: a failure gives an empty object and codepage 0, so the compare
        // below still fails.
        const QJsonObject Root = QJsonDocument::fromJson(R.Out.toUtf8()).object();
        QCOMPARE(Root.value(QStringLiteral("codepage")).toInt(), 1252);
        const QJsonArray Records = Root.value(QStringLiteral("records")).toArray();
        QCOMPARE(Records.size(), 1);
        // Read as code page 1252, the GBK bytes decode to other characters, so the first value no
        // longer equals the text the default read gives.
        QVERIFY(Records[0].toArray()[0].toString() != QStringLiteral("提取现金备用"));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Code");
        QTest::addColumn<QString>("Message");
        // Exit 1 marks a file that cannot be read as a table, and 2 a command line that cannot be
        // parsed. Message need only be part of standard error.
        QTest::newRow("missing file") << QStringList{"/nonexistent/X.DBF"} << 1
                                      << "X.DBF: the database directory /nonexistent does not exist";
        QTest::newRow("missing file in a folder") << QStringList{QStringLiteral(FOLIO_SOURCE_DIR "/NOPE.DBF")}
                                                  << 1 << "NOPE.DBF: table file not found";
        QTest::newRow("not a table") << QStringList{QStringLiteral(FOLIO_SOURCE_DIR
                                                                   "/tests/platform/data/make_fixtures.py")}
                                     << 1 << "make_fixtures.py: ";
        QTest::newRow("no file") << QStringList{} << 2 << "folio dbf: missing FILE.DBF\nusage: folio dbf";
        QTest::newRow("bad limit") << QStringList{Fixture("cp936.dbf"), "--limit", "x"} << 2
                                   << "--limit needs a number";
        // 99999999999 is above 2^32 (4,294,967,296) and the next row is above 2^64. Each overflow
        // must be reported as out of range.
        QTest::newRow("limit beyond 32 bits") << QStringList{Fixture("cp936.dbf"), "--limit", "99999999999"}
                                              << 2 << "--limit 99999999999 is out of range";
        QTest::newRow("limit beyond 64 bits")
            << QStringList{Fixture("cp936.dbf"), "--limit", "99999999999999999999999"} << 2
            << "--limit 99999999999999999999999 is out of range";
        QTest::newRow("negative code page")
            << QStringList{Fixture("cp936.dbf"), "--codepage", "-1"} << 2 << "--codepage -1 is out of range";
        QTest::newRow("unknown option")
            << QStringList{Fixture("cp936.dbf"), "--fast"} << 2 << "unknown option --fast";
    }

    void errors()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, Code);
        QFETCH(QString, Message);
        const TRun R = Folio(Args);
        QCOMPARE(R.Code, Code);
        // Only containment is checked, so a message may have more text before or after it.
        QVERIFY2(R.Err.contains(Message), qPrintable(R.Err));
    }
};

QTEST_GUILESS_MAIN(TestCliDbf)
#include "test_dbf.moc"
