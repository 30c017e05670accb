// The function library: the 21 built-in entries with their texts, categories and prompts, and creating
// elements by name.
#include "expr/functions.h"
#include "expr/library.h"

#include <QtTest>

using namespace folio;

// Data-driven checks of the built-in function library: the 21 entries in library order, the parts
// of an entry's description and signature, how elements are created by name (including unknown
// names), and the category names and argument prompts.
class TestLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds one row per built-in entry. Index is the row's position, so the table must list the
    // functions in library order: for example, DIV is the nineteenth row, which gives it Index 18,
    // and entries() then expects EntryAt(18) to be DIV.
    void entries_data()
    {
        QTest::addColumn<int>("Index");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Signature");
        QTest::addColumn<QString>("Description");
        // Each row holds a name, a signature and a description. The signature's first digit is the
        // category and the letters after it are the argument kinds, so "2NN" means category 2 with
        // two numeric arguments. The description is a prototype and a sentence separated by '|'.
        const char* const Rows[][3] = {
            {"IF", "5BVV",
             "IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>"},
            {"STR", "7N", "STR(<X>)|Convert a numeric <X> to a string"},
            {"UPPER", "7S", "UPPER(<X>)|Converts a string to upper case letters"},
            {"LOWER", "7S", "LOWER(<X>)|Converts a string to lower case letters"},
            {"PRETTY", "7S", "PRETTY(<X>)|Makes the first character upper case and the rest lower case"},
            {"TIME", "1", "TIME|Return current time as a string"},
            {"DATE", "1", "DATE|Return current date as a string"},
            {"COPY", "7SNN", "COPY(<X>, <St>,<Len>)|Returns a substring of string X"},
            {"SUM", "3N", "SUM(<X>)|Sums the numeric <X>"},
            {"COUNT", "3", "COUNT|Increments for each iteration"},
            {"MAX", "3V", "MAX(<X>)|Returns the highest <X>"},
            {"MIN", "3V", "MIN(<X>)|Returns the lowest <X>"},
            {"AVERAGE", "3N", "AVERAGE(<X>)|Returns the average of numeric <X>"},
            {"TRUE", "5", "TRUE|boolean value"},
            {"FALSE", "5", "FALSE|boolean value"},
            {"INT", "2N", "INT(<X>)|Returns the integer part of <X>"},
            {"FRAC", "2N", "FRAC(<X>)|Returns the fractional part of <X>"},
            {"SQRT", "2N", "SQRT(<X>)|Returns square root of <X>"},
            {"DIV", "2NN", "DIV(<X>, <Y>) | Integer division of <X> by <Y>"},
            {"TYPEOF", "6N", "TYPEOF(<Exp>)|Returns the data type of <Exp>"},
            {"FORMATNUMERIC", "7SN", "FORMATNUMERIC(<F>,<N>)|Formats numeric <N> using the mask in <F>"},
        };
        int I = 0;
        for (const auto& R : Rows) {
            // The row is tagged with the function name, so a failure reports which entry broke
            // rather than its number.
            QTest::newRow(R[0]) << I << QString::fromLatin1(R[0]) << QString::fromLatin1(R[1])
                                << QString::fromLatin1(R[2]);
            ++I;
        }
    }
    void entries()
    {
        QFETCH(int, Index);
        QFETCH(QString, Name);
        QFETCH(QString, Signature);
        QFETCH(QString, Description);
        // The count is checked again in every row, so an added or removed entry fails each row,
        // not just one.
        QCOMPARE(BuiltinFunctions().Count(), 21);
        const TQRLibraryEntry* E = BuiltinFunctions().EntryAt(Index);
        QVERIFY(E);
        QCOMPARE(E->FunctionName, Name);
        QCOMPARE(E->Signature, Signature);
        QCOMPARE(E->Synopsis, Description);
        QCOMPARE(E->Vendor, QString::fromLatin1(QRBuiltinVendor));
        // Every call gets its own element of the entry's class.
        std::unique_ptr<TQREvElement> A = BuiltinFunctions().CreateFunctionElement(Name.toLower());
        std::unique_ptr<TQREvElement> B = BuiltinFunctions().CreateFunctionElement(Name);
        QCOMPARE(A->Tag, TQREvElement::TTag::Function);
        QVERIFY(A.get() != B.get());
        // The new element must have the same dynamic class as the entry's ElementClass prototype.
        QCOMPARE(typeid(*A), typeid(*E->ElementClass));
        // Only category 3 (SUM, COUNT, MAX, MIN, AVERAGE) marks an element as aggregate.
        QCOMPARE(A->IsAggregate, Signature.startsWith(QLatin1Char('3')));
    }

    void descriptionParts()
    {
        // IndexOf finds "DIV" from the lower-case name "div".
        const TQRLibraryEntry* Div =
            BuiltinFunctions().EntryAt(BuiltinFunctions().IndexOf(QStringLiteral("div")));
        // DIV's description has spaces around the '|', yet the prototype and sentence come back
        // without them.
        QCOMPARE(Div->Prototype(), QStringLiteral("DIV(<X>, <Y>)"));
        QCOMPARE(Div->Sentence(), QStringLiteral("Integer division of <X> by <Y>"));
        QCOMPARE(Div->Category(), 2);
        QCOMPARE(Div->ArgumentLetters(), QStringLiteral("NN"));
        // 21 is one past the last entry; it and -1 both give nullptr rather than failing.
        QCOMPARE(BuiltinFunctions().EntryAt(21), nullptr);
        QCOMPARE(BuiltinFunctions().EntryAt(-1), nullptr);
    }

    void unknownName()
    {
        // An unknown name yields an Error element instead of a null pointer, and its text repeats
        // the name exactly as it was given.
        std::unique_ptr<TQREvElement> E = BuiltinFunctions().CreateFunctionElement(QStringLiteral("NOSUCH"));
        QCOMPARE(E->Tag, TQREvElement::TTag::Error);
        QCOMPARE(static_cast<TQREvElementError*>(E.get())->ErrorText,
                 QStringLiteral("Unknown function : NOSUCH"));
    }

    void categoriesAndPrompts()
    {
        // Index 0, "All", is not used by any signature in the table. The signature digits map onto
        // these names: 1 is Date & time (TIME), 2 is Math & trig (SQRT), 3 is Statistical, 5 is
        // Logical, 6 is Information and 7 is Other.
        QCOMPARE(FunctionCategoryCount(), 8);
        QStringList Names;
        for (int I = 0; I < FunctionCategoryCount(); ++I)
            Names << FunctionCategoryName(I);
        QCOMPARE(Names, QStringList({"All", "Date & time", "Math & trig", "Statistical", "Database",
                                     "Logical", "Information", "Other"}));
        // A prompt is built from an argument letter and a 1-based position, and each wording is
        // compared exactly.
        QCOMPARE(ArgumentPrompt(QLatin1Char('N'), 1), QStringLiteral("Argument 1 - numeric value"));
        QCOMPARE(ArgumentPrompt(QLatin1Char('S'), 2), QStringLiteral("Argument 2 - text Value"));
        QCOMPARE(ArgumentPrompt(QLatin1Char('B'), 3), QStringLiteral("Argument 3 - logical value"));
        QCOMPARE(ArgumentPrompt(QLatin1Char('V'), 4), QStringLiteral("Argument 4 - value"));
    }
};

// The test runs without a GUI. The .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestLibrary)
#include "test_library.moc"
