// Text widths summed from characters and pairs against Qt's own shaping of whole texts.

#include "platform/graphics/fontmetricscache.h"
#include "platform/graphics/textwidthmodel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTest>

using namespace folio;

class TTextWidthModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sumsEqualShaping_data();
    void sumsEqualShaping();
    void leavesContextToQt_data();
    void leavesContextToQt();
};

namespace {

QFont FontOf(const QString& Face, int PixelSize, bool Bold = false, bool Italic = false, bool Kerning = true)
{
    QFont F(Face);
    F.setPixelSize(PixelSize);
    F.setBold(Bold);
    F.setItalic(Italic);
    F.setKerning(Kerning);
    return F;
}

// Texts a listing prints, words known for kerning, and random runs over Latin letters, accented letters,
// digits, punctuation and spaces, with some characters the model must hand back to Qt mixed in.
QStringList Corpus()
{
    QStringList Texts = {QStringLiteral("Record 1"),
                         QStringLiteral(" Record 123456       "),
                         QStringLiteral("AVATAR WAVY Type T. Y, L' \"A\" (V) 11 1/4"),
                         QStringLiteral("Total 1,234,567.89 \u20AC"),
                         QStringLiteral("P98001 Zhang Wei  -  \u00C5ngstr\u00F6m fa\u00E7ade"),
                         QStringLiteral("office affluent fjord ffi fl"),
                         QStringLiteral("x"),
                         QStringLiteral("  ")};
    const QString Common = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,;:-'\"()[]/&%$#@!?*+=<>_"
        "\u00C0\u00C9\u00D6\u00DC\u00E4\u00E5\u00E7\u00E8\u00F1\u00F8\u00DF\u0141\u0153\u00A0\u2013\u2014"
        "\u2018\u2019\u201C\u201D\u2026\u00AB\u00BB\u00A9\u00B0");
    const QString Rare = QStringLiteral("\u63D0\u0301\t\u00AD\u05D0\u0627\u03A9\u0416\u200B\uFB01\u2044");
    QRandomGenerator Random(20261215);
    for (int I = 0; I < 3000; ++I) {
        QString T;
        const int Length = 1 + Random.bounded(24);
        for (int K = 0; K < Length; ++K)
            T += Random.bounded(40) == 0 ? Rare[Random.bounded(Rare.size())]
                                         : Common[Random.bounded(Common.size())];
        Texts << T;
    }
    return Texts;
}

} // namespace

void TTextWidthModelTest::sumsEqualShaping_data()
{
    QTest::addColumn<QFont>("Font");
    QTest::newRow("sans, the listing's size") << FontOf(QStringLiteral("Arial"), 13);
    QTest::newRow("sans bold italic") << FontOf(QStringLiteral("Arial"), 17, true, true);
    QTest::newRow("serif, large") << FontOf(QStringLiteral("Times New Roman"), 48);
    QTest::newRow("monospaced") << FontOf(QStringLiteral("Courier New"), 11);
    QTest::newRow("a face with marks, ligatures and contextual forms")
        << FontOf(QStringLiteral("DejaVu Sans"), 15);
    QTest::newRow("serif with kerning off")
        << FontOf(QStringLiteral("Times New Roman"), 19, false, false, false);
    QTest::newRow("tiny") << FontOf(QStringLiteral("Arial"), 5);
    QFont Points(QStringLiteral("Arial"));
    Points.setPointSizeF(10.5);
    QTest::newRow("sans at a fractional point size") << Points;
}

// Whatever the model answers is what Qt measures for the whole text; and it does answer for plain texts,
// otherwise the fast path would silently never be taken.
void TTextWidthModelTest::sumsEqualShaping()
{
    QFETCH(QFont, Font);
    TTextWidthModel Model(Font);
    QVERIFY(Model.Usable());
    const QFontMetrics Metrics(Font);
    for (const QString& T : Corpus()) {
        const int Width = Model.TextWidth(T);
        if (Width >= 0)
            QCOMPARE(Width, Metrics.horizontalAdvance(T));
        QCOMPARE(TFontMetricsCache::TextWidth(Font, T), Metrics.horizontalAdvance(T));
    }
    QVERIFY(Model.TextWidth(QStringLiteral("Record123456")) >= 0);
    QVERIFY(Model.TextWidth(QStringLiteral("Sum:1,234.50(AV)")) >= 0);
    // Letters (and here the space) that some faces take into ligatures or contextual forms stay with Qt
    // there, and only there.
    QCOMPARE(Model.TextWidth(QStringLiteral("Record 123456")) >= 0,
             QFontInfo(Font).family() != QStringLiteral("DejaVu Sans"));
    QCOMPARE(Model.TextWidth(QStringLiteral("fjord")) >= 0,
             QFontInfo(Font).family() != QStringLiteral("DejaVu Sans"));
}

void TTextWidthModelTest::leavesContextToQt_data()
{
    QTest::addColumn<QString>("Text");
    QTest::newRow("a character from a fallback face") << QStringLiteral("Name \u63D0\u53D6");
    QTest::newRow("a combining mark") << QStringLiteral("e\u0301");
    QTest::newRow("a tab") << QStringLiteral("a\tb");
    QTest::newRow("a soft hyphen") << QStringLiteral("hy\u00ADphen");
    QTest::newRow("right-to-left letters") << QStringLiteral("abc \u05D0\u05D1");
    QTest::newRow("another script") << QStringLiteral("\u0391\u0392\u0393");
    QTest::newRow("a fraction slash") << QStringLiteral("1\u20442");
    QTest::newRow("past the length Qt shapes in one run")
        << QString(TTextWidthModel::MaxLength + 1, QLatin1Char('a'));
}

void TTextWidthModelTest::leavesContextToQt()
{
    QFETCH(QString, Text);
    const QFont Font = FontOf(QStringLiteral("Arial"), 13);
    TTextWidthModel Model(Font);
    QCOMPARE(Model.TextWidth(Text), -1);
    QCOMPARE(TFontMetricsCache::TextWidth(Font, Text), QFontMetrics(Font).horizontalAdvance(Text));
}

QTEST_MAIN(TTextWidthModelTest)
#include "test_textwidthmodel.moc"
