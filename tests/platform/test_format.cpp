// Number, date and money formatting: masks, rounding, sections, date tokens, money layouts and locales.

#include "platform/text/format.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace folio;

// Registers long double with the meta-type system so that QTest columns and QFETCH can carry it.
Q_DECLARE_METATYPE(long double)

namespace {

// Fixed settings with a full stop and a comma, the dollar in front, "($1)" for negatives.
TFormatSettings Plain()
{
    // Every row that uses Plain() relies on these defaults, such as month-first short dates like
    // 3/7/2026 and PM for afternoon times.
    return TFormatSettings();
}

// A Saturday afternoon with every field distinct.
QDateTime Sample()
{
    // Each field differs, so a token that prints the wrong one shows up: day 7, month 3, hour 14
    // (2 on a 12-hour clock), minute 5, second 9, millisecond 42.
    return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9, 42));
}

} // namespace

class TestFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot fills the rows that QtTest then runs through the slot of the same name, one
    // call per row.
    void FormatFloatMasks_data();
    void FormatFloatMasks();
    void FormatFloatSections_data();
    void FormatFloatSections();
    void FormatFloatExponents_data();
    void FormatFloatExponents();
    void FormatFloatSpecialValues();
    void FloatToStrGeneral_data();
    void FloatToStrGeneral();
    void DateTokens_data();
    void DateTokens();
    void DateFormatsAndSeparators();
    void MoneyLayouts_data();
    void MoneyLayouts();
    void FormatDirectives_data();
    void FormatDirectives();
    void FormatRejects_data();
    void FormatRejects();
    void TextToFloatReads_data();
    void TextToFloatReads();
    void LocaleSettings_data();
    void LocaleSettings();
    void LocaleFormatting();
    void GlobalSettingsAreReplaceable();
    void RandomMasksNeverFail();
};

void TestFormat::FormatFloatMasks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two decimals") << "0.00" << 3.14159L << "3.14";
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3 and 0.5 gives 1.
    QTest::newRow("integer mask rounds half up") << "0" << 2.5L << "3";
    QTest::newRow("half away from zero when negative") << "0" << -2.5L << "-3";
    QTest::newRow("half a unit") << "0" << 0.5L << "1";
    // 0.125 is exact in binary, a true half at the third decimal, so it rounds up to 0.13.
    QTest::newRow("exact binary half") << "0.00" << 0.125L << "0.13";
    // The two 1.005 rows differ only in the literal's type. The nearest double to 1.005 lies just
    // below it and rounds to 1.00, so rounding follows the digits of the value as passed, not the
    // text of the literal.
    QTest::newRow("decimal digits decide (extended 1.005)") << "0.00" << 1.005L << "1.01";
    QTest::newRow("decimal digits decide (double 1.005)")
        << "0.00" << static_cast<long double>(1.005) << "1.00";
    QTest::newRow("carry into a new digit") << "0.00" << 9.999L << "10.00";
    QTest::newRow("thousands") << "#,##0.00" << 1234567.891L << "1,234,567.89";
    QTest::newRow("thousands after rounding") << "#,##0" << 999.5L << "1,000";
    // Four zeros demand four integer digits, 0005, and grouping by three then gives 0,005.
    QTest::newRow("thousands over leading zeros") << "#,##0000" << 5.0L << "0,005";
    // A comma anywhere in the section turns grouping on; its position doesn't place a separator.
    QTest::newRow("comma anywhere asks for grouping") << "0.00," << 1234.0L << "1,234.00";
    QTest::newRow("hash shows no zero") << "#.##" << 0.0L << "";
    QTest::newRow("hash drops the leading zero") << "#.##" << 0.5L << ".5";
    QTest::newRow("point only with decimals") << "0.##" << 1.0L << "1";
    QTest::newRow("optional second decimal") << "0.0#" << 1.25L << "1.25";
    QTest::newRow("optional decimal dropped") << "0.0#" << 1.2L << "1.2";
    QTest::newRow("required decimal kept") << "0.0#" << 1.0L << "1.0";
    // Among decimals the last zero sets the minimum count: "0.#0" needs two, so 1 prints as 1.00.
    QTest::newRow("last zero sets the minimum") << "0.#0" << 1.0L << "1.00";
    QTest::newRow("leading zeros") << "000" << 7.0L << "007";
    // Among integer places the first zero sets the minimum: "#0#" needs two digits, so 5 prints as
    // 05.
    QTest::newRow("first zero sets the minimum") << "#0#" << 5.0L << "05";
    QTest::newRow("more digits than placeholders") << "0" << 123456.0L << "123456";
    QTest::newRow("literal between digits") << "00-00" << 1234.0L << "12-34";
    // Digits fill the placeholders from the right: 56 goes after the literal, and the remaining
    // 1234 all go to the first run.
    QTest::newRow("extra digits at the first placeholder") << "00-00" << 123456.0L << "1234-56";
    QTest::newRow("padding between literals") << "00-00" << 5.0L << "00-05";
    QTest::newRow("digits before a lone point") << ".00" << 12.5L << "12.50";
    QTest::newRow("other characters are literal") << "x0x %" << 5.0L << "x5x %";
    QTest::newRow("single quoted literal") << "'#0;' 0" << 1.0L << "#0; 1";
    QTest::newRow("double quoted literal") << "\"$\"#,##0.00" << 1234.5L << "$1,234.50";
    QTest::newRow("unterminated quote runs to the end") << "0 'abc" << 3.0L << "3 abc";
    QTest::newRow("second point is not shown") << "0.0.0" << 1.25L << "1.25";
    // The minus goes before the whole result, literal text included.
    QTest::newRow("sign goes in front of literals") << "\"$\"0.00" << -5.0L << "-$5.00";
    QTest::newRow("empty mask is the general format") << "" << 1.5L << "1.5";
    QTest::newRow("general format drops binary noise") << "" << static_cast<long double>(0.1 + 0.2) << "0.3";
    QTest::newRow("no placeholders prints the text only") << "\"none\"" << 5.0L << "none";
    // 1e20 can't be shown through a fixed mask and falls back to the general form.
    QTest::newRow("huge values print in general") << "0.00" << 1e20L << "1E20";
    QTest::newRow("many decimals beyond the precision")
        << "0.000000000000000000000" << 0.5L << "0.500000000000000000000";
}

