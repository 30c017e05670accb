// Text widths summed from characters and pairs against Qt's own shaping of whole texts.

#include "platform/graphics/fontmetricscache.h"
#include "platform/graphics/textwidthmodel.h"

#include <QFontDatabase>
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
    void cjkSumsEqualShaping_data();
    void cjkSumsEqualShaping();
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

// Random texts of Length 1..MaxLength drawn from Common, with one character in RareOdds from Rare.
QStringList RandomTexts(quint32 Seed, int Count, int MaxLength, const QString& Common, const QString& Rare,
                        int RareOdds)
{
    QStringList Texts;
    QRandomGenerator Random(Seed);
    for (int I = 0; I < Count; ++I) {
        QString T;
        const int Length = 1 + Random.bounded(MaxLength);
        for (int K = 0; K < Length; ++K)
            T += Random.bounded(RareOdds) == 0 ? Rare[Random.bounded(Rare.size())]
                                               : Common[Random.bounded(Common.size())];
        Texts << T;
    }
    return Texts;
}

const QString LatinCharacters = QStringLiteral(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,;:-'\"()[]/&%$#@!?*+=<>_"
    "\u00C0\u00C9\u00D6\u00DC\u00E4\u00E5\u00E7\u00E8\u00F1\u00F8\u00DF\u0141\u0153\u00A0\u2013\u2014"
    "\u2018\u2019\u201C\u201D\u2026\u00AB\u00BB\u00A9\u00B0");

// Characters the model must hand back to Qt wherever they stand: a combining mark, a tab, a soft hyphen,
// right-to-left letters, another script, a zero-width space, a ligature, a fraction slash, a conjoining
// jamo, a variation selector.
const QString RareCharacters =
    QStringLiteral("\u0301\t\u00AD\u05D0\u0627\u03A9\u0416\u200B\uFB01\u2044\u1100\uFE00");

// Texts a listing prints, words known for kerning, and random runs over Latin letters, accented letters,
// digits, punctuation and spaces, with some characters the model must hand back to Qt mixed in.
QStringList LatinCorpus()
{
    QStringList Texts = {QStringLiteral("Record 1"),
                         QStringLiteral(" Record 123456       "),
                         QStringLiteral("AVATAR WAVY Type T. Y, L' \"A\" (V) 11 1/4"),
                         QStringLiteral("Total 1,234,567.89 \u20AC"),
                         QStringLiteral("P98001 Zhang Wei  -  \u00C5ngstr\u00F6m fa\u00E7ade"),
                         QStringLiteral("office affluent fjord ffi fl"),
                         QStringLiteral("x"),
                         QStringLiteral("  ")};
    Texts << RandomTexts(20261215, 3000, 24, LatinCharacters, RareCharacters, 40);
    return Texts;
}

