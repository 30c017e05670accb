// folio classes: the registry's classes with their properties; docs/classes.md is exactly its Markdown.
#include "support_cli.h"

#include <QFile>
#include <QtTest>

class TestClasses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The committed reference is regenerated from the registry and must not differ: a class, property or
    // default changed in the code without the reference is caught here.
    void referenceMatchesRegistry()
    {
        FOLIO_RUN(Run, {QStringLiteral("classes"), QStringLiteral("--markdown")});
        QCOMPARE(Run.ExitCode, 0);
        QFile Committed(QStringLiteral(FOLIO_SOURCE_DIR "/docs/classes.md"));
        QVERIFY2(Committed.open(QIODevice::ReadOnly), "docs/classes.md is missing");
        const QStringList Want = QString::fromUtf8(Committed.readAll()).split(QLatin1Char('\n'));
        const QStringList Got = Run.Out.split(QLatin1Char('\n'));
        for (int I = 0; I < std::min(Want.size(), Got.size()); ++I)
            if (Want[I] != Got[I])
                QFAIL(qPrintable(
                    QStringLiteral("docs/classes.md differs from 'folio classes --markdown' at line "
                                   "%1:\n  committed: %2\n  generated: %3\nregenerate it with "
                                   "'folio classes --markdown > docs/classes.md'")
                        .arg(I + 1)
                        .arg(Want[I], Got[I])));
        QCOMPARE(Got.size(), Want.size());
    }

    // What a reader of the list relies on, per kind of property: type, default and allowed values.
    void describesProperties_data()
    {
        QTest::addColumn<QString>("Line");
        QTest::newRow("an enumeration lists its keys and its default")
            << "  Alignment: TAlignment = taLeftJustify  [taLeftJustify, taRightJustify, taCenter]";
        QTest::newRow("a nested object's properties are listed under its name")
            << "  Frame.DrawTop: Boolean = False  [True, False]";
        QTest::newRow("a set names its members")
            << "  Font.Style: Set of TFontStyle = []  [fsBold, fsItalic, "
               "fsUnderline, fsStrikeOut]";
        QTest::newRow("an integer with names says which names")
            << "  Color: Integer = clWhite  [a number or a TColor name]";
        QTest::newRow("an event takes a handler's name")
            << "  OnPrint: Event handler  [the name of a handler]";
        QTest::newRow("a reference takes a component's name")
            << "  DataSet: Reference to TDataSet  [the name of a component]";
    }
    void describesProperties()
    {
        QFETCH(QString, Line);
        FOLIO_RUN(Run, {QStringLiteral("classes")});
        QCOMPARE(Run.ExitCode, 0);
        QVERIFY2(Run.Out.split(QLatin1Char('\n')).contains(Line), qPrintable(Run.Out.left(3000)));
    }

    void wrongInvocation()
    {
        FOLIO_RUN(Run, {QStringLiteral("classes"), QStringLiteral("--html")});
        QCOMPARE(Run.ExitCode, 2);
        QVERIFY2(Run.Err.contains(QLatin1String("unknown option --html")), qPrintable(Run.Err));
    }
};

QTEST_GUILESS_MAIN(TestClasses)
#include "test_classes.moc"