void TestFormat::FormatFloatMasks()
{
    QFETCH(QString, mask);
    QFETCH(long double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(mask, value, Plain()), expected);
}

void TestFormat::FormatFloatSections_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");

    // The sections are positive;negative;zero.
    const QString Three = QStringLiteral("0.00;(0.00);\"nil\"");
    QTest::newRow("positive section") << Three << 5.0L << "5.00";
    // The negative section gets the value without its sign, so the parentheses alone mark it as
    // negative.
    QTest::newRow("negative section has no sign") << Three << -5.0L << "(5.00)";
    QTest::newRow("zero section") << Three << 0.0L << "nil";
    QTest::newRow("negative zero is zero") << Three << -0.0L << "nil";
    // The section is chosen after rounding: -0.001 to two decimals is 0.00, so the zero section
    // applies.
    QTest::newRow("rounded to zero takes the zero section") << Three << -0.001L << "nil";
    QTest::newRow("positive rounding to zero too") << Three << 0.004L << "nil";
    QTest::newRow("no zero section: the first") << "0.00;(0.00)" << 0.0L << "0.00";
    QTest::newRow("rounded to zero shows no sign") << "0.00" << -0.001L << "0.00";
    // With no zero section, -0.01 rounded to one decimal is 0.0, so it takes the first section
    // rather than the parentheses.
    QTest::newRow("rounded to zero leaves the negative section") << "0.0;(0.0)" << -0.01L << "0.0";
    // An empty negative section falls back to the first one with a minus sign added.
    QTest::newRow("empty negative section: first with a sign") << "0.00;;\"nil\"" << -5.0L << "-5.00";
    QTest::newRow("empty zero section: the first") << "0.00;(0.00);" << 0.0L << "0.00";
    QTest::newRow("negative section of text only") << "0;\"neg\"" << -5.0L << "neg";
    // The negative section's own single decimal rounds 1.25 to 1.3; the minus here is a literal of
    // the mask.
    QTest::newRow("negative section decimals apply") << "0.00;-0.0" << -1.25L << "-1.3";
    QTest::newRow("semicolon in quotes does not split") << "'a;b' 0;(0)" << -2.0L << "(2)";
    // Only three sections count: 0 takes z, and w is never used.
    QTest::newRow("fourth section ignored") << "0;(0);z;w" << 0.0L << "z";
    QTest::newRow("empty first section gives general") << ";(0)" << 1.5L << "1.5";
}

void TestFormat::FormatFloatSections()
{
    QFETCH(QString, mask);
    QFETCH(long double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(mask, value, Plain()), expected);
}

