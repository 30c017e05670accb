// Compiling and computing expressions: operators and their quirks, factors, numbers, names, data fields,
// the failure messages and the stack-safety of deep texts.
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/text/formatsettings.h"
#include "support_dataset.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// The kind name and printed text of one computed value, the two things every table row checks.
struct TResult
{
    QString Kind;
    QString Text;
};

// Compiles and computes once with a fresh evaluator. A null DataSets means no name can resolve to
// a field.
TResult Evaluate(const QString& Expression, TQRDataSetList* DataSets = nullptr)
{
    TQREvaluator E;
    E.SetSourceDataSets(DataSets);
    E.Compile(Expression);
    const TQREvValue V = E.Compute();
    return {QREvKindName(V.ValueKind), QREvValueText(V)};
}

} // namespace

class TestEvaluator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Pin the number format: a full stop as the decimal separator.
        TFormatSettings S = TFormatSettings::FromLocale(QLocale::c());
        // Float results are compared as text, as in 2.5, so the separator is fixed here.
        S.DecimalSeparator = QLatin1Char('.');
        SetFormatSettings(S);
    }

    // The operator table is built by Table. The functions, signs, floatFaults and deepTexts slots
    // all reuse operators() as their body.
    void operators_data() { Table(); }
    void operators()
    {
        QFETCH(QString, Expression);
        QFETCH(QString, Kind);
        QFETCH(QString, Text);
        const TResult R = Evaluate(Expression);
        QCOMPARE(R.Kind, Kind);
        QCOMPARE(R.Text, Text);
    }

    void functions_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        // T is a QString so rows can pass non-Latin-1 results through fromUtf8; the expression
        // text is decoded as UTF-8 for the same reason.
        const auto Row = [](const char* Name, const char* E, const char* K, const QString& T) {
            QTest::newRow(Name) << QString::fromUtf8(E) << QString::fromLatin1(K) << T;
        };
        Row("if true", "IF(1 = 1, 'yes', 'no')", "STRING", "yes");
        Row("if false", "IF(1 = 2, 'yes', 'no')", "STRING", "no");
        // IF needs a boolean condition and exactly three arguments. An error in the chosen branch
        // passes through unchanged.
        Row("if not boolean", "IF(1, 2, 3)", "ERROR", "Wrong arguments for IF");
        Row("if two args", "IF(TRUE, 2)", "ERROR", "Wrong arguments for IF");
        Row("if passes error", "IF(TRUE, 1 / 0, 3)", "ERROR", "Cannot divide by 0");
        Row("typeof float", "TYPEOF(1.5)", "STRING", "FLOAT");
        Row("typeof string", "TYPEOF('a')", "STRING", "STRING");
        Row("typeof integer", "TYPEOF(1)", "STRING", "INTEGER");
        Row("typeof boolean", "TYPEOF(TRUE)", "STRING", "BOOLEAN");
        Row("typeof error", "TYPEOF(1 / 0)", "STRING", "ERROR");
        Row("typeof two args", "TYPEOF(1, 2)", "ERROR", "Wrong arguments for TypeOf");
        // INT truncates toward zero: -2.7 gives -2.
        Row("int negative", "INT(-2.7)", "INTEGER", "-2");
        Row("int integer", "INT(5)", "INTEGER", "5");
        Row("int string", "INT('3')", "ERROR", "Wrong arguments for INT");
        // 1E10 is beyond the integer range, so INT refuses it.
        Row("int too large", "INT(1E10)", "ERROR", "Wrong arguments for INT");
        // FRAC keeps the sign: -2.75 - (-2) = -0.75. For an integer it still gives a float.
        Row("frac negative", "FRAC(-2.75)", "FLOAT", "-0.75");
        Row("frac integer", "FRAC(2)", "FLOAT", "0");
        Row("frac string", "FRAC('a')", "ERROR", "");
        Row("div", "DIV(7, 2)", "INTEGER", "3");
        // DIV rounds its arguments to the nearest integer, with ties to even, and then divides
        // with truncation. So 7.5 becomes 8 and 8 div 2 = 4, 6.5 becomes 6 and 6 div 2 = 3, and -7
        // div 2 = -3.
        Row("div rounds up", "DIV(7.5, 2)", "INTEGER", "4");
        Row("div rounds to even", "DIV(6.5, 2)", "INTEGER", "3");
        Row("div truncates", "DIV(-7, 2)", "INTEGER", "-3");
        Row("div by zero", "DIV(1, 0)", "ERROR", "Division by Zero");
        // 0.4 rounds to 0, so the divisor becomes zero.
        Row("div rounded to zero", "DIV(1, 0.4)", "ERROR", "Division by Zero");
        Row("div string", "DIV('a', 2)", "ERROR", "Wrong arguments for DIV");
        Row("sqrt", "SQRT(16)", "FLOAT", "4");
        Row("sqrt negative", "SQRT(-1)", "ERROR", "Invalid argument to SQRT function");
        Row("sqrt string", "SQRT('4')", "ERROR", "Invalid argument to SQRT function");
        Row("str boolean", "STR(TRUE)", "STRING", "True");
        Row("str integer", "STR(12)", "STRING", "12");
        Row("str float", "STR(1.5)", "STRING", "1.5");
        // STR refuses a string argument and a missing one with the same message.
        Row("str string", "STR('x')", "ERROR", "Conversion error");
        Row("str none", "STR()", "ERROR", "Conversion error");
        // PRETTY makes the first character upper case and the rest lower case.
        Row("pretty", "PRETTY('hELLO wORLD')", "STRING", "Hello world");
        Row("pretty empty", "PRETTY('')", "STRING", "");
        Row("pretty number", "PRETTY(1)", "ERROR", "");
        Row("pretty none", "PRETTY()", "ERROR", "Missing argument for PRETTY");
        // PRETTY works on whole characters, so a character written as a surrogate pair changes
        // case as one unit.
        Row("pretty surrogate", "PRETTY('𐐨X')", "STRING", QString::fromUtf8("𐐀x"));
        Row("upper", "UPPER('abc')", "STRING", "ABC");
        // UPPER uses full Unicode case mapping, so one character may become two and the result may
        // be longer than the input.
        Row("upper unicode", "UPPER('straße')", "STRING", "STRASSE");
        Row("upper passes error", "UPPER(1 / 0)", "ERROR", "Cannot divide by 0");
        Row("upper number", "UPPER(1)", "ERROR", "");
        // Two arguments give the same Missing argument message as none.
        Row("upper two", "UPPER('a', 'b')", "ERROR", "Missing argument for UPPER");
        Row("lower", "LOWER('ÄBC')", "STRING", QString::fromUtf8("äbc"));
        Row("lower none", "LOWER", "ERROR", "Missing argument for LOWER");
        // Start 0 reads from the first character, and a length past the end stops at the end.
        Row("copy from 0", "COPY('abcdef', 0, 3)", "STRING", "abc");
        Row("copy past end", "COPY('abcdef', 5, 10)", "STRING", "ef");
        Row("copy beyond", "COPY('abcdef', 10, 2)", "STRING", "");
        Row("copy float", "COPY('abcdef', 2.0, 3)", "ERROR", "");
        // Positions count UTF-16 code units, and a range that would split a surrogate pair leaves
        // the pair out: positions 1 to 2 give only a.
        Row("copy keeps pair whole", "COPY('a𐐨b', 1, 2)", "STRING", "a");
        // Starting on the second half of the pair skips it: positions 3 to 4 give b.
        Row("copy starts after pair half", "COPY('a𐐨b', 3, 2)", "STRING", "b");
        Row("formatnumeric", "FORMATNUMERIC('0.00', 3.14159)", "STRING", "3.14");
        Row("formatnumeric integer", "FORMATNUMERIC('0.0', 2)", "STRING", "2.0");
        Row("formatnumeric no mask", "FORMATNUMERIC(1, 2)", "ERROR", "");
        Row("count argument", "COUNT(1)", "ERROR", "COUNT - Too many arguments");
        // COUNT that has never been stepped gives 0.
        Row("count", "COUNT", "INTEGER", "0");
        Row("true", "TRUE", "BOOLEAN", "True");
        Row("false lower case", "false", "BOOLEAN", "False");
        Row("true argument", "TRUE(1)", "ERROR", "Too many arguments");
        // Aggregates that have never been stepped read as integer 0, whatever their argument.
        Row("sum before step", "SUM(1)", "INTEGER", "0");
        Row("max before step", "MAX(1)", "INTEGER", "0");
        Row("min before step", "MIN(1)", "INTEGER", "0");
        Row("average fresh", "AVERAGE(1)", "INTEGER", "0");
        // DATE and TIME give text. DATE with an argument is an error with no message.
        Row("date is text", "TYPEOF(DATE)", "STRING", "STRING");
        Row("time is text", "TYPEOF(TIME)", "STRING", "STRING");
        Row("date argument", "DATE(1)", "ERROR", "");
        Row("unknown call", "foo(1)", "ERROR", "Unknown function : FOO");
        // The name runs up to the parenthesis, blank included, so SUM followed by a blank is not
        // the function.
        Row("name with blank", "SUM (1)", "ERROR", "Unknown function : SUM ");
        // A trailing empty argument is dropped, but an empty one in the middle is an error.
        Row("trailing empty argument", "IF(TRUE, 1, 2, )", "INTEGER", "1");
        Row("empty middle argument", "IF(TRUE,,2)", "ERROR", "Error in expression : ");
        // Commas inside quotes do not split the arguments.
        Row("comma in quotes", "COPY('a,b', 1, 3)", "STRING", "a,b");
        // LOWER gives abcd, COPY from 2 for 2 gives bc, and UPPER gives BC.
        Row("nested call", "UPPER(COPY(LOWER('ABCD'), 2, 2))", "STRING", "BC");
    }
    void functions() { operators(); }

    // A "+" or "-" after an operator, an opening parenthesis or an argument comma, with or without blanks,
    // is the sign of what follows; after an operand it is an operator.
    void signs_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        const auto Row = [](const char* Name, const char* E, const char* K, const char* T) {
            QTest::newRow(Name) << QString::fromLatin1(E) << QString::fromLatin1(K) << QString::fromLatin1(T);
        };
        Row("after product with blank", "2 * -3", "INTEGER", "-6");
        Row("after product", "2*-3", "INTEGER", "-6");
        Row("after minus with blanks", "5 - -3", "INTEGER", "8");
        Row("after minus", "5--3", "INTEGER", "8");
        Row("plus after minus", "3-+2", "INTEGER", "1");
        Row("minus after plus", "3 + -2", "INTEGER", "1");
        Row("both operands signed", "-1--1", "INTEGER", "0");
        Row("after division", "6 / -3", "FLOAT", "-2");
        Row("after comparison", "1 > -1", "BOOLEAN", "True");
        Row("after equals", "-1 = -1", "BOOLEAN", "True");
        // AND on integers is bitwise: 6 AND -2 = 6.
        Row("after word operator", "6 AND -2", "INTEGER", "6");
        Row("after parenthesis with blank", "2 * ( -3)", "INTEGER", "-6");
        Row("after argument comma", "IF(1 < 0, 1, -1)", "INTEGER", "-1");
        Row("after comma without blank", "IF(1 > 0,-1,1)", "INTEGER", "-1");
        // The right part of a subtraction has its operators exchanged to keep left-to-right order; its
        // signs must stay.
        Row("signed term after subtraction", "5 - 3 + -2", "INTEGER", "0");
        // This is 5 - (3 * -2) + 1 = 5 + 6 + 1 = 12; losing the sign of the -2 would give 0.
        Row("signed factor after subtraction", "5 - 3 * -2 + 1", "INTEGER", "12");
        // Two signs cancel: --3 gives 3.
        Row("double sign", "--3", "INTEGER", "3");
        // After the operand 7, the minus is subtraction even though it touches the 2.
        Row("operator after operand", "7 -2", "INTEGER", "5");
        // A blank between the sign and its operand still makes it a sign: -2 + 5 = 3.
        Row("sign with blank before operand", "- 2 + 5", "INTEGER", "3");
    }
    void signs() { operators(); }

    // A float result out of the double range is an error value, not "INF"; STR passes the error on.
    void floatFaults_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        const auto Row = [](const char* Name, const char* E, const char* K, const char* T) {
            QTest::newRow(Name) << QString::fromLatin1(E) << QString::fromLatin1(K) << QString::fromLatin1(T);
        };
        Row("product overflows", "1E308 * 10", "ERROR", "Floating point overflow");
        Row("negative overflow", "-1E308 * 10", "ERROR", "Floating point overflow");
        Row("sum overflows", "1E308 + 1E308", "ERROR", "Floating point overflow");
        Row("quotient overflows", "1E308 / 0.1", "ERROR", "Floating point overflow");
        // Both sides are already errors, so the difference stays an overflow error instead of a
        // non-number.
        Row("difference of overflows", "1E308 * 10 - 1E308 * 10", "ERROR", "Floating point overflow");
        Row("str of overflow", "STR(1E308 * 10)", "ERROR", "Floating point overflow");
        Row("str of other error", "STR(1 / 0)", "ERROR", "Cannot divide by 0");
        // A comparison passes the overflow error on instead of giving a boolean.
        Row("comparison with overflow", "1E308 * 10 > 0", "ERROR", "Floating point overflow");
        // Adding 1 to 1E308 is lost in rounding and stays in range, and the text uses exponent
        // form.
        Row("largest value stays", "1E308 + 1", "FLOAT", "1E308");
    }
    void floatFaults() { operators(); }

    void dataFields_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        const auto Row = [](const char* Name, const char* E, const char* K, const char* T) {
            QTest::newRow(Name) << QString::fromLatin1(E) << QString::fromLatin1(K) << QString::fromLatin1(T);
        };
        // The date field reads as text in month/day/yyyy form, so its kind is STRING.
        Row("bracketed date field", "[DATE]", "STRING", "3/4/2024");
        Row("dotted date field", "Table1.DATE", "STRING", "3/4/2024");
        // Without brackets DATE is the function, and its text differs from the field's.
        Row("plain DATE is the function", "[DATE] = DATE", "BOOLEAN", "False");
        Row("float field", "MONEY", "FLOAT", "12.5");
        // Dataset and field names match regardless of case: 12.5 * 2 = 25.
        Row("lower case names", "table1.money * 2", "FLOAT", "25");
        // An unqualified name searches the datasets in list order, so QTY is Table1's 3, not
        // Table2's 40.
        Row("first dataset wins", "QTY", "INTEGER", "3");
        Row("named dataset", "Table2.QTY", "INTEGER", "40");
        Row("string field", "NAME + '!'", "STRING", "Ann!");
        Row("boolean field", "PAID", "BOOLEAN", "True");
        // ftSmallint reads as an integer: 7 + 1 = 8. The brackets allow the blank in the name.
        Row("field with blank", "[MY FIELD] + 1", "INTEGER", "8");
        Row("memo field", "MEMO", "ERROR", "Field MEMO is of unknown type");
        // An unknown qualifier gives an error that names the whole dotted text in upper case.
        Row("unknown dataset", "Other.MONEY", "ERROR", "Unknown function : OTHER.MONEY");
        // A bracketed name keeps its case in the message.
        Row("unknown bracketed", "[nothing]", "ERROR", "Unknown function : nothing");
        Row("not field of named dataset", "Table2.MONEY", "ERROR", "Unknown function : TABLE2.MONEY");
        Row("field in function", "IF(MONEY > 100, 'big', 'small')", "STRING", "small");
        Row("signed field", "MONEY * -2", "FLOAT", "-25");
        // A NaN field value becomes an error value when read, whether alone or in a sum.
        Row("field not a number", "ODD", "ERROR", "Invalid floating point operation");
        Row("field not a number in sum", "ODD + 1", "ERROR", "Invalid floating point operation");
    }
    void dataFields()
    {
        QFETCH(QString, Expression);
        QFETCH(QString, Kind);
        QFETCH(QString, Text);
        TMemoryDataSet T1(QStringLiteral("Table1"));
        T1.AddField(QStringLiteral("DATE"), ftDate);
        T1.AddField(QStringLiteral("MONEY"), ftFloat);
        T1.AddField(QStringLiteral("QTY"), ftInteger);
        T1.AddField(QStringLiteral("NAME"), ftString);
        T1.AddField(QStringLiteral("PAID"), ftBoolean);
        T1.AddField(QStringLiteral("MY FIELD"), ftSmallint);
        T1.AddField(QStringLiteral("MEMO"), ftMemo);
        T1.AddField(QStringLiteral("ODD"), ftFloat);
        // Values follow the AddField order: DATE, MONEY, QTY, NAME, PAID, MY FIELD, MEMO, ODD.
        T1.AddRow({QDate(2024, 3, 4), 12.5, 3, QStringLiteral("Ann"), true, 7, QStringLiteral("long text"),
                   qQNaN()});
        T1.Open();
        TMemoryDataSet T2(QStringLiteral("Table2"));
        T2.AddField(QStringLiteral("QTY"), ftInteger);
        T2.AddRow({40});
        T2.Open();
        // The list order decides which dataset wins for an unqualified name.
        TQRDataSetList List{&T1, &T2};
        const TResult R = Evaluate(Expression, &List);
        QCOMPARE(R.Kind, Kind);
        QCOMPARE(R.Text, Text);
    }

    // A compiled field reads the current record at every computation.
    void fieldFollowsRecord()
    {
        TMemoryDataSet T(QStringLiteral("Table1"));
        T.AddField(QStringLiteral("MONEY"), ftCurrency);
        T.AddRow({1.5});
        T.AddRow({250.0});
        T.Open();
        TQRDataSetList List{&T};
        TQREvaluator E;
        E.SetSourceDataSets(&List);
        E.Compile(QStringLiteral("IF(MONEY > 100, 'big', 'small')"));
        QCOMPARE(E.Compute().StrValue, QStringLiteral("small"));
        // Next moves to the 250.0 row, and the same compiled E sees it.
        T.Next();
        QCOMPARE(E.Compute().StrValue, QStringLiteral("big"));
    }

    // Without datasets a name is never a field; a dataset freed after compiling reads as an error.
    void fieldSafety()
    {
        QCOMPARE(Evaluate(QStringLiteral("MONEY")).Text, QStringLiteral("Unknown function : MONEY"));
        // Allocated on the heap so it can be deleted while E still holds the compiled field.
        auto* T = new TMemoryDataSet(QStringLiteral("Table1"));
        T->AddField(QStringLiteral("MONEY"), ftFloat);
        T->AddRow({2.0});
        T->Open();
        TQRDataSetList List{T};
        TQREvaluator E;
        E.SetSourceDataSets(&List);
        E.Compile(QStringLiteral("MONEY"));
        QCOMPARE(E.Compute().FloatValue, 2.0);
        delete T;
        // After the delete, computing gives an error value instead of reading the freed dataset.
        QCOMPARE(E.Compute().ValueKind, vkError);
    }

    // Hundreds of thousands of parentheses or terms give an error value instead of exhausting the stack;
    // ordinary depths still compute.
    void deepTexts_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        // 100000 levels or terms, far deeper than any ordinary expression.
        const int N = 100000;
        QTest::newRow("parentheses") << QString(N, QLatin1Char('(')) + QStringLiteral("1") +
                                            QString(N, QLatin1Char(')'))
                                     << "ERROR"
                                     << "Expression too complex";
        QTest::newRow("sum terms") << QStringLiteral("1+").repeated(N) + QStringLiteral("1") << "ERROR"
                                   << "Expression too complex";
        QTest::newRow("difference terms") << QStringLiteral("1-").repeated(N) + QStringLiteral("1") << "ERROR"
                                          << "Expression too complex";
        QTest::newRow("products") << QStringLiteral("1*").repeated(N) + QStringLiteral("1") << "ERROR"
                                  << "Expression too complex";
        // Errors pass through the functions and negations around them, changing on the way.
        QTest::newRow("negations") << QStringLiteral("NOT ").repeated(N) + QStringLiteral("TRUE") << "ERROR"
                                   << "Invalid use of NOT";
        // The nested INT calls end with INT's argument error.
        QTest::newRow("nested calls")
            << QStringLiteral("INT(").repeated(N) + QStringLiteral("1") + QString(N, QLatin1Char(')'))
            << "ERROR"
            << "Wrong arguments for INT";
        QTest::newRow("unary minus") << QString(N, QLatin1Char('-')) + QStringLiteral("1") << "ERROR"
                                     << "Expression too complex";
        // N / 2 = 50000 blank-separated terms are still too complex.
        QTest::newRow("long flat sum")
            << QStringLiteral("1 + ").repeated(N / 2) + QStringLiteral("1") << "ERROR"
            << "Expression too complex";
        QTest::newRow("100 parentheses")
            << QString(100, QLatin1Char('(')) + QStringLiteral("1") + QString(100, QLatin1Char(')'))
            << "INTEGER"
            << "1";
        // An even number of signs cancels to 1.
        QTest::newRow("50 signs") << QString(50, QLatin1Char('-')) + QStringLiteral("1") << "INTEGER"
                                  << "1";
        // 299 copies of 1+ and a final 1 make 300 terms, which sum to 300.
        QTest::newRow("300 terms") << QStringLiteral("1+").repeated(299) + QStringLiteral("1") << "INTEGER"
                                   << "300";
    }
    void deepTexts() { operators(); }

    void exceptions()
    {
        TQREvaluator E;
        // Compute before any Compile throws EQRError.
        QVERIFY_THROWS_EXCEPTION(EQRError, E.Compute());
        try {
            E.Compute();
        } catch (const EQRError& X) {
            QCOMPARE(X.Message(), QStringLiteral("Evaluator not prepared"));
        }
        try {
            // ValueToText throws on an error value, prefixing the value's message.
            TQREvaluator::ValueToText(TQREvValue::Error(QStringLiteral("Cannot divide by 0")));
            QFAIL("no exception");
        } catch (const EQRError& X) {
            QCOMPARE(X.Message(), QStringLiteral("Error in expression : Cannot divide by 0"));
        }
        // After Discard the evaluator is not prepared any more; ComputeOnce leaves it discarded.
        E.Compile(QStringLiteral("1"));
        E.Discard();
        QVERIFY_THROWS_EXCEPTION(EQRError, E.Compute());
        TQREvValue V;
        // ComputeOnce compiles, computes into V and discards, so V gets 42 while E ends
        // uncompiled.
        E.ComputeOnce(QStringLiteral("2 * 21"), V);
        QCOMPARE(V.IntValue, 42);
        QVERIFY(!E.IsCompiled());
    }

    // Every string entering a value is cut to 255 characters.
    void stringLimit()
    {
        const QString Long(300, QLatin1Char('x'));
        // A literal of 300 characters is cut to 255.
        QCOMPARE(Evaluate(QLatin1Char('\'') + Long + QLatin1Char('\'')).Text, QString(255, QLatin1Char('x')));
        // 200 + 200 characters of concatenation are cut to 255.
        QCOMPARE(Evaluate(QStringLiteral("'%1' + '%1'").arg(QString(200, QLatin1Char('y')))).Text.size(),
                 255);
        // Each of the 200 characters upper-cases to two, and the 400 results are cut to 255, so
        // the limit also applies after a function.
        QCOMPARE(Evaluate(QStringLiteral("UPPER('%1')").arg(QString(200, QChar(0xDF)))).Text.size(), 255);
    }

