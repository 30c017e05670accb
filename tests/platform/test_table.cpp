// The table component: cursor moves, field lookup, declared (persistent) fields and their checks on open,
// removal notices, creation by class name, and the sample tables the build writes.
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/data/dataclasses.h"
#include "platform/data/dbfwriter.h"
#include "platform/data/fields.h"
#include "platform/data/table.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace folio;

namespace {

// Five records, the second and fourth deleted: live values 1, 3, 5.
QString WriteNumbers(const QTemporaryDir& Dir)
{
    const QString Path = Dir.filePath(QStringLiteral("NUMS.DBF"));
    TDbfWriter W(Path, {{QStringLiteral("N"), 'N', 3, 0}, {QStringLiteral("TAG"), 'C', 4, 0}});
    for (int I = 1; I <= 5; ++I)
        W.Append({I, QStringLiteral("t%1").arg(I)}, I % 2 == 0);
    W.Close();
    return Path;
}

// Creates a table owned by Form and named Table1, because the mismatch messages are expected to
// contain "Table1" and the declared field names begin with it. The folder comes from the build's
// sample-data macro.
TTable* SampleTable(TComponent* Form, const QString& Name)
{
    auto* T = new TTable(Form);
    T->SetName(QStringLiteral("Table1"));
    T->SetDatabaseName(QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
    T->SetTableName(Name);
    return T;
}

// A declared field as a definition creates it: owned by the form, properties set by name.
TField* Declare(TComponent* Form, const QString& Class, const QString& Name, const QString& FieldName,
                TDataSet* DataSet, int Size = -1)
{
    // CreateComponent looks the class up by its registered name, so initTestCase must run
    // RegisterDataClasses first. A null result means an unknown name, and the whole test run stops
    // there.
    TComponent* C = CreateComponent(Class, Form);
    if (!C)
        qFatal("class %s not registered", qPrintable(Class));
    C->SetName(Name);
    // Properties go through Qt's property system by name, the way a definition reader sets them,
    // rather than through the typed setters.
    C->setProperty("FieldName", FieldName);
    // A negative Size leaves the class default in place; for TStringField that default is 20,
    // which matches the MARK column.
    if (Size >= 0)
        C->setProperty("Size", Size);
    // DataSet is set after FieldName and Size, and it is wrapped as TDataSet*.
    // referenceSetAsComponent shows that a TComponent* is accepted as well.
    C->setProperty("DataSet", QVariant::fromValue<TDataSet*>(DataSet));
    // Null when the created class is not a TField.
    return qobject_cast<TField*>(C);
}

} // namespace

class TestTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Puts the default locale in a fixed state, so that number text in the checks does not
        // depend on the machine running the tests.
        QLocale::setDefault(QLocale::c());
        RegisterDataClasses();
    }

    void cursorMoves()
    {
        QTemporaryDir Dir;
        WriteNumbers(Dir);
        TTable T;
        T.SetDatabaseName(Dir.path());
        // A lowercase name without an extension resolves to NUMS.DBF; tableNames covers this rule
        // case by case.
        T.SetTableName(QStringLiteral("nums"));
        QVERIFY(!T.Active());
        QVERIFY(T.Eof());
        QCOMPARE(T.FieldCount(), 0);
        T.SetActive(true);
        // Only live records are counted: three of the five written.
        QCOMPARE(T.RecordCount(), 3);
        // Lookup ignores case, so "n" finds the column N.
        TField* N = T.FieldByName(QStringLiteral("n"));
        QCOMPARE(N->Index(), 0);
        QVERIFY(T.Bof());
        QCOMPARE(N->AsInteger(), 1);
        QList<qint64> Seen;
        // Next past the last live record sets Eof, so the loop sees 1, 3 and 5 and skips the
        // deleted records 2 and 4.
        for (; !T.Eof(); T.Next())
            Seen.append(N->AsInteger());
        QCOMPARE(Seen, (QList<qint64>{1, 3, 5}));
        // At the end the cursor stays on the last record; one step back reaches the one before it.
        QCOMPARE(N->AsInteger(), 5);
        // A step back from Eof clears it.
        T.Prior();
        QVERIFY(!T.Eof());
        QCOMPARE(N->AsInteger(), 3);
        T.Next();
        QCOMPARE(N->AsInteger(), 5);
        T.Prior();
        T.Prior();
        QCOMPARE(N->AsInteger(), 1);
        QVERIFY(!T.Bof());
        // A Prior from the first record sets Bof and leaves the cursor where it is, still on value
        // 1.
        T.Prior();
        QVERIFY(T.Bof());
        QCOMPARE(N->AsInteger(), 1);
        QCOMPARE(T.FieldByName(QStringLiteral("Tag"))->AsString(), QStringLiteral("t1"));
        QVERIFY(!T.FindField(QStringLiteral("MISSING")));
        // FindField answers null for an unknown name, while FieldByName raises the platform error.
        QVERIFY_THROWS_EXCEPTION(EPlatformError, T.FieldByName(QStringLiteral("MISSING")));
        // The table name cannot change while the table is open.
        QVERIFY_THROWS_EXCEPTION(EPlatformError, T.SetTableName(QStringLiteral("OTHER")));

        // Closed: moves and counting raise the dataset error, the fields are gone.
        T.SetActive(false);
        QCOMPARE(T.FieldCount(), 0);
        QVERIFY(T.Eof());
        // The reason text of the error must name the closed dataset.
        try {
            T.Next();
            QFAIL("moved on a closed table");
        } catch (const EPlatformError& E) {
            QVERIFY(E.Reason().contains(QLatin1String("closed dataset")));
        }
        QVERIFY_THROWS_EXCEPTION(EPlatformError, T.RecordCount());
    }

    void defaultFieldsAreRemadeAtEachOpen()
    {
        QTemporaryDir Dir;
        WriteNumbers(Dir);
        TTable T;
        T.SetDatabaseName(Dir.path());
        T.SetTableName(QStringLiteral("NUMS.DBF"));
        T.Open();
        // No fields were declared, so opening builds them from the file's columns.
        QVERIFY(T.DefaultFields());
        // A QPointer becomes null when its field is destroyed, which shows that Close frees the
        // default fields.
        QPointer<TField> First = T.Fields(0);
        QCOMPARE(First->DataSet(), &T);
        T.Close();
        QVERIFY(First.isNull());
        // Reopening builds new fields, and the cursor starts again at the first live record.
        T.Open();
        QCOMPARE(T.Fields(0)->AsInteger(), 1);
        // Opening twice is harmless.
        T.Open();
        QVERIFY(T.Active());
    }

    void persistentFields()
    {
        TComponent Form;
        // WHZZ.DBF has the columns DATE C(6), NO C(5), MARK C(20) and MONEY N(12,2), as
        // sampleTables and the mismatch rows show.
        TTable* Table1 = SampleTable(&Form, QStringLiteral("WHZZ.DBF"));
        TField* Mark = Declare(&Form, QStringLiteral("TStringField"), QStringLiteral("Table1MARK"),
                               QStringLiteral("MARK"), Table1);
        TField* Money = Declare(&Form, QStringLiteral("TFloatField"), QStringLiteral("Table1MONEY"),
                                QStringLiteral("MONEY"), Table1);
        // DATE needs an explicit Size of 6 to match its C(6) column. MARK keeps the default 20,
        // and MONEY needs no size.
        Declare(&Form, QStringLiteral("TStringField"), QStringLiteral("Table1DATE"), QStringLiteral("DATE"),
                Table1, 6);
        QCOMPARE(Mark->property("DataSet").value<TDataSet*>(), Table1);
        QCOMPARE(Mark->Size(), 20); // the string field's default
        // Declared fields are the dataset's fields even while it is closed, in declaration order.
        QCOMPARE(Table1->FieldCount(), 3);
        QCOMPARE(Table1->Fields(1), Money);
        // Declared fields replace default fields, so none are built from the file.
        QVERIFY(!Table1->DefaultFields());
        Table1->SetActive(true);
        QCOMPARE(Table1->FieldCount(), 3);
        // NO is a column in the file, but it was not declared.
        QVERIFY(!Table1->FindField(QStringLiteral("NO"))); // not declared, so not a field
        QCOMPARE(Table1->FieldByName(QStringLiteral("mark")), Mark);
        QVERIFY(!Mark->AsString().isEmpty());
        QVERIFY(Money->AsFloat() > 0);
        QCOMPARE(Table1->RecordCount(), 60);

        // Removal notices: a destroyed field leaves the list, a destroyed table leaves its fields.
        delete Money;
        QCOMPARE(Table1->FieldCount(), 2);
        QVERIFY(!Mark->AsString().isEmpty());
        // Mark is owned by Form and outlives the table. It is told of the table's removal, so it
        // loses its dataset and reads as an empty string.
        delete Table1;
        QCOMPARE(Mark->DataSet(), nullptr);
        QCOMPARE(Mark->AsString(), QString());
    }

    void persistentFieldMismatch_data()
    {
        QTest::addColumn<QString>("Table");
        QTest::addColumn<QString>("Class");
        QTest::addColumn<QString>("FieldName");
        QTest::addColumn<int>("Size");
        QTest::addColumn<QStringList>("Expected");
        // Each Expected part must appear in the error text. Here the MONEY column, stored as
        // N(12,2) and of the Float kind, is declared as a 12-character string.
        QTest::newRow("number declared as text")
            << "WHZZ.DBF"
            << "TStringField"
            << "MONEY" << 12 << QStringList{"WHZZ.DBF",     "type mismatch", "MONEY", "Table1",
                                            "TStringField", "N(12,2)",       "Float"};
        // NO is the column C(5), of the String kind, so it cannot serve an integer field.
        QTest::newRow("text declared as number")
            << "WHZZ.DBF"
            << "TIntegerField"
            << "NO" << -1 << QStringList{"type mismatch", "NO", "TIntegerField", "C(5)", "String"};
        QTest::newRow("text declared as date")
            << "SSJ.DBF"
            << "TDateField"
            << "PNAME" << -1 << QStringList{"SSJ.DBF", "PNAME", "TDateField", "C(20)"};
        // The message names the declared class and the found column name with its type letter, D.
        QTest::newRow("date declared as text")
            << "SSJ.DBF"
            << "TStringField"
            << "INDATE" << 8 << QStringList{"INDATE", "declared TStringField", "found INDATE D"};
        // MARK is C(20), so a declared Size of 30 fails even though the types agree.
        QTest::newRow("wrong size") << "WHZZ.DBF"
                                    << "TStringField"
                                    << "MARK" << 30
                                    << QStringList{"size mismatch", "MARK", "Size 30", "C(20)"};
        // A missing column makes the message list the file's columns in file order.
        QTest::newRow("missing field")
            << "WHZZ.DBF"
            << "TFloatField"
            << "AMOUNT" << -1 << QStringList{"WHZZ.DBF", "AMOUNT", "not found", "DATE, NO, MARK, MONEY"};
        QTest::newRow("missing file") << "NOSUCH.DBF"
                                      << "TFloatField"
                                      << "MONEY" << -1 << QStringList{"NOSUCH.DBF", "not found"};
    }

    void persistentFieldMismatch()
    {
        QFETCH(QString, Table);
        QFETCH(QString, Class);
        QFETCH(QString, FieldName);
        QFETCH(int, Size);
        QFETCH(QStringList, Expected);
        TComponent Form;
        TTable* T = SampleTable(&Form, Table);
        Declare(&Form, Class, QStringLiteral("Table1X"), FieldName, T, Size);
        try {
            // Opening checks every declared field against the file and raises before the table
            // becomes active.
            T->SetActive(true);
            QFAIL("opened despite the mismatch");
        } catch (const EPlatformError& E) {
            for (const QString& Part : Expected)
                QVERIFY2(E.Message().contains(Part),
                         qPrintable(E.Message() + QStringLiteral(" lacks ") + Part));
        }
        QVERIFY(!T->Active());
    }

    void referenceSetAsComponent()
    {
        // A definition reader resolves the DataSet reference by name and may hand over any component type.
        TComponent Form;
        TTable* T = SampleTable(&Form, QStringLiteral("SSJ.DBF"));
        auto* F = new TStringField(&Form);
        F->SetFieldName(QStringLiteral("PNO"));
        F->SetSize(8);
        // A TComponent* variant is accepted, turned into the dataset, and registers the field with
        // it.
        QVERIFY(F->setProperty("DataSet", QVariant::fromValue<TComponent*>(T)));
        QCOMPARE(F->DataSet(), T);
        QCOMPARE(T->PersistentFields(), QList<TField*>{F});
        // A null dataset removes the field from the former table's declared fields.
        QVERIFY(F->setProperty("DataSet", QVariant::fromValue<TDataSet*>(nullptr)));
        QVERIFY(T->PersistentFields().isEmpty());
    }

    void compatibleFamilies()
    {
        // A declared currency field may read a float column; a float field a numeric one.
        TComponent Form;
        TTable* T = SampleTable(&Form, QStringLiteral("WHZZ.DBF"));
        // The lowercase "money" matches the MONEY column by ignoring case.
        TField* M = Declare(&Form, QStringLiteral("TCurrencyField"), QStringLiteral("Table1MONEY"),
                            QStringLiteral("money"), T);
        T->Open();
        // The field keeps its declared type, not the Float type of the column.
        QCOMPARE(M->DataType(), ftCurrency);
        QVERIFY(M->AsFloat() > 0);
    }

    void openAfterLoading()
    {
        // A definition that stores Active = true opens the table only once it is fully read.
        TComponent Form;
        TTable* T = new TTable(&Form);
        // While loading, SetActive only records the request. The table opens in Loaded, after
        // SetLoading(false) and once DatabaseName and TableName are set, whatever order the
        // definition stored them in.
        T->SetLoading(true);
        T->SetActive(true);
        QVERIFY(!T->Active());
        T->setProperty("DatabaseName", QStringLiteral(FOLIO_SAMPLE_DATA_DIR));
        T->setProperty("TableName", QStringLiteral("SSJ.DBF"));
        T->SetLoading(false);
        T->Loaded();
        QVERIFY(T->Active());
        QCOMPARE(T->FieldByName(QStringLiteral("PNO"))->AsString().left(3), QStringLiteral("P98"));
    }

    // Activation held (a definition read to be checked): Active shows what was stored, nothing opens,
    // and the properties stay settable.
    void activationHeld()
    {
        TComponent Form;
        TTable* T = new TTable(&Form);
        // With activation held, the stored Active = true is shown but never acted on, so even the
        // missing NOSUCH.DBF raises nothing.
        T->SetActivationHeld(true);
        T->SetLoading(true);
        T->SetActive(true);
        T->setProperty("TableName", QStringLiteral("NOSUCH.DBF"));
        T->SetLoading(false);
        T->Loaded();
        QVERIFY(T->Active());
        QVERIFY(!T->File().IsOpen());
        // Unlike an open table in cursorMoves, this table still accepts a new name.
        T->setProperty("TableName", QStringLiteral("OTHER.DBF"));
        QCOMPARE(T->TableName(), QStringLiteral("OTHER.DBF"));
        // Open changes nothing while activation is held, but Close still clears Active.
        T->Open();
        QVERIFY(!T->File().IsOpen());
        T->Close();
        QVERIFY(!T->Active());
    }

    // The table a TableName means: ".DBF" added when it has no extension, or the file of exactly that
    // name; Windows paths with backslashes; a file whose name really holds a backslash.
    void tableNames_data()
    {
        QTest::addColumn<QString>("File");     // written below the folder
        QTest::addColumn<QString>("Database"); // below the folder; "" for the folder itself
        QTest::addColumn<QString>("Name");
        // "nums" finds NUMS.DBF: ".DBF" is added, and the name's case does not matter.
        QTest::newRow("no extension, a .DBF file") << "NUMS.DBF"
                                                   << ""
                                                   << "nums";
        QTest::newRow("no extension, a file without one") << "ledger"
                                                          << ""
                                                          << "ledger";
        // The backslash works as a folder separator, so "sub\nums.dbf" finds sub/NUMS.DBF.
        QTest::newRow("Windows path in the table name") << "sub/NUMS.DBF"
                                                        << ""
                                                        << "sub\\nums.dbf";
        QTest::newRow("Windows path in the database name") << "a/b/NUMS.DBF"
                                                           << "a\\b"
                                                           << "NUMS.DBF";
        QTest::newRow("backslash in the file name") << "x\\y.dbf"
                                                    << ""
                                                    << "x\\y.dbf";
    }
    void tableNames()
    {
        QFETCH(QString, File);
        QFETCH(QString, Database);
        QFETCH(QString, Name);
        QTemporaryDir Dir;
        const QString Target = Dir.filePath(File);
        // Creates the subfolders a file needs, such as a/b. For "x\y.dbf" the parent is the
        // temporary folder itself.
        QVERIFY(QDir().mkpath(QFileInfo(Target).path()));
        // WriteNumbers always writes NUMS.DBF at the top of the folder, so the file is moved to
        // the row's target unless the two paths already agree.
        const QString Written = WriteNumbers(Dir);
        if (Written != Target)
            QVERIFY(QFile::rename(Written, Target));
        TTable T;
        T.SetName(QStringLiteral("Table1"));
        // The database part is joined with a backslash, for example the folder followed by "\a\b",
        // so the table must read backslashes as separators.
        T.SetDatabaseName(Database.isEmpty() ? Dir.path() : Dir.path() + QLatin1Char('\\') + Database);
        T.SetTableName(Name);
        T.Open();
        // Canonical paths compare the actual files, whatever case or separators the table's own
        // file name uses.
        QCOMPARE(QFileInfo(T.File().FileName()).canonicalFilePath(), QFileInfo(Target).canonicalFilePath());
        QCOMPARE(T.RecordCount(), 3);
    }

    void sampleTables()
    {
        TComponent Form;
        TTable* Whzz = SampleTable(&Form, QStringLiteral("WHZZ.DBF"));
        Whzz->Open();
        QCOMPARE(Whzz->File().CodePage(), 936);
        QCOMPARE(Whzz->File().LanguageDriver(), quint8(0x7A));
        QCOMPARE(Whzz->RecordCount(), 60);
        QStringList Names;
        for (int I = 0; I < Whzz->FieldCount(); ++I)
            Names << Whzz->Fields(I)->FieldName() + QLatin1Char(':') + StoredClassName(Whzz->Fields(I)) +
                         QLatin1Char(':') + QString::number(Whzz->Fields(I)->Size());
        QCOMPARE(Names, (QStringList{"DATE:TStringField:6", "NO:TStringField:5", "MARK:TStringField:20",
                                     "MONEY:TFloatField:0"}));
        int Chinese = 0;
        for (; !Whzz->Eof(); Whzz->Next()) {
            const QString Mark = Whzz->FieldByName(QStringLiteral("MARK"))->AsString();
            QVERIFY(!Mark.isEmpty());
            // A missing U+FFFD replacement character shows that every MARK decoded with the file's
            // code page.
            QVERIFY(!Mark.contains(QChar(0xFFFD)));
            // Counts the remarks whose first character is at or above U+4E00; all 60 are expected
            // to qualify.
            Chinese += Mark.at(0).unicode() >= 0x4E00;
            QCOMPARE(Whzz->FieldByName(QStringLiteral("DATE"))->AsString().size(), 6);
        }
        QCOMPARE(Chinese, 60);

        TTable* Ssj = SampleTable(&Form, QStringLiteral("SSJ.DBF"));
        Ssj->Open();
        // SSJ.DBF is checked only loosely: at least 25 records, at least three fields, and a PNO
        // column.
        QVERIFY(Ssj->RecordCount() >= 25);
        QVERIFY(Ssj->FindField(QStringLiteral("PNO")));
        QVERIFY(Ssj->FieldCount() >= 3);
    }
};

QTEST_GUILESS_MAIN(TestTable)
#include "test_table.moc"