void TestFormat::FormatFloatExponents_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");

    // In exponent form the mask's integer places set how many digits stand before the point; here
    // that is one.
    QTest::newRow("E+00") << "0.00E+00" << 1234.5L << "1.23E+03";
    QTest::newRow("E+00 negative exponent") << "0.00E+00" << 0.00012345L << "1.23E-04";
    // E- writes only minus signs in the exponent, while E+ writes both signs.
    QTest::newRow("E-00 hides the plus") << "0.00E-00" << 1234.5L << "1.23E03";
    QTest::newRow("e-0 small") << "0.00e-0" << 0.00012345L << "1.23e-4";
    QTest::newRow("two integer digits") << "00.0E+0" << 1234.5L << "12.3E+2";
    QTest::newRow("zero") << "0.00E+00" << 0.0L << "0.00E+00";
    QTest::newRow("negative value") << "0.00E+00" << -1234.5L << "-1.23E+03";
    // 9.6 rounded to one digit is 10, which is renormalized to 1 with the exponent raised to 1.
    QTest::newRow("rounding carries into the exponent") << "0E+00" << 9.6L << "1E+01";
    QTest::newRow("optional decimals") << "0.##E+00" << 1500.0L << "1.5E+03";
    // Six exponent zeros are asked for, but at most four digits are used, so 100 becomes 0100.
    QTest::newRow("at most four exponent digits") << "0E+000000" << 1e100L << "1E+0100";
    QTest::newRow("huge values keep the exponent form") << "0.0E+0" << 1e300L << "1.0E+300";
    // E or e counts as an exponent only when a sign follows; otherwise it is a literal.
    QTest::newRow("E without sign is literal") << "0E" << 5.0L << "5E";
}

void TestFormat::FormatFloatExponents()
{
    QFETCH(QString, mask);
    QFETCH(long double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(mask, value, Plain()), expected);
}

void TestFormat::FormatFloatSpecialValues()
{
    const long double Inf = std::numeric_limits<long double>::infinity();
    // NaN and the infinities ignore the mask and print as NAN, INF and -INF in every function
    // tested here.
    QCOMPARE(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<long double>::quiet_NaN(), Plain()),
             QStringLiteral("NAN"));
    QCOMPARE(FormatFloat(QStringLiteral("0.00"), Inf, Plain()), QStringLiteral("INF"));
    QCOMPARE(FormatFloat(QString(), -Inf, Plain()), QStringLiteral("-INF"));
    QCOMPARE(FloatToStrG(-Inf, 15, Plain()), QStringLiteral("-INF"));
    QCOMPARE(FormatCurrency(Inf, -1, Plain()), QStringLiteral("INF"));
}

void TestFormat::FloatToStrGeneral_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0L << 15 << "0";
    QTest::newRow("negative zero") << -0.0L << 15 << "0";
    QTest::newRow("integer") << 100.0L << 15 << "100";
    QTest::newRow("fraction") << -2.5L << 15 << "-2.5";
    // 1/3 shows exactly 15 significant digits.
    QTest::newRow("fifteen digits") << 1.0L / 3 << 15 << "0.333333333333333";
    QTest::newRow("double noise removed") << static_cast<long double>(0.1 + 0.2) << 15 << "0.3";
    // The literal rounds at 15 significant digits to 10.0000000000000; the trailing zeros and the
    // point are then dropped.
    QTest::newRow("rounds up to a power of ten") << 9.9999999999999999L << 15 << "10";
    QTest::newRow("largest fixed") << 999999999999999.0L << 15 << "999999999999999";
    // 1e15 has 16 integer digits, one more than the precision, so it switches to exponent form;
    // 999999999999999, with 15 digits, stays fixed.
    QTest::newRow("1E15 switches to exponent") << 1e15L << 15 << "1E15";
    QTest::newRow("exponent with fraction") << 123456789012345678.0L << 15 << "1.23456789012346E17";
    // 0.0001 is the smallest value shown in fixed form; 0.00001 and smaller use the exponent.
    QTest::newRow("smallest fixed") << 0.0001L << 15 << "0.0001";
    QTest::newRow("1E-5 switches to exponent") << 0.00001L << 15 << "1E-5";
    QTest::newRow("1.5E-5") << 1.5e-5L << 15 << "1.5E-5";
    QTest::newRow("negative small") << -1e-10L << 15 << "-1E-10";
    QTest::newRow("big exponent") << 1e100L << 15 << "1E100";
    QTest::newRow("lower precision") << 1234.5678L << 6 << "1234.57";
    // At precision 4, 1234567 has 7 integer digits, too many for fixed form, so it becomes 1.235E6
    // after rounding. At precision 6, 1234.5678 fits with two decimals.
    QTest::newRow("lower precision exponent") << 1234567.0L << 4 << "1.235E6";
}

void TestFormat::FloatToStrGeneral()
{
    QFETCH(long double, value);
    QFETCH(int, precision);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStrG(value, precision, Plain()), expected);
}

