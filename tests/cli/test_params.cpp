// folio render and export with --param: values for a definition's query parameters and report variables.
#include "support_cli.h"
#include "support_shop.h"

#include <QTemporaryDir>

// Every test shares FDir, whose shop definition and data are made once in initTestCase;
// exportTakesParameters copies shop.db out of it, and the kinds test writes its own definition
// into it.
class TestParams : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Path of the definition test::MakeShop returned; every render row runs it.
    QString FDef;

private Q_SLOTS:
    void initTestCase()
    {
        // Checked first, since MakeShop writes into FDir's path.
        QVERIFY(FDir.isValid());
        FDef = test::MakeShop(FDir.path());
    }

    // Each row: the --param words, the exit code, and what standard error starts with (for a build: the
    // pages made, which tell which customer's rows the query read).
    void renderTakesParameters_data()
    {
        QTest::addColumn<QStringList>("Params");
        QTest::addColumn<int>("Exit");
        QTest::addColumn<QString>("Err");
        // Pages(1) gives "N pages to" with N taken from test::ShopPages(1), so a row passes only
        // when the query read that customer's rows.
        const auto Pages = [](int Customer) {
            return QStringLiteral("%1 pages to").arg(test::ShopPages(Customer));
        };
        QTest::newRow("the customer reaches the query (1)") << QStringList{"CUSTOMER=1"} << 0 << Pages(1);
        QTest::newRow("the customer reaches the query (4)") << QStringList{"CUSTOMER=4"} << 0 << Pages(4);
        QTest::newRow("names match without regard to case") << QStringList{"customer=2"} << 0 << Pages(2);
        // Both words reach the program in this order; the row expects customer 3's page count, so
        // the later value is the one used.
        QTest::newRow("the last of two values wins")
            << QStringList{"CUSTOMER=1", "CUSTOMER=3"} << 0 << Pages(3);
        // The build must still come out at customer 1's pages when SUFFIX is given as text.
        QTest::newRow("a variable only expressions read takes text")
            << QStringList{"CUSTOMER=1", "SUFFIX=!"} << 0 << Pages(1);
        QTest::newRow("a whole-number variable refuses text")
            << QStringList{"CUSTOMER=abc"} << 2
            << "folio render: parameter CUSTOMER wants a whole number, not 'abc'";
        // The whole value is refused rather than read up to the first non-digit, so nothing after
        // "1" can reach the query.
        QTest::newRow("a whole-number variable refuses SQL")
            << QStringList{"CUSTOMER=1 OR 1=1"} << 2
            << "folio render: parameter CUSTOMER wants a whole number, not '1 OR 1=1'";
        // 4294967296 is 2 to the 32nd, far above 2147483647, the largest value the message allows.
        QTest::newRow("a whole-number variable refuses numbers beyond 32 bits")
            << QStringList{"CUSTOMER=4294967296"} << 2
            << "folio render: parameter CUSTOMER wants a whole number from -2147483648 to 2147483647, not "
               "'4294967296'";
        // One letter short of CUSTOMER; the message names both what was looked for and the names
        // the definition takes.
        QTest::newRow("an unknown name is named with the names the definition takes")
            << QStringList{"CUSTOMR=1"} << 2
            << "folio render: unknown parameter CUSTOMR: the definition has no query parameter :CUSTOMR and "
               "no report variable CUSTOMR (it takes CUSTOMER, GREETING)";
        QTest::newRow("a variable the run sets is refused")
            << QStringList{"PAGENUMBER=3"} << 2
            << "folio render: parameter PAGENUMBER: the report sets PAGENUMBER itself while it runs";
        QTest::newRow("a word without a name is refused")
            << QStringList{"=3"} << 2
            << "folio render: --param wants NAME=VALUE with a name of letters, digits and _, not '=3'";
        QTest::newRow("a word without a value is refused")
            << QStringList{"CUSTOMER"} << 2
            << "folio render: --param wants NAME=VALUE with a name of letters, digits and _, not 'CUSTOMER'";
        // 256 characters, one more than the 255 a report variable holds.
        QTest::newRow("a text variable holds at most 255 characters")
            << QStringList{"CUSTOMER=1", "GREETING=" + QString(256, QLatin1Char('x'))} << 2
            << "folio render: parameter GREETING: a report variable holds at most 255 characters, the value "
               "has 256";
    }
    void renderTakesParameters()
    {
        QFETCH(QStringList, Params);
        QFETCH(int, Exit);
        QFETCH(QString, Err);
        // Removed first, so the check at the end sees only what this row's run wrote.
        const QString Out = FDir.filePath(QStringLiteral("r.qrp"));
        QFile::remove(Out);
        QStringList Args{QStringLiteral("render"), FDef, QStringLiteral("--data"), FDir.path(),
                         QStringLiteral("-o"),     Out};
        // Each word goes behind its own --param in row order, which is what lets the last-of-two
        // row test which value wins.
        for (const QString& P : Params)
            Args << QStringLiteral("--param") << P;
        FOLIO_RUN(R, Args);
        // Compared before the exit code, so a failing row shows the whole standard error.
        QVERIFY2(R.Err.startsWith(Err), qPrintable(R.Err));
        QCOMPARE(R.ExitCode, Exit);
        // A refused value builds nothing.
        QCOMPARE(QFile::exists(Out), Exit == 0);
    }

    // export takes the same values; text variables print what was given, quotes and all, and a text value
    // reaches the query as a bound value, never as SQL.
    void exportTakesParameters_data()
    {
        // Where is the condition MakeShop writes into the definition's query; Rows is how many
        // times "row " occurs in the exported text.
        QTest::addColumn<QByteArray>("Where");
        QTest::addColumn<QStringList>("Params");
        QTest::addColumn<QString>("Title");
        QTest::addColumn<int>("Rows");
        // The title joins GREETING, quotes included, with the customer number and SUFFIX.
        QTest::newRow("variables print as given")
            << QByteArray("customer = :CUSTOMER")
            << QStringList{"CUSTOMER=2", "GREETING=Hi 'there'", "SUFFIX=."} << "Hi 'there' customer 2." << 80;
        // An empty SUFFIX adds nothing after the number; the name matches exactly one row.
        QTest::newRow("an untyped text parameter matches its row")
            << QByteArray("name = :WHO") << QStringList{"WHO=row 7 of 3", "SUFFIX="} << "Dear customer 0"
            << 1;
        // Had the value been pasted into the SQL, name = 'x' OR '1'='1' would be true for every
        // row; bound as a value it matches no name, so 0 rows.
        QTest::newRow("an untyped text parameter is bound, not pasted")
            << QByteArray("name = :WHO") << QStringList{"WHO=x' OR '1'='1", "SUFFIX="} << "Dear customer 0"
            << 0;
    }
    // Each row gets its own folder with a copy of shop.db, so a definition with a different WHERE
    // does not replace FDef for the other tests.
    void exportTakesParameters()
    {
        QFETCH(QByteArray, Where);
        QFETCH(QStringList, Params);
        QFETCH(QString, Title);
        QFETCH(int, Rows);
        QTemporaryDir Dir;
        QVERIFY(
            QFile::copy(FDir.filePath(QStringLiteral("shop.db")), Dir.filePath(QStringLiteral("shop.db"))));
        const QString Def = test::MakeShop(Dir.path(), Where);
        const QString Out = Dir.filePath(QStringLiteral("r.txt"));
        QStringList Args{QStringLiteral("export"), Def, QStringLiteral("--data"), Dir.path(),
                         QStringLiteral("-o"),     Out};
        for (const QString& P : Params)
            Args << QStringLiteral("--param") << P;
        FOLIO_RUN(R, Args);
        // QVERIFY2 rather than QCOMPARE, so that a failure prints standard error.
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
        QFile F(Out);
        QVERIFY(F.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(F.readAll());
        // The first line of the export is the title.
        QCOMPARE(Text.section(QLatin1Char('\n'), 0, 0), Title);
        QCOMPARE(Text.count(QStringLiteral("row ")), Rows);
    }
    // A report variable takes the kind of the value it is stored with: a number, true or false.
    void variablesAreTypedByTheirStoredValue_data()
    {
        QTest::addColumn<QStringList>("Params");
        QTest::addColumn<QString>("Said"); // the report's first line, or the error
        // With no parameters the stored 0.5 and True give STR(0.5 * 2) = "1" and "yes".
        QTest::newRow("stored values print without parameters") << QStringList{} << "1 yes";
        // 2.25 * 2 = 4.5, and false selects "no".
        QTest::newRow("a number and a truth value") << QStringList{"RATE=2.25", "FLAG=false"} << "4.5 no";
        // 3 * 2 = 6, and the word yes is taken as true.
        QTest::newRow("a whole number is a number too") << QStringList{"RATE=3", "FLAG=yes"} << "6 yes";
        QTest::newRow("a number variable refuses text")
            << QStringList{"RATE=x"} << "folio export: parameter RATE wants a number, not 'x'";
        QTest::newRow("a truth variable refuses other words")
            << QStringList{"FLAG=maybe"} << "folio export: parameter FLAG wants true or false, not 'maybe'";
    }
    // Functions.Strings and Functions.DATA pair by position: RATE is stored as '0.5' and FLAG as
    // 'True', and those stored values give each variable its kind. Doubled quotes inside the
    // Expression string stand for single quotes.
    void variablesAreTypedByTheirStoredValue()
    {
        QFETCH(QStringList, Params);
        QFETCH(QString, Said);
        const QString Def = FDir.filePath(QStringLiteral("kinds.qrd"));
        QFile F(Def);
        // Truncate rewrites the definition for every row.
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write("object R: TQRReport\n"
                "  Page.Values = (100 2970 100 2100 100 100 0)\n"
                "  Functions.Strings = (\n"
                "    'RATE'\n"
                "    'FLAG')\n"
                "  Functions.DATA = (\n"
                "    '0.5'\n"
                "    'True')\n"
                "  object TitleBand: TQRBand\n"
                "    Size.Values = (100 1900)\n"
                "    BandType = rbTitle\n"
                "    object Title: TQRExpr\n"
                "      Size.Values = (50 0 10 1500)\n"
                "      Expression = 'STR(RATE * 2) + '' '' + IF(FLAG, ''yes'', ''no'')'\n"
                "    end\n"
                "  end\n"
                "end\n");
        F.close();
        const QString Out = FDir.filePath(QStringLiteral("kinds.txt"));
        // Removed so that a refused run leaves no file, and the error line is compared instead.
        QFile::remove(Out);
        // No --data: this definition has no query to feed.
        QStringList Args{QStringLiteral("export"), Def, QStringLiteral("-o"), Out};
        for (const QString& P : Params)
            Args << QStringLiteral("--param") << P;
        FOLIO_RUN(R, Args);
        QFile Text(Out);
        // An error row has no output file to open, so the first line of standard error is compared
        // instead.
        const QString First = Text.open(QIODevice::ReadOnly) ? QString::fromUtf8(Text.readLine()).trimmed()
                                                             : R.Err.section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(First, Said);
        // Rows whose Said starts with "folio" are errors and must end with exit code 2; the others
        // with 0.
        QCOMPARE(R.ExitCode, Said.startsWith(QLatin1String("folio")) ? 2 : 0);
    }
};
QTEST_GUILESS_MAIN(TestParams)
#include "test_params.moc"
