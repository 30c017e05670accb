// folio dbf: the header and records of a table as text and as JSON, and its errors.
#include "support_cli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QString Fixture(const char* Name)
{
    return QStringLiteral(FOLIO_SOURCE_DIR "/tests/platform/data/") + QString::fromLatin1(Name);
}

} // namespace

class TestCliDbf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void json()
    {
        FOLIO_RUN(R, {QStringLiteral("dbf"), Fixture("db3types.dbf"), QStringLiteral("--json")});
        QCOMPARE(R.ExitCode, 0);
        QJsonParseError E;
        const QJsonObject Root = QJsonDocument::fromJson(R.Out.toUtf8(), &E).object();
        QCOMPARE(E.error, QJsonParseError::NoError);
        const QJsonArray Fields = Root.value(QStringLiteral("fields")).toArray();
        QCOMPARE(Fields.size(), 6);
        QCOMPARE(Fields[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("NAME"));
        QCOMPARE(Fields[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("C"));
        QCOMPARE(Fields[0].toObject().value(QStringLiteral("class")).toString(),
                 QStringLiteral("TStringField"));
        QCOMPARE(Fields[1].toObject().value(QStringLiteral("class")).toString(),
                 QStringLiteral("TFloatField"));
        QCOMPARE(Fields[5].toObject().value(QStringLiteral("class")).toString(),
                 QStringLiteral("TMemoField"));
        // The deleted record is left out; the memo keeps its line break.
        const QJsonArray Records = Root.value(QStringLiteral("records")).toArray();
        QCOMPARE(Records.size(), 4);
        QCOMPARE(Records[0].toArray()[0].toString(), QStringLiteral("Alice"));
        QCOMPARE(Records[0].toArray()[1].toString(), QStringLiteral("1234.5"));
        QCOMPARE(Records[0].toArray()[5].toString(), QStringLiteral("first line\r\nsecond line"));
        QCOMPARE(Records[1].toArray()[0].toString(), QStringLiteral("Bob"));
    }

    void textWithCodePage()
    {
        FOLIO_RUN(R, {QStringLiteral("dbf"), Fixture("cp936.dbf")});
        QCOMPARE(R.ExitCode, 0);
        QVERIFY2(R.Out.contains(QLatin1String("Code page:   936")), qPrintable(R.Out));
        QVERIFY(R.Out.contains(QLatin1String("TEXT        C(30)     TStringField")));
        QVERIFY(R.Out.contains(QStringLiteral("\n提取现金备用\n")));
        // Overridden code page, and a limit of one record.
        FOLIO_RUN(R2, {QStringLiteral("dbf"), Fixture("cp936.dbf"), QStringLiteral("--codepage"),
                       QStringLiteral("1252"), QStringLiteral("--limit"), QStringLiteral("1"),
                       QStringLiteral("--json")});
        QCOMPARE(R2.ExitCode, 0);
        const QJsonObject Root = QJsonDocument::fromJson(R2.Out.toUtf8()).object();
        QCOMPARE(Root.value(QStringLiteral("codepage")).toInt(), 1252);
        const QJsonArray Records = Root.value(QStringLiteral("records")).toArray();
        QCOMPARE(Records.size(), 1);
        QVERIFY(Records[0].toArray()[0].toString() != QStringLiteral("提取现金备用"));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<int>("Code");
        QTest::addColumn<QString>("Message");
        QTest::newRow("missing file") << QStringList{"/nonexistent/X.DBF"} << 1
                                      << "X.DBF: the database directory /nonexistent does not exist";
        QTest::newRow("missing file in a folder") << QStringList{QStringLiteral(FOLIO_SOURCE_DIR "/NOPE.DBF")}
                                                  << 1 << "NOPE.DBF: table file not found";
        QTest::newRow("not a table") << QStringList{QStringLiteral(FOLIO_SOURCE_DIR
                                                                   "/tests/platform/data/make_fixtures.py")}
                                     << 1 << "make_fixtures.py: ";
        QTest::newRow("no file") << QStringList{} << 2 << "usage: folio dbf";
        QTest::newRow("bad limit") << QStringList{Fixture("cp936.dbf"), "--limit", "x"} << 2
                                   << "--limit needs a number";
        QTest::newRow("unknown option")
            << QStringList{Fixture("cp936.dbf"), "--fast"} << 2 << "unexpected argument";
    }

    void errors()
    {
        QFETCH(QStringList, Args);
        QFETCH(int, Code);
        QFETCH(QString, Message);
        FOLIO_RUN(R, QStringList{QStringLiteral("dbf")} + Args);
        QCOMPARE(R.ExitCode, Code);
        QVERIFY2(R.Err.contains(Message), qPrintable(R.Err));
    }
};

QTEST_GUILESS_MAIN(TestCliDbf)
#include "test_dbf.moc"