private:
    void Table()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Text");
        const auto Row = [](const char* Name, const char* E, const char* K, const char* T) {
            QTest::newRow(Name) << QString::fromLatin1(E) << QString::fromLatin1(K) << QString::fromLatin1(T);
        };
        Row("precedence", "1 + 2 * 3", "INTEGER", "7");
        Row("parentheses", "(1 + 2) * 3", "INTEGER", "9");
        // Subtraction runs left to right: (10 - 4) - 3 = 3.
        Row("subtraction left to right", "10 - 4 - 3", "INTEGER", "3");
        Row("minus then plus", "10 - 4 + 3", "INTEGER", "9");
        // Division runs left to right: 100 / 10 / 5 = 2. The / operator always yields a float.
        Row("division left to right", "100 / 10 / 5", "FLOAT", "2");
        Row("division then product", "8 / 4 * 2", "FLOAT", "4");
        Row("integer quotient is float", "7 / 2", "FLOAT", "3.5");
        // 6 - 2.0 = 4, a float because one term is a division.
        Row("mixed terms", "2 * 3 - 4 / 2", "FLOAT", "4");
        Row("equal", "1 = 1", "BOOLEAN", "True");
        // Only one comparison is allowed. With a second one, the left side 1 = 1 is read as a
        // number and rejected.
        Row("second comparison", "1 = 1 = 1", "ERROR", "Illegal character in numeric contant \"1 = 1\"");
        Row("not equal", "1 <> 2", "BOOLEAN", "True");
        Row("less or equal", "2 <= 2", "BOOLEAN", "True");
        Row("greater or equal", "3 >= 4", "BOOLEAN", "False");
        Row("greater", "3 > 2", "BOOLEAN", "True");
        Row("float compare", "0.5 < 1", "BOOLEAN", "True");
        Row("string less", "'abc' < 'abd'", "BOOLEAN", "True");
        // Strings compare by code unit, so uppercase B sorts before a.
        Row("ordinal", "'B' < 'a'", "BOOLEAN", "True");
        Row("prefix smaller", "'ab' < 'abc'", "BOOLEAN", "True");
        Row("string equal", "'a' = 'a'", "BOOLEAN", "True");
        // The + operator with a string or boolean operand joins text: A1, and True1 below.
        Row("string and number", "'A' + 1", "STRING", "A1");
        Row("integer and float", "1 + 1.5", "FLOAT", "2.5");
        Row("boolean and number", "TRUE + 1", "STRING", "True1");
        // The text 5 equals the number 5, but TRUE does not equal 1.
        Row("text equals number", "'5' = 5", "BOOLEAN", "True");
        Row("boolean equals number", "TRUE = 1", "BOOLEAN", "False");
        Row("not", "NOT (1 = 2)", "BOOLEAN", "True");
        Row("not number", "NOT 5", "ERROR", "Invalid use of NOT");
        // A name that starts with the letters NOT is taken as the NOT operator, so nothing fails
        // as a misuse of NOT.
        Row("not swallows name", "nothing", "ERROR", "Invalid use of NOT");
        // AND and OR on integers are bitwise: 3 AND 5 = 1, and 6 OR 1 = 7.
        Row("and integers", "3 AND 5", "INTEGER", "1");
        Row("or integers", "6 or 1", "INTEGER", "7");
        Row("or float", "1.5 OR 2", "ERROR", "Operator OR is not compatible with numeric expressions");
        Row("and float", "1.5 AND 2.5", "ERROR", "Operator AND is not compatible with numeric expressions");
        Row("or strings", "'a' OR 'b'", "ERROR", "Operator OR is not compatible with string expressions");
        Row("and booleans", "TRUE AND FALSE", "BOOLEAN", "False");
        Row("or booleans", "FALSE OR TRUE", "BOOLEAN", "True");
        // OR binds tighter than =, so without parentheses this text fails. The next row groups it
        // with parentheses and gives True.
        Row("or binds tighter", "1 = 1 OR 2 = 3", "ERROR", "Illegal character in numeric contant \"2 = 3\"");
        Row("or in parentheses", "(1 = 1) OR (2 = 3)", "BOOLEAN", "True");
        Row("boolean order", "TRUE < FALSE", "ERROR",
            "Operator < is not compatible with boolean expressions");
        Row("boolean add", "TRUE + FALSE", "ERROR", "Cannot add boolean expressions");
        Row("boolean subtract", "TRUE - FALSE", "ERROR", "Cannot subtract boolean expressions");
        Row("boolean multiply", "TRUE * TRUE", "ERROR", "Cannot multiply boolean expressions");
        Row("boolean divide", "TRUE / TRUE", "ERROR", "Cannot divide boolean expressions");
        Row("string subtract", "'a' - 'b'", "ERROR", "Cannot subtract string expressions");
        Row("string multiply", "'a' * 'b'", "ERROR", "Cannot multiply string expressions");
        Row("string divide", "'a' / 'b'", "ERROR", "Cannot divide string expressions");
        Row("divide by zero", "8 / 0", "ERROR", "Cannot divide by 0");
        Row("float divide by zero", "8.5 / 0", "ERROR", "Cannot divide by 0");
        // When both sides are errors, the left one is reported.
        Row("left error wins", "(1 / 0) + (TRUE * TRUE)", "ERROR", "Cannot divide by 0");
        Row("right error", "1 + (TRUE * TRUE)", "ERROR", "Cannot multiply boolean expressions");
        // Integer arithmetic wraps at 32 bits.
        Row("integer wraps", "2147483647 + 1", "INTEGER", "-2147483648");
        Row("unary minus", "-3 + 1", "INTEGER", "-2");
        Row("unary minus group", "-(2 + 3)", "INTEGER", "-5");
        Row("unary plus", "+4", "INTEGER", "4");
        // Doubled quotes inside a literal are kept as they are.
        Row("literal", "'it''s'", "STRING", "it''s");
        Row("open literal", "'abc", "ERROR", "Missing '");
        Row("lone quote", "'", "ERROR", "Missing '");
        Row("open bracket", "[abc", "ERROR", "Missing ]");
        Row("open parenthesis", "(1 + 2", "ERROR", "Missing )");
        Row("empty parentheses", "()", "ERROR", "Error in expression : ");
        Row("odd character", "#", "ERROR", "Error in expression : #");
        Row("bad number", "12abc", "ERROR", "Illegal character in numeric contant \"12abc\"");
        // An exponent makes a float, and so does a literal of more than ten digits.
        Row("exponent", "1E5", "FLOAT", "100000");
        Row("eleven digits", "12345678901", "FLOAT", "12345678901");
        // The exponent's sign splits the number, so 1E alone is rejected.
        Row("signed exponent splits", "1E-5", "ERROR", "Illegal character in numeric contant \"1E\"");
        Row("trailing operator", "1 +", "ERROR", "Illegal character in numeric contant \"1 +\"");
        // An empty expression gives a string holding one blank.
        Row("empty expression", "", "STRING", " ");
        Row("unknown name", "FOO", "ERROR", "Unknown function : FOO");
        // Without the closing parenthesis, the message names no function.
        Row("call without closing", "foo(1", "ERROR", "Unknown function : ");
        Row("quoted operator", "'a+b' + 'c'", "STRING", "a+bc");
        // Brackets make a-b a single name, so the minus is not an operator.
        Row("bracketed operator", "[a-b]", "ERROR", "Unknown function : a-b");
    }
};

QTEST_GUILESS_MAIN(TestEvaluator)
#include "test_evaluator.moc"
