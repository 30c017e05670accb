// folio export and folio search as programs: formats, page ranges, the search's lines, errors without
// partial output, and no progress bar when not on a terminal.
#include "platform/graphics/metafilecanvas.h"
#include "printer/pagelist.h"
#include "printer/stream.h"
#include "support_cli.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;

namespace {

// Builds one page picture with each line of text at x 76, from y 76 down in steps of 30 (the
// second line at y 106). Close ends the drawing before the picture is returned.
TMetafile Page(const QStringList& Lines)
{
    TMetafile Picture;
    Picture.SetWidth(794);
    Picture.SetHeight(1123);
    TMetafileCanvas Canvas(&Picture);
    Canvas.Font()->SetName(QStringLiteral("Arial"));
    for (int I = 0; I < Lines.size(); ++I)
        Canvas.TextOut(76, 76 + 30 * I, Lines[I]);
    Canvas.Close();
    return Picture;
}

} // namespace

class TestExportCli : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // The saved four-page report made in initTestCase, read by most tests here.
    QString FReport;

    // A path inside the test's temporary folder.
    QString Path(const QString& Name) const { return FDir.filePath(Name); }

private Q_SLOTS:
    void initTestCase()
    {
        // Pages 1 and 3 print the word total, in capitals and with a capital initial.
        FReport = Path(QStringLiteral("report.qrp"));
        // The list writes pages to a stream of its own. WriteHeader comes after the fourth page
        // and before SaveAsFile. The export rows and the --pages errors below count on these four
        // pages.
        TQRPageList List;
        List.SetPageStream(std::make_unique<TQRStream>());
        List.AppendPage(Page({QStringLiteral("TEST1"), QStringLiteral("GRAND TOTAL 10")}));
        List.AppendPage(Page({QStringLiteral("TEST1"), QStringLiteral("row two")}));
        List.AppendPage(Page({QStringLiteral("TEST1"), QStringLiteral("Total 呼叫表一")}));
        List.AppendPage(Page({QStringLiteral("TEST1"), QStringLiteral("row four")}));
        List.WriteHeader();
        List.SaveAsFile(FReport);
    }

    void SearchListsMatchingPagesAsThePreviewDoes_data()
    {
        // As grep, the exit code says whether anything matched.
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<QString>("Out");
        QTest::addColumn<int>("Exit");
        // With case folded, "total" finds the capitals of page 1 and the capital initial of page
        // 3.
        QTest::newRow("case folded") << QStringList{QStringLiteral("total")}
                                     << QStringLiteral("Page 1\nPage 3\n") << 0;
        // --match-case leaves only page 3's "Total".
        QTest::newRow("match case") << QStringList{QStringLiteral("Total"), QStringLiteral("--match-case")}
                                    << QStringLiteral("Page 3\n") << 0;
        // A CJK substring in the middle of page 3's line is found too.
        QTest::newRow("Chinese") << QStringList{QStringLiteral("叫表")} << QStringLiteral("Page 3\n") << 0;
        QTest::newRow("nothing") << QStringList{QStringLiteral("absent")}
                                 << QStringLiteral("No matching text\n") << 1;
        // An empty search text matches nothing and exits 1, as an absent text does.
        QTest::newRow("empty text") << QStringList{QString()} << QStringLiteral("No matching text\n") << 1;
    }
    void SearchListsMatchingPagesAsThePreviewDoes()
    {
        QFETCH(QStringList, Args);
        QFETCH(QString, Out);
        QFETCH(int, Exit);
        FOLIO_RUN(R, QStringList{QStringLiteral("search"), FReport} + Args);
        QCOMPARE(R.ExitCode, Exit);
        QCOMPARE(R.Out, Out);
        QCOMPARE(R.Err, QString()); // no progress bar when standard error is not a terminal
    }

    // Args are extra options, Output is the -o name, and Files are what must exist afterwards.
    void ExportWritesEachFormat_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<QString>("Output");
        QTest::addColumn<QStringList>("Files");
        // What the export says it wrote, on standard error (DIR the folder of the files).
        QTest::addColumn<QString>("Said");
        // The format is chosen by the .pdf extension.
        QTest::newRow("pdf from the extension")
            << QStringList{} << QStringLiteral("out.pdf") << QStringList{QStringLiteral("out.pdf")}
            << QStringLiteral("4 pages to DIR/out.pdf\n");
        // --format asks for text while the file name ends in .text.
        QTest::newRow("text by --format")
            << QStringList{QStringLiteral("--format"), QStringLiteral("txt")} << QStringLiteral("out.text")
            << QStringList{QStringLiteral("out.text")} << QStringLiteral("4 pages to DIR/out.text\n");
        // PNG writes one file per page, named by the page's number in the report. Pages 2-3 give
        // img-2.png and img-3.png, and page 4 alone gives one-4.png with the singular "page".
        QTest::newRow("png pages 2 to 3")
            << QStringList{QStringLiteral("--pages"), QStringLiteral("2-3"), QStringLiteral("--dpi"),
                           QStringLiteral("48")}
            << QStringLiteral("img.png")
            << QStringList{QStringLiteral("img-2.png"), QStringLiteral("img-3.png")}
            << QStringLiteral("2 pages to DIR/img-2.png .. DIR/img-3.png\n");
        QTest::newRow("one png page")
            << QStringList{QStringLiteral("--pages"), QStringLiteral("4")} << QStringLiteral("one.png")
            << QStringList{QStringLiteral("one-4.png")} << QStringLiteral("1 page to DIR/one-4.png\n");
    }
    void ExportWritesEachFormat()
    {
        QFETCH(QStringList, Args);
        QFETCH(QString, Output);
        QFETCH(QStringList, Files);
        QFETCH(QString, Said);
        FOLIO_RUN(R,
                  QStringList{QStringLiteral("export"), FReport, QStringLiteral("-o"), Path(Output)} + Args);
        // DIR stands for the temporary folder, whose path is unknown when the rows are written.
        QCOMPARE(R.Err, QString(Said).replace(QStringLiteral("DIR"), FDir.path()));
        QCOMPARE(R.Out, QString());
        QCOMPARE(R.ExitCode, 0);
        // size() is 0 for a missing file, so this checks both that the file exists and that it is
        // not empty.
        for (const QString& F : Files)
            QVERIFY2(QFileInfo(Path(F)).size() > 0, qPrintable(F));
    }

    void TextExportOfAPageRange()
    {
        const QString Out = Path(QStringLiteral("range.txt"));
        // Pages come out in the order asked, page 3 before page 1, with a form feed between them.
        FOLIO_RUN(R, {QStringLiteral("export"), FReport, QStringLiteral("-o"), Out, QStringLiteral("--pages"),
                      QStringLiteral("3,1")});
        QCOMPARE(R.ExitCode, 0);
        QFile F(Out);
        QVERIFY(F.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(F.readAll()),
                 QStringLiteral("TEST1\nTotal 呼叫表一\n\fTEST1\nGRAND TOTAL 10\n"));
    }

    void ErrorsExitNonZeroAndLeaveNoOutput_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Exit");
        QTest::addColumn<QString>("Message");
        // Rows name files by placeholder words; the test maps them to real paths in its folder.
        const QString Out = QStringLiteral("OUT");
        QTest::newRow("missing input")
            << QStringList{QStringLiteral("export"), QStringLiteral("MISSING"), QStringLiteral("-o"), Out}
            << 1 << QStringLiteral("file not found");
        QTest::newRow("input not a report")
            << QStringList{QStringLiteral("export"), QStringLiteral("NOTREPORT"), QStringLiteral("-o"), Out}
            << 1 << QStringLiteral("notreport.qrp is not a saved report file (no report header)");
        // Exit 2 for ranges the report cannot meet: 3-9 asks past page 4, and 5-2 runs backwards.
        QTest::newRow("pages beyond the report")
            << QStringList{QStringLiteral("export"),  QStringLiteral("REPORT"), QStringLiteral("-o"), Out,
                           QStringLiteral("--pages"), QStringLiteral("3-9")}
            << 2 << QStringLiteral("has 4 page(s)");
        QTest::newRow("malformed pages")
            << QStringList{QStringLiteral("export"),  QStringLiteral("REPORT"), QStringLiteral("-o"), Out,
                           QStringLiteral("--pages"), QStringLiteral("5-2")}
            << 2 << QStringLiteral("--pages wants");
        QTest::newRow("unknown format")
            << QStringList{QStringLiteral("export"),   QStringLiteral("REPORT"), QStringLiteral("-o"), Out,
                           QStringLiteral("--format"), QStringLiteral("doc")}
            << 2 << QStringLiteral("unknown format 'doc'");
        QTest::newRow("bad resolution")
            << QStringList{QStringLiteral("export"), QStringLiteral("REPORT"), QStringLiteral("-o"), Out,
                           QStringLiteral("--dpi"),  QStringLiteral("0")}
            << 2 << QStringLiteral("--dpi wants");
        QTest::newRow("no output") << QStringList{QStringLiteral("export"), QStringLiteral("REPORT")} << 2
                                   << QStringLiteral("-o OUTPUT");
        // A --data that names no existing folder is refused with exit 1.
        QTest::newRow("definition whose tables are missing")
            << QStringList{QStringLiteral("export"), QStringLiteral("DEFINITION"), QStringLiteral("-o"), Out,
                           QStringLiteral("--data"), QStringLiteral("MISSING")}
            << 1 << QStringLiteral("--data names no folder");
        // The sample data exists here; what is missing is the output folder, and the error names
        // its path.
        QTest::newRow("definition into a missing folder")
            << QStringList{QStringLiteral("export"), QStringLiteral("DEFINITION2"),
                           QStringLiteral("-o"),     QStringLiteral("NOWHERE"),
                           QStringLiteral("--data"), QStringLiteral("SAMPLEDATA")}
            << 1 << QStringLiteral("no/such/folder");
        // search gives the same message for a missing file.
        QTest::newRow("search a missing file")
            << QStringList{QStringLiteral("search"), QStringLiteral("MISSING"), QStringLiteral("x")} << 1
            << QStringLiteral("file not found");
    }
    void ErrorsExitNonZeroAndLeaveNoOutput()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, Exit);
        QFETCH(QString, Message);
        const QString Out = Path(QStringLiteral("failed.pdf"));
        {
            QFile Junk(Path(QStringLiteral("notreport.qrp")));
            QVERIFY(Junk.open(QIODevice::WriteOnly));
            Junk.write(QByteArray(400, 'x'));
        }
        // QFETCH gives a local copy, so its items can be replaced in place.
        for (QString& A : Args) {
            if (A == QLatin1String("OUT"))
                A = Out;
            else if (A == QLatin1String("MISSING"))
                A = Path(QStringLiteral("missing.qrp"));
            else if (A == QLatin1String("NOTREPORT"))
                A = Path(QStringLiteral("notreport.qrp"));
            else if (A == QLatin1String("REPORT"))
                A = FReport;
            else if (A == QLatin1String("DEFINITION"))
                A = QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report1.qrd");
            else if (A == QLatin1String("DEFINITION2"))
                A = QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report2.qrd");
            else if (A == QLatin1String("SAMPLEDATA"))
                A = QStringLiteral(FOLIO_SAMPLE_DATA_DIR);
            else if (A == QLatin1String("NOWHERE"))
                A = Path(QStringLiteral("no/such/folder/out.pdf"));
        }
        FOLIO_RUN(R, Args);
        QCOMPARE(R.ExitCode, Exit);
        QVERIFY2(R.Err.contains(Message), qPrintable(R.Err));
        QCOMPARE(R.Out, QString());
        // No row may leave failed.pdf behind, not even a partly written one.
        QVERIFY(!QFile::exists(Out));
    }

    // A definition is built first, over the tables of --data: report 2 lists PNO under its heading, 25 rows a
    // page.
    void DefinitionIsBuiltThenExported()
    {
        const QString Out = Path(QStringLiteral("report2.txt"));
        // report2 is built over the sample tables, then written as text.
        FOLIO_RUN(R, {QStringLiteral("export"), QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report2.qrd"),
                      QStringLiteral("-o"), Out, QStringLiteral("--data"),
                      QStringLiteral(FOLIO_SAMPLE_DATA_DIR)});
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
        QFile F(Out);
        QVERIFY(F.open(QIODevice::ReadOnly));
        // Pages are split at form feeds.
        const QStringList Pages = QString::fromUtf8(F.readAll()).split(QLatin1Char('\f'));
        QCOMPARE(Pages.size(), 2); // the sample SSJ.DBF has 30 records
        const QStringList First = Pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // 26 lines: the heading TEST2 and 25 rows, P98001 to P98025. The second page then starts
        // with P98026, the 26th record, and holds the last 5.
        QCOMPARE(First.size(), 26);
        QCOMPARE(First[0], QStringLiteral("TEST2"));
        QCOMPARE(First[1], QStringLiteral("P98001"));
        QCOMPARE(Pages[1].split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(1), QStringLiteral("P98026"));
    }

    // A definition's PDF is written while the report is built, from the pages as they are made; it must be
    // the file its saved pages give, byte for byte (report 1 takes the CJK face for its remarks).
    void PdfOfADefinitionIsThePdfOfItsSavedPages_data()
    {
        QTest::addColumn<QString>("Definition");
        QTest::newRow("report 1, Chinese remarks") << QStringLiteral("report1");
        QTest::newRow("report 2, two pages of rows") << QStringLiteral("report2");
    }
    void PdfOfADefinitionIsThePdfOfItsSavedPages()
    {
        QFETCH(QString, Definition);
        const QString Qrd =
            QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/") + Definition + QStringLiteral(".qrd");
        const QString Data = QStringLiteral(FOLIO_SAMPLE_DATA_DIR);
        const QString Stem = QStringLiteral("same-") + Definition;
        const QString Saved = Path(Stem + QStringLiteral(".qrp"));
        const QString Built = Path(Stem + QStringLiteral("-built.pdf"));
        const QString Stored = Path(Stem + QStringLiteral("-stored.pdf"));
        // render saves the built pages as a report file. Exporting from the definition and from
        // that file must then give the same PDF.
        FOLIO_RUN(Render, {QStringLiteral("render"), Qrd, QStringLiteral("--data"), Data,
                           QStringLiteral("-o"), Saved});
        QVERIFY2(Render.ExitCode == 0, qPrintable(Render.Err));
        FOLIO_RUN(FromDefinition, {QStringLiteral("export"), Qrd, QStringLiteral("--data"), Data,
                                   QStringLiteral("-o"), Built});
        QVERIFY2(FromDefinition.ExitCode == 0, qPrintable(FromDefinition.Err));
        // The summary line ends with " pages to " and the output path.
        QVERIFY2(FromDefinition.Err.endsWith(QStringLiteral(" pages to ") + Built + QLatin1Char('\n')),
                 qPrintable(FromDefinition.Err));
        FOLIO_RUN(FromFile, {QStringLiteral("export"), Saved, QStringLiteral("-o"), Stored});
        QVERIFY2(FromFile.ExitCode == 0, qPrintable(FromFile.Err));
        QFile A(Built), B(Stored);
        QVERIFY(A.open(QIODevice::ReadOnly) && B.open(QIODevice::ReadOnly));
        const QByteArray BuiltBytes = A.readAll();
        QVERIFY(BuiltBytes.startsWith("%PDF-1.4"));
        // Byte-equal PDFs. After this, the files of this stem must be exactly three: the .qrp and
        // the two PDFs.
        QVERIFY(BuiltBytes == B.readAll());
        // Nothing but the PDF is left in the folder: no temporary file of the writer.
        QCOMPARE(QDir(FDir.path()).entryList({Stem + QStringLiteral("*")}, QDir::Files).size(), 3);
    }

    // CSV holds the detail rows of a definition's run, one cell per text of the detail band; report 1's
    // remarks are Chinese in the GBK table and must come out intact in UTF-8.
    void CsvHoldsTheDetailRowsOfARun_data()
    {
        QTest::addColumn<QString>("Definition");
        QTest::addColumn<int>("Rows");
        QTest::addColumn<QString>("First");
        QTest::addColumn<QString>("Last");
        // Report 1 gives 60 rows and report 2 gives 30, each with its first and last cell.
        QTest::newRow("report 1, Chinese remarks")
            << QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report1.qrd") << 60
            << QStringLiteral("发放职工工资") << QStringLiteral("支付银行手续费");
        QTest::newRow("report 2, item numbers") << QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report2.qrd")
                                                << 30 << QStringLiteral("P98001") << QStringLiteral("P98030");
    }
    void CsvHoldsTheDetailRowsOfARun()
    {
        QFETCH(QString, Definition);
        QFETCH(int, Rows);
        QFETCH(QString, First);
        QFETCH(QString, Last);
        const QString Out = Path(QStringLiteral("rows.csv"));
        FOLIO_RUN(R, {QStringLiteral("export"), Definition, QStringLiteral("--data"),
                      QStringLiteral(FOLIO_SAMPLE_DATA_DIR), QStringLiteral("-o"), Out});
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
        // For CSV the summary counts rows, not pages.
        QCOMPARE(R.Err, QStringLiteral("%1 rows to %2\n").arg(Rows).arg(Out));
        QFile F(Out);
        QVERIFY(F.open(QIODevice::ReadOnly));
        const QByteArray Bytes = F.readAll();
        // Every line ends with CRLF, the last one included.
        QVERIFY(Bytes.endsWith("\r\n"));
        // SkipEmptyParts drops the empty piece after the final CRLF. Each line equals a single
        // cell's text here, so each row holds one cell.
        const QStringList Lines = QString::fromUtf8(Bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(Lines.size(), Rows);
        QCOMPARE(Lines.first(), First);
        QCOMPARE(Lines.last(), Last);
    }

    // CSV needs one detail band of a definition: a saved report file, a report without a detail band or
    // with two fail with a message and leave no file.
    void CsvRefusesWhatIsNotOneTable_data()
    {
        QTest::addColumn<QString>("Input");
        QTest::addColumn<QString>("Message");
        QTest::newRow("saved report file")
            << QStringLiteral("REPORT") << QStringLiteral("needs the report definition");
        QTest::newRow("no detail band") << QStringLiteral("NONE") << QStringLiteral("the report has none");
        QTest::newRow("two detail bands") << QStringLiteral("TWO") << QStringLiteral("the report has 2");
    }
    void CsvRefusesWhatIsNotOneTable()
    {
        QFETCH(QString, Input);
        QFETCH(QString, Message);
        QFile Source(QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report2.qrd"));
        QVERIFY(Source.open(QIODevice::ReadOnly));
        QString Text = QString::fromUtf8(Source.readAll());
        // The detail band's first line in report2.qrd. At > 0 proves it is present and not at the
        // very start.
        const QString Band = QStringLiteral("    object DetailBand1: TQRBand");
        const qsizetype At = Text.indexOf(Band);
        QVERIFY(At > 0);
        // A saved report file goes in unchanged and must be refused.
        if (Input == QLatin1String("REPORT"))
            Input = FReport;
        else {
            // With its band type changed to summary, the definition has no detail band. Otherwise
            // the copy runs from the band's first line up to and including the newline before the
            // last "  end" line, and is inserted ahead of the original.
            if (Input == QLatin1String("NONE"))
                Text.replace(QStringLiteral("BandType = rbDetail"), QStringLiteral("BandType = rbSummary"));
            else // a copy of the detail band under another name, its text renamed too
                Text.insert(At, Text.mid(At, Text.lastIndexOf(QStringLiteral("\n  end\n")) - At + 1)
                                    .replace(QStringLiteral("DetailBand1"), QStringLiteral("DetailBand2"))
                                    .replace(QStringLiteral("QRDBText1"), QStringLiteral("QRDBText2")));
            // The changed definition goes to NONE.qrd or TWO.qrd in the test folder. The QFile
            // closes at the end of the block, before the run.
            Input = Path(Input + QStringLiteral(".qrd"));
            QFile Def(Input);
            QVERIFY(Def.open(QIODevice::WriteOnly));
            Def.write(Text.toUtf8());
        }
        const QString Out = Path(QStringLiteral("refused.csv"));
        FOLIO_RUN(R, {QStringLiteral("export"), Input, QStringLiteral("--data"),
                      QStringLiteral(FOLIO_SAMPLE_DATA_DIR), QStringLiteral("-o"), Out});
        // Exit 1, with a message that names the input file.
        QCOMPARE(R.ExitCode, 1);
        QVERIFY2(R.Err.contains(Message), qPrintable(R.Err));
        QVERIFY2(R.Err.contains(Input), qPrintable(R.Err));
        QVERIFY(!QFile::exists(Out));
        // No file starting with "refused" remains, temporary ones included.
        QVERIFY(QDir(FDir.path()).entryList({QStringLiteral("refused*")}).isEmpty());
    }

    // On a terminal (script(1) gives the tool one) a long export and search draw a bar with pages done and
    // pages per second and clear it at the end; piped, the same commands print no bar (checked above).
    void LongCommandsShowProgressOnATerminal_data()
    {
        QTest::addColumn<QString>("Command");
        QTest::addColumn<int>("Exit");
        // export exits 0. search finds nothing and exits 1, as grep does.
        QTest::newRow("export") << QStringLiteral("export REPORT -o OUT") << 0;
        QTest::newRow("search") << QStringLiteral("search REPORT absent") << 1;
    }
    void LongCommandsShowProgressOnATerminal()
    {
        // Command is a template; REPORT and OUT become paths below.
        QFETCH(QString, Command);
        QFETCH(int, Exit);
        // Enough pages that both commands outlast the bar's first tenth of a second on an idle machine.
        constexpr int LongPages = 8000;
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        // The first row makes the long report and the second row reuses it.
        const QString Report = Path(QStringLiteral("long.qrp"));
        if (!QFile::exists(Report)) {
            TQRPageList List;
            List.SetPageStream(std::make_unique<TQRStream>());
            QStringList Lines;
            for (int I = 0; I < 40; ++I)
                Lines << QStringLiteral("line %1 of a long page").arg(I);
            const TMetafile Long = Page(Lines);
            // 8000 copies of one 40-line page.
            for (int N = 0; N < LongPages; ++N)
                List.AppendPage(Long);
            List.WriteHeader();
            List.SaveAsFile(Report);
        }
        // replace returns the string itself, so the two calls chain on Command.
        Command.replace(QStringLiteral("REPORT"), Report)
            .replace(QStringLiteral("OUT"), Path(QStringLiteral("long.pdf")));
        QProcess P;
        // script -q runs quietly, -e passes on the command's exit code, and -c runs the command
        // line on a pseudo-terminal. The typescript goes to /dev/null, and what the terminal
        // showed comes on script's standard output.
        P.start(QStringLiteral("script"), {QStringLiteral("-qec"), QStringLiteral(FOLIO_CLI " ") + Command,
                                           QStringLiteral("/dev/null")});
        QVERIFY(P.waitForFinished(120000));
        QCOMPARE(P.exitCode(), Exit);
        const QString Tty = QString::fromUtf8(P.readAllStandardOutput());
        // A bar is a carriage return, then '#' for pages done and '.' for pages left inside
        // brackets, then the pages done out of 8000, two spaces and the rate.
        const QRegularExpression Bar(
            QStringLiteral("\\r\\[#*\\.*\\] \\d+/%1 pages  \\d+ pages/s").arg(LongPages));
        QVERIFY2(Bar.match(Tty).hasMatch(), qPrintable(Tty.left(300)));
        QVERIFY2(Tty.contains(QStringLiteral("\r\033[K")), "the bar is cleared at the end");
        // What the command says last starts on the line the bar has left clean.
        const QString Last = Exit == 0 ? QStringLiteral("pages to ") : QStringLiteral("No matching text");
        // Last is the start of export's closing line or of search's no-match line; it must come
        // after the last clear of the bar.
        QVERIFY2(Tty.lastIndexOf(QStringLiteral("\r\033[K")) < Tty.indexOf(Last), qPrintable(Tty.right(300)));
    }

    void PngExportIntoAMissingFolderLeavesNoImages()
    {
        // The .png extension selects PNG. The first image, x-1.png, cannot be made in a missing
        // folder; the error must name it, and no x-* file may be left behind.
        FOLIO_RUN(
            R, {QStringLiteral("export"), FReport, QStringLiteral("-o"), Path(QStringLiteral("none/x.png"))});
        QCOMPARE(R.ExitCode, 1);
        QVERIFY2(R.Err.contains(QStringLiteral("x-1.png")), qPrintable(R.Err));
        QVERIFY(QDir(FDir.path()).entryList({QStringLiteral("x-*")}).isEmpty());
    }
};

QTEST_MAIN(TestExportCli)
#include "test_export.moc"
