// Environments: entries by name, the run's constants, activation, the global environment, recursion and
// the stored form.
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "expr/qrerror.h"
#include "platform/core/errors.h"
#include "platform/text/formatsettings.h"
#include "support_dataset.h"

#include <QCoreApplication>
#include <QtTest>
#include <map>

using namespace folio;
using namespace folio::test;

namespace {

// The extra property an object defines under Name, as the definition reader and writer see it.
TDefinedProperty Defined(TPersistent& Object, const QString& Name)
{
    // Searches by exact, case-sensitive name.
    for (const TDefinedProperty& D : DefinedProperties(Object))
        if (D.Name == Name)
            return D;
    // A missing name ends the whole test run through qFatal instead of returning an empty
    // property.
    qFatal("no defined property %s", qPrintable(Name));
}

// A report's Functions as a new report object has them.
void DefineReportEntries(TQREvEnvironment& Env)
{
    // The order of the three entries matters: tests check Strings, Objects(0) and the written list
    // by position.
    Env.DefineEntry(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
    Env.DefineEntry(QStringLiteral("COLUMNNUMBER"), QStringLiteral("0"));
    Env.DefineEntry(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
}

// Each call uses a fresh evaluator with no datasets, so the result depends only on the text and
// the environments.
TQREvValue Value(const QString& Expression, TQREvEnvironment* Local)
{
    TQREvaluator E;
    E.SetLocalEnvironment(Local);
    E.Compile(Expression);
    return E.Compute();
}

// Each string becomes a text value inside one list value, which is the shape that reading DATA
// takes.
TDefValue Texts(const QStringList& L)
{
    QList<TDefValue> Items;
    for (const QString& S : L)
        Items.append(TDefValue::FromString(S));
    return TDefValue::FromList(Items);
}

} // namespace

class TestEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SetFormatSettings(TFormatSettings::FromLocale(QLocale::c()));
        // Set before InitializeEvaluator, because globalEnvironment expects APPNAME to keep this
        // value after a later rename.
        QCoreApplication::setApplicationName(QStringLiteral("Folio test"));
        InitializeEvaluator();
    }

    void defineEntryKeepsExisting()
    {
        TQREvEnvironment Env;
        DefineReportEntries(Env);
        // Names are stored in upper case and matched regardless of case, so defining pagenumber
        // again keeps the first entry and its expression 0.
        Env.DefineEntry(QStringLiteral("pagenumber"), QStringLiteral("99"));
        QCOMPARE(Env.Strings(), QStringList({"PAGENUMBER", "COLUMNNUMBER", "REPORTTITLE"}));
        QCOMPARE(Env.Objects(0)->Expression, QStringLiteral("0"));
        // A new name is appended, here at index 3, and stored in upper case.
        Env.DefineEntry(QStringLiteral("Extra"), QStringLiteral("1"));
        QCOMPARE(Env.Names(3), QStringLiteral("EXTRA"));
    }

