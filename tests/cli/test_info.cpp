// folio info: the summary of a saved report file and the full check of its pages.
#include "support_cli.h"

#include <QtTest>

class TestInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Runs_data();
    void Runs();
};

void TestInfo::Runs_data()
{
    // Exit codes the rows use: 0 when the file reads (and checks) well, 1 when it cannot be read
    // or fails the check, 2 when the command line is wrong.
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<QStringList>("OutLines");
    QTest::addColumn<QString>("ErrPart");
    // FOLIO_TEST_DATA must be a string literal, since it joins "/" by literal concatenation inside
    // QStringLiteral; the file names below are appended to the result.
    const QString Data = QStringLiteral(FOLIO_TEST_DATA "/");
    // Each entry is compared with a whole output line, spaces included, so the column widths of
    // the three page-table rows count as much as their numbers.
    const QStringList ThreePages{QStringLiteral("Header length: 128"),
                                 QStringLiteral("Pages: 3"),
                                 QStringLiteral("Compression: off"),
                                 QStringLiteral("Created: 2024-03-05 14:30:00"),
                                 QStringLiteral("Paper: A4 portrait (same size: A4Small portrait)"),
                                 QStringLiteral("   1         128           1340"),
                                 QStringLiteral("   2        1480           1344"),
                                 QStringLiteral("   3        2836           1344")};
    QTest::newRow("summary") << QStringList{QStringLiteral("info"), Data + QStringLiteral("three-pages.QRP")}
                             << 0 << ThreePages << QString();
    // QStringList(ThreePages) makes a copy to append the check line to, so ThreePages stays as it
    // is for the rows that follow.
    QTest::newRow("check of a sound file")
        << QStringList{QStringLiteral("info"), QStringLiteral("--check"),
                       Data + QStringLiteral("three-pages.QRP")}
        << 0 << (QStringList(ThreePages) << QStringLiteral("Check: all 3 pages read back and played"))
        << QString();
    // Only these two lines are looked for; the rest of this file's summary is not checked.
    QTest::newRow("compressed landscape page")
        << QStringList{QStringLiteral("info"), QStringLiteral("--check"),
                       Data + QStringLiteral("landscape-compressed.QRP")}
        << 0
        << QStringList{QStringLiteral("Compression: on"),
                       QStringLiteral("Paper: A4 landscape (same size: A4Small landscape)")}
        << QString();
    // Loading reads only the last page; the damage on page 2 shows in the check.
    QTest::newRow("damaged page without check")
        << QStringList{QStringLiteral("info"), Data + QStringLiteral("damaged-page-2.QRP")} << 0
        << QStringList{QStringLiteral("Pages: 3")} << QString();
    // The summary line is still expected although the exit code is 1, so the summary has to be
    // printed before the check fails.
    QTest::newRow("damaged page with check")
        << QStringList{QStringLiteral("info"), QStringLiteral("--check"),
                       Data + QStringLiteral("damaged-page-2.QRP")}
        << 1 << QStringList{QStringLiteral("Pages: 3")}
        << QStringLiteral("damaged-page-2.QRP is not a valid report file: page 2: Metafile is not valid");
    QTest::newRow("missing file") << QStringList{QStringLiteral("info"), Data + QStringLiteral("nothing.QRP")}
                                  << 1 << QStringList{} << QStringLiteral("nothing.QRP: file not found");
    // Data, with its trailing slash, names the test data folder itself.
    QTest::newRow("a folder") << QStringList{QStringLiteral("info"), Data} << 1 << QStringList{}
                              << QStringLiteral("is not a regular file");
    QTest::newRow("no file named") << QStringList{QStringLiteral("info")} << 2 << QStringList{}
                                   << QStringLiteral("usage: folio info [--check] FILE.QRP");
}

// The order of the expected lines is not checked and extra output lines are allowed; an empty
// ErrPart leaves standard error unchecked.
void TestInfo::Runs()
{
    QFETCH(QStringList, Args);
    QFETCH(int, ExitCode);
    QFETCH(QStringList, OutLines);
    QFETCH(QString, ErrPart);
    // After FOLIO_RUN, R carries the run's Out, Err and ExitCode.
    FOLIO_RUN(R, Args);
    const QString& Out = R.Out;
    const QString& Err = R.Err;
    // The exit code is compared first, so a wrong code fails the row before the output is looked
    // at.
    QCOMPARE(R.ExitCode, ExitCode);
    // A trailing newline leaves an empty last entry, which no expected line equals, so it does no
    // harm.
    const QStringList Lines = Out.split(QLatin1Char('\n'));
    for (const QString& L : OutLines)
        QVERIFY2(Lines.contains(L), qPrintable(QStringLiteral("missing line '%1' in:\n%2").arg(L, Out)));
    if (!ErrPart.isEmpty())
        QVERIFY2(Err.contains(ErrPart), qPrintable(Err));
}

QTEST_GUILESS_MAIN(TestInfo)
#include "test_info.moc"
