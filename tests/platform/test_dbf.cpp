// Reading dBase tables written by an independent writer: types, code pages, memos, deleted records, empty
// tables, and bad files.
#include "platform/core/errors.h"
#include "platform/data/dbffile.h"
#include "platform/data/dbfwriter.h"
#include "platform/data/fields.h"
#include "platform/data/table.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace folio;

namespace {

QString Fixture(const QString& Name)
{
    return QStringLiteral(FOLIO_TEST_DATA "/") + Name;
}

QByteArray ReadFixture(const QString& Name)
{
    QFile F(Fixture(Name));
    if (!F.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(Name));
    return F.readAll();
}

// Every value of every live record, as the CLI and the fuzzer read them; raises on a bad value.
void ReadAll(const TDbfFile& F)
{
    // Walks record indexes 0 to PhysicalRecordCount()-1 and every column, discarding each value,
    // so faults that show only when a value is decoded (numbers, dates, logicals, memo pointers)
    // raise here rather than in OpenData.
    for (int R = 0; R < F.PhysicalRecordCount(); ++R)
        for (int C = 0; C < F.Columns().size(); ++C)
            (void)F.Value(R, C);
}

// A Unix socket bound at Path (the descriptor stays open until the test ends).
bool ListeningSocket(const QString& Path)
{
    // encodeName gives the path in the local 8-bit file name encoding that bind expects.
    const QByteArray Native = QFile::encodeName(Path);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    // The address is zero-filled, so refusing any path as long as sun_path or longer keeps at
    // least one terminating NUL after the copied bytes.
    if (Native.size() >= qsizetype(sizeof A.sun_path))
        return false;
    std::memcpy(A.sun_path, Native.constData(), size_t(Native.size()));
    const int S = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The && chain stops at the first failing call; bind is what creates the socket file at Path
    // that onlyRegularFiles then hands to the reader.
    return S >= 0 && ::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 && ::listen(S, 1) == 0;
}

} // namespace