    // The run overwrites the entries' head elements; compiled expressions see the new values at once.
    void runConstants()
    {
        TQREvEnvironment Env;
        DefineReportEntries(Env);
        // Activation compiles the entries, which is what lets EntryConstant find their head
        // elements.
        Env.Activate();
        TQREvaluator Page, Title;
        Page.SetLocalEnvironment(&Env);
        Title.SetLocalEnvironment(&Env);
        Page.Compile(QStringLiteral("PAGENUMBER"));
        Title.Compile(QStringLiteral("'Report: ' + REPORTTITLE"));
        QCOMPARE(Page.Compute().IntValue, 0);
        QCOMPARE(Page.Compute().ValueKind, vkInteger);

        // EntryConstant gives an entry's compiled head element. It gives null for an unknown name
        // or, as the end of this test shows, once the environment is inactive.
        TQREvElement* PageEntry = Env.EntryConstant(QStringLiteral("PAGENUMBER"));
        QVERIFY(PageEntry);
        // The change shows on the next Compute of the already compiled Page, with no recompiling.
        TQREvEnvironment::SetConstantInteger(PageEntry, 7);
        QCOMPARE(Page.Compute().IntValue, 7);
        TQREvEnvironment::SetConstantInteger(PageEntry, 8);
        QCOMPARE(Page.Compute().IntValue, 8);

        // The entry lookup ignores case here too.
        TQREvEnvironment::SetConstantText(Env.EntryConstant(QStringLiteral("reporttitle")),
                                          QStringLiteral("Sales"));
        QCOMPARE(Title.Compute().StrValue, QStringLiteral("Report: Sales"));

        // An element of the wrong class is left alone.
        TQREvEnvironment::SetConstantText(PageEntry, QStringLiteral("x"));
        TQREvEnvironment::SetConstantInteger(Env.EntryConstant(QStringLiteral("REPORTTITLE")), 5);
        QCOMPARE(Page.Compute().IntValue, 8);
        QCOMPARE(Title.Compute().StrValue, QStringLiteral("Report: Sales"));
        // SetConstantValue may change the kind of an integer head element: Page now gives float
        // 2.5.
        TQREvEnvironment::SetConstantValue(PageEntry, TQREvValue::Float(2.5));
        QCOMPARE(Page.Compute().FloatValue, 2.5);
        // An integer value on the text entry's element is ignored, and the title stays Sales.
        TQREvEnvironment::SetConstantValue(Env.EntryConstant(QStringLiteral("REPORTTITLE")),
                                           TQREvValue::Integer(3));
        QCOMPARE(Title.Compute().StrValue, QStringLiteral("Report: Sales"));

        QCOMPARE(Env.EntryConstant(QStringLiteral("NOSUCH")), nullptr);
        TQREvValue V;
        // EntryValue fills V with the entry's computed value; the name is matched regardless of
        // case.
        Env.EntryValue(QStringLiteral("columnnumber"), V);
        QCOMPARE(V.IntValue, 0);
        // An unknown name gives an error value with empty text instead of throwing.
        Env.EntryValue(QStringLiteral("NOSUCH"), V);
        QCOMPARE(V.ValueKind, vkError);
        QCOMPARE(V.StrValue, QString());
        Page.Discard();
        Title.Discard();
        Env.Deactivate();
        QVERIFY(!Env.IsActive());
        QCOMPARE(Env.EntryConstant(QStringLiteral("PAGENUMBER")), nullptr); // not compiled any more
    }

    void inactiveEntryRaises()
    {
        TQREvEnvironment Env;
        DefineReportEntries(Env);
        TQREvValue V;
        // An inactive environment throws EQRError instead of giving an error value.
        QVERIFY_THROWS_EXCEPTION(EQRError, Env.EntryValue(QStringLiteral("PAGENUMBER"), V));
        // Activation compiles every entry; entries defined while active are compiled at once.
        Env.Activate();
        // Later is compiled as soon as it is defined. PAGENUMBER is 0, so it gives 1.
        Env.DefineEntry(QStringLiteral("Later"), QStringLiteral("PAGENUMBER + 1"));
        Env.EntryValue(QStringLiteral("LATER"), V);
        QCOMPARE(V.IntValue, 1);
        // Activations are counted: after a second Activate, one Deactivate leaves the environment
        // active.
        Env.Activate();
        Env.Deactivate();
        QVERIFY(Env.IsActive());
        Env.Deactivate();
        QVERIFY(!Env.IsActive());
        // The last Deactivate leaves the entries' inner evaluators uncompiled.
        QVERIFY(!Env.Objects(0)->InnerEvaluator()->IsCompiled());
    }