void TestFormat::DateTokens_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");

    const QDateTime V = Sample();
    // 00:30 checks that hour 0 shows as 12 on the 12-hour clock; adding nine hours gives a morning
    // time.
    const QDateTime Midnight(QDate(2026, 3, 7), QTime(0, 30));
    QTest::newRow("d m yyyy") << "d/m/yyyy" << V << "7/3/2026";
    QTest::newRow("dd mm yy") << "dd/mm/yy" << V << "07/03/26";
    // y prints two digits like yy, and yyy prints four like yyyy.
    QTest::newRow("y is two digits, yyy four") << "y yyy" << V << "26 2026";
    QTest::newRow("day names") << "ddd dddd" << V << "Sat Saturday";
    QTest::newRow("month names") << "mmm mmmm" << V << "Mar March";
    QTest::newRow("five m is the long name") << "mmmmm" << V << "March";
    // ddddd, dddddd, t, tt and c expand to the date and time formats in the settings, so these
    // rows follow the formats of Plain().
    QTest::newRow("short date") << "ddddd" << V << "3/7/2026";
    QTest::newRow("long date") << "dddddd" << V << "Saturday, March 7, 2026";
    QTest::newRow("time unpadded") << "h:n:s" << V << "14:5:9";
    QTest::newRow("time padded") << "hh:nn:ss.zzz" << V << "14:05:09.042";
    QTest::newRow("milliseconds unpadded") << "z" << V << "42";
    // m means minutes when it follows an h token with only literals between. Another token in
    // between, as in "hh dd mm", makes it the month again.
    QTest::newRow("m after h is minutes") << "hh:mm" << V << "14:05";
    QTest::newRow("m after h and a literal") << "h'h'mm" << V << "14h05";
    QTest::newRow("m alone is the month") << "mm" << V << "03";
    QTest::newRow("m after another token is the month") << "hh dd mm" << V << "14 07 03";
    // An am/pm token in the mask switches h to the 12-hour clock, so 14 becomes 2, and the token
    // keeps the mask's letter case.
    QTest::newRow("am/pm keeps the mask's case") << "h:nn am/pm" << V << "2:05 pm";
    QTest::newRow("AM/PM upper") << "h:nn AM/PM" << V << "2:05 PM";
    QTest::newRow("a/p") << "h a/p" << V << "2 p";
    // ampm prints the strings from the settings rather than the mask's letters.
    QTest::newRow("ampm uses the settings") << "hh ampm" << V << "02 PM";
    QTest::newRow("midnight hour is 12") << "h:nn am/pm" << Midnight << "12:30 am";
    QTest::newRow("morning") << "h AMPM" << Midnight.addSecs(9 * 3600) << "9 AM";
    // The am/pm token also applies when it stands before the hour.
    QTest::newRow("am/pm before the hour") << "ampm h:nn" << V << "PM 2:05";
    // Looking ahead from h for an am/pm token skips quoted text and other tokens. A lone a that
    // isn't an am/pm token ends the search, so in the next row h stays 24-hour while pm still
    // prints.
    QTest::newRow("quoted text is skipped by the look-ahead") << "h 'a' dddd am/pm" << V << "2 a Saturday pm";
    QTest::newRow("another a stops the look-ahead") << "h a am/pm" << V << "14 a pm";
    QTest::newRow("lone a is literal") << "a" << V << "a";
    QTest::newRow("short time") << "t" << V << "2:05 PM";
    QTest::newRow("long time") << "tt" << V << "2:05:09 PM";
    QTest::newRow("c with time") << "c" << V << "3/7/2026 2:05:09 PM";
    // c drops the time part when the time is exactly midnight.
    QTest::newRow("c at midnight shows no time")
        << "c" << QDateTime(QDate(2026, 3, 7), QTime(0, 0)) << "3/7/2026";
    QTest::newRow("empty mask is c") << "" << V << "3/7/2026 2:05:09 PM";
    QTest::newRow("quoted tokens stay") << "'dd' \"mm\" dd" << V << "dd mm 07";
    QTest::newRow("other characters") << "dd.mm.yyyy, hh-nn!" << V << "07.03.2026, 14-05!";
    QTest::newRow("upper-case tokens") << "DD/MM/YYYY HH:NN" << V << "07/03/2026 14:05";
    // e gives the full year, ee gives two digits and g prints nothing.
    QTest::newRow("era letters") << "e ee g" << V << "2026 26 ";
    // An invalid QDateTime formats as the zero date.
    QTest::newRow("invalid is the zero date") << "yyyy-mm-dd hh:nn" << QDateTime() << "1899-12-30 00:00";
}

void TestFormat::DateTokens()
{
    QFETCH(QString, mask);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(mask, value, Plain()), expected);
}

