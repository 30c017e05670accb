// folio render and folio definition paint, run as a program.
#include "platform/data/dbfwriter.h"
#include "support_cli.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

class TestRenderCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString Write(const QString& Name, const QByteArray& Text)
    {
        QFile F(FDir.filePath(Name));
        if (!F.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(F.fileName()));
        F.write(Text);
        return F.fileName();
    }

    // A report over the table T.DBF (or another) of the data directory: 60-native detail rows.
    static QByteArray Definition(const QByteArray& Extra = {}, const QByteArray& Table = "T.DBF")
    {
        return "object Report1: TQRReport\n"
               "  DataSet = Table1\n"
               "  Page.Values = (100 2970 100 2100 100 100 0)\n"
               "  Page.PaperSize = A4\n" +
               Extra +
               "  object Table1: TTable\n"
               "    TableName = '" +
               Table +
               "'\n"
               "  end\n"
               "  object DetailBand1: TQRBand\n"
               "    Size.Values = (60 1900)\n"
               "    BandType = rbDetail\n"
               "    object Box: TQRShape\n"
               "      Size.Values = (40 0 10 500)\n"
               "    end\n"
               "  end\n"
               "end\n";
    }

private Q_SLOTS:
    void initTestCase()
    {
        folio::TDbfWriter W(FDir.filePath(QStringLiteral("T.DBF")), {{QStringLiteral("N"), 'N', 6, 0}});
        for (int I = 1; I <= 100; ++I)
            W.Append({I});
        W.Close();
    }

    // 100 rows of 60 from 100 with 2770 to fill: 46 a page, so 3 pages.
    void renderSavesTheReportFile()
    {
        const QString Def = Write(QStringLiteral("r.qrd"), Definition());
        const QString Out = FDir.filePath(QStringLiteral("r.QRP"));
        FOLIO_RUN(R, {QStringLiteral("render"), Def, QStringLiteral("--data"), FDir.path(),
                      QStringLiteral("-o"), Out});
        QCOMPARE(R.ExitCode, 0);
        // Said on standard error, so that standard output stays clean; no progress bar off a terminal.
        QCOMPARE(R.Err, QStringLiteral("3 pages to %1\n").arg(Out));
        QCOMPARE(R.Out, QString());
        // The saved file loads back with its three pages.
        FOLIO_RUN(Info, {QStringLiteral("info"), Out});
        QCOMPARE(Info.ExitCode, 0);
        QVERIFY2(Info.Out.contains(QLatin1String("3")), qPrintable(Info.Out));
    }

    // Definitions whose bands cannot fit the page as designed still render, with every row on a page, and
    // the tool says which band did not fit; the page store leaves nothing in the temporary folder.
    void renderOfBandsThatCannotFit_data()
    {
        QTest::addColumn<QByteArray>("Bands");
        QTest::addColumn<QString>("Warning");
        QTest::addColumn<int>("Pages");
        QTest::newRow("page header and footer together taller than the page")
            << QByteArray("  object PageHeader: TQRBand\n    Size.Values = (1500 1900)\n    BandType = "
                          "rbPageHeader\n  end\n"
                          "  object PageFooter: TQRBand\n    Size.Values = (1500 1900)\n    BandType = "
                          "rbPageFooter\n  end\n")
            << "band DetailBand1 (Detail)" << 100;
        QTest::newRow("summary taller than the page")
            << QByteArray("  object Summary: TQRBand\n    Size.Values = (4000 1900)\n    BandType = "
                          "rbSummary\n  end\n")
            << "band Summary (Summary)" << 4;
    }
    void renderOfBandsThatCannotFit()
    {
        QFETCH(QByteArray, Bands);
        QFETCH(QString, Warning);
        QFETCH(int, Pages);
        const QString Def = Write(QStringLiteral("cut.qrd"), Definition(Bands));
        const QString Out = FDir.filePath(QStringLiteral("cut.QRP"));
        QTemporaryDir Tmp;
        const QByteArray KeptTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", Tmp.path().toLocal8Bit());
        FOLIO_RUN(R, {QStringLiteral("render"), Def, QStringLiteral("--data"), FDir.path(),
                      QStringLiteral("-o"), Out});
        qputenv("TMPDIR", KeptTmp);
        QCOMPARE(R.ExitCode, 0);
        QCOMPARE(R.Out, QString());
        QVERIFY2(R.Err.contains(Def + QStringLiteral(": warning: ") + Warning), qPrintable(R.Err));
        QVERIFY2(R.Err.endsWith(QStringLiteral("%1 pages to %2\n").arg(Pages).arg(Out)), qPrintable(R.Err));
        QCOMPARE(QDir(Tmp.path()).entryList(QDir::Files), QStringList());
    }

    // A barcode whose values the symbology refuses: the report still renders, the reason is printed on the
    // page, and the tool warns for the first values and then once that there were more.
    void renderWarnsOfRefusedBarcodes()
    {
        const QByteArray Barcode = "  object CodeBand: TQRBand\n"
                                   "    Size.Values = (300 1900)\n"
                                   "    BandType = rbTitle\n"
                                   "    object Code: TQRBarcode\n"
                                   "      Size.Values = (250 0 0 1000)\n"
                                   "      Symbology = EAN13\n"
                                   "      Text = '12AB'\n"
                                   "    end\n"
                                   "  end\n";
        const QString Def = Write(QStringLiteral("barcode.qrd"), Definition(Barcode));
        const QString Out = FDir.filePath(QStringLiteral("barcode.QRP"));
        FOLIO_RUN(R, {QStringLiteral("render"), Def, QStringLiteral("--data"), FDir.path(),
                      QStringLiteral("-o"), Out});
        QCOMPARE(R.ExitCode, 0);
        QVERIFY2(R.Err.contains(
                     Def + QStringLiteral(": warning: Code: EAN13 cannot encode \"12AB\": EAN13 takes 12 "
                                          "digits, or 13 with the check digit\n")),
                 qPrintable(R.Err));
        QVERIFY2(R.Err.endsWith(QStringLiteral("3 pages to %1\n").arg(Out)), qPrintable(R.Err));
    }

    // On a terminal (script(1) gives the tool one) a long build draws a bar with the share done, the pages
    // made and pages per second, and clears it at the end.
    void renderShowsProgressOnATerminal()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        // Enough rows that the build outlasts the bar's first tenth of a second on a fast machine, many
        // times over (a release build makes 30,000 rows in less than that).
        constexpr int Rows = 200000;
        folio::TDbfWriter W(FDir.filePath(QStringLiteral("LONG.DBF")), {{QStringLiteral("N"), 'N', 6, 0}});
        for (int I = 1; I <= Rows; ++I)
            W.Append({I});
        W.Close();
        const QString Def = Write(QStringLiteral("long.qrd"), Definition({}, "LONG.DBF"));
        const QString Out = FDir.filePath(QStringLiteral("long.QRP"));
        QProcess P;
        P.start(QStringLiteral("script"), {QStringLiteral("-qec"),
                                           QStringLiteral("%1 render %2 --data %3 -o %4")
                                               .arg(QStringLiteral(FOLIO_CLI), Def, FDir.path(), Out),
                                           QStringLiteral("/dev/null")});
        QVERIFY(P.waitForFinished(300000));
        QCOMPARE(P.exitCode(), 0);
        const QString Tty = QString::fromUtf8(P.readAllStandardOutput());
        // 200,000 rows at 46 a page.
        QVERIFY2(Tty.contains(QStringLiteral("4348 pages")), qPrintable(Tty.right(200)));
        const QRegularExpression Bar(QStringLiteral("\\r\\[#*\\.*\\] \\d+ %  \\d+ pages  \\d+ pages/s"));
        QVERIFY2(Bar.match(Tty).hasMatch(), qPrintable(Tty.left(300)));
        QVERIFY2(Tty.contains(QStringLiteral("\r\033[K")), "the bar is cleared at the end");
        QVERIFY2(Tty.lastIndexOf(QStringLiteral("\r\033[K")) < Tty.indexOf(QStringLiteral("4348 pages to")),
                 "the bar is cleared before the final line");
    }

    void renderFailures_data()
    {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<QString>("Data"); // HERE: the tables' folder; NOWHERE: a missing one; empty: none
        QTest::addColumn<QString>("Message");
        QTest::newRow("no data folder there")
            << Definition() << QStringLiteral("NOWHERE") << QStringLiteral("--data names no folder");
        QTest::newRow("no report in the definition")
            << QByteArray("object T: TTable\nend\n") << QStringLiteral("HERE")
            << QStringLiteral("holds no report");
        QTest::newRow("a broken definition") << QByteArray("object R: TQRReport\n  Nonsense = 1\nend\n")
                                             << QStringLiteral("HERE") << QStringLiteral("Nonsense");
        // A definition made elsewhere names a folder this machine lacks: the message says how to go on.
        QTest::newRow("the stored table folder is missing and no --data")
            << Definition().replace("TableName = 'T.DBF'",
                                    "DatabaseName = 'd:\\user\\vemb\\98'\n    TableName = 'T.DBF'")
            << QString()
            << QStringLiteral(
                   "the table folder d:\\user\\vemb\\98 that the definition names for Table1 does not "
                   "exist here; give the folder of the tables with --data DIR");
    }
    void renderFailures()
    {
        QFETCH(QByteArray, Text);
        QFETCH(QString, Data);
        QFETCH(QString, Message);
        const QString Def = Write(QStringLiteral("bad.qrd"), Text);
        const QString Out = FDir.filePath(QStringLiteral("bad.QRP"));
        QStringList Args{QStringLiteral("render"), Def, QStringLiteral("-o"), Out};
        if (Data == QLatin1String("HERE"))
            Args << QStringLiteral("--data") << FDir.path();
        else if (Data == QLatin1String("NOWHERE"))
            Args << QStringLiteral("--data") << FDir.filePath(QStringLiteral("nowhere"));
        FOLIO_RUN(R, Args);
        QVERIFY(R.ExitCode != 0);
        QVERIFY2(R.Err.contains(Message), qPrintable(R.Err));
        QVERIFY(!QFile::exists(Out));
    }

    void paintDrawsTheDesignSurface_data()
    {
        QTest::addColumn<QString>("Zoom");
        QTest::addColumn<QSize>("Size");
        QTest::newRow("100 %: A4 at 96 dpi") << QString() << QSize(794, 1123);
        QTest::newRow("50 %") << QStringLiteral("50") << QSize(397, 561);
    }
    void paintDrawsTheDesignSurface()
    {
        QFETCH(QString, Zoom);
        QFETCH(QSize, Size);
        const QString Def = Write(QStringLiteral("p.qrd"), Definition());
        const QString Out = FDir.filePath(QStringLiteral("p.png"));
        QStringList Args{QStringLiteral("definition"), QStringLiteral("paint"), Def, QStringLiteral("-o"),
                         Out};
        if (!Zoom.isEmpty())
            Args << QStringLiteral("--zoom") << Zoom;
        FOLIO_RUN(R, Args);
        QCOMPARE(R.ExitCode, 0);
        const QImage Image(Out);
        QCOMPARE(Image.size(), Size);
        // The band sits at the top margin: its dotted outline darkens the row.
        const int Top = Zoom.isEmpty() ? 38 : 19;
        int Dark = 0;
        for (int X = Top; X < Size.width() - Top; ++X)
            Dark += qGray(Image.pixel(X, Top)) < 200;
        QVERIFY(Dark > 20);
    }

    void paintRejectsABadZoom()
    {
        const QString Def = Write(QStringLiteral("z.qrd"), Definition());
        FOLIO_RUN(R, {QStringLiteral("definition"), QStringLiteral("paint"), Def, QStringLiteral("-o"),
                      FDir.filePath(QStringLiteral("z.png")), QStringLiteral("--zoom"), QStringLiteral("0")});
        QCOMPARE(R.ExitCode, 2);
        QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("z.png"))));
    }
};

QTEST_MAIN(TestRenderCommand)
#include "test_render.moc"