class TestDbf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes the default QLocale to C so texts formatted through it, such as the decimal point,
    // match the literals below on any machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void dBase3Types()
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral(FOLIO_TEST_DATA));
        // The name has no extension here; Open still finds db3types.dbf in the fixture directory.
        T.SetTableName(QStringLiteral("db3types"));
        T.Open();
        QCOMPARE(T.File().Version(), quint8(0x83));
        // No SetCodePage call is made, so 1252 is the code page taken from the file's own header.
        QCOMPARE(T.File().CodePage(), 1252);
        QCOMPARE(T.FieldCount(), 6);
        // The field class each dBase type maps to.
        QVERIFY(qobject_cast<TStringField*>(T.FieldByName(QStringLiteral("name"))));
        // Lookup ignores letter case: "name" above and "NAME" here reach the same field, whose
        // Size is the character column's width of 10.
        QCOMPARE(T.FieldByName(QStringLiteral("NAME"))->Size(), 10);
        QVERIFY(qobject_cast<TFloatField*>(T.FieldByName(QStringLiteral("AMOUNT"))));
        // QTY is a float field too, even though it is read with AsInteger below.
        QVERIFY(qobject_cast<TFloatField*>(T.FieldByName(QStringLiteral("QTY"))));
        QVERIFY(qobject_cast<TDateField*>(T.FieldByName(QStringLiteral("BORN"))));
        QVERIFY(qobject_cast<TBooleanField*>(T.FieldByName(QStringLiteral("ACTIVE"))));
        QVERIFY(qobject_cast<TMemoField*>(T.FieldByName(QStringLiteral("NOTES"))));

        // Four live records: the deleted third one is skipped.
        QCOMPARE(T.RecordCount(), 4);
        // After Open the cursor is on the first live record; Fields(i) follows column order NAME,
        // AMOUNT, QTY, BORN, ACTIVE, NOTES.
        QCOMPARE(T.Fields(0)->AsString(), QStringLiteral("Alice"));
        QCOMPARE(T.Fields(1)->AsFloat(), 1234.5);
        QCOMPARE(T.Fields(1)->DisplayText(), QStringLiteral("1234.5"));
        QCOMPARE(T.Fields(2)->AsInteger(), 7);
        QCOMPARE(T.Fields(3)->AsDateTime().date(), QDate(1998, 1, 5));
        QCOMPARE(T.Fields(4)->AsBoolean(), true);
        // Logical values display as the words "True" and "False".
        QCOMPARE(T.Fields(4)->DisplayText(), QStringLiteral("True"));
        // The memo keeps its CR LF line break as stored, with no line-ending conversion.
        QCOMPARE(T.Fields(5)->AsString(), QStringLiteral("first line\r\nsecond line"));
        T.Next();
        QCOMPARE(T.Fields(0)->AsString(), QStringLiteral("Bob"));
        QCOMPARE(T.Fields(1)->AsFloat(), -0.25);
        // 2000-02-29 checks that a leap-day date is accepted.
        QCOMPARE(T.Fields(3)->AsDateTime().date(), QDate(2000, 2, 29));
        QCOMPARE(T.Fields(4)->DisplayText(), QStringLiteral("False"));
        // An empty memo reads as an empty string, not as an error.
        QVERIFY(T.Fields(5)->AsString().isEmpty());
        // This Next passes over the deleted physical record and lands on the all-blank one.
        T.Next();
        // Blank values are null and read as empty text, 0 and false.
        for (int I = 0; I < T.FieldCount(); ++I) {
            // The field name in the failure message tells which column was not null.
            QVERIFY2(T.Fields(I)->IsNull(), qPrintable(T.Fields(I)->FieldName()));
            QCOMPARE(T.Fields(I)->DisplayText(), QString());
        }
        // AsFloat on a null number gives 0.0.
        QCOMPARE(T.Fields(1)->AsFloat(), 0.0);
        T.Next();
        QCOMPARE(T.Fields(0)->AsString(), QStringLiteral("Zed"));
        QCOMPARE(T.Fields(1)->DisplayText(), QStringLiteral("99999.99"));
        QCOMPARE(T.Fields(5)->AsString(), QString(600, QLatin1Char('x')));
        // Eof is still false on the last live record; it becomes true only once Next moves past
        // it.
        QVERIFY(!T.Eof());
        T.Next();
        QVERIFY(T.Eof());
    }

    void visualFoxProTypes()
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral(FOLIO_TEST_DATA));
        // This time the table name carries its extension.
        T.SetTableName(QStringLiteral("vfptypes.dbf"));
        T.Open();
        QCOMPARE(T.File().Version(), quint8(0x30));
        // The hidden null-flags column is not a field.
        QCOMPARE(T.FieldCount(), 9);
        // FindField gives a null pointer for a name with no field, so the hidden column cannot be
        // reached by name either.
        QVERIFY(!T.FindField(QStringLiteral("_NullFlags")));
        QCOMPARE(T.FieldByName(QStringLiteral("ID"))->DataType(), ftInteger);
        QCOMPARE(T.FieldByName(QStringLiteral("RATE"))->DataType(), ftFloat);
        // PRICE is a currency field, yet it is read through AsFloat below with its four decimals
        // (12.3456).
        QCOMPARE(T.FieldByName(QStringLiteral("PRICE"))->DataType(), ftCurrency);
        QCOMPARE(T.FieldByName(QStringLiteral("STAMP"))->DataType(), ftDateTime);
        QCOMPARE(T.FieldByName(QStringLiteral("NOTE"))->DataType(), ftMemo);
        QCOMPARE(T.FieldByName(QStringLiteral("PIC"))->DataType(), ftBlob);

        // Each call looks the field up again and reads it on the current record, so the same
        // F("...") calls serve every record after Next.
        auto F = [&](const char* N) { return T.FieldByName(QString::fromLatin1(N)); };
        QCOMPARE(F("ID")->AsInteger(), 1);
        QCOMPARE(F("RATE")->AsFloat(), 2.5);
        QCOMPARE(F("PRICE")->AsFloat(), 12.3456);
        QCOMPARE(F("STAMP")->AsDateTime(), QDateTime(QDate(2020, 5, 17), QTime(13, 45, 30)));
        QCOMPARE(F("NAME")->AsString(), QStringLiteral("Foxy"));
        QCOMPARE(F("NOTE")->AsString(), QStringLiteral("memo text ").repeated(10));
        // The blob literal is split so the \x02 escape ends before "binary", since 'b' is a hex
        // digit and would join it; the length 9 is passed because the leading NUL would stop a
        // plain C-string constructor at 0 bytes.
        QCOMPARE(qobject_cast<TBlobField*>(F("PIC"))->AsBytes(), QByteArray("\x00\x01\x02"
                                                                            "binary",
                                                                            9));
        // A blob's DisplayText is the placeholder "(BLOB)", not its bytes.
        QCOMPARE(F("PIC")->DisplayText(), QStringLiteral("(BLOB)"));
        T.Next();
        QCOMPARE(F("ID")->AsInteger(), -7);
        QCOMPARE(F("RATE")->AsFloat(), -1e-7);
        // Very small and very large doubles display in exponent form with a capital E and no '+'
        // or padding: -1E-7 here, 1E20 further down.
        QCOMPARE(F("RATE")->DisplayText(), QStringLiteral("-1E-7"));
        QCOMPARE(F("PRICE")->AsFloat(), -0.5);
        QVERIFY(F("STAMP")->IsNull());
        // Null through the null-flags column, not through blanks.
        QVERIFY(F("NAME")->IsNull());
        QVERIFY(F("DAY")->IsNull());
        T.Next();
        // 2147483646 checks an integer close to the top of the 32-bit range.
        QCOMPARE(F("ID")->AsInteger(), 2147483646);
        QCOMPARE(F("RATE")->DisplayText(), QStringLiteral("1E20"));
        QCOMPARE(F("PRICE")->AsFloat(), 123456789.1234);
        QCOMPARE(F("STAMP")->AsDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)));
        // The accented memo text checks that an .fpt memo is decoded to the right characters, not
        // only plain ASCII.
        QCOMPARE(F("NOTE")->AsString(), QStringLiteral("déjà vu"));
        QVERIFY(F("FLAG")->IsNull());
        QCOMPARE(F("DAY")->AsDateTime().date(), QDate(1970, 1, 1));
    }

    // A field is null exactly when its value is (the text of a record is not decoded to tell).
    void nullAgreesWithValue_data()
    {
        QTest::addColumn<QString>("Table");
        QTest::newRow("dBase III: blank texts, numbers, dates, logicals and memos")
            << QStringLiteral("db3types");
        QTest::newRow("Visual FoxPro: nulls flagged in the null-flags column")
            << QStringLiteral("vfptypes.dbf");
        // The GBK table is the control row: it is expected to hold no null value at all.
        QTest::newRow("GBK texts") << QStringLiteral("cp936.dbf");
    }
    void nullAgreesWithValue()
    {
        QFETCH(QString, Table);
        TTable T;
        T.SetDatabaseName(QStringLiteral(FOLIO_TEST_DATA));
        T.SetTableName(Table);
        T.Open();
        int Nulls = 0, Values = 0;
        for (; !T.Eof(); T.Next())
            for (int I = 0; I < T.FieldCount(); ++I) {
                const QVariant V = T.Fields(I)->Value();
                // A QVariant that is invalid or null both count as null here.
                const bool Null = !V.isValid() || V.isNull();
                QVERIFY2(T.Fields(I)->IsNull() == Null, qPrintable(T.Fields(I)->FieldName()));
                // The conditional picks which of the two int counters is incremented.
                ++(Null ? Nulls : Values);
            }
        // Values > 0 shows that the loop really compared non-null fields.
        QVERIFY(Values > 0);
        // The two typed tables must contain nulls and cp936.dbf must contain none, so both
        // outcomes of IsNull are exercised.
        QCOMPARE(Nulls > 0, Table != QLatin1String("cp936.dbf"));
    }

    void memoFiles_data()
    {
        QTest::addColumn<QString>("Table");
        QTest::addColumn<QStringList>("Texts");
        // Texts holds one entry per live record in order: four for db3types, with empty strings
        // for Bob's empty memo and for the all-blank record.
        QTest::newRow("dBase III .dbt") << "db3types.dbf"
                                        << QStringList{QStringLiteral("first line\r\nsecond line"), QString(),
                                                       QString(), QString(600, QLatin1Char('x'))};
        QTest::newRow("dBase IV .dbt blocks") << "db4memo.dbf"
                                              << QStringList{QStringLiteral("dBase IV memo"), QString(),
                                                             QStringLiteral("zweite Zeile\r\nüber")};
        QTest::newRow("FoxPro 2 .fpt")
            << "fp2memo.dbf"
            << QStringList{QStringLiteral("FoxPro memo"), QStringLiteral("line one\r\nline two"), QString()};
    }

    void memoFiles()
    {
        QFETCH(QString, Table);
        QFETCH(QStringList, Texts);
        TTable T;
        T.SetDatabaseName(QStringLiteral(FOLIO_TEST_DATA));
        T.SetTableName(Table);
        T.Open();
        TField* Memo = nullptr;
        // If a table had several memo columns, this loop would keep the last one; each row is
        // checked against that field.
        for (int I = 0; I < T.FieldCount(); ++I)
            if (T.Fields(I)->DataType() == ftMemo)
                Memo = T.Fields(I);
        QVERIFY(Memo);
        QStringList Got;
        // First() rewinds explicitly, although Open already leaves the cursor on the first record.
        for (T.First(); !T.Eof(); T.Next())
            Got.append(Memo->AsString());
        // Comparing whole lists also checks the number of live records.
        QCOMPARE(Got, Texts);
    }

    void codePages_data()
    {
        QTest::addColumn<QString>("Table");
        QTest::addColumn<int>("CodePage");
        QTest::addColumn<QString>("Text");
        // Each fixture stores the row's Text in its first record and "plain ascii" in its second,
        // and names its code page in the header; 65001 is the number used for UTF-8.
        QTest::newRow("GBK 936") << "cp936.dbf" << 936 << QStringLiteral("提取现金备用");
        QTest::newRow("Big5 950") << "cp950.dbf" << 950 << QStringLiteral("繁體中文測試");
        QTest::newRow("Windows 1252") << "cp1252.dbf" << 1252 << QStringLiteral("Café naïve €5");
        QTest::newRow("DOS 437") << "cp437.dbf" << 437 << QStringLiteral("Grüße ½ ░▒▓");
        QTest::newRow("DOS 850") << "cp850.dbf" << 850 << QStringLiteral("Ñandú Ø ÿ");
        QTest::newRow("DOS 866") << "cp866.dbf" << 866 << QStringLiteral("Привет, мир");
        QTest::newRow("Windows 1251") << "cp1251.dbf" << 1251 << QStringLiteral("Съешь же ещё");
        QTest::newRow("UTF-8") << "utf8.dbf" << 65001 << QStringLiteral("混合 ümlaut ✓");
    }

    void codePages()
    {
        QFETCH(QString, Table);
        QFETCH(int, CodePage);
        QFETCH(QString, Text);
        TTable T;
        T.SetDatabaseName(QStringLiteral(FOLIO_TEST_DATA));
        T.SetTableName(Table);
        T.Open();
        // The header's code page must be recognised with no override set.
        QCOMPARE(T.File().CodePage(), CodePage);
        QCOMPARE(T.Fields(0)->AsString(), Text);
        T.Next();
        // The second record checks that plain ASCII text reads the same under every code page.
        QCOMPARE(T.Fields(0)->AsString(), QStringLiteral("plain ascii"));
    }

    void codePageOverride()
    {
        // The GBK table read as Big5 gives other characters; read as 936 explicitly, the right ones.
        TTable T;
        T.SetDatabaseName(QStringLiteral(FOLIO_TEST_DATA));
        T.SetTableName(QStringLiteral("cp936.dbf"));
        // SetCodePage is called before Open and replaces the header's choice; File().CodePage()
        // then reports the override.
        T.SetCodePage(950);
        T.Open();
        QCOMPARE(T.File().CodePage(), 950);
        QVERIFY(T.Fields(0)->AsString() != QStringLiteral("提取现金备用"));
        // The table is closed and reopened for each code page, because the setting is applied when
        // the table opens.
        T.Close();
        T.SetCodePage(936);
        T.Open();
        QCOMPARE(T.Fields(0)->AsString(), QStringLiteral("提取现金备用"));
        T.Close();
        // A code page number with no known text codec makes Open raise rather than fall back to a
        // default.
        T.SetCodePage(12345);
        QVERIFY_THROWS_EXCEPTION(EPlatformError, T.Open());
    }

    void codePageWithoutDriverByte()
    {
        // No language driver (byte 29 is 0) or an unknown one: the Windows default 1252.
        QByteArray Data = ReadFixture(QStringLiteral("cp1252.dbf"));
        // Byte 29 is patched in a copy of the bytes; each pass opens them with an empty memo
        // buffer, and the given name serves as the file name in any error.
        for (const char Driver : {'\x00', '\x3F'}) {
            Data[29] = Driver;
            TDbfFile F;
            F.OpenData(Data, QByteArray(), QStringLiteral("NOLD.DBF"));
            QCOMPARE(F.CodePage(), 1252);
            // Value(0, 0) reads record 0, column 0 straight from TDbfFile without a TTable; the
            // euro sign tells 1252 apart from a Latin-1 reading.
            QCOMPARE(F.Value(0, 0).toString(), QStringLiteral("Café naïve €5"));
        }
    }

    void emptyTables_data()
    {
        QTest::addColumn<QString>("Table");
        QTest::newRow("no records") << "empty.dbf";
        // alldel.dbf has records, but every one is flagged deleted, so it must behave exactly like
        // a table with none.
        QTest::newRow("only deleted records") << "alldel.dbf";
    }

    void emptyTables()
    {
        QFETCH(QString, Table);
        TTable T;
        T.SetDatabaseName(QStringLiteral(FOLIO_TEST_DATA));
        T.SetTableName(Table);
        T.Open();
        // Open succeeds and the table is active even with no record to show.
        QVERIFY(T.Active());
        QVERIFY(T.Eof());
        QVERIFY(T.Bof());
        QCOMPARE(T.RecordCount(), 0);
        QVERIFY(T.FieldCount() > 0);
        // Fields exist and read as empty and null with no current record, rather than raising.
        QCOMPARE(T.Fields(0)->AsString(), QString());
        QVERIFY(T.Fields(0)->IsNull());
        // Next and Prior on an empty table do not raise, and Eof stays true after them.
        T.Next();
        T.Prior();
        QVERIFY(T.Eof());
        T.First();
        QVERIFY(T.Eof());
    }

    // Files broken in one place each: every one fails with an error naming the file and the fault.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("Data");
        QTest::addColumn<QByteArray>("Memo");
        QTest::addColumn<QString>("Message");
        // Every broken row starts from the same good table and memo; Patch works on a copy of
        // Good, so each row differs from it in one place only.
        const QByteArray Good = ReadFixture(QStringLiteral("db3types.dbf"));
        const QByteArray Memo = ReadFixture(QStringLiteral("db3types.dbt"));
        auto Patch = [&](int At, const QByteArray& Bytes) {
            QByteArray D = Good;
            D.replace(At, Bytes.size(), Bytes);
            return D;
        };
        // Header length and record length are 16-bit little-endian numbers at bytes 8–9 and 10–11;
        // the quint8 casts keep a byte of 128 or more from sign-extending.
        const int HeaderLength = quint8(Good[8]) | (quint8(Good[9]) << 8);
        const int RecordLength = quint8(Good[10]) | (quint8(Good[11]) << 8);
        QTest::newRow("empty file") << QByteArray() << Memo << "truncated header";
        QTest::newRow("truncated header") << Good.left(20) << Memo << "truncated header";
        // 70 bytes is the 32-byte header plus 38 bytes, which ends inside the second 32-byte field
        // descriptor; like a file shorter than the header, this counts as a truncated header.
        QTest::newRow("cut inside the field list") << Good.left(70) << Memo << "truncated header";
        QTest::newRow("unknown version") << Patch(0, "\x42") << Memo << "unknown version byte 0x42";
        // A version byte of 4 gets its own message naming the format instead of the generic
        // unknown-version one.
        QTest::newRow("dBase 7") << Patch(0, "\x04") << Memo << "dBase 7";
        // 0xFFFF as the header length is more bytes than the whole file holds.
        QTest::newRow("header longer than file") << Patch(8, "\xff\xff") << Memo << "exceeds the file size";
        // Header length 64 ends right after the first field descriptor (32 + 32), where the
        // six-field fixture has its second descriptor instead of the end marker.
        QTest::newRow("no end marker") << Patch(8, QByteArray("\x40\x00", 2)) << Memo << "no end marker";
        QTest::newRow("record length too long")
            << Patch(10, QByteArray(1, char(RecordLength + 1))) << Memo << "record length";
        QTest::newRow("record length too short")
            << Patch(10, QByteArray(1, char(RecordLength - 5))) << Memo << "record length";
        QTest::newRow("more records than data")
            << Patch(4, QByteArray("\x00\x10\x00\x00", 4)) << Memo << "truncated file";
        // A count of 0xFFFFFFFF is refused with its own record-count message rather than as a
        // truncated file.
        QTest::newRow("huge record count") << Patch(4, "\xff\xff\xff\xff") << Memo << "record count";
        // Field descriptors are 32 bytes each from byte 32, and byte 11 of a descriptor is its
        // type letter; this changes the first field's type.
        QTest::newRow("unknown type") << Patch(32 + 11, "Q") << Memo << "unknown type 'Q'";
        // Byte 16 of the fourth descriptor (index 3, BORN) is its length; a date column cannot be
        // 3 long.
        QTest::newRow("date of length 3") << Patch(32 + 3 * 32 + 16, "\x03") << Memo << "type D has length 3";
        // The good table with an empty memo buffer: its memo column has no file to point into.
        QTest::newRow("missing memo file") << Good << QByteArray() << "memo file not found";
        // Record 1, NOTES column: the last 10 bytes of the record.
        const int NotesAt = HeaderLength + RecordLength - 10;
        QTest::newRow("memo pointer past the memo file")
            << Patch(NotesAt, "     99999") << Memo << "memo block 99999 lies outside";
        QTest::newRow("memo pointer not a number")
            << Patch(NotesAt, "    12x456") << Memo << "invalid memo pointer";
        QTest::newRow("number with letters")
            << Patch(HeaderLength + 11, "  12a.00") << Memo << "invalid number";
        QTest::newRow("number spelled nan")
            << Patch(HeaderLength + 11, "     nan") << Memo << "invalid number";
        QTest::newRow("impossible date")
            << Patch(HeaderLength + 1 + 10 + 8 + 5, "19981340") << Memo << "invalid date";
        QTest::newRow("logical byte")
            << Patch(HeaderLength + 1 + 10 + 8 + 5 + 8, "X") << Memo << "invalid logical";
    }

    void badInput()
    {
        QFETCH(QByteArray, Data);
        QFETCH(QByteArray, Memo);
        QFETCH(QString, Message);
        TDbfFile F;
        try {
            // OpenData raises header faults and ReadAll raises value faults; both must carry the
            // name passed here.
            F.OpenData(Data, Memo, QStringLiteral("BROKEN.DBF"));
            ReadAll(F);
            if (!Message.isEmpty())
                QFAIL("no error raised");
        } catch (const EPlatformError& E) {
            QCOMPARE(E.FileName(), QStringLiteral("BROKEN.DBF"));
            // The reason is matched as a substring, and on failure the full message is printed.
            QVERIFY2(E.Reason().contains(Message), qPrintable(E.Message()));
        }
    }

    void tableErrorsNameTheFile()
    {
        QTemporaryDir Dir;
        // The table is copied under an upper-case name but opened by a lower-case one, so the
        // directory lookup ignores case and the error names the file as found on disk.
        QVERIFY(QFile::copy(Fixture(QStringLiteral("db3types.dbf")),
                            Dir.filePath(QStringLiteral("DB3TYPES.DBF"))));
        TTable T;
        T.SetName(QStringLiteral("Table1"));
        T.SetDatabaseName(Dir.path());
        // A memo table without its memo file.
        T.SetTableName(QStringLiteral("db3types.dbf"));
        try {
            T.Open();
            QFAIL("opened without its memo file");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.FileName().endsWith(QLatin1String("DB3TYPES.DBF")), qPrintable(E.Message()));
            // The memo name in the reason follows the found table name: DB3TYPES.DBT.
            QVERIFY2(E.Reason().contains(QLatin1String("DB3TYPES.DBT not found")), qPrintable(E.Message()));
        }
        // A failed Open leaves the table inactive, so it can be opened again below.
        QVERIFY(!T.Active());
        // The memo file found whatever its letter case.
        QVERIFY(QFile::copy(Fixture(QStringLiteral("db3types.dbt")),
                            Dir.filePath(QStringLiteral("Db3Types.dbt"))));
        // The memo copied as Db3Types.dbt is now found, although its case matches neither the
        // table name nor the name in the earlier message.
        T.Open();
        QCOMPARE(T.Fields(5)->AsString(), QStringLiteral("first line\r\nsecond line"));
        T.Close();
        // A missing file and a missing directory.
        T.SetTableName(QStringLiteral("NOPE.DBF"));
        try {
            T.Open();
            QFAIL("opened a missing file");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.FileName().endsWith(QLatin1String("NOPE.DBF")), qPrintable(E.Message()));
            QVERIFY2(E.Reason().contains(QLatin1String("not found")), qPrintable(E.Message()));
        }
        // A directory that does not exist gives a different reason from a missing file.
        T.SetDatabaseName(Dir.filePath(QStringLiteral("nodir")));
        try {
            T.Open();
            QFAIL("opened in a missing directory");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Reason().contains(QLatin1String("does not exist")), qPrintable(E.Message()));
        }
    }

    // The writer's files read back through the reader, and the writer refuses what would be cut.
    void writerRoundTrip()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("OUT.DBF"));
        {
            // Each column is name, type letter, width and decimals; the texts are encoded in code
            // page 936, which the writer also records in the header.
            TDbfWriter W(Path,
                         {{QStringLiteral("MARK"), 'C', 20, 0},
                          {QStringLiteral("MONEY"), 'N', 12, 2},
                          {QStringLiteral("DAY"), 'D', 8, 0},
                          {QStringLiteral("OK"), 'L', 1, 0}},
                         936);
            W.Append({QStringLiteral("支付办公用品费"), 1234.5, QDate(1998, 3, 2), true});
            // The second argument true writes the record flagged deleted, and each QVariant() is
            // written blank.
            W.Append({QStringLiteral("x"), -0.004, QVariant(), QVariant()}, true);
            W.Append({QVariant(), -12.25, QDate(2001, 1, 1), false});
            QVERIFY_THROWS_EXCEPTION(
                EPlatformError, W.Append({QStringLiteral("一二三四五六七八九十一"), 1, QVariant(), true}));
            // 1e12 with two decimals needs 16 characters, more than MONEY's width of 12.
            QVERIFY_THROWS_EXCEPTION(EPlatformError, W.Append({QStringLiteral("a"), 1e12, QVariant(), true}));
            QVERIFY_THROWS_EXCEPTION(EPlatformError,
                                     W.Append({QStringLiteral("ü\U0001F600"), 1, QVariant(), true}));
            // The writer is closed inside its own scope before the file is read back.
            W.Close();
        }
        TDbfFile F;
        F.Open(Path);
        QCOMPARE(F.Version(), quint8(0x03));
        // LanguageDriver exposes the raw header byte that the writer stored for code page 936.
        QCOMPARE(F.LanguageDriver(), quint8(0x7A));
        // Three physical records, one of them deleted: the refused appends left nothing behind.
        QCOMPARE(F.PhysicalRecordCount(), 3);
        QCOMPARE(F.LiveRecordCount(), 2);
        QVERIFY(F.IsDeleted(1));
        QCOMPARE(F.Value(0, 0).toString(), QStringLiteral("支付办公用品费"));
        // RecordData gives the raw record; offset 21 skips the deletion flag and the 20-byte MARK,
        // reaching MONEY right-aligned with two decimals.
        QCOMPARE(QByteArray(F.RecordData(0) + 21, 12), QByteArray("     1234.50"));
        // -0.004 rounds to zero at two decimals and is written as 0.00 without a minus sign.
        QCOMPARE(QByteArray(F.RecordData(1) + 21, 12), QByteArray("        0.00"));
        QCOMPARE(F.Value(2, 1).toDouble(), -12.25);
        QCOMPARE(F.Value(0, 2).toDate(), QDate(1998, 3, 2));
        QCOMPARE(F.Value(0, 3).toBool(), true);
        // A blank logical and a blank text both read back as null.
        QVERIFY(F.Value(1, 3).isNull());
        QVERIFY(F.Value(2, 0).isNull());
    }

    // A table read from a file and the same bytes read from memory: the memo layout is decided alike, and
    // the values are the same.
    void fileAndBytesReadAlike_data()
    {
        QTest::addColumn<QString>("Table");
        QTest::addColumn<QString>("Memo");
        QTest::newRow("dBase III .dbt") << "db3types.dbf"
                                        << "db3types.dbt";
        QTest::newRow("dBase IV .dbt blocks") << "db4memo.dbf"
                                              << "db4memo.dbt";
        QTest::newRow("FoxPro 2 .fpt") << "fp2memo.dbf"
                                       << "fp2memo.fpt";
        QTest::newRow("Visual FoxPro .fpt") << "vfptypes.dbf"
                                            << "vfptypes.fpt";
    }
    void fileAndBytesReadAlike()
    {
        QFETCH(QString, Table);
        QFETCH(QString, Memo);
        TDbfFile FromFile;
        // Open finds the memo file next to the table by itself; OpenData is handed the memo bytes,
        // and the table name only serves error messages.
        FromFile.Open(Fixture(Table));
        TDbfFile FromBytes;
        FromBytes.OpenData(ReadFixture(Table), ReadFixture(Memo), Table);
        QCOMPARE(FromBytes.PhysicalRecordCount(), FromFile.PhysicalRecordCount());
        for (int R = 0; R < FromFile.PhysicalRecordCount(); ++R)
            for (int C = 0; C < FromFile.Columns().size(); ++C)
                QCOMPARE(FromBytes.Value(R, C), FromFile.Value(R, C));
    }

    // Only regular files are read: a directory, FIFO, device or socket as the table or the memo file is
    // refused at once (a FIFO without a writer would block, a device never ends).
    void onlyRegularFiles_data()
    {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<bool>("AsMemo");
        // Each of the four kinds is tried both as the table and as the memo file, giving eight
        // rows.
        for (const char* Kind : {"directory", "fifo", "device", "socket"}) {
            QTest::addRow("%s as the table", Kind) << QString::fromLatin1(Kind) << false;
            QTest::addRow("%s as the memo file", Kind) << QString::fromLatin1(Kind) << true;
        }
    }
    void onlyRegularFiles()
    {
        QFETCH(QString, Kind);
        QFETCH(bool, AsMemo);
        QTemporaryDir Dir;
        const QString Table = Dir.filePath(QStringLiteral("DB3TYPES.DBF"));
        // For memo rows the real table is copied in and only the .DBT path becomes the special
        // file; for table rows the table path itself does.
        const QString Target = AsMemo ? Dir.filePath(QStringLiteral("DB3TYPES.DBT")) : Table;
        if (AsMemo)
            QVERIFY(QFile::copy(Fixture(QStringLiteral("db3types.dbf")), Table));
        if (Kind == QLatin1String("directory"))
            QVERIFY(QDir().mkdir(Target));
        else if (Kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(Target).constData(), 0600), 0);
        else if (Kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), Target));
        else
            QVERIFY(ListeningSocket(Target));
        TDbfFile F;
        try {
            F.Open(Table);
            QFAIL("opened");
        } catch (const EPlatformError& E) {
            // The error names the offending path, which is the memo file in memo rows, and the
            // reason is exactly this text.
            QCOMPARE(E.FileName(), Target);
            QCOMPARE(E.Reason(), QStringLiteral("is not a regular file"));
        }
        // F stays closed after the refusal.
        QVERIFY(!F.IsOpen());
    }

    // A table or memo file that another program truncates while it is read gives an error naming the file,
    // not a crash: here a separate process cuts the file after the first records were read.
    void truncatedWhileRead_data()
    {
        QTest::addColumn<bool>("CutMemo");
        QTest::newRow("table cut") << false;
        QTest::newRow("memo file cut") << true;
    }
    void truncatedWhileRead()
    {
        QFETCH(bool, CutMemo);
        QTemporaryDir Dir;
        QString Table = Dir.filePath(QStringLiteral("BIG.DBF"));
        QString Cut = Table;
        qint64 CutTo = 0;
        int Column = 0;
        if (CutMemo) {
            Table = Dir.filePath(QStringLiteral("DB3TYPES.DBF"));
            Cut = Dir.filePath(QStringLiteral("DB3TYPES.DBT"));
            QVERIFY(QFile::copy(Fixture(QStringLiteral("db3types.dbf")), Table));
            QVERIFY(QFile::copy(Fixture(QStringLiteral("db3types.dbt")), Cut));
            CutTo = 1100; // the first memo stays, the long one of the last record goes
            // Column 5 is NOTES, so each read in this row goes to the memo file.
            Column = 5;
        } else {
            // One N column of width 9 and one C column of width 22, plus the deletion flag, give
            // 32-byte records; 100000 of them make about 3.2 MB.
            TDbfWriter W(Table, {{QStringLiteral("N"), 'N', 9, 0}, {QStringLiteral("T"), 'C', 22, 0}});
            for (int I = 0; I < 100000; ++I) // several reading windows
                W.Append({I, QStringLiteral("record %1").arg(I)});
            W.Close();
            // Cutting to 1000 bytes keeps the header and only the first few records.
            CutTo = 1000;
        }
        TDbfFile F;
        F.Open(Table);
        (void)F.Value(0, Column);
        QProcess Truncate;
        // The cut is made by a separate truncate process, which shortens the file on disk while F
        // still has it open.
        Truncate.start(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(CutTo), Cut});
        QVERIFY(Truncate.waitForFinished(10000));
        QCOMPARE(Truncate.exitCode(), 0);
        try {
            // The loop must reach a record past the cut; reading them all without an error fails
            // the test.
            for (int R = 0; R < F.PhysicalRecordCount(); ++R)
                (void)F.Value(R, Column);
            QFAIL("read the whole file after it was cut");
        } catch (const EPlatformError& E) {
            // Both rows expect the table's path as the file name, including the one where the memo
            // file was cut.
            QCOMPARE(E.FileName(), Table);
            QVERIFY2(E.Reason().contains(QLatin1String("shrank while it was read")), qPrintable(E.Message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbf)
#include "test_dbf.moc"