void TestFormat::DateFormatsAndSeparators()
{
    TFormatSettings S = Plain();
    // In a mask, / and : stand for the separators in the settings rather than being literals, as
    // the next lines show with - and .
    S.DateSeparator = QLatin1Char('-');
    S.TimeSeparator = QLatin1Char('.');
    QCOMPARE(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), Sample(), S),
             QStringLiteral("2026-03-07 14.05"));
    QCOMPARE(FormatDateTime(QStringLiteral("ddddd"), Sample(), S), QStringLiteral("3-7-2026"));
    QCOMPARE(DateToStr(Sample(), S), QStringLiteral("3-7-2026"));
    QCOMPARE(TimeToStr(Sample(), S), QStringLiteral("2.05.09 PM"));
    QCOMPARE(DateTimeToStr(Sample(), S), QStringLiteral("3-7-2026 2.05.09 PM"));

    // Formats that name themselves stop after two levels instead of recursing forever.
    S.ShortDateFormat = QStringLiteral("ddddd|c");
    S.LongTimeFormat = QStringLiteral("tt");
    // Expansion past two levels yields empty text, so the results hold only the | and the blanks
    // that the expanded formats carry.
    QCOMPARE(FormatDateTime(QStringLiteral("ddddd"), Sample(), S), QStringLiteral("| "));
    QCOMPARE(FormatDateTime(QStringLiteral("c"), Sample(), S), QStringLiteral("|  "));
}

void TestFormat::MoneyLayouts_data()
{
    QTest::addColumn<int>("negative");
    QTest::addColumn<QString>("expected");

    const char* Layouts[16] = {"($1,234.50)", "-$1,234.50",  "$-1,234.50",   "$1,234.50-",
                               "(1,234.50$)", "-1,234.50$",  "1,234.50-$",   "1,234.50$-",
                               "-1,234.50 $", "-$ 1,234.50", "1,234.50 $-",  "$ 1,234.50-",
                               "$ -1,234.50", "1,234.50- $", "($ 1,234.50)", "(1,234.50 $)"};
    for (int I = 0; I < 16; ++I)
        QTest::addRow("layout %d", I) << I << QString::fromLatin1(Layouts[I]);
}

void TestFormat::MoneyLayouts()
{
    QFETCH(int, negative);
    QFETCH(QString, expected);
    TFormatSettings S = Plain();
    S.NegCurrFormat = negative;
    QCOMPARE(FormatCurrency(-1234.5L, -1, S), expected);
    // The positive layout does not depend on the negative one.
    QCOMPARE(FormatCurrency(1234.5L, -1, S), QStringLiteral("$1,234.50"));
}

void TestFormat::FormatDirectives_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // position sets CurrencyFormat: 0 puts the symbol before the amount, 1 after it, 2 before it
    // with a blank and 3 after it with a blank.
    QTest::newRow("money") << "%m" << 1234.5L << 0 << 2 << "$1,234.50";
    QTest::newRow("money after the amount") << "%m" << 1234.5L << 1 << 2 << "1,234.50$";
    QTest::newRow("money with a blank before") << "%m" << 5.0L << 2 << 2 << "$ 5.00";
    QTest::newRow("money with a blank after") << "%m" << 5.0L << 3 << 2 << "5.00 $";
    // With zero decimals, 1234.5 rounds half up to 1,235.
    QTest::newRow("money without decimals") << "%m" << 1234.5L << 0 << 0 << "$1,235";
    QTest::newRow("precision overrides the decimals") << "%.3m" << 2.5L << 0 << 2 << "$2.500";
    // Negative amounts use the negative layout, which is parentheses in these settings.
    QTest::newRow("money in a text") << "Total: %m!" << -5.0L << 0 << 2 << "Total: ($5.00)!";
    // -0.001 rounds to 0.00 and so takes the positive layout.
    QTest::newRow("rounded to zero has no negative layout") << "%m" << -0.001L << 0 << 2 << "$0.00";
    // The width counts the whole result: $5.00 is five characters, so five blanks pad it to ten. A
    // minus before the width pads on the right instead.
    QTest::newRow("width pads on the left") << "%10m" << 5.0L << 0 << 2 << "     $5.00";
    QTest::newRow("minus pads on the right") << "%-10m|" << 5.0L << 0 << 2 << "$5.00     |";
    // The index before the colon picks the argument, so both directives read the only value.
    QTest::newRow("index repeats the argument") << "%0:m %0:m" << 1.0L << 0 << 2 << "$1.00 $1.00";
    // %% prints a single percent sign and starts no directive.
    QTest::newRow("percent sign") << "%%m %m" << 1.0L << 0 << 2 << "%m $1.00";
    QTest::newRow("upper-case kind") << "%M" << 1.0L << 0 << 2 << "$1.00";
    QTest::newRow("fixed") << "%f" << 3.14159L << 0 << 2 << "3.14";
    QTest::newRow("fixed precision") << "%.0f" << -2.5L << 0 << 2 << "-3";
    QTest::newRow("number with thousands") << "%n" << 1234567.5L << 0 << 2 << "1,234,567.50";
    // Without a precision, %e gives 15 significant digits and a three-digit signed exponent; %.3e
    // keeps three digits.
    QTest::newRow("scientific") << "%e" << 1234.5L << 0 << 2 << "1.23450000000000E+003";
    QTest::newRow("scientific precision") << "%.3e" << -0.00012345L << 0 << 2 << "-1.23E-004";
    QTest::newRow("general") << "%g" << 0.5L << 0 << 2 << "0.5";
    // %.3g rounds 1234.5 to three digits; four integer digits don't fit, so the exponent form is
    // used.
    QTest::newRow("general precision") << "%.3g" << 1234.5L << 0 << 2 << "1.23E3";
    QTest::newRow("text only") << "plain" << 1.0L << 0 << 2 << "plain";
}

