// folio-widthsweep: the text width model against Qt over every installed face with CJK characters.
//
// For each such family (as the font's own face) and for the Latin faces that draw CJK text from a fallback
// face, at pixel sizes 8 to 40, regular, bold and italic, measures a corpus of Chinese, Japanese and Korean
// text mixed with Latin text, digits and punctuation both ways, and prints per font how many texts the model
// measured and how many of those differ from Qt's own width (with the first few that do). The test suite
// checks a sample of these; this is the full sweep, run by hand when faces or Qt change:
//
//     QT_QPA_PLATFORM=offscreen folio-widthsweep [TEXTS]
#include "platform/graphics/textwidthmodel.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace folio;

namespace {

QString Ranges()
{
    QString S;
    const auto Range = [&S](char16_t From, char16_t To, int Step) {
        for (int C = From; C <= To; C += Step)
            S += QChar(char16_t(C));
    };
    Range(0x4E00, 0x9FFF, 13); // Han
    Range(0x3400, 0x4DBF, 37); // Han, extension A
    Range(0x3041, 0x3096, 1);  // Hiragana
    Range(0x30A1, 0x30FA, 1);  // Katakana
    Range(0xAC00, 0xD7A3, 47); // Hangul syllables
    Range(0x3131, 0x318E, 1);  // Hangul compatibility jamo
    Range(0x3105, 0x312F, 1);  // Bopomofo
    Range(0x3000, 0x303F, 1);  // CJK symbols and punctuation
    Range(0xFF01, 0xFF5E, 1);  // full-width forms
    Range(0xFF61, 0xFF9F, 1);  // half-width forms
    Range(0xFFE0, 0xFFE6, 1);  // full-width signs
    Range(0xF900, 0xFAFF, 7);  // compatibility ideographs
    Range(0x2000, 0x206F, 1);  // general punctuation
    Range(0x20A0, 0x20BF, 1);  // currency signs
    Range(0x2100, 0x215F, 3);  // letter-like symbols, number forms
    Range(0x2190, 0x21FF, 5);  // arrows
    Range(0x2460, 0x24FF, 3);  // enclosed numbers
    Range(0x2500, 0x257F, 3);  // box drawing
    Range(0x25A0, 0x25FF, 3);  // geometric shapes
    Range(0x3200, 0x32FF, 5);  // enclosed CJK
    Range(0x3300, 0x33FF, 9);  // CJK compatibility
    Range(0x0020, 0x007E, 1);  // ASCII
    Range(0x00A0, 0x017F, 1);  // Latin-1 and Latin extended A
    S += QStringLiteral("          0123456789");
    return S;
}

QStringList Corpus(int Count)
{
    QStringList Texts;
    const QString Pool = Ranges();
    QRandomGenerator Random(20261216);
    for (int I = 0; I < Count; ++I) {
        QString T;
        const int Length = 1 + Random.bounded(20);
        for (int K = 0; K < Length; ++K)
            T += Pool[Random.bounded(Pool.size())];
        Texts << T;
    }
    // Ledger remarks: a word of one script and a number or a Latin word.
    for (int I = 0; I < Count; ++I) {
        QString T;
        const int Words = 1 + Random.bounded(3);
        for (int W = 0; W < Words; ++W) {
            const int Length = 1 + Random.bounded(6);
            const int Kind = Random.bounded(3);
            for (int K = 0; K < Length; ++K)
                T += Kind == 0   ? QChar(char16_t(0x4E00 + Random.bounded(0x5200)))
                     : Kind == 1 ? QChar(char16_t('0' + Random.bounded(10)))
                                 : QChar(char16_t('A' + Random.bounded(58)));
            T += QLatin1Char(' ');
        }
        Texts << T.trimmed();
    }
    return Texts;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    const int Count = argc > 1 ? std::max(100, atoi(argv[1])) : 3000;
    const QStringList Texts = Corpus(Count);
    QStringList Families;
    for (const QFontDatabase::WritingSystem W :
         {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese, QFontDatabase::Japanese,
          QFontDatabase::Korean})
        for (const QString& Family : QFontDatabase::families(W))
            if (!Families.contains(Family))
                Families << Family;
    // Faces without CJK characters: the CJK text comes from a fallback face.
    Families << QStringLiteral("Arial") << QStringLiteral("Times New Roman") << QStringLiteral("Courier New")
             << QStringLiteral("DejaVu Sans") << QStringLiteral("DejaVu Serif")
             << QStringLiteral("Liberation Sans Narrow");
    long long Fonts = 0, Measured = 0, Modelled = 0, Mismatches = 0;
    for (const QString& Family : Families)
        for (int Size = 8; Size <= 40; ++Size)
            for (const int Style : {0, 1, 2}) {
                QFont F(Family);
                F.setPixelSize(Size);
                F.setBold(Style == 1);
                F.setItalic(Style == 2);
                TTextWidthModel Model(F);
                const QFontMetrics M(F);
                int Done = 0, Wrong = 0;
                for (const QString& T : Texts) {
                    const int W = Model.TextWidth(T);
                    if (W < 0)
                        continue;
                    ++Done;
                    const int Q = M.horizontalAdvance(T);
                    if (W != Q && ++Wrong <= 3)
                        std::printf("  MISMATCH %s %dpx style %d: '%s' model %d Qt %d\n", qPrintable(Family),
                                    Size, Style, qPrintable(T), W, Q);
                }
                ++Fonts;
                Measured += Texts.size();
                Modelled += Done;
                Mismatches += Wrong;
                if (Size % 8 == 0 || Wrong)
                    std::printf("%-28s %2dpx %-7s usable %d: %5d of %lld modelled, %d differ\n",
                                qPrintable(Family), Size,
                                Style == 0   ? "regular"
                                : Style == 1 ? "bold"
                                             : "italic",
                                Model.Usable(), Done, static_cast<long long>(Texts.size()), Wrong);
            }
    std::printf("%lld fonts, %lld texts measured, %lld modelled, %lld differ from Qt\n", Fonts, Measured,
                Modelled, Mismatches);
    return Mismatches ? 1 : 0;
}
