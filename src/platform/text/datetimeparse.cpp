// Reading dates and times: the settings' date and time forms walked as patterns over the text.
#include "platform/text/datetimeparse.h"

#include "platform/text/floatformat.h"
#include "platform/text/formatparts.h"

#include <QList>

#include <optional>

namespace folio {

using formatparts::IsQuote;
using formatparts::SkipQuoted;

namespace {

// One element of a date or time form as the parser sees it.
struct TItem
{
    // Separators, blanks and quoted text all become Literal items.
    enum TKind { Literal, Day, DayName, Month, MonthName, Year, Hour, Minute, Second, MSec, AmPm };
    TKind Kind = Literal;
    QString Text;   // Literal: the characters to find
    int Length = 0; // number fields: the token's length ("dd" 2, "yyyy" 4)

    // Match uses this to see whether a number is packed directly against the next item.
    bool IsNumber() const
    {
        return Kind == Day || Kind == Month || Kind == Year || Kind == Hour || Kind == Minute ||
               Kind == Second || Kind == MSec;
    }
};

// The values read from a text.
struct TReadParts
{
    // Each part stays empty unless its item appeared in the form; DateOf and TimeOf test which
    // parts were read.
    std::optional<int> Year, Month, Day, Hour, Minute, Second, MSec;
    // The digits actually read for the year; two or fewer make DateOf apply WindowedYear.
    int YearDigits = 0;
    // This stays empty when the form has no am/pm item, and the hour is then taken on the 24-hour
    // clock.
    std::optional<bool> Pm;
};

void AddLiteral(QList<TItem>& Items, const QString& Text)
{
    if (Text.isEmpty())
        return;
    // Adjacent literals merge into one item, so a '/' separator followed by a blank yields one
    // Literal "/ ".
    if (!Items.isEmpty() && Items.last().Kind == TItem::Literal)
        Items.last().Text += Text;
    else
        Items.append({TItem::Literal, Text, 0});
}

// The form as items: the same tokens FormatDateTime writes, nested forms expanded.
void Tokenize(QList<TItem>& Items, QStringView F, const TFormatSettings& S, int Level)
{
    // The depth limit is the same as in formatting, so forms named inside nested forms are not
    // expanded.
    if (Level >= 2)
        return;
    QChar LastToken = QLatin1Char(' ');
    qsizetype I = 0;
    const qsizetype N = F.size();
    while (I < N) {
        const QChar Starter = F[I];
        QChar Token = Starter;
        if (Starter.unicode() < 128 && Starter.isLetter()) {
            Token = Starter.toUpper();
            if (Token == QLatin1Char('M') && LastToken == QLatin1Char('H'))
                Token = QLatin1Char('N');
            LastToken = Token;
        }
        auto Count = [&]() {
            qsizetype J = I;
            while (J < N && F[J] == Starter)
                ++J;
            const int C = static_cast<int>(J - I);
            I = J;
            return C;
        };
        auto Matches = [&](QLatin1StringView T) {
            return N - I >= T.size() && F.mid(I, T.size()).compare(T, Qt::CaseInsensitive) == 0;
        };
        switch (Token.unicode()) {
        case 'Y':
        case 'E': {
            const int C = Count();
            // "e" alone stands for the full year and gets length 4, so even a packed "e" reads up
            // to four digits; other year runs keep their own length.
            Items.append({TItem::Year, QString(), Token == QLatin1Char('E') && C == 1 ? 4 : C});
            break;
        }
        case 'G':
            Count();
            break;
        case 'M': {
            const int C = Count();
            // Three or more 'm' read a month name, and fewer read a number.
            Items.append({C <= 2 ? TItem::Month : TItem::MonthName, QString(), C});
            break;
        }
        case 'N':
            Items.append({TItem::Minute, QString(), Count()});
            break;
        case 'S':
            Items.append({TItem::Second, QString(), Count()});
            break;
        case 'Z':
            Items.append({TItem::MSec, QString(), Count()});
            break;
        case 'H':
            Items.append({TItem::Hour, QString(), Count()});
            break;
        case 'D': {
            const int C = Count();
            // Five or more 'd' splice the tokens of the short or long date form into Items, as
            // formatting does.
            if (C <= 2)
                Items.append({TItem::Day, QString(), C});
            else if (C <= 4)
                Items.append({TItem::DayName, QString(), C});
            else
                Tokenize(Items, C == 5 ? S.ShortDateFormat : S.LongDateFormat, S, Level + 1);
            break;
        }
        case 'T':
            Tokenize(Items, Count() == 1 ? S.ShortTimeFormat : S.LongTimeFormat, S, Level + 1);
            break;
        case 'C':
            Count();
            Tokenize(Items, S.ShortDateFormat, S, Level + 1);
            // Here "c" always expects the time after the date, even though formatting leaves it
            // out at midnight, so a date-only text fails this form.
            AddLiteral(Items, QStringLiteral(" "));
            Tokenize(Items, S.LongTimeFormat, S, Level + 1);
            break;
        case 'A':
            if (Matches(QLatin1StringView("am/pm"))) {
                I += 5;
            } else if (Matches(QLatin1StringView("a/p"))) {
                I += 3;
            } else if (Matches(QLatin1StringView("ampm"))) {
                I += 4;
            } else {
                // An 'a' that starts no am/pm form is matched as a literal letter.
                AddLiteral(Items, QString(Starter));
                ++I;
                break;
            }
            // All three am/pm forms give the same item, and ReadAmPm accepts any of its names
            // whatever the form's letters.
            Items.append({TItem::AmPm, QString(), 0});
            break;
        case '/':
            AddLiteral(Items, QString(S.DateSeparator));
            ++I;
            break;
        case ':':
            AddLiteral(Items, QString(S.TimeSeparator));
            ++I;
            break;
        default:
            if (IsQuote(Starter)) {
                const qsizetype End = SkipQuoted(F, I);
                const qsizetype Stop = (End > I + 1 && F[End - 1] == Starter) ? End - 1 : End;
                AddLiteral(Items, F.mid(I + 1, Stop - I - 1).toString());
                I = End;
            } else {
                AddLiteral(Items, QString(Starter));
                ++I;
            }
            break;
        }
    }
}

// These are the Unicode directional marks and the embedding, override and isolate controls. They
// are stripped from the text and from the locale names, so they never block a match.
bool IsBidiMark(QChar C)
{
    const char16_t U = C.unicode();
    return U == 0x200E || U == 0x200F || U == 0x061C || (U >= 0x202A && U <= 0x202E) ||
           (U >= 0x2066 && U <= 0x2069);
}

// Symbols count as punctuation too, since this is anything that is neither a letter, a digit nor a
// blank.
bool IsPunctuation(QChar C)
{
    return !C.isLetterOrNumber() && !C.isSpace();
}

// Walks the items over the text; false when the text does not follow them.
class TMatcher
{
public:
    TMatcher(const QString& Text, const TFormatSettings& S) : FText(Text), FS(S)
    {
        // The marks are removed before FPos is ever used, so every position refers to the stripped
        // text.
        FText.removeIf(IsBidiMark);
    }

