// folio emf dump / render, run as a program.
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"
#include "support_cli.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace folio;

class TEmfCommandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dumpListsRecordsWithTexts();
    void renderWritesAScaledImage();
    void brokenPictureFailsBothCommands_data();
    void brokenPictureFailsBothCommands();

private:
    QTemporaryDir FDir;
    QString FPage;
};

void TEmfCommandTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    FPage = FDir.filePath(QStringLiteral("page.emf"));
    TMetafile M;
    M.SetWidth(200);
    M.SetHeight(100);
    {
        TMetafileCanvas C(&M);
        C.Font()->SetName(QStringLiteral("Arial"));
        C.TextOut(20, 30, QStringLiteral("Total \u5408\u8A08"));
        C.Rectangle(5, 5, 195, 95);
    }
    M.SaveToFile(FPage);
}

void TEmfCommandTest::dumpListsRecordsWithTexts()
{
    FOLIO_RUN(R, {QStringLiteral("emf"), QStringLiteral("dump"), FPage});
    QCOMPARE(R.ExitCode, 0);
    const QStringList Lines = R.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(Lines.first(), QStringLiteral("0 EMR_HEADER 108"));
    QVERIFY(Lines.last().endsWith(QStringLiteral(" EMR_EOF 20")));
    QVERIFY2(R.Out.contains(QRegularExpression(
                 QStringLiteral("\\n\\d+ EMR_EXTTEXTOUTW \\d+ \\(20,30\\) \"Total \u5408\u8A08\"\\n"))),
             qPrintable(R.Out));
    QVERIFY(R.Out.contains(QStringLiteral(" EMR_RECTANGLE 24\n")));
}

void TEmfCommandTest::renderWritesAScaledImage()
{
    const QString Png = FDir.filePath(QStringLiteral("page.png"));
    FOLIO_RUN(R, {QStringLiteral("emf"), QStringLiteral("render"), FPage, QStringLiteral("-o"), Png,
                  QStringLiteral("--scale"), QStringLiteral("2")});
    QCOMPARE(R.ExitCode, 0);
    const QImage Img(Png);
    QCOMPARE(Img.size(), QSize(400, 200));
    QCOMPARE(QColor(Img.pixel(10, 100)), QColor(Qt::black)); // the rectangle's left edge, doubled
    FOLIO_RUN(Zero, {QStringLiteral("emf"), QStringLiteral("render"), FPage, QStringLiteral("-o"), Png,
                     QStringLiteral("--scale"), QStringLiteral("zero")});
    QCOMPARE(Zero.ExitCode, 2);
    QVERIFY(Zero.Err.contains(QStringLiteral("--scale")));
}

void TEmfCommandTest::brokenPictureFailsBothCommands_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QFile F(FPage);
    QVERIFY(F.open(QIODevice::ReadOnly));
    const QByteArray Good = F.readAll();
    QTest::newRow("truncated") << Good.left(Good.size() / 2);
    QByteArray B = Good;
    qToLittleEndian<quint32>(6, B.data() + 108 + 4); // first record's size not a multiple of 4
    QTest::newRow("bad record size") << B;
    QTest::newRow("not a picture") << QByteArray("hello, world");
}

void TEmfCommandTest::brokenPictureFailsBothCommands()
{
    QFETCH(QByteArray, Bytes);
    const QString Bad = FDir.filePath(QStringLiteral("bad.emf"));
    QFile F(Bad);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
    F.close();
    const QList<QStringList> Commands = {{QStringLiteral("emf"), QStringLiteral("dump"), Bad},
                                         {QStringLiteral("emf"), QStringLiteral("render"), Bad,
                                          QStringLiteral("-o"), FDir.filePath(QStringLiteral("bad.png"))}};
    for (const QStringList& Args : Commands) {
        FOLIO_RUN(R, Args);
        QVERIFY2(R.ExitCode != 0, qPrintable(Args.join(' ')));
        QVERIFY2(R.Err.contains(QStringLiteral("Metafile is not valid")), qPrintable(R.Err));
        QVERIFY(R.Err.contains(Bad));
        QVERIFY(R.Out.isEmpty());
    }
    QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("bad.png"))));
}

QTEST_MAIN(TEmfCommandTest)
#include "test_emf.moc"