    void globalEnvironment()
    {
        TQREvEnvironment* G = GlobalEnvironment();
        QVERIFY(G);
        // The global environment holds exactly these three entries, in this order.
        QCOMPARE(G->Strings(), QStringList({"APPSTARTTIME", "APPSTARTDATE", "APPNAME"}));
        // With no local environment, global names still resolve, regardless of case.
        QCOMPARE(Value(QStringLiteral("AppName"), nullptr).StrValue, QStringLiteral("Folio test"));
        // The value is fixed at start-up.
        QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
        QCOMPARE(Value(QStringLiteral("APPNAME"), nullptr).StrValue, QStringLiteral("Folio test"));
        // AppStartDate gives text, not a number or a date.
        QCOMPARE(Value(QStringLiteral("TYPEOF(AppStartDate)"), nullptr).StrValue, QStringLiteral("STRING"));
        QVERIFY(!Value(QStringLiteral("AppStartTime"), nullptr).StrValue.isEmpty());
        // Every compile activates it once and every discard gives that back, so its entries compute
        // whenever any evaluator is compiled.
        const int Before = G->ActivationCount();
        TQREvaluator E;
        E.Compile(QStringLiteral("1"));
        QVERIFY(G->IsActive());
        QCOMPARE(G->ActivationCount(), Before + 1);
        // Compiling an already compiled evaluator again adds no second activation.
        E.Compile(QStringLiteral("2"));
        QCOMPARE(G->ActivationCount(), Before + 1);
        E.Discard();
        // A second Discard gives nothing more back.
        E.Discard();
        QCOMPARE(G->ActivationCount(), Before);
        // E is left compiled, so the global environment stays active for the EntryValue call that
        // follows.
        E.Compile(QStringLiteral("3"));
        TQREvValue V;
        G->EntryValue(QStringLiteral("AppName"), V);
        QCOMPARE(V.StrValue, QStringLiteral("Folio test"));
    }

    void localBeforeGlobal()
    {
        TQREvEnvironment Env;
        Env.DefineEntry(QStringLiteral("AppName"), QStringLiteral("'local'"));
        Env.Activate();
        // A local entry hides the global entry of the same name.
        QCOMPARE(Value(QStringLiteral("APPNAME"), &Env).StrValue, QStringLiteral("local"));
        // Names the local environment lacks fall through to the global one.
        QCOMPARE(Value(QStringLiteral("AppStartDate = AppStartDate"), &Env).BoolValue, true);
        // Without the local environment, the global value shows again.
        QCOMPARE(Value(QStringLiteral("APPNAME"), nullptr).StrValue, QStringLiteral("Folio test"));
        // A bracketed name skips the functions: an entry may be called like a function.
        Env.DefineEntry(QStringLiteral("Count"), QStringLiteral("'entry'"));
        QCOMPARE(Value(QStringLiteral("[Count]"), &Env).StrValue, QStringLiteral("entry"));
        // Without brackets, COUNT still resolves to the aggregate function, an integer, even
        // though an entry now has that name.
        QCOMPARE(Value(QStringLiteral("COUNT"), &Env).ValueKind, vkInteger);
        Env.Deactivate();
    }

    void removeEntry()
    {
        TQREvEnvironment Env;
        DefineReportEntries(Env);
        // Removing an unknown name is ignored.
        Env.RemoveEntry(QStringLiteral("NOSUCH"));
        QCOMPARE(Env.Count(), 3);
        Env.Activate();
        TQREvaluator E;
        E.SetLocalEnvironment(&Env);
        E.Compile(QStringLiteral("COLUMNNUMBER"));
        // Removal ignores case and keeps the other entries in their order.
        Env.RemoveEntry(QStringLiteral("columnNumber"));
        QCOMPARE(Env.Strings(), QStringList({"PAGENUMBER", "REPORTTITLE"}));
        // The compiled reference outlives the entry safely.
        QCOMPARE(E.Compute().ValueKind, vkError);
        // A fresh compile no longer finds the name and reports it as an unknown function.
        QCOMPARE(Value(QStringLiteral("COLUMNNUMBER"), &Env).StrValue,
                 QStringLiteral("Unknown function : COLUMNNUMBER"));
        E.Discard();
        Env.Deactivate();
    }

