// folio definition check / print, run as a program.
#include "support_cli.h"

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

    static const QByteArray Form;

private Q_SLOTS:
    void checkPrintsTheTree()
    {
        FOLIO_RUN(R, {QStringLiteral("definition"), QStringLiteral("check"),
                      Write(QStringLiteral("ok.qrd"), Form)});
        QCOMPARE(R.ExitCode, 0);
        QCOMPARE(R.Out, QStringLiteral("Form2: TForm2\n"));
    }

    void printWritesTheSameText()
    {
        FOLIO_RUN(R, {QStringLiteral("definition"), QStringLiteral("print"),
                      Write(QStringLiteral("ok.qrd"), Form)});
        QCOMPARE(R.ExitCode, 0);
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
        FOLIO_RUN(R, Args);
        QCOMPARE(R.ExitCode, Exit);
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
