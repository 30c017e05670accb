// Reading dates and times as the locale writes them: the texts of DateToStr, TimeToStr and DateTimeToStr
// read back to the same value in every locale, two-digit years fall within 50 years of today, and text
// that is no date is refused with its text named.
#include "platform/text/datetimeparse.h"
#include "platform/text/format.h"

#include <QTest>

using namespace folio;

namespace {
// "Today" for the tests, so that the two-digit year window does not move with the calendar.
const QDate Today(2026, 12, 16);
} // namespace

// Every test passes a fixed reference day instead of the clock, so the two-digit-year results stay
// the same on any run.
class TestDateParse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The short date of a locale reads back as the date it was written from; Text, when given, is what
    // the locale writes.
    void shortDatesRoundTrip_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QDate>("Date");
        // An empty Text skips the check of the written form and tests only that the locale's own
        // output reads back.
        QTest::addColumn<QString>("Text");
        QTest::newRow("en_US") << "en_US" << QDate(2026, 12, 16) << "12/16/26";
        QTest::newRow("de_DE") << "de_DE" << QDate(2026, 12, 16) << "16.12.26";
        QTest::newRow("en_US, last century") << "en_US" << QDate(1999, 1, 2) << "1/2/99";
        // Two-digit 60 falls within the 49 years ahead of the reference year, so it stays in the
        // current century.
        QTest::newRow("de_DE, later this century") << "de_DE" << QDate(2060, 7, 4) << "04.07.60";
        // Locales writing four-digit years bypass the two-digit window entirely.
        QTest::newRow("en_GB") << "en_GB" << QDate(2026, 12, 16) << "16/12/2026";
        QTest::newRow("fr_FR") << "fr_FR" << QDate(1980, 2, 29) << "29/02/1980";
        QTest::newRow("ja_JP") << "ja_JP" << QDate(2026, 12, 16) << "";
        QTest::newRow("zh_CN") << "zh_CN" << QDate(2026, 12, 16) << "";
        QTest::newRow("ko_KR") << "ko_KR" << QDate(2026, 12, 16) << "";
        QTest::newRow("hu_HU") << "hu_HU" << QDate(2026, 12, 16) << "";
        QTest::newRow("nl_NL") << "nl_NL" << QDate(2026, 12, 16) << "";
        QTest::newRow("bg_BG") << "bg_BG" << QDate(2026, 12, 16) << "";
        QTest::newRow("ar_EG") << "ar_EG" << QDate(2026, 12, 16) << "";
        QTest::newRow("he_IL") << "he_IL" << QDate(2026, 12, 16) << "";
        QTest::newRow("fa_IR") << "fa_IR" << QDate(2026, 12, 16) << "";
    }
    void shortDatesRoundTrip()
    {
        QFETCH(QString, Locale);
        QFETCH(QDate, Date);
        QFETCH(QString, Text);
        // The same settings both write and read, so a mismatch means the reader does not follow
        // the locale's own pattern.
        const TFormatSettings S = TFormatSettings::FromLocale(QLocale(Locale));
        // Midnight is used so that reading the date-only text as a date-time can be compared
        // exactly.
        const QString Written = DateToStr(QDateTime(Date, QTime(0, 0)), S);
        if (!Text.isEmpty())
            QCOMPARE(Written, Text);
        QCOMPARE(StrToDate(Written, S, Today), Date);
        // A date-only text read as a date-time is expected to yield that date at midnight.
        QCOMPARE(StrToDateTime(Written, S, Today), QDateTime(Date, QTime(0, 0)));
    }

    // Every locale reads back the dates, times and date-times it writes.
    void everyLocaleReadsWhatItWrites()
    {
        // Dates and times are paired by index, giving three combined values per locale.
        const QList<QDate> Dates = {QDate(2026, 12, 16), QDate(2001, 1, 9), QDate(1977, 10, 31)};
        const QList<QTime> Times = {QTime(14, 5, 9), QTime(0, 30, 0), QTime(12, 0, 59)};
        QStringList Failures;
        const QList<QLocale> Locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        // Guards against a near-empty locale list, which would let the loop below pass without
        // testing anything.
        QVERIFY(Locales.size() > 100);
        for (const QLocale& L : Locales) {
            const TFormatSettings S = TFormatSettings::FromLocale(L);
            for (int I = 0; I < Dates.size(); ++I) {
                const QDateTime Value(Dates[I], Times[I]);
                const QString DateText = DateToStr(Value, S), TimeText = TimeToStr(Value, S),
                              Both = DateTimeToStr(Value, S);
                // The try sits inside the per-value loop, so a thrown conversion error is recorded
                // and the remaining values and locales are still checked.
                try {
                    if (StrToDate(DateText, S, Today) != Dates[I])
                        Failures << QStringLiteral("%1 date '%2'").arg(L.name(), DateText);
                    if (StrToTime(TimeText, S) != Times[I])
                        Failures << QStringLiteral("%1 time '%2'").arg(L.name(), TimeText);
                    if (StrToDateTime(Both, S, Today) != Value)
                        Failures << QStringLiteral("%1 date-time '%2'").arg(L.name(), Both);
                } catch (const EConvertError& E) {
                    Failures << QStringLiteral("%1: %2").arg(L.name(), E.Message());
                }
            }
        }
        // Only the first 20 failures are printed to keep the message readable; any failure at all
        // fails the test.
        QVERIFY2(Failures.isEmpty(), qPrintable(Failures.mid(0, 20).join(QLatin1Char('\n'))));
    }

    // A year of one or two digits takes the century that puts it from 50 years before today's year to 49
    // after; a longer year is taken as written.
    void twoDigitYears_data()
    {
        // The Today column is fetched into a local of the same name, which hides the file-level
        // reference day inside twoDigitYears.
        QTest::addColumn<QDate>("Today");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QDate>("Date");
        QTest::newRow("26 in 2026 is this year") << Today << "12/16/26" << QDate(2026, 12, 16);
        // These two rows pin the edges of the window: 76 is exactly 50 years back and 75 exactly
        // 49 ahead of a year ending in 26.
        QTest::newRow("76 in 2026: 1976, 50 years back") << Today << "1/1/76" << QDate(1976, 1, 1);
        QTest::newRow("75 in 2026: 2075, 49 years ahead") << Today << "1/1/75" << QDate(2075, 1, 1);
        QTest::newRow("00 in 2026: 2000") << Today << "1/1/00" << QDate(2000, 1, 1);
        QTest::newRow("99 in 2026: 1999") << Today << "1/1/99" << QDate(1999, 1, 1);
        QTest::newRow("one digit: 5 in 2026 is 2005") << Today << "1/1/5" << QDate(2005, 1, 1);
        // The same edges with a reference year ending in 00: 50 goes fifty years back and 49
        // forty-nine years ahead.
        QTest::newRow("50 in 2000: 1950") << QDate(2000, 6, 1) << "1/1/50" << QDate(1950, 1, 1);
        QTest::newRow("49 in 2000: 2049") << QDate(2000, 6, 1) << "1/1/49" << QDate(2049, 1, 1);
        QTest::newRow("four digits as written") << Today << "12/16/1926" << QDate(1926, 12, 16);
    }
    void twoDigitYears()
    {
        QFETCH(QDate, Today);
        QFETCH(QString, Text);
        QFETCH(QDate, Date);
        QCOMPARE(StrToDate(Text, TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US"))), Today), Date);
    }

    // Text that is no date (or no time) is refused, naming the text.
    void notADate_data()
    {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        QTest::newRow("empty") << "date"
                               << "";
        QTest::newRow("words") << "date"
                               << "next Tuesday";
        // Each part is in range on its own, but day 30 does not exist in month 2, so the whole
        // text must be refused.
        QTest::newRow("no such day") << "date"
                                     << "2/30/26";
        QTest::newRow("month 13") << "date"
                                  << "13/1/26";
        QTest::newRow("no year") << "date"
                                 << "12/16";
        // Trailing text after a valid date is refused rather than ignored.
        QTest::newRow("something after the date") << "date"
                                                  << "12/16/26 x";
        QTest::newRow("hour 25") << "time"
                                 << "25:00:00";
        QTest::newRow("minute 60") << "time"
                                   << "1:60:00 PM";
        QTest::newRow("date and words") << "date-time"
                                        << "12/16/26 noon";
    }
    void notADate()
    {
        QFETCH(QString, Kind);
        QFETCH(QString, Text);
        const TFormatSettings S = TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")));
        try {
            // Kind selects the parser; anything other than date or time goes to the date-time
            // parser.
            if (Kind == QLatin1String("date"))
                StrToDate(Text, S, Today);
            else if (Kind == QLatin1String("time"))
                StrToTime(Text, S);
            else
                StrToDateTime(Text, S, Today);
            // Reached only when the parser returned without throwing.
            QFAIL("accepted");
        } catch (const EConvertError& E) {
            // The message quotes the text as given; the kind "date-time" is written as "date and
            // time" in it.
            QCOMPARE(
                E.Reason(),
                QStringLiteral("'%1' is not a valid %2")
                    .arg(Text, Kind == QLatin1String("date-time") ? QStringLiteral("date and time") : Kind));
        }
    }

    // Times in the long or the short form, on the 12- or the 24-hour clock.
    void times_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QTime>("Time");
        QTest::newRow("en_US long") << "en_US"
                                    << "2:05:09 PM" << QTime(14, 5, 9);
        QTest::newRow("en_US short") << "en_US"
                                     << "2:05 PM" << QTime(14, 5);
        // On the 12-hour clock 12 AM is hour 0 and 12 PM is hour 12.
        QTest::newRow("en_US midnight") << "en_US"
                                        << "12:00:00 AM" << QTime(0, 0);
        QTest::newRow("en_US noon") << "en_US"
                                    << "12:00:00 PM" << QTime(12, 0);
        // A 24-hour locale reads the hour without any AM/PM marker.
        QTest::newRow("de_DE") << "de_DE"
                               << "14:05:09" << QTime(14, 5, 9);
        QTest::newRow("de_DE short") << "de_DE"
                                     << "14:05" << QTime(14, 5);
    }
    void times()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Text);
        QFETCH(QTime, Time);
        QCOMPARE(StrToTime(Text, TFormatSettings::FromLocale(QLocale(Locale))), Time);
    }
};

// No window or painting is needed, so a GUI-less application is enough for the locale and parsing
// calls.
QTEST_GUILESS_MAIN(TestDateParse)
#include "test_dateparse.moc"