    bool Match(const QList<TItem>& Items, TReadParts& P)
    {
        for (qsizetype K = 0; K < Items.size(); ++K) {
            const TItem& It = Items[K];
            // A number directly followed by another number reads no more digits than its token has.
            const bool Packed = K + 1 < Items.size() && Items[K + 1].IsNumber();
            bool Ok = true;
            switch (It.Kind) {
            case TItem::Literal:
                Ok = MatchLiteral(It.Text);
                break;
            case TItem::Year: {
                int Digits = 0;
                Ok = ReadNumber(Packed && It.Length <= 2 ? 2 : 4, P.Year, &Digits);
                P.YearDigits = Digits;
                break;
            }
            case TItem::Month:
                Ok = ReadNumber(2, P.Month);
                break;
            case TItem::Day:
                Ok = ReadNumber(2, P.Day);
                break;
            case TItem::Hour:
                Ok = ReadNumber(2, P.Hour);
                break;
            case TItem::Minute:
                Ok = ReadNumber(2, P.Minute);
                break;
            case TItem::Second:
                Ok = ReadNumber(2, P.Second);
                break;
            case TItem::MSec:
                Ok = ReadNumber(3, P.MSec);
                break;
            case TItem::MonthName:
                Ok = ReadMonthName(P.Month);
                break;
            case TItem::DayName:
                Ok = SkipDayName();
                break;
            case TItem::AmPm:
                Ok = ReadAmPm(P.Pm);
                break;
            }
            if (!Ok)
                return false;
        }
        // Trailing blanks are allowed, but any other leftover character makes the whole match
        // fail.
        SkipSpaces();
        return FPos == FText.size();
    }

private:
    void SkipSpaces()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }

