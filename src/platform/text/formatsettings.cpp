/*
 * Builds TFormatSettings from a QLocale by reading the locale's own texts. Separators come from
 * first characters with directional marks removed, money layouts are read back from currency
 * strings for sample amounts and matched against fixed layout lists, and Qt date and time formats
 * are rewritten into the mask language. FromLocale reads the currency symbol first because the
 * money helpers replace or remove it. One process-wide settings object, built from the system
 * locale on first use, is returned by FormatSettings and overwritten by SetFormatSettings.
 */
#include "platform/text/formatsettings.h"

#include "platform/text/formatparts.h"

#include <QStringList>

#include <algorithm>

namespace folio {

using formatparts::SkipQuoted;

namespace {

// True for the Unicode directional marks, embeddings, overrides and isolates, which a locale's
// text may carry around separators, signs and symbols and which would otherwise be read as a
// separator or a literal.
bool IsBidiMark(QChar C)
{
    const char16_t U = C.unicode();
    return U == 0x200E || U == 0x200F || U == 0x061C || (U >= 0x202A && U <= 0x202E) ||
           (U >= 0x2066 && U <= 0x2069);
}

QString WithoutBidiMarks(QString Text)
{
    Text.removeIf(IsBidiMark);
    return Text;
}

QChar FirstChar(const QString& Text, QChar Fallback)
{
    const QString T = WithoutBidiMarks(Text);
    return T.isEmpty() ? Fallback : T.at(0);
}

// The first separator between the fields of a Qt date or time format.
QChar SeparatorOf(const QString& QtFormat, QChar Fallback)
{
    // Example: "dd.MM.yyyy" gives '.', "M/d/yy" gives '/'. Letters, blanks and commas count as
    // fields or spacing, so a format with nothing else gives Fallback.
    const QString F = WithoutBidiMarks(QtFormat);
    for (qsizetype I = 0; I < F.size(); ++I) {
        const QChar C = F[I];
        if (C == QLatin1Char('\'')) {
            I = SkipQuoted(F, I) - 1;
            continue;
        }
        if (!C.isLetter() && !C.isSpace() && C != QLatin1Char(','))
            return C;
    }
    return Fallback;
}

// A Qt date or time format in the mask language: the field letters map over, Qt's literals are quoted
// where they would read as fields, the separator becomes '/' (dates) or ':' (times) so that the settings'
// separators apply, and the time zone (which the mask language lacks) is dropped.
QString ConvertQtFormat(const QString& QtFormat, QChar Separator, QChar SeparatorToken)
{
    // Example: "dd.MM.yyyy" with Separator '.' and token '/' gives "dd/mm/yyyy", and "h:mm AP"
    // with ':' gives "h:nn AMPM".
    const QString F = WithoutBidiMarks(QtFormat);
    QString Out;
    QString Pending; // literal characters that need quotes
    auto FlushPending = [&]() {
        if (Pending.isEmpty())
            return;
        // Single quotes by default. Double quotes are used when the literal itself holds a single
        // quote, so that quote needs no escaping.
        const QChar Q = Pending.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
        if (Pending.contains(Q)) {
            // Both quote kinds: each quote character goes in the other kind.
            for (const QChar C : Pending) {
                const QChar Around = C == QLatin1Char('\'') ? QLatin1Char('"') : QLatin1Char('\'');
                Out += Around;
                Out += C;
                Out += Around;
            }
        } else {
            Out += Q + Pending + Q;
        }
        Pending.clear();
    };
    auto Literal = [&](QChar C) {
        // Only ASCII letters and the characters the mask language gives meaning to are held for
        // quoting. Digits, other punctuation and non-ASCII letters are written bare, and writing
        // one first flushes the held run so the order of literals is kept.
        const bool NeedsQuotes = (C.unicode() < 128 && C.isLetter()) || C == QLatin1Char('/') ||
                                 C == QLatin1Char(':') || C == QLatin1Char('\'') || C == QLatin1Char('"');
        if (NeedsQuotes) {
            Pending += C;
        } else {
            FlushPending();
            Out += C;
        }
    };
    auto Field = [&](const QString& Text) {
        FlushPending();
        Out += Text;
    };
    // Set when a dropped time zone had no blank before it, so that the blank after it is removed
    // instead.
    bool SkipSpace = false;
    qsizetype I = 0;
    while (I < F.size()) {
        const QChar C = F[I];
        if (SkipSpace) {
            SkipSpace = false;
            if (C.isSpace()) {
                ++I;
                continue;
            }
        }
        // In Qt formats '' is one literal quote, and 'text' is literal text in which '' again
        // stands for a quote. Each character goes through Literal so it is re-quoted the mask
        // language's way.
        if (C == QLatin1Char('\'')) {
            if (I + 1 < F.size() && F[I + 1] == QLatin1Char('\'')) {
                Literal(C);
                I += 2;
                continue;
            }
            qsizetype J = I + 1;
            while (J < F.size()) {
                if (F[J] == QLatin1Char('\'')) {
                    if (J + 1 < F.size() && F[J + 1] == QLatin1Char('\'')) {
                        Literal(F[J]);
                        J += 2;
                        continue;
                    }
                    break;
                }
                Literal(F[J]);
                ++J;
            }
            I = J + 1;
            continue;
        }
        qsizetype Run = 1;
        while (I + Run < F.size() && F[I + Run] == C)
            ++Run;
        const int R = static_cast<int>(std::min<qsizetype>(Run, 4));
        switch (C.unicode()) {
        case 'd':
            Field(QString(R, QLatin1Char('d')));
            break;
        // Qt's 'M' (month) becomes 'm', and Qt's 'm' (minute) becomes 'n' below.
        case 'M':
            Field(QString(R, QLatin1Char('m')));
            break;
        case 'y':
            // "y" and "yy" give "yy". "yyy" and longer give "yyyy".
            Field(Run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
            break;
        case 'h':
        case 'H':
            Field(QString(std::min(R, 2), QLatin1Char('h')));
            break;
        case 'm':
            Field(QString(std::min(R, 2), QLatin1Char('n')));
            break;
        case 's':
            Field(QString(std::min(R, 2), QLatin1Char('s')));
            break;
        case 'z':
            Field(Run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"));
            break;
        case 'A':
        case 'a':
            // "AP", "ap", "A" and "a" all give "AMPM". Run is reset so that only a following 'P'
            // or 'p' is consumed, and a repeated 'A' is read as a new field.
            Run = 1;
            if (I + 1 < F.size() && (F[I + 1] == QLatin1Char('P') || F[I + 1] == QLatin1Char('p')))
                Run = 2;
            Field(QStringLiteral("AMPM"));
            break;
        case 't':
            // The time zone is dropped together with one blank: the one already written before it,
            // or else the one after it. Example: "h:mm:ss t" gives "h:nn:ss".
            FlushPending();
            if (!Out.isEmpty() && Out.back().isSpace())
                Out.chop(1);
            else
                SkipSpace = true;
            break;
        default:
            // Each character of a run is handled singly, and only those equal to Separator become
            // the token. The null Separator of the long date matches nothing, so its punctuation
            // stays literal.
            for (qsizetype K = 0; K < Run; ++K) {
                if (C == Separator) {
                    FlushPending();
                    Out += SeparatorToken;
                } else {
                    Literal(C);
                }
            }
            break;
        }
        I += Run;
    }
    FlushPending();
    return Out.trimmed();
}

// The money layout a locale uses, read from the text it gives for a sample amount: the symbol becomes
// '$', the amount 'N', blanks ' ' and the minus '-'.
QString MoneyPattern(const QLocale& L, const QString& Symbol, long double Sample)
{
    // The symbol is swapped for the character 0x01 first, so its own characters cannot be read as
    // amount, sign or blank.
    QString Text = WithoutBidiMarks(L.toCurrencyString(static_cast<double>(Sample)));
    if (!Symbol.isEmpty())
        Text.replace(Symbol, QStringLiteral("\x01"));
    const QString Minus = WithoutBidiMarks(L.negativeSign());
    const QChar Decimal = FirstChar(L.decimalPoint(), QLatin1Char('.'));
    const QChar Group = FirstChar(L.groupSeparator(), QLatin1Char(','));
    QString Pattern;
    // Repeats collapse, so the amount's digits and separators give one 'N' and a run of blanks
    // gives one ' '. Minus signs are never collapsed.
    auto Put = [&](QChar C) {
        if (Pattern.isEmpty() || Pattern.back() != C || C == QLatin1Char('-'))
            Pattern += C;
    };
    // Example: "-$1,234.50" gives "-$N", and "1.234,50 €" (grouping '.', decimal ',', symbol "€")
    // gives "N $". Characters matching no case below are dropped.
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        // A blank group separator belongs to the amount only between digits.
        const bool InAmount =
            C.isDigit() || C == Decimal || (C == Group && I + 1 < Text.size() && Text[I + 1].isDigit());
        if (C == QChar(0x01))
            Put(QLatin1Char('$'));
        else if (InAmount)
            Put(QLatin1Char('N'));
        else if (C == QLatin1Char('-') || C == QChar(0x2212) || Minus.contains(C))
            Put(QLatin1Char('-'));
        else if (C.isSpace())
            Put(QLatin1Char(' '));
        else if (C == QLatin1Char('(') || C == QLatin1Char(')'))
            Put(C);
    }
    return Pattern;
}

int CurrencyDecimalsOf(const QLocale& L, const QString& Symbol)
{
    // toCurrencyString writes the locale's usual number of currency decimals, so counting the
    // digits after the decimal separator reads it: "$1,234.50" gives 2, and a text without the
    // separator gives 0. The symbol is removed first so a symbol containing the separator
    // character is not taken for it.
    QString Text = WithoutBidiMarks(L.toCurrencyString(1234.5));
    if (!Symbol.isEmpty())
        Text.remove(Symbol);
    const QChar Decimal = FirstChar(L.decimalPoint(), QLatin1Char('.'));
    const qsizetype At = Text.indexOf(Decimal);
    if (At < 0)
        return 0;
    int Count = 0;
    for (qsizetype I = At + 1; I < Text.size() && Text[I].isDigit(); ++I)
        ++Count;
    return Count;
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& Locale)
{
    TFormatSettings S;
    S.Locale = Locale;
    S.DecimalSeparator = FirstChar(Locale.decimalPoint(), QLatin1Char('.'));
    S.ThousandSeparator = FirstChar(Locale.groupSeparator(), QLatin1Char(','));
    S.CurrencyString = WithoutBidiMarks(Locale.currencySymbol(QLocale::CurrencySymbol));
    S.CurrencyDecimals = CurrencyDecimalsOf(Locale, S.CurrencyString);

    // A layout's position in these lists is its CurrencyFormat or NegCurrFormat code, so a pattern
    // read from the locale becomes a code by its index.
    static const QStringList Positive = {QStringLiteral("$N"), QStringLiteral("N$"), QStringLiteral("$ N"),
                                         QStringLiteral("N $")};
    static const QStringList Negative = {
        QStringLiteral("($N)"), QStringLiteral("-$N"),  QStringLiteral("$-N"),   QStringLiteral("$N-"),
        QStringLiteral("(N$)"), QStringLiteral("-N$"),  QStringLiteral("N-$"),   QStringLiteral("N$-"),
        QStringLiteral("-N $"), QStringLiteral("-$ N"), QStringLiteral("N $-"),  QStringLiteral("$ N-"),
        QStringLiteral("$ -N"), QStringLiteral("N- $"), QStringLiteral("($ N)"), QStringLiteral("(N $)")};
    QString Plus = MoneyPattern(Locale, S.CurrencyString, 1234.5L);
    QString Minus = MoneyPattern(Locale, S.CurrencyString, -1234.5L);
    // Example: with no symbol, "N" becomes "$N", while "-N" becomes "-$N", "(N)" becomes "($N)"
    // and "N-" becomes "$N-".
    if (S.CurrencyString.isEmpty()) {
        // Without a symbol only the place of the sign can be read.
        Plus = QStringLiteral("$") + Plus;
        Minus = Minus.startsWith(QLatin1Char('('))
                    ? QStringLiteral("($") + Minus.mid(1)
                    : (Minus.startsWith(QLatin1Char('-')) ? QStringLiteral("-$") + Minus.mid(1)
                                                          : QStringLiteral("$") + Minus);
    }
    S.CurrencyFormat = std::max<int>(0, static_cast<int>(Positive.indexOf(Plus)));
    const int NegativeIndex = static_cast<int>(Negative.indexOf(Minus));
    // Used when the negative pattern is not listed: each positive layout takes a leading minus
    // with the same symbol place and blank, e.g. code 3 "N $" maps to 8 "-N $".
    static const int NegativeForPositive[4] = {1, 5, 9, 8};
    S.NegCurrFormat = NegativeIndex >= 0 ? NegativeIndex : NegativeForPositive[S.CurrencyFormat];

    const QString ShortTime = Locale.timeFormat(QLocale::ShortFormat);
    const QString ShortDate = Locale.dateFormat(QLocale::ShortFormat);
    S.DateSeparator = SeparatorOf(ShortDate, QLatin1Char('/'));
    S.TimeSeparator = SeparatorOf(ShortTime, QLatin1Char(':'));
    S.ShortDateFormat = ConvertQtFormat(ShortDate, S.DateSeparator, QLatin1Char('/'));
    // The long date keeps its punctuation as written ("d. MMMM"): only the short date's separator is the
    // date separator.
    S.LongDateFormat = ConvertQtFormat(Locale.dateFormat(QLocale::LongFormat), QChar(), QChar());
    S.ShortTimeFormat = ConvertQtFormat(ShortTime, S.TimeSeparator, QLatin1Char(':'));
    S.LongTimeFormat =
        ConvertQtFormat(Locale.timeFormat(QLocale::LongFormat), S.TimeSeparator, QLatin1Char(':'));
    S.TimeAMString = Locale.amText();
    S.TimePMString = Locale.pmText();
    return S;
}

namespace {

TFormatSettings& CurrentSettings()
{
    // A function-local static, built from the system locale once, on the first call of either
    // function below.
    static TFormatSettings Settings = TFormatSettings::FromLocale(QLocale::system());
    return Settings;
}

} // namespace

const TFormatSettings& FormatSettings()
{
    return CurrentSettings();
}

void SetFormatSettings(const TFormatSettings& Settings)
{
    // Copy-assigns into the same object, so references obtained earlier from FormatSettings see
    // the new values.
    CurrentSettings() = Settings;
}

} // namespace folio
