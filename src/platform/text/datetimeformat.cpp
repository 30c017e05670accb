/*
 * Turns a date-time into text after a mask. PartsOf splits the value into numbers once, falling
 * back to the zero date-time. AppendDateTime then walks the mask, treating each run of one ASCII
 * letter as a token and writing numbers, locale names, separators and literals taken from
 * TFormatSettings. Tokens that stand for the locale's own formats recurse into AppendDateTime one
 * level deep; formats named inside those expand to nothing. The three ...ToStr functions call
 * FormatDateTime with fixed masks.
 */
#include "platform/text/datetimeformat.h"

#include "platform/text/formatparts.h"

#include <algorithm>
#include <cstdlib>

namespace folio {

using namespace formatparts;

namespace {

// The defaults are the zero date-time; PartsOf keeps them for whichever of the date or the time is
// invalid.
struct TDateParts
{
    int Year = 1899, Month = 12, Day = 30, DayOfWeek = 6; // DayOfWeek: 1 Monday ... 7 Sunday
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

TDateParts PartsOf(const QDateTime& Value)
{
    TDateParts P;
    const QDate Date = Value.date();
    if (Date.isValid()) {
        P.Year = Date.year();
        P.Month = Date.month();
        P.Day = Date.day();
        P.DayOfWeek = Date.dayOfWeek();
    }
    const QTime Time = Value.time();
    if (Time.isValid()) {
        P.Hour = Time.hour();
        P.Minute = Time.minute();
        P.Second = Time.second();
        P.MSec = Time.msec();
    }
    return P;
}

bool MatchesAt(QStringView F, qsizetype I, QLatin1StringView Token)
{
    return F.size() - I >= Token.size() && F.mid(I, Token.size()).compare(Token, Qt::CaseInsensitive) == 0;
}

bool AmPmAt(QStringView F, qsizetype I)
{
    return MatchesAt(F, I, QLatin1StringView("am/pm")) || MatchesAt(F, I, QLatin1StringView("a/p")) ||
           MatchesAt(F, I, QLatin1StringView("ampm"));
}

// Whether the hour at HourEnd reads on the 12-hour clock: an am/pm token follows before the next hour
// (the first 'a' outside quotes decides), or, failing that, one precedes it (layouts such as "ampm h:nn").
bool TwelveHour(QStringView F, qsizetype HourStart, qsizetype HourEnd)
{
    bool Quoted = false;
    for (qsizetype I = HourEnd; I < F.size(); ++I) {
        const QChar C = F[I];
        // A quote character toggles Quoted, so an 'a' inside a quoted literal is ignored.
        if (IsQuote(C)) {
            Quoted = !Quoted;
        } else if (!Quoted && (C == QLatin1Char('a') || C == QLatin1Char('A'))) {
            if (AmPmAt(F, I))
                return true;
            break;
        } else if (!Quoted && (C == QLatin1Char('h') || C == QLatin1Char('H'))) {
            // Another hour token ends the forward search, because an am/pm after it belongs to
            // that later hour.
            break;
        }
    }
    // In "ampm h:nn", for example, nothing follows the hour, and this pass finds "ampm" at
    // position 0.
    for (qsizetype I = 0; I < HourStart;) {
        if (IsQuote(F[I])) {
            I = SkipQuoted(F, I);
        } else {
            if (AmPmAt(F, I))
                return true;
            ++I;
        }
    }
    return false;
}

void AppendDateTime(QString& Out, QStringView F, const TDateParts& P, const TFormatSettings& S, int Level)
{
    // The locale's own formats may name other formats ("c" in a short date); two levels are plenty.
    if (Level >= 2)
        return;
    // Only ASCII letters update LastToken, so in "h:m" the ':' leaves it at H and the 'm' becomes
    // a minute.
    QChar LastToken = QLatin1Char(' ');
    qsizetype I = 0;
    const qsizetype N = F.size();
    while (I < N) {
        const QChar Starter = F[I];
        QChar Token = Starter;
        const bool Letter = Starter.unicode() < 128 && Starter.isLetter();
        if (Letter) {
            Token = Starter.toUpper();
            if (Token == QLatin1Char('M') && LastToken == QLatin1Char('H'))
                Token = QLatin1Char('N');
            LastToken = Token;
        }
        const qsizetype Start = I;
        auto Count = [&]() {
            qsizetype J = I;
            while (J < N && F[J] == Starter)
                ++J;
            const qsizetype C = J - I;
            I = J;
            return C;
        };
        switch (Token.unicode()) {
        case 'Y': {
            const qsizetype C = Count();
            // "yy" and shorter pass abs(Year) % 100, so 2024 gives 24; three or more letters pass
            // the whole year with width 4.
            if (C <= 2)
                Out += Padded(std::abs(P.Year) % 100, 2);
            else
                Out += Padded(P.Year, 4);
            break;
        }
        case 'E': { // year of the era: the Gregorian calendar has one era
            const qsizetype C = Count();
            Out += C <= 1 ? Padded(P.Year, 1) : Padded(std::abs(P.Year) % 100, 2);
            break;
        }
        case 'G': // era name: none for the Gregorian calendar
            Count();
            break;
        case 'M': {
            const qsizetype C = Count();
            // One or two letters write the number with that width, "mmm" writes the short
            // standalone name, and longer runs write the long one.
            if (C <= 2)
                Out += Padded(P.Month, static_cast<int>(C));
            else
                Out += S.Locale.standaloneMonthName(P.Month,
                                                    C == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        }
        case 'N':
            Out += Padded(P.Minute, static_cast<int>(std::min<qsizetype>(Count(), 2)));
            break;
        case 'S':
            Out += Padded(P.Second, static_cast<int>(std::min<qsizetype>(Count(), 2)));
            break;
        case 'Z':
            Out += Padded(P.MSec, static_cast<int>(std::min<qsizetype>(Count(), 3)));
            break;
        case 'D': {
            const qsizetype C = Count();
            // "ddd" and "dddd" give the weekday name; five letters expand the short date format,
            // and six or more the long one.
            if (C <= 2)
                Out += Padded(P.Day, static_cast<int>(C));
            else if (C == 3)
                Out += S.Locale.standaloneDayName(P.DayOfWeek, QLocale::ShortFormat);
            else if (C == 4)
                Out += S.Locale.standaloneDayName(P.DayOfWeek, QLocale::LongFormat);
            else if (C == 5)
                AppendDateTime(Out, S.ShortDateFormat, P, S, Level + 1);
            else
                AppendDateTime(Out, S.LongDateFormat, P, S, Level + 1);
            break;
        }
        case 'H': {
            const qsizetype C = Count();
            int Hour = P.Hour;
            if (TwelveHour(F, Start, I)) {
                if (Hour == 0)
                    Hour = 12;
                else if (Hour > 12)
                    Hour -= 12;
            }
            Out += Padded(Hour, static_cast<int>(std::min<qsizetype>(C, 2)));
            break;
        }
        case 'T':
            AppendDateTime(Out, Count() == 1 ? S.ShortTimeFormat : S.LongTimeFormat, P, S, Level + 1);
            break;
        case 'C':
            Count();
            AppendDateTime(Out, S.ShortDateFormat, P, S, Level + 1);
            // The time is added only when some part is non-zero, so an exact midnight prints the
            // short date alone.
            if (P.Hour || P.Minute || P.Second || P.MSec) {
                Out += QLatin1Char(' ');
                AppendDateTime(Out, S.LongTimeFormat, P, S, Level + 1);
            }
            break;
        case 'A': {
            const bool Pm = P.Hour >= 12;
            // "am/pm" copies two letters of the mask itself, keeping their case, so "AM/PM" after
            // noon writes "PM"; "a/p" likewise copies one letter, while "ampm" uses the settings'
            // strings.
            if (MatchesAt(F, I, QLatin1StringView("am/pm"))) {
                Out += F.mid(Pm ? I + 3 : I, 2);
                I += 5;
            } else if (MatchesAt(F, I, QLatin1StringView("a/p"))) {
                Out += F[Pm ? I + 2 : I];
                I += 3;
            } else if (MatchesAt(F, I, QLatin1StringView("ampm"))) {
                Out += Pm ? S.TimePMString : S.TimeAMString;
                I += 4;
            } else {
                // An 'a' that starts no am/pm form is written as it stands.
                Out += Starter;
                ++I;
            }
            break;
        }
        case '/':
            Out += S.DateSeparator;
            ++I;
            break;
        case ':':
            Out += S.TimeSeparator;
            ++I;
            break;
        case '\'':
        case '"': {
            const qsizetype End = SkipQuoted(F, I);
            // When the quoted run ends with the same quote character, that closing quote is left
            // out of the literal.
            const qsizetype Stop = (End > I + 1 && F[End - 1] == Starter) ? End - 1 : End;
            Out += F.mid(I + 1, Stop - I - 1);
            I = End;
            break;
        }
        default:
            Out += Starter;
            ++I;
            break;
        }
    }
}

} // namespace

QString FormatDateTime(const QString& Format, const QDateTime& Value, const TFormatSettings& S)
{
    QString Out;
    // An empty mask becomes "c": the short date, plus the long time unless the time is midnight.
    AppendDateTime(Out, Format.isEmpty() ? QStringLiteral("c") : Format, PartsOf(Value), S, 0);
    return Out;
}

QString DateToStr(const QDateTime& Value, const TFormatSettings& S)
{
    return FormatDateTime(QStringLiteral("ddddd"), Value, S);
}

QString TimeToStr(const QDateTime& Value, const TFormatSettings& S)
{
    return FormatDateTime(QStringLiteral("tt"), Value, S);
}

QString DateTimeToStr(const QDateTime& Value, const TFormatSettings& S)
{
    return FormatDateTime(QStringLiteral("c"), Value, S);
}

} // namespace folio