    // Blanks are optional on both sides; any punctuation stands for any other, and punctuation the text
    // leaves out may be missing; letters must be there.
    bool MatchLiteral(const QString& Literal)
    {
        for (const QChar L : Literal) {
            SkipSpaces();
            if (L.isSpace())
                continue;
            const QChar C = FPos < FText.size() ? FText[FPos] : QChar();
            // The comparison is case-folded, and any punctuation in the form accepts any
            // punctuation in the text, so with '/' as separator "15.03.2024" matches.
            if (!C.isNull() &&
                (C.toCaseFolded() == L.toCaseFolded() || (IsPunctuation(L) && IsPunctuation(C)))) {
                ++FPos;
                continue;
            }
            // Punctuation or a directional mark in the form that the text lacks is skipped without
            // consuming anything, so "15 03 2024" also passes.
            if (IsPunctuation(L) || IsBidiMark(L))
                continue;
            return false;
        }
        return true;
    }

    bool ReadNumber(int MaxDigits, std::optional<int>& Into, int* DigitsRead = nullptr)
    {
        SkipSpaces();
        int Value = 0, Digits = 0;
        // digitValue accepts any Unicode decimal digit. MaxDigits both ends a packed number and
        // bounds Value, which is at most 9999.
        while (FPos < FText.size() && Digits < MaxDigits && FText[FPos].digitValue() >= 0) {
            Value = Value * 10 + FText[FPos].digitValue();
            ++Digits;
            ++FPos;
        }
        // A missing number fails the match, and Into is then left untouched.
        if (Digits == 0)
            return false;
        Into = Value;
        if (DigitsRead)
            *DigitsRead = Digits;
        return true;
    }

    // The longest of the candidates found at the cursor (case ignored); its index or -1.
    int MatchLongest(const QStringList& Candidates)
    {
        SkipSpaces();
        int Best = -1;
        qsizetype BestLength = 0;
        // Only a strictly longer match replaces the best, so among equal-length matches the first
        // one wins.
        for (int K = 0; K < Candidates.size(); ++K) {
            const QString& C = Candidates[K];
            if (C.size() > BestLength && FText.size() - FPos >= C.size() &&
                QStringView(FText).mid(FPos, C.size()).compare(C, Qt::CaseInsensitive) == 0) {
                Best = K;
                BestLength = C.size();
            }
        }
        if (Best >= 0)
            FPos += BestLength;
        return Best;
    }

    bool ReadMonthName(std::optional<int>& Into)
    {
        QStringList Names;
        // There are four names per month in this order, so index K maps back to month K / 4 + 1; K
        // = 9 gives month 3.
        for (int M = 1; M <= 12; ++M)
            for (QLocale::FormatType T : {QLocale::LongFormat, QLocale::ShortFormat})
                Names << FS.Locale.standaloneMonthName(M, T) << FS.Locale.monthName(M, T);
        for (QString& N : Names)
            N.removeIf(IsBidiMark);
        const int K = MatchLongest(Names);
        // When no name is found, the month may still be given as a number.
        if (K < 0)
            return ReadNumber(2, Into);
        Into = K / 4 + 1;
        return true;
    }

    bool SkipDayName()
    {
        QStringList Names;
        for (int D = 1; D <= 7; ++D)
            for (QLocale::FormatType T : {QLocale::LongFormat, QLocale::ShortFormat})
                Names << FS.Locale.standaloneDayName(D, T) << FS.Locale.dayName(D, T);
        for (QString& N : Names)
            N.removeIf(IsBidiMark);
        // The weekday is only checked and skipped; it never affects the date that is read.
        return MatchLongest(Names) >= 0;
    }