void TestFormat::FormatDirectives()
{
    QFETCH(QString, format);
    QFETCH(long double, value);
    QFETCH(int, position);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    TFormatSettings S = Plain();
    S.CurrencyFormat = position;
    S.CurrencyDecimals = decimals;
    QCOMPARE(Format(format, value, S), expected);
}

void TestFormat::FormatRejects_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("message");

    // Only one value is ever passed, so kinds that need another type are invalid, and directives
    // that reach past that value are missing.
    const QString Invalid = QStringLiteral("Format '%1' invalid or incompatible with argument");
    const QString Missing = QStringLiteral("No argument for format '%1'");
    QTest::newRow("integer kind") << "%d" << Invalid.arg("%d");
    QTest::newRow("string kind") << "a %s" << Invalid.arg("a %s");
    QTest::newRow("unknown kind") << "%q" << Invalid.arg("%q");
    QTest::newRow("non-ASCII kind") << QString::fromUtf8("%\u00ed")
                                    << Invalid.arg(QString::fromUtf8("%\u00ed"));
    QTest::newRow("lone percent") << "100%" << Invalid.arg("100%");
    QTest::newRow("star width") << "%*m" << Invalid.arg("%*m");
    // A width beyond the range of int is rejected rather than overflowing.
    QTest::newRow("absurd width") << "%99999999999m" << Invalid.arg("%99999999999m");
    QTest::newRow("second argument") << "%m %m" << Missing.arg("%m %m");
    QTest::newRow("index beyond the argument") << "%1:m" << Missing.arg("%1:m");
}

void TestFormat::FormatRejects()
{
    QFETCH(QString, format);
    QFETCH(QString, message);
    // Uses a try block so that the exact message is compared, not just the exception type.
    try {
        Format(format, 1.0L, Plain());
        QFAIL("no exception");
    } catch (const EConvertError& E) {
        QCOMPARE(E.Message(), message);
    }
}

void TestFormat::TextToFloatReads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<long double>("value");

    QTest::newRow("plain") << "1.5"
                           << "." << true << 1.5L;
    QTest::newRow("blanks and sign") << "  -2.25 "
                                     << "." << true << -2.25L;
    QTest::newRow("exponent") << "1E-5"
                              << "." << true << 1e-5L;
    QTest::newRow("leading separator") << ".5"
                                       << "." << true << 0.5L;
    // The decimal separator comes from the settings, so in a comma locale a full stop is not
    // accepted.
    QTest::newRow("comma locale") << "1,5"
                                  << "," << true << 1.5L;
    QTest::newRow("full stop in a comma locale") << "1.5"
                                                 << "," << false << 0.0L;
    QTest::newRow("two separators") << "1.2.3"
                                    << "." << false << 0.0L;
    QTest::newRow("no digits") << "."
                               << "." << false << 0.0L;
    QTest::newRow("exponent without digits") << "1e"
                                             << "." << false << 0.0L;
    // Thousand separators are not accepted in the text.
    QTest::newRow("thousands not allowed") << "1,000"
                                           << "." << false << 0.0L;
    QTest::newRow("too large") << "1e99999"
                               << "." << false << 0.0L;
    QTest::newRow("empty") << ""
                           << "." << false << 0.0L;
}

void TestFormat::TextToFloatReads()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, ok);
    QFETCH(long double, value);
    TFormatSettings S = Plain();
    S.DecimalSeparator = separator.at(0);
    // Result starts at -7 so that failing reads can be checked to leave it untouched.
    long double Result = -7;
    QCOMPARE(TextToFloat(text, Result, S), ok);
    // The values are compared as doubles, so only double precision of the value read is checked.
    if (ok)
        QCOMPARE(static_cast<double>(Result), static_cast<double>(value));
    else
        QCOMPARE(static_cast<double>(Result), -7.0);
}

