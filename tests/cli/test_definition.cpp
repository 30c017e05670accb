// folio definition check / print, run as a program.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestDefinitionCommand : public QObject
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

    struct TRun
    {
        int Exit;
        QString Out, Err;
    };
    static TRun Run(const QStringList& Args)
    {
        QProcess P;
        P.start(QStringLiteral(FOLIO_CLI), Args);
        if (!P.waitForFinished(60000))
            qFatal("folio did not finish");
        return {P.exitCode(), QString::fromUtf8(P.readAllStandardOutput()),
                QString::fromUtf8(P.readAllStandardError())};
    }

    static const QByteArray Form;

private Q_SLOTS:
    void checkPrintsTheTree()
    {
        const TRun R = Run(
            {QStringLiteral("definition"), QStringLiteral("check"), Write(QStringLiteral("ok.qrd"), Form)});
        QCOMPARE(R.Exit, 0);
        QCOMPARE(R.Out, QStringLiteral("Form2: TForm2\n"));
    }

    void printWritesTheSameText()
    {
        const TRun R = Run(
            {QStringLiteral("definition"), QStringLiteral("print"), Write(QStringLiteral("ok.qrd"), Form)});
        QCOMPARE(R.Exit, 0);
        QCOMPARE(R.Out.toUtf8(), Form);
    }

    void faults_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Exit");
        QTest::addColumn<QString>("Error");
        const QString Bad =
            Write(QStringLiteral("bad.qrd"), "object Form2: TForm2\n  object X: TFoo\n  end\nend\n");
        QTest::newRow("unknown class") << QStringList({"definition", "check", Bad}) << 1
                                       << "folio: " + Bad + ":2:13: unknown class 'TFoo'\n";
        const QString Missing = FDir.filePath(QStringLiteral("missing.qrd"));
        QTest::newRow("missing file") << QStringList({"definition", "check", Missing}) << 1
                                      << "folio: " + Missing + ": No such file or directory\n";
        QTest::newRow("no file named")
            << QStringList({"definition", "check"}) << 2 << "usage: folio definition check FILE\n";
    }
    void faults()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, Exit);
        QFETCH(QString, Error);
        const TRun R = Run(Args);
        QCOMPARE(R.Exit, Exit);
        QVERIFY(R.Out.isEmpty());
        QCOMPARE(R.Err, Error);
    }
};

const QByteArray TestDefinitionCommand::Form = "object Form2: TForm2\n"
                                               "  Left = 196\n"
                                               "  Top = 127\n"
                                               "  Width = 928\n"
                                               "  Height = 480\n"
                                               "  Caption = 'Form2'\n"
                                               "  Color = clBtnFace\n"
                                               "  Font.Charset = DEFAULT_CHARSET\n"
                                               "  Font.Color = clWindowText\n"
                                               "  Font.Height = -11\n"
                                               "  Font.Name = 'MS Sans Serif'\n"
                                               "  Font.Style = []\n"
                                               "  Scaled = False\n"
                                               "  PixelsPerInch = 96\n"
                                               "end\n";

QTEST_GUILESS_MAIN(TestDefinitionCommand)
#include "test_definition.moc"