    bool ReadAmPm(std::optional<bool>& Pm)
    {
        const QStringList Names = {FS.TimeAMString, QStringLiteral("AM"), QStringLiteral("A"),
                                   FS.TimePMString, QStringLiteral("PM"), QStringLiteral("P")};
        const int K = MatchLongest(Names); // an empty name never matches
        if (K < 0)
            return false;
        // Indices 0 to 2 are AM names and 3 to 5 PM names; because the longest match wins, "PM"
        // beats "P" on the text "PM".
        Pm = K >= 3;
        return true;
    }

    QString FText;
    const TFormatSettings& FS;
    qsizetype FPos = 0;
};

std::optional<TReadParts> Read(const QString& Text, const QString& Form, const TFormatSettings& S)
{
    QList<TItem> Items;
    Tokenize(Items, Form, S, 0);
    TReadParts P;
    if (!TMatcher(Text, S).Match(Items, P))
        return std::nullopt;
    return P;
}

QDate DateOf(const TReadParts& P, const QDate& Today)
{
    // The day and month are required, while a missing year takes Today's year.
    if (!P.Day || !P.Month)
        return QDate();
    int Year = P.Year ? *P.Year : Today.year();
    // Only a year typed with one or two digits is windowed, so "0024", read as four digits, stays
    // year 24.
    if (P.Year && P.YearDigits <= 2)
        Year = WindowedYear(Year, Today);
    // QDate rejects impossible values such as month 13 or 31 February, which the callers then
    // report through NotValid.
    return QDate(Year, *P.Month, *P.Day);
}

QTime TimeOf(const TReadParts& P)
{
    if (!P.Hour)
        return QTime();
    int Hour = *P.Hour;
    if (P.Pm) {
        // With an am/pm mark the hour must be 1 to 12; then 12 AM gives 0, 12 PM gives 12 and 3 PM
        // gives 15.
        if (Hour < 1 || Hour > 12)
            return QTime();
        Hour = Hour % 12 + (*P.Pm ? 12 : 0);
    }
    // An unread minute, second or millisecond defaults to 0, and QTime rejects out-of-range values
    // such as minute 75.
    return QTime(Hour, P.Minute.value_or(0), P.Second.value_or(0), P.MSec.value_or(0));
}

[[noreturn]] void NotValid(const QString& Text, const char* Kind)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(Text, QLatin1String(Kind)));
}

} // namespace

// This puts the year in the hundred years that start 50 years before Today's year. With Today in
// 2030, Threshold is 1980, so 79 gives 2079 and 80 gives 1980.
int WindowedYear(int TwoDigitYear, const QDate& Today)
{
    const int Threshold = Today.year() - 50;
    int Year = Threshold - Threshold % 100 + TwoDigitYear;
    if (Year < Threshold)
        Year += 100;
    return Year;
}

QDate StrToDate(const QString& Text, const TFormatSettings& S, const QDate& Today)
{
    // Only the short date form is tried.
    const auto P = Read(Text, S.ShortDateFormat, S);
    const QDate D = P ? DateOf(*P, Today) : QDate();
    if (!D.isValid())
        NotValid(Text, "date");
    return D;
}

QTime StrToTime(const QString& Text, const TFormatSettings& S)
{
    // The long form is tried first, then the short one; a text that reads under a form but gives
    // an invalid time moves on to the next form.
    for (const QString& Form : {S.LongTimeFormat, S.ShortTimeFormat})
        if (const auto P = Read(Text, Form, S)) {
            const QTime T = TimeOf(*P);
            if (T.isValid())
                return T;
        }
    NotValid(Text, "time");
}

QDateTime StrToDateTime(const QString& Text, const TFormatSettings& S, const QDate& Today)
{
    // The forms are the date followed by the long time, the date followed by the short time, then
    // the date alone; the first form that both reads and gives a valid result wins.
    const QString Date = S.ShortDateFormat;
    for (const QString& Form : {Date + QStringLiteral(" ") + S.LongTimeFormat,
                                Date + QStringLiteral(" ") + S.ShortTimeFormat, Date}) {
        const auto P = Read(Text, Form, S);
        if (!P)
            continue;
        const QDate D = DateOf(*P, Today);
        // Without an hour, as with the date-only form, the time is midnight.
        const QTime T = P->Hour ? TimeOf(*P) : QTime(0, 0);
        if (D.isValid() && T.isValid())
            return QDateTime(D, T);
    }
    NotValid(Text, "date and time");
}

} // namespace folio
