// The program's command line where there is no screen (no DISPLAY, no Wayland, no platform chosen): help
// and the version are answered, a wrong invocation is named, and starting it says why it cannot open its
// window instead of aborting.
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the arguments, the expected exit code, the stream whose first line is checked
    // ("out" or "err") and that exact line.
    void WithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Exit");
        QTest::addColumn<QString>("Stream"); // where the first line is: "out" or "err"
        QTest::addColumn<QString>("FirstLine");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("out")
                                << QStringLiteral("Usage: " FOLIO_APP " [options]");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << QStringLiteral("out")
                                   << QStringLiteral("folio-app " FOLIO_VERSION);
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("--bogus")} << 2 << QStringLiteral("err")
            << QStringLiteral("folio-app: Unknown option 'bogus'.");
        QTest::newRow("a word it does not take")
            << QStringList{QStringLiteral("report1.qrd")} << 2 << QStringLiteral("err")
            << QStringLiteral("folio-app: unexpected argument 'report1.qrd'");
        // With no arguments the program tries to open its window; only the first line of the
        // message is compared, so the text after "shows its" may change.
        QTest::newRow("starting it") << QStringList{} << 1 << QStringLiteral("err")
                                     << QStringLiteral(
                                            "folio-app: there is no display (DISPLAY is not set); the "
                                            "program shows its");
    }
    void WithoutADisplay()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, Exit);
        QFETCH(QString, Stream);
        QFETCH(QString, FirstLine);
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // Removing all three variables leaves the child without any display or chosen platform,
        // whatever the machine running the tests has.
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Env.remove(QString::fromLatin1(Name));
        P.setProcessEnvironment(Env);
        P.start(QStringLiteral(FOLIO_APP), Args);
        // A minute allows for a slow start; a process that hangs fails the test instead of
        // blocking it.
        QVERIFY(P.waitForFinished(60000));
        QCOMPARE(P.exitStatus(), QProcess::NormalExit);
        const QString Out = QString::fromUtf8(P.readAllStandardOutput());
        const QString Err = QString::fromUtf8(P.readAllStandardError());
        // The stream is cut at the first newline, so empty output gives an empty string and fails
        // the comparison.
        QCOMPARE((Stream == QLatin1String("out") ? Out : Err).section(QLatin1Char('\n'), 0, 0), FirstLine);
        QCOMPARE(P.exitCode(), Exit);
        // Help and version output must leave stderr empty and keep every line within 80
        // characters, except the usage line, which may run longer.
        if (Stream == QLatin1String("out")) {
            QCOMPARE(Err, QString());
            for (const QString& L : Out.split(QLatin1Char('\n')))
                QVERIFY2(L.size() <= 80 || L.startsWith(QLatin1String("Usage: ")), qPrintable(L));
        }
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so the test itself runs without a screen too.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
