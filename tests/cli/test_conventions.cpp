// The tool's command-line conventions, the same for every command: help on standard output with exit 0,
// a wrong invocation named before the usage line with exit 2, failures on standard error with exit 1, and
// what a command wrote said on standard error. Each invocation runs without XDG_RUNTIME_DIR, as on a
// machine without a desktop login, and nothing may complain about it.
#include "support_cli.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct TRun
{
    bool Finished = false;
    int Exit = -1;
    QString Out, Err;
};

TRun RunWithoutRuntimeDir(const QStringList& Args)
{
    TRun R;
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    P.setProcessEnvironment(Env);
    P.start(QStringLiteral(FOLIO_CLI), Args);
    R.Finished = P.waitForFinished(120000) && P.exitStatus() == QProcess::NormalExit;
    if (!R.Finished) {
        P.kill();
        P.waitForFinished();
    }
    R.Exit = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

} // namespace

class TestConventions : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FReport; // report 1 saved with its sample tables

    QString Path(const QString& Name) const { return FDir.filePath(Name); }

    // The words of a row with its placeholders filled in: @REPORT, @DEF (report 1's definition), @DATA (its
    // sample tables), @TEXT (a text file), and @DIR/ for the temporary folder.
    QStringList Fill(QStringList Words) const
    {
        for (QString& W : Words)
            W = Fill(W);
        return Words;
    }
    QString Fill(QString W) const
    {
        W.replace(QStringLiteral("@REPORT"), FReport)
            .replace(QStringLiteral("@DEF"), QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report1.qrd"))
            .replace(QStringLiteral("@DATA"), QStringLiteral(FOLIO_SAMPLE_DATA_DIR))
            .replace(QStringLiteral("@TEXT"), Path(QStringLiteral("notes.txt")))
            .replace(QStringLiteral("@DIR/"), FDir.path() + QLatin1Char('/'));
        return W;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QFile Text(Path(QStringLiteral("notes.txt")));
        QVERIFY(Text.open(QIODevice::WriteOnly));
        Text.write("# Notes\n\nA text file that is neither a report, a definition nor a picture.\n");
        Text.close();
        FReport = Path(QStringLiteral("report1.QRP"));
        FOLIO_RUN(R, {QStringLiteral("render"), QStringLiteral(FOLIO_SOURCE_DIR "/src/reports/report1.qrd"),
                      QStringLiteral("--data"), QStringLiteral(FOLIO_SAMPLE_DATA_DIR), QStringLiteral("-o"),
                      FReport});
        QVERIFY2(R.ExitCode == 0, qPrintable(R.Err));
    }

    void Invocations_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Exit");
        QTest::addColumn<QString>("Stream"); // "out" or "err": where the first line is
        QTest::addColumn<QString>("FirstLine");

        auto Row = [](const char* Rule, const QStringList& Args, int Exit, const char* Stream,
                      const QString& First) {
            QTest::newRow(Rule) << Args << Exit << QString::fromLatin1(Stream) << First;
        };
        const QString Usage = QStringLiteral("usage: folio COMMAND [ARGS...]");
        const QString RenderUsage = QStringLiteral("usage: folio render DEFINITION [--data DIR] -o FILE.QRP");

        // Help goes to standard output and succeeds, however it is asked for.
        Row("help lists the commands", {"help"}, 0, "out", Usage);
        Row("--help lists the commands", {"--help"}, 0, "out", Usage);
        Row("help COMMAND shows its usage", {"help", "render"}, 0, "out", RenderUsage);
        Row("COMMAND --help shows its usage", {"render", "--help"}, 0, "out", RenderUsage);
        Row("--help is no unexpected argument", {"export", "--help"}, 0, "out",
            "usage: folio export INPUT -o OUTPUT [--format pdf|png|txt|csv] [--pages 3-5]");
        Row("-h after other words is help", {"search", "@REPORT", "-h"}, 0, "out",
            "usage: folio search FILE.QRP TEXT [--match-case]");
        Row("help of two words", {"help", "emf", "dump"}, 0, "out", "usage: folio emf dump FILE");
        Row("help of a group shows each of its commands", {"help", "definition"}, 0, "out",
            "usage: folio definition check FILE");
        Row("--version", {"--version"}, 0, "out", "folio " FOLIO_VERSION);

        // A wrong invocation says what is wrong first, then the usage; exit 2.
        Row("no command", {}, 2, "err", "folio: no command given");
        Row("missing output", {"render", "@DEF"}, 2, "err", "folio render: missing -o FILE.QRP");
        Row("missing input", {"export", "-o", "@DIR/x.pdf"}, 2, "err", "folio export: missing INPUT");
        Row("unknown option", {"render", "@DEF", "-o", "@DIR/x.QRP", "--bogus"}, 2, "err",
            "folio render: unknown option --bogus");
        Row("option without its value", {"export", "@REPORT", "-o"}, 2, "err",
            "folio export: -o needs a value (-o OUTPUT)");
        Row("a word too many", {"info", "@REPORT", "more"}, 2, "err",
            "folio info: unexpected argument 'more'");
        Row("a flag given a value", {"info", "--check=yes", "@REPORT"}, 2, "err",
            "folio info: --check takes no value");
        Row("a number out of range", {"export", "@REPORT", "-o", "@DIR/x.png", "--dpi", "0"}, 2, "err",
            "folio export: --dpi wants a whole number from 1 to 2400, not '0'");
        Row("unknown option before any command", {"--bogus"}, 2, "err", "folio: unknown option --bogus");

        // An unknown command names only the command, and the nearest one when it is a slip.
        Row("unknown command names the nearest", {"renderr", "@DEF", "-o", "x"}, 2, "err",
            "folio: unknown command 'renderr'; did you mean 'render'?");
        Row("unknown command far from any", {"frobnicate"}, 2, "err", "folio: unknown command 'frobnicate'");
        Row("unknown second word", {"emf", "dumpp", "x.emf"}, 2, "err",
            "folio: unknown command 'emf dumpp'; did you mean 'emf dump'?");
        Row("a group word alone", {"emf"}, 2, "err", "folio: 'emf' needs one of: dump, render");
        Row("help of an unknown command", {"help", "serch"}, 2, "err",
            "folio: unknown command 'serch'; did you mean 'search'?");

        // A file of another kind is named as such.
        const QString NoReport = QStringLiteral("folio: @TEXT is not a saved report file (no report header)");
        Row("info of a text file", {"info", "@TEXT"}, 1, "err", NoReport);
        Row("search of a text file", {"search", "@TEXT", "x"}, 1, "err", NoReport);
        Row("export of a text file", {"export", "@TEXT", "-o", "@DIR/x.pdf"}, 1, "err", NoReport);
        Row("render of a text file", {"render", "@TEXT", "-o", "@DIR/x.QRP"}, 1, "err",
            "folio: @TEXT is not a report definition (it does not start with 'object')");
        Row("definition check of a text file", {"definition", "check", "@TEXT"}, 1, "err",
            "folio: @TEXT is not a report definition (it does not start with 'object')");
        Row("emf dump of a text file", {"emf", "dump", "@TEXT"}, 1, "err",
            "folio: @TEXT is not an EMF picture (no EMF header)");

        // The shipped definitions name a table folder of the machine they were made on.
        Row("a missing stored table folder names --data", {"render", "@DEF", "-o", "@DIR/x.QRP"}, 1, "err",
            "folio: @DEF: the table folder d:\\user\\vemb\\98 that the definition names for Table1 does "
            "not exist here; give the folder of the tables with --data DIR");

        // What a command wrote is said on standard error, the same way for render and export.
        Row("render says what it wrote", {"render", "@DEF", "--data", "@DATA", "-o", "@DIR/again.QRP"}, 0,
            "err", "3 pages to @DIR/again.QRP");
        Row("export says what it wrote", {"export", "@REPORT", "-o", "@DIR/out.pdf"}, 0, "err",
            "3 pages to @DIR/out.pdf");
        Row("export of a definition says what it wrote",
            {"export", "@DEF", "--data", "@DATA", "-o", "@DIR/d.pdf"}, 0, "err", "3 pages to @DIR/d.pdf");

        // search exits as grep does.
        Row("search finding a page exits 0", {"search", "@REPORT", "TEST1"}, 0, "out", "Page 1");
        Row("search finding nothing exits 1", {"search", "@REPORT", "no such text"}, 1, "out",
            "No matching text");

        // The expression language writes strings in single quotes.
        Row("a double-quoted string is explained", {"eval", "\"abc\""}, 1, "err",
            "folio eval: strings are written in single quotes ('abc'), not in double quotes");
        Row("a single-quoted string", {"eval", "'abc'"}, 0, "out", "STRING abc");
        Row("a negative number is no option", {"eval", "-3+4"}, 0, "out", "INTEGER 1");
    }

    void Invocations()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, Exit);
        QFETCH(QString, Stream);
        QFETCH(QString, FirstLine);
        const TRun R = RunWithoutRuntimeDir(Fill(Args));
        QVERIFY2(R.Finished, qPrintable(R.Err));
        const QString& Text = Stream == QLatin1String("out") ? R.Out : R.Err;
        QCOMPARE(Text.section(QLatin1Char('\n'), 0, 0), Fill(FirstLine));
        QCOMPARE(R.Exit, Exit);
        // A wrong invocation shows the usage right after what is wrong; other output stays where it
        // belongs.
        if (Exit == 2 && !Args.isEmpty() && Args.first() != QLatin1String("--bogus"))
            QVERIFY2(R.Err.section(QLatin1Char('\n'), 1, 1).startsWith(QLatin1String("usage: folio")) ||
                         R.Err.section(QLatin1Char('\n'), 1, 1).startsWith(QLatin1String("see 'folio help")),
                     qPrintable(R.Err));
        if (Exit == 0 && Stream == QLatin1String("out"))
            QCOMPARE(R.Err, QString());
        // (eval prints the error value it computed, and explains it on standard error)
        if (Stream == QLatin1String("err") && Args.value(0) != QLatin1String("eval"))
            QCOMPARE(R.Out, QString());
        QVERIFY2(!R.Err.contains(QLatin1String("XDG_RUNTIME_DIR")), qPrintable(R.Err));
    }

    // Every command's help, and the list of commands, fit a terminal of 80 columns.
    void HelpFitsEightyColumns_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::newRow("folio help") << QStringList{QStringLiteral("help")};
        const TRun List = RunWithoutRuntimeDir({QStringLiteral("help")});
        // The command lines of the list: two blanks, the name, blanks, the summary.
        static const QRegularExpression Line(QStringLiteral("^  ([a-z]+(?: [a-z]+)?)  +\\S"));
        bool Any = false;
        for (const QString& L : List.Out.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch M = Line.match(L);
            if (!M.hasMatch() || M.captured(1).startsWith(QLatin1String("-")))
                continue;
            Any = true;
            const QString Name = M.captured(1);
            QTest::newRow(qPrintable(Name + QStringLiteral(" --help")))
                << (Name.split(QLatin1Char(' ')) << QStringLiteral("--help"));
        }
        QVERIFY2(Any, qPrintable(List.Out));
    }
    void HelpFitsEightyColumns()
    {
        QFETCH(QStringList, Args);
        const TRun R = RunWithoutRuntimeDir(Args);
        QCOMPARE(R.Exit, 0);
        QVERIFY(R.Out.startsWith(QLatin1String("usage: folio")));
        for (const QString& L : R.Out.split(QLatin1Char('\n')))
            QVERIFY2(L.size() <= 80, qPrintable(QStringLiteral("%1 columns: %2").arg(L.size()).arg(L)));
    }
};

QTEST_GUILESS_MAIN(TestConventions)
#include "test_conventions.moc"