// The remarks of ledgers and their neighbours: Han with digits, Latin words and full-width punctuation, and
// random runs over Han, Kana, Hangul syllables, Bopomofo, CJK punctuation, full-width and half-width forms,
// Latin, digits and spaces, each run long enough for shared characters to fall between scripts.
QStringList CjkCorpus()
{
    QStringList Texts = {QStringLiteral("\u529E\u516C\u7528\u54C1 12345"),       // 办公用品 12345
                         QStringLiteral("Office \u623F\u79DF"),                  // Office 房租
                         QStringLiteral("12345 \u529E\u516C"),                   // digits first
                         QStringLiteral("\uFF08\u623F\u79DF\uFF09\u3001\u3002"), // （房租）、。
                         QStringLiteral("\u00A51,234.50 \u5DE5\u8D44 AV 11"),
                         QStringLiteral("\u30A2\u30A4\u30A6\u30FB\u30FC \u3072\u3089\u304C\u306A"),
                         QStringLiteral("\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8 2024"),
                         QStringLiteral("\u300C\u5F15\u7528\u300D\u3000\uFF21\uFF22\uFF23\uFF11\uFF12"),
                         QStringLiteral("\u3105\u3106\u3107 \u6CE8\u97F3"),
                         QStringLiteral("\uFF71\uFF72\uFF73 \uFF9E\uFF9F")};
    QString Mixed;
    const auto Range = [&Mixed](char16_t From, char16_t To, int Step) {
        for (int C = From; C <= To; C += Step)
            Mixed += QChar(char16_t(C));
    };
    Range(0x4E00, 0x9FFF, 97);  // Han
    Range(0x3400, 0x4DBF, 211); // Han, extension A
    Range(0x3041, 0x3096, 3);   // Hiragana
    Range(0x30A1, 0x30FA, 3);   // Katakana
    Range(0xAC00, 0xD7A3, 331); // Hangul syllables
    Range(0x3131, 0x318E, 7);   // Hangul compatibility jamo
    Range(0x3105, 0x312F, 5);   // Bopomofo
    Range(0x3000, 0x303F, 1);   // CJK symbols and punctuation
    Range(0xFF01, 0xFF5E, 2);   // full-width forms
    Range(0xFF61, 0xFF9F, 4);   // half-width forms
    Range(0xFFE0, 0xFFE6, 1);   // full-width signs
    Range(0xF900, 0xFAFF, 41);  // compatibility ideographs
    Mixed += LatinCharacters;
    Mixed += QStringLiteral("          0123456789");
    Texts << RandomTexts(20270101, 4000, 16, Mixed, RareCharacters, 60);
    // Words of one script and a number or a Latin word, the shape real remarks have.
    QRandomGenerator Random(7);
    for (int I = 0; I < 1000; ++I) {
        QString T;
        const int Words = 1 + Random.bounded(4);
        for (int W = 0; W < Words; ++W) {
            const int Length = 1 + Random.bounded(5);
            const int Kind = Random.bounded(4);
            for (int K = 0; K < Length; ++K)
                T += Kind == 0   ? QChar(char16_t(0x4E00 + Random.bounded(0x5200)))
                     : Kind == 1 ? QChar(char16_t('0' + Random.bounded(10)))
                     : Kind == 2 ? LatinCharacters[Random.bounded(52)]
                                 : Mixed[Random.bounded(Mixed.size())];
            if (Random.bounded(2))
                T += QLatin1Char(' ');
        }
        Texts << T;
    }
    return Texts;
}

// Every width the model gives for the texts against Qt's: how many it gave, and the first that differs.
struct TCheck
{
    int Modelled = 0;
    QString Mismatch; // null when every modelled width is Qt's
    int ModelWidth = 0, QtWidth = 0;
    QString Report() const
    {
        return QStringLiteral("'%1': model %2, Qt %3").arg(Mismatch).arg(ModelWidth).arg(QtWidth);
    }
};

TCheck CheckCorpus(const QFont& Font, const QStringList& Texts)
{
    TTextWidthModel Model(Font);
    const QFontMetrics Metrics(Font);
    TCheck C;
    for (const QString& T : Texts) {
        const int Width = Model.TextWidth(T);
        if (Width < 0)
            continue;
        ++C.Modelled;
        const int Qt = Metrics.horizontalAdvance(T);
        if (Width != Qt && C.Mismatch.isNull()) {
            C.Mismatch = T;
            C.ModelWidth = Width;
            C.QtWidth = Qt;
        }
    }
    return C;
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
    const QStringList Texts = LatinCorpus();
    const TCheck Check = CheckCorpus(Font, Texts);
    QVERIFY2(Check.Mismatch.isNull(), qPrintable(Check.Report()));
    const QFontMetrics Metrics(Font);
    for (const QString& T : Texts)
        QCOMPARE(TFontMetricsCache::TextWidth(Font, T), Metrics.horizontalAdvance(T));
    QVERIFY(Model.TextWidth(QStringLiteral("Record123456")) >= 0);
    QVERIFY(Model.TextWidth(QStringLiteral("Sum:1,234.50(AV)")) >= 0);
    // Letters (and here the space) that some faces take into ligatures or contextual forms stay with Qt
    // there, and only there.
    QCOMPARE(Model.TextWidth(QStringLiteral("Record 123456")) >= 0,
             QFontInfo(Font).family() != QStringLiteral("DejaVu Sans"));
    QCOMPARE(Model.TextWidth(QStringLiteral("fjord")) >= 0,
             QFontInfo(Font).family() != QStringLiteral("DejaVu Sans"));
}