    void recursion_data()
    {
        QTest::addColumn<QStringList>("Entries"); // name, expression, name, expression...
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QString>("Text");
        // An entry that refers to itself gives an error value instead of looping.
        QTest::newRow("itself") << QStringList{"SELF", "SELF + 1"} << "SELF"
                                << "Recursive calls not allowed";
        QTest::newRow("through another") << QStringList{"A", "B * 2", "B", "A + 1"} << "A"
                                         << "Recursive calls not allowed";
        // Entries may refer to entries defined after them: C = 5, B = 6, A = 7.
        QTest::newRow("chain in any order") << QStringList{"A", "B + 1", "B", "C + 1", "C", "5"} << "A"
                                            << "7";
        QStringList Long;
        // E0 through E999 each add one to the next, and E999 is 1. A chain of 1000 entries is
        // rejected as too complex instead of giving 1000.
        for (int I = 0; I < 1000; ++I)
            Long << QStringLiteral("E%1").arg(I)
                 << (I == 999 ? QStringLiteral("1") : QStringLiteral("E%1 + 1").arg(I + 1));
        QTest::newRow("very long chain") << Long << "E0"
                                         << "Expression too complex";
        // Each entry nests as deep as one expression may, and the entries nest in turn: the stack holds.
        QStringList Deep;
        // Each of D0 to D39 is 300 terms of 1 followed by the next entry, and D40 ends the chain
        // with 0.
        for (int I = 0; I < 40; ++I)
            Deep << QStringLiteral("D%1").arg(I)
                 << QStringLiteral("1 + ").repeated(300) + QStringLiteral("D%1").arg(I + 1);
        Deep << QStringLiteral("D40") << QStringLiteral("0");
        QTest::newRow("deep entries") << Deep << "D0"
                                      << "Expression too complex";
        // The first 20 list items are the pairs for D0 to D9. Redefining D10 as 0 closes the
        // chain, and ten entries of 300 ones give 3000.
        QStringList Shallow = Deep.mid(0, 20);
        Shallow << QStringLiteral("D10") << QStringLiteral("0");
        QTest::newRow("ten deep entries") << Shallow << "D0"
                                          << "3000";
    }
    void recursion()
    {
        QFETCH(QStringList, Entries);
        QFETCH(QString, Expression);
        QFETCH(QString, Text);
        TQREvEnvironment Env;
        // Entries come in name, expression pairs. The I + 1 bound skips a trailing unpaired item.
        for (int I = 0; I + 1 < Entries.size(); I += 2)
            Env.DefineEntry(Entries.at(I), Entries.at(I + 1));
        Env.Activate();
        QCOMPARE(QREvValueText(Value(Expression, &Env)), Text);
        // The guard is released: computing again gives the same.
        QCOMPARE(QREvValueText(Value(Expression, &Env)), Text);
        Env.Deactivate();
    }

    void entriesReadFields()
    {
        TMemoryDataSet T(QStringLiteral("Table1"));
        T.AddField(QStringLiteral("MONEY"), ftFloat);
        T.AddRow({4.0});
        T.Open();
        TQRDataSetList List{&T};
        TQREvEnvironment Env;
        Env.DefineEntry(QStringLiteral("Double"), QStringLiteral("MONEY * 2"));
        Env.SetSourceDataSets(&List);
        Env.Activate();
        // DOUBLE reads MONEY through the environment's own datasets, because Value gives the
        // evaluator none: 4.0 * 2 + 1 = 9.0, a float.
        QCOMPARE(Value(QStringLiteral("DOUBLE + 1"), &Env).FloatValue, 9.0);
        Env.Deactivate();
        // Without a list of its own the environment makes an empty one: the name is no field then.
        Env.SetSourceDataSets(nullptr);
        Env.Activate();
        QCOMPARE(Value(QStringLiteral("DOUBLE"), &Env).StrValue, QStringLiteral("Unknown function : MONEY"));
        // After activation the environment has a dataset list even though null was set.
        QVERIFY(Env.SourceDataSets());
        Env.Deactivate();
    }