void TestFormat::LocaleSettings_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separators"); // decimal, thousands, date, time
    QTest::addColumn<QString>("currency");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("negative");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("longDate");
    QTest::addColumn<QString>("shortTime");
    QTest::addColumn<QString>("longTime");

    // The C locale has no currency symbol.
    QTest::newRow("C") << "C"
                       << ".,/:"
                       << "" << 0 << 1 << 2 << "d mmm yyyy"
                       << "dddd, d mmmm yyyy"
                       << "hh:nn:ss"
                       << "hh:nn:ss";
    QTest::newRow("en_US") << "en_US"
                           << ".,/:"
                           << "$" << 0 << 0 << 2 << "m/d/yy"
                           << "dddd, mmmm d, yyyy"
                           << "h:nn AMPM"
                           << "h:nn:ss AMPM";
    QTest::newRow("de_DE") << "de_DE"
                           << ",..:"
                           << "€" << 3 << 8 << 2 << "dd/mm/yy"
                           << "dddd, d. mmmm yyyy"
                           << "hh:nn"
                           << "hh:nn:ss";
    QTest::newRow("zh_CN") << "zh_CN"
                           << ".,/:"
                           << "¥" << 0 << 0 << 2 << "yyyy/m/d"
                           << "yyyy年m月d日dddd"
                           << "hh:nn"
                           << "hh:nn:ss";
    QTest::newRow("nl_NL") << "nl_NL"
                           << ",.-:"
                           << "€" << 2 << 14 << 2 << "dd/mm/yyyy"
                           << "dddd d mmmm yyyy"
                           << "hh:nn"
                           << "hh:nn:ss";
    QTest::newRow("pt_BR") << "pt_BR"
                           << ",./:"
                           << "R$" << 2 << 12 << 2 << "dd/mm/yyyy"
                           << "dddd, d 'de' mmmm 'de' yyyy"
                           << "hh:nn"
                           << "hh:nn:ss";
    QTest::newRow("hi_IN") << "hi_IN"
                           << ".,/:"
                           << "₹" << 0 << 2 << 2 << "d/m/yy"
                           << "dddd, d mmmm yyyy"
                           << "h:nn AMPM"
                           << "h:nn:ss AMPM";
    // fi_FI uses a no-break space for thousands and a full stop for both the date and the time
    // separator.
    QTest::newRow("fi_FI minus sign and dot times")
        << "fi_FI" << QString::fromUtf8(",\u00a0..") << "€" << 3 << 8 << 2 << "d/m/yyyy"
        << "dddd d. mmmm yyyy"
        << "h:nn"
        << "h:nn:ss";
    // This locale has zero currency decimals and a long time format with literal characters around
    // the tokens.
    QTest::newRow("ja_JP no decimals") << "ja_JP"
                                       << ".,/:"
                                       << "￥" << 0 << 0 << 0 << "yyyy/mm/dd"
                                       << "yyyy年m月d日dddd"
                                       << "h:nn"
                                       << "h時nn分ss秒";
}

void TestFormat::LocaleSettings()
{
    QFETCH(QString, locale);
    QFETCH(QString, separators);
    QFETCH(QString, currency);
    QFETCH(int, position);
    QFETCH(int, negative);
    QFETCH(int, decimals);
    QFETCH(QString, shortDate);
    QFETCH(QString, longDate);
    QFETCH(QString, shortTime);
    QFETCH(QString, longTime);

    const TFormatSettings S = TFormatSettings::FromLocale(QLocale(locale));
    // The four separators are joined in the order of the separators column.
    QCOMPARE(QString() + S.DecimalSeparator + S.ThousandSeparator + S.DateSeparator + S.TimeSeparator,
             separators);
    QCOMPARE(S.CurrencyString, currency);
    QCOMPARE(S.CurrencyFormat, position);
    QCOMPARE(S.NegCurrFormat, negative);
    QCOMPARE(S.CurrencyDecimals, decimals);
    QCOMPARE(S.ShortDateFormat, shortDate);
    QCOMPARE(S.LongDateFormat, longDate);
    QCOMPARE(S.ShortTimeFormat, shortTime);
    QCOMPARE(S.LongTimeFormat, longTime);
}