void TTextWidthModelTest::cjkSumsEqualShaping_data()
{
    QTest::addColumn<QFont>("Font");
    QTest::addColumn<bool>("CoversRemarks"); // "办公用品 12345" and "Office 房租" take the fast path
    // The program's fonts, drawing CJK characters from their fallback faces.
    QTest::newRow("sans, CJK from a fallback face") << FontOf(QStringLiteral("Arial"), 13) << true;
    QTest::newRow("sans bold, CJK emboldened") << FontOf(QStringLiteral("Arial"), 16, true) << true;
    QTest::newRow("serif italic, large")
        << FontOf(QStringLiteral("Times New Roman"), 40, false, true) << true;
    QTest::newRow("monospaced, CJK from a fallback face")
        << FontOf(QStringLiteral("Courier New"), 11) << true;
    QTest::newRow("a face with contextual forms, CJK from a fallback face")
        << FontOf(QStringLiteral("DejaVu Sans"), 15) << false;
    QFont Points(QStringLiteral("Arial"));
    Points.setPointSizeF(10.5);
    QTest::newRow("sans at a fractional point size, CJK from a fallback face") << Points << true;
    // Every installed face with CJK characters as the font's own face, at a size with embedded bitmaps
    // (where a face has them) and at one without.
    QStringList Families;
    for (const QFontDatabase::WritingSystem W :
         {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese, QFontDatabase::Japanese,
          QFontDatabase::Korean})
        for (const QString& Family : QFontDatabase::families(W))
            if (!Families.contains(Family))
                Families << Family;
    for (const QString& Family : Families)
        for (const int Size : {12, 16, 21}) {
            const QByteArray Name =
                QStringLiteral("%1 at %2 pixels, its own face").arg(Family).arg(Size).toUtf8();
            QTest::newRow(Name.constData()) << FontOf(Family, Size) << false;
        }
}

// Chinese, Japanese and Korean text, alone and mixed with Latin text, digits and punctuation, measured by
// the model equals what Qt measures, whichever face Qt draws each character from.
void TTextWidthModelTest::cjkSumsEqualShaping()
{
    QFETCH(QFont, Font);
    QFETCH(bool, CoversRemarks);
    TTextWidthModel Model(Font);
    QVERIFY(Model.Usable());
    const QStringList Texts = CjkCorpus();
    const TCheck Check = CheckCorpus(Font, Texts);
    QVERIFY2(Check.Mismatch.isNull(), qPrintable(Check.Report()));
    qInfo("%d of %lld texts modelled", Check.Modelled, static_cast<long long>(Texts.size()));
    if (CoversRemarks) {
        QVERIFY(Model.TextWidth(QStringLiteral("\u529E\u516C\u7528\u54C1 12345")) >= 0);
        QVERIFY(Model.TextWidth(QStringLiteral("Office \u623F\u79DF")) >= 0);
    }
    const QFontMetrics Metrics(Font);
    for (const QString& T : Texts)
        QCOMPARE(TFontMetricsCache::TextWidth(Font, T), Metrics.horizontalAdvance(T));
}

void TTextWidthModelTest::leavesContextToQt_data()
{
    QTest::addColumn<QString>("Text");
    QTest::newRow("a combining mark") << QStringLiteral("e\u0301");
    QTest::newRow("a tab") << QStringLiteral("a\tb");
    QTest::newRow("a soft hyphen") << QStringLiteral("hy\u00ADphen");
    QTest::newRow("right-to-left letters") << QStringLiteral("abc \u05D0\u05D1");
    QTest::newRow("another script") << QStringLiteral("\u0391\u0392\u0393");
    QTest::newRow("a fraction slash") << QStringLiteral("1\u20442");
    QTest::newRow("a conjoining jamo after a syllable") << QStringLiteral("\uAC00\u11A8");
    QTest::newRow("a variation selector after an ideograph") << QStringLiteral("\u845B\uFE00");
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