    void storedForm()
    {
        TQREvEnvironment Env;
        DefineReportEntries(Env);
        // DATA is the only extra property; the names are kept in the ordinary Strings property.
        QCOMPARE(DefinedProperties(Env).size(), 1);
        const TDefinedProperty Data = Defined(Env, QStringLiteral("DATA"));
        QVERIFY(Data.HasData);
        // DATA is written as a list with one text per entry, in entry order; the third is
        // REPORTTITLE's expression ''.
        const TDefValue Written = Data.Write();
        QCOMPARE(Written.Kind, TDefValue::vaList);
        QCOMPARE(Written.List.size(), 3);
        QCOMPARE(Written.List.at(2).Text, QStringLiteral("''"));
        QCOMPARE(Env.property("Strings").toStringList(),
                 QStringList({"PAGENUMBER", "COLUMNNUMBER", "REPORTTITLE"}));

        // Reading: the names first (which clears the list), then the expressions.
        TQREvEnvironment Read;
        // OLD is there to show that setting Strings drops earlier entries.
        Read.DefineEntry(QStringLiteral("OLD"), QStringLiteral("1"));
        QVERIFY(Read.setProperty("Strings", QStringList({"PAGENUMBER", "TOTAL"})));
        // The texts pair with the names by position.
        Defined(Read, QStringLiteral("DATA")).Read(Texts({"0", "PAGENUMBER * 10 + 1"}));
        QCOMPARE(Read.Strings(), QStringList({"PAGENUMBER", "TOTAL"}));
        QCOMPARE(Read.Objects(1)->Expression, QStringLiteral("PAGENUMBER * 10 + 1"));
        Read.Activate();
        TQREvEnvironment::SetConstantInteger(Read.EntryConstant(QStringLiteral("PAGENUMBER")), 4);
        // With PAGENUMBER set to 4, TOTAL gives 4 * 10 + 1 = 41.
        QCOMPARE(Value(QStringLiteral("TOTAL"), &Read).IntValue, 41);
        Read.Deactivate();
    }

    void storedFormErrors_data()
    {
        QTest::addColumn<QStringList>("Names");
        QTest::addColumn<QVariant>("Data"); // a QStringList, or anything else for a value that is no list
        // Two texts for one name are rejected with EPlatformError.
        QTest::newRow("more texts than names") << QStringList{"A"} << QVariant(QStringList{"1", "2"});
        // A value that is not a list is rejected too.
        QTest::newRow("not a list") << QStringList{"A"} << QVariant(5);
    }
    void storedFormErrors()
    {
        QFETCH(QStringList, Names);
        QFETCH(QVariant, Data);
        TQREvEnvironment Env;
        Env.SetStrings(Names);
        const TDefValue V =
            Data.typeId() == QMetaType::QStringList ? Texts(Data.toStringList()) : TDefValue::FromInteger(5);
        QVERIFY_THROWS_EXCEPTION(EPlatformError, Defined(Env, QStringLiteral("DATA")).Read(V));
    }

    // Names read without expressions are no entries yet: lookups treat them as unknown, and the
    // environment still activates.
    void namesWithoutData()
    {
        TQREvEnvironment Env;
        Env.SetStrings({QStringLiteral("A"), QStringLiteral("B")});
        Env.Activate();
        QCOMPARE(Value(QStringLiteral("A"), &Env).StrValue, QStringLiteral("Unknown function : A"));
        // Defining the name afterwards, in any case, makes an entry that gives 3.
        Env.DefineEntry(QStringLiteral("a"), QStringLiteral("3"));
        QCOMPARE(Value(QStringLiteral("A"), &Env).IntValue, 3);
        Env.Deactivate();
    }
};

QTEST_GUILESS_MAIN(TestEnvironment)
#include "test_environment.moc"