void TestFormat::LocaleFormatting()
{
    const TFormatSettings De = TFormatSettings::FromLocale(QLocale(QStringLiteral("de_DE")));
    QCOMPARE(FormatFloat(QStringLiteral("#,##0.00"), 1234.5L, De), QStringLiteral("1.234,50"));
    QCOMPARE(FloatToStrG(1.5L, 15, De), QStringLiteral("1,5"));
    QCOMPARE(FormatFloat(QString(), 1.5e-5L, De), QStringLiteral("1,5E-5"));
    // The de_DE settings give layout 8 for negatives, so -1234.5 reads -1.234,50 € with the
    // locale's separators.
    QCOMPARE(Format(QStringLiteral("%m"), -1234.5L, De), QStringLiteral("-1.234,50 €"));
    QCOMPARE(FormatDateTime(QStringLiteral("dddddd"), Sample(), De), QStringLiteral("Samstag, 7. März 2026"));
    QCOMPARE(FormatDateTime(QStringLiteral("c"), Sample(), De), QStringLiteral("07.03.26 14:05:09"));

    const TFormatSettings Us = TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")));
    QCOMPARE(FormatDateTime(QStringLiteral("c"), Sample(), Us), QStringLiteral("3/7/26 2:05:09 PM"));
    // en_US uses layout 0, which puts the amount in parentheses.
    QCOMPARE(Format(QStringLiteral("%m"), -1234.5L, Us), QStringLiteral("($1,234.50)"));

    const TFormatSettings Zh = TFormatSettings::FromLocale(QLocale(QStringLiteral("zh_CN")));
    QCOMPARE(FormatDateTime(QStringLiteral("dddddd"), Sample(), Zh), QStringLiteral("2026年3月7日星期六"));
    QCOMPARE(FormatDateTime(QStringLiteral("ampm h"), Sample(), Zh), QStringLiteral("下午 2"));
    QCOMPARE(Format(QStringLiteral("%m"), 1234.5L, Zh), QStringLiteral("¥1,234.50"));

    const TFormatSettings C = TFormatSettings::FromLocale(QLocale::c());
    // The C locale has no currency symbol, so layout 1 leaves only the minus and the number.
    QCOMPARE(Format(QStringLiteral("%m"), -5.0L, C), QStringLiteral("-5.00"));

    const TFormatSettings Fr = TFormatSettings::FromLocale(QLocale(QStringLiteral("fr_FR")));
    // The thousand separator is taken from the settings, so the test holds whichever blank the
    // locale data uses; the rest of the text matches layout 15.
    QCOMPARE(FormatCurrency(-1234.5L, -1, Fr), QStringLiteral("(1") + Fr.ThousandSeparator + "234,50 €)");
}

void TestFormat::GlobalSettingsAreReplaceable()
{
    // The settings are saved first and restored at the end, so later tests see the global settings
    // as they were.
    const TFormatSettings Saved = FormatSettings();
    SetFormatSettings(TFormatSettings::FromLocale(QLocale(QStringLiteral("de_DE"))));
    // The overloads without a settings argument use the global settings set just before.
    QCOMPARE(FormatFloat(QStringLiteral("0.00"), 3.14159L), QStringLiteral("3,14"));
    QCOMPARE(FloatToStrG(0.5L), QStringLiteral("0,5"));
    SetFormatSettings(Plain());
    QCOMPARE(FormatFloat(QStringLiteral("0.00"), 3.14159L), QStringLiteral("3.14"));
    SetFormatSettings(Saved);
}

void TestFormat::RandomMasksNeverFail()
{
    // Every mask is legal input: the functions must return some text for any of them, fast.
    const QString Alphabet = QStringLiteral("0#.,;E+-e'\"dmyhnsztcap/:%AMP 19x*");
    // The values cover signed zeros, fractions and very large and very small magnitudes. The mask
    // changes every round while the value cycles through this list.
    const long double Values[] = {0.0L, -0.0L, 1.0L, -1234.5678L, 9.5e-7L, 1e17L, -1e25L, 1e-300L, 5e4000L};
    // A fixed seed makes every run draw the same masks, so a failing mask comes back on the next
    // run.
    QRandomGenerator Random(20260307);
    TFormatSettings S = Plain();
    for (int Round = 0; Round < 20000; ++Round) {
        QString Mask;
        // Lengths run from 0 to 23, so the empty mask is drawn as well.
        const int Length = static_cast<int>(Random.bounded(24));
        for (int I = 0; I < Length; ++I)
            Mask += Alphabet.at(static_cast<int>(Random.bounded(Alphabet.size())));
        const long double Value = Values[Round % std::size(Values)];
        // The size limits catch output that grows far beyond the mask.
        QVERIFY(FormatFloat(Mask, Value, S).size() < 8000);
        QVERIFY(FormatDateTime(Mask, Sample(), S).size() < 4000);
        // Only EConvertError is caught, because random text is often not a valid format. Rejecting
        // it that way counts as an answer.
        try {
            QVERIFY(Format(Mask, Value, S).size() < 8000);
        } catch (const EConvertError&) {
        }
    }
    // Long runs of placeholders stay bounded by the mask.
    const QString Long =
        QString(100000, QLatin1Char('0')) + QLatin1Char('.') + QString(100000, QLatin1Char('#'));
    // The 100000 zeros demand 100000 integer digits ending in 1. Then come the point and a single
    // 5, since the hashes are optional: 100000 + 1 + 1 = 100002.
    QCOMPARE(FormatFloat(Long, 1.5L, S).size(), 100002);
    // The result is 2, the point, 5000 required zeros and E+0: 1 + 1 + 5000 + 3 = 5005 characters.
    QCOMPARE(
        FormatFloat(QStringLiteral("0.") + QString(5000, QLatin1Char('0')) + QStringLiteral("E+0"), 2.0L, S)
            .size(),
        5005);
}

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
