// Groups and sub-details as the built pages show them: nested breaks, footers on the last record of a
// group, header reprints on new pages, group totals, sub-details before and after, empty sub-details,
// master links.
#include "engine/controller.h"
#include "engine/group.h"
#include "engine/subdetail.h"
#include "expr/environment.h"
#include "expr/qrerror.h"
#include "platform/sql/query.h"
#include "platform/text/format.h"
#include "support_report.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// An expression text control at the left of a band.
TQRExpr* Say(TQRCustomBand& Band, const QString& Expression, long double Left = 0)
{
    auto* E = AddText<TQRExpr>(Band, Left, 0, 300, 40);
    E->SetExpression(Expression);
    return E;
}

TQRGroup* AddGroup(TQRReport& Report, const QString& Expression, long double Height = 50)
{
    auto* G = new TQRGroup(&Report);
    G->Size()->SelectUnit(TQRUnit::Native);
    G->Size()->SetHeight(Height);
    G->SetExpression(Expression);
    return G;
}

TQRBand* AddFooter(TQRReport& Report, TQRGroup& Group, long double Height = 50)
{
    auto* F = new TQRBand(&Report);
    F->Size()->SelectUnit(TQRUnit::Native);
    F->Size()->SetHeight(Height);
    Group.SetFooterBand(F);
    return F;
}

TQRSubDetail* AddSubDetail(TQRReport& Report, TComponent* Master, TDataSet* Data, long double Height = 50)
{
    auto* S = new TQRSubDetail(&Report);
    S->Size()->SelectUnit(TQRUnit::Native);
    S->Size()->SetHeight(Height);
    S->SetMaster(Master);
    S->SetDataSet(Data);
    return S;
}

std::unique_ptr<TRowsDataSet> Rows(const QList<TRowsDataSet::TColumn>& Columns,
                                   const QList<QList<QVariant>>& Data)
{
    auto D = std::make_unique<TRowsDataSet>(Columns, Data);
    D->Open();
    return D;
}

} // namespace

class TestGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        SetFormatSettings(TFormatSettings());
    }

    // Two nested groups over (A,x), (A,y), (B,y): an inner change closes and reopens the inner group; an
    // outer change closes both, inner first, and opens both, outer first; footers print while the last
    // record of their group is current.
    void nestedGroups()
    {
        auto R = MakeReport();
        auto Data = Rows({{QStringLiteral("K1"), ftString}, {QStringLiteral("K2"), ftString}},
                         {{"A", "x"}, {"A", "y"}, {"B", "y"}});
        R->SetDataSet(Data.get());
        TQRGroup* G1 = AddGroup(*R, QStringLiteral("K1"));
        TQRGroup* G2 = AddGroup(*R, QStringLiteral("K2"));
        Say(*G1, QStringLiteral("'H1 ' + K1"));
        Say(*G2, QStringLiteral("'H2 ' + K2"));
        Say(*AddFooter(*R, *G1), QStringLiteral("'F1 ' + K1"));
        Say(*AddFooter(*R, *G2), QStringLiteral("'F2 ' + K2"));
        Say(*AddBand(*R, rbDetail, 50), QStringLiteral("'D ' + K1 + K2"));
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), (QStringList{"H1 A", "H2 x", "D Ax", "F2 x", "H2 y", "D Ay", "F2 y", "F1 A",
                                             "H1 B", "H2 y", "D By", "F2 y", "F1 B"}));
    }

    // An empty expression is a constant: one header at the start, one footer at the end.
    void emptyExpressionGroupsEverything()
    {
        auto R = MakeReport();
        auto Data = Rows({{QStringLiteral("K"), ftString}}, {{"a"}, {"b"}});
        R->SetDataSet(Data.get());
        TQRGroup* G = AddGroup(*R, QString());
        Say(*G, QStringLiteral("'H'"));
        Say(*AddFooter(*R, *G), QStringLiteral("'F'"));
        Say(*AddBand(*R, rbDetail, 50), QStringLiteral("K"));
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), (QStringList{"H", "a", "b", "F"}));
    }

    // A group expression that cannot be computed is an error of the run naming the group, the expression
    // and the fault (before, the run succeeded and the group never broke).
    void groupExpressionThatDoesNotCompile_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::newRow("a missing parenthesis") << "(K + 'x'";
        QTest::newRow("an unknown function") << "NOSUCH(K)";
        QTest::newRow("a field no dataset has") << "NOFIELD";
        QTest::newRow("an unclosed string") << "'abc";
    }
    void groupExpressionThatDoesNotCompile()
    {
        QFETCH(QString, Expression);
        auto R = MakeReport();
        auto Data = Rows({{QStringLiteral("K"), ftString}}, {{"a"}, {"b"}});
        R->SetDataSet(Data.get());
        TQRGroup* G = AddGroup(*R, Expression);
        G->SetName(QStringLiteral("QRGroup1"));
        Say(*AddBand(*R, rbDetail, 50), QStringLiteral("K"));
        try {
            Build(*R);
            QFAIL("the report was built");
        } catch (const EQRError& E) {
            QVERIFY2(
                E.Message().startsWith(
                    QStringLiteral("QRGroup1: the group expression '%1' does not compile: ").arg(Expression)),
                qPrintable(E.Message()));
        }
    }

    // How a group decides that its value changed, seen in the headers it prints over rows of K.
    void groupValueRules_data()
    {
        QTest::addColumn<QString>("Expression");
        QTest::addColumn<QStringList>("Keys");
        QTest::addColumn<QStringList>("Headers");
        QTest::newRow("text compares case-sensitively")
            << "K" << QStringList{"a", "A", "A", "a"} << QStringList{"H a", "H A", "H a"};
        QTest::newRow("equal text keeps the group")
            << "K" << QStringList{"x", "x", "x"} << QStringList{"H x"};
        QTest::newRow("a change of kind breaks, even to an equal-looking value")
            << "IF(K = 'n', 1, '1')" << QStringList{"n", "n", "s", "s", "n"}
            << QStringList{"H n", "H s", "H n"};
        QTest::newRow("error values break once, at the start")
            << "K * 2" << QStringList{"a", "b", "c"} << QStringList{"H a"};
    }
    void groupValueRules()
    {
        QFETCH(QString, Expression);
        QFETCH(QStringList, Keys);
        QFETCH(QStringList, Headers);
        auto R = MakeReport();
        QList<QList<QVariant>> Records;
        for (const QString& K : Keys)
            Records.append({K});
        auto Data = Rows({{QStringLiteral("K"), ftString}}, Records);
        R->SetDataSet(Data.get());
        Say(*AddGroup(*R, Expression), QStringLiteral("'H ' + K"));
        AddBand(*R, rbDetail, 50);
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), Headers);
    }

    // A group total with ResetAfterPrint starts again after each footer; without it it runs on.
    void groupFooterTotals_data()
    {
        QTest::addColumn<bool>("Reset");
        QTest::addColumn<QStringList>("Footers");
        QTest::newRow("reset after print") << true << QStringList{"S 3", "S 4"};
        QTest::newRow("running total") << false << QStringList{"S 3", "S 7"};
    }

    void groupFooterTotals()
    {
        QFETCH(bool, Reset);
        QFETCH(QStringList, Footers);
        auto R = MakeReport();
        auto Data = Rows({{QStringLiteral("K"), ftString}, {QStringLiteral("V"), ftInteger}},
                         {{"A", 1}, {"A", 2}, {"B", 4}});
        R->SetDataSet(Data.get());
        AddBand(*R, rbDetail, 50); // each detail print steps the totals
        TQRGroup* G = AddGroup(*R, QStringLiteral("K"));
        TQRExpr* Sum = Say(*AddFooter(*R, *G), QStringLiteral("SUM(V)"));
        Sum->SetMask(QStringLiteral("'S '0"));
        Sum->SetResetAfterPrint(Reset);
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), Footers);
    }

    // With ReprintOnNewPage the open group's header prints again on page 2, after the page header;
    // without it the header prints once.
    void reprintOnNewPage_data()
    {
        QTest::addColumn<bool>("Reprint");
        QTest::addColumn<int>("Headers");
        QTest::newRow("reprinted") << true << 2;
        QTest::newRow("printed once") << false << 1;
    }

    void reprintOnNewPage()
    {
        QFETCH(bool, Reprint);
        QFETCH(int, Headers);
        auto R = MakeReport();
        QList<QList<QVariant>> Records;
        for (int I = 0; I < 40; ++I)
            Records << QList<QVariant>{QStringLiteral("A")};
        auto Data = Rows({{QStringLiteral("K"), ftString}}, Records);
        R->SetDataSet(Data.get());
        Say(*AddBand(*R, rbPageHeader, 100), QStringLiteral("'PH'"));
        TQRGroup* G = AddGroup(*R, QStringLiteral("K"));
        G->SetReprintOnNewPage(Reprint);
        Say(*G, QStringLiteral("'G'"));
        AddBand(*R, rbDetail, 100);
        const auto P = Build(*R);
        QCOMPARE(P->PagesProduced(), 2);
        const QStringList All = Texts(*P);
        QCOMPARE(All.filter(QRegularExpression(QStringLiteral(" G$"))).size(), Headers);
        if (Reprint) {
            // Page 2: the page header, then the group header right below it.
            QCOMPARE(All.filter(QStringLiteral("2: ")),
                     (QStringList{T(2, Px(100), Px(100), "PH"), T(2, Px(100), Px(200), "G")}));
        }
    }

    // A sub-detail prints all its records under each master record, before or after the master's detail
    // band, between its header and footer.
    void subDetailBeforeAndAfter_data()
    {
        QTest::addColumn<bool>("Before");
        QTest::addColumn<QStringList>("Printed");
        QTest::newRow("after the detail")
            << false << QStringList{"M1", "SH", "s1", "s2", "SF", "M2", "SH", "s1", "s2", "SF"};
        QTest::newRow("before the detail")
            << true << QStringList{"SH", "s1", "s2", "SF", "M1", "SH", "s1", "s2", "SF", "M2"};
    }

    void subDetailBeforeAndAfter()
    {
        QFETCH(bool, Before);
        QFETCH(QStringList, Printed);
        auto R = MakeReport();
        auto Master = Rows({{QStringLiteral("M"), ftString}}, {{"M1"}, {"M2"}});
        auto Detail = Rows({{QStringLiteral("S"), ftString}}, {{"s1"}, {"s2"}});
        R->SetDataSet(Master.get());
        Say(*AddBand(*R, rbDetail, 50), QStringLiteral("M"));
        TQRSubDetail* Sub = AddSubDetail(*R, R.get(), Detail.get());
        Sub->SetPrintBefore(Before);
        Say(*Sub, QStringLiteral("S"));
        Sub->Bands()->SetHasHeader(true);
        Sub->Bands()->SetHasFooter(true);
        QVERIFY(Sub->Bands()->HasHeader() && Sub->Bands()->HasFooter());
        Say(*Sub->HeaderBand(), QStringLiteral("'SH'"));
        Say(*Sub->FooterBand(), QStringLiteral("'SF'"));
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), Printed);
    }

    // An empty sub-detail prints its header, its band once and its footer under each master record with
    // PrintIfEmpty, and nothing without.
    void emptySubDetail_data()
    {
        QTest::addColumn<bool>("PrintIfEmpty");
        QTest::addColumn<QStringList>("Printed");
        QTest::newRow("printed when empty")
            << true << QStringList{"M1", "SH", "S", "SF", "M2", "SH", "S", "SF"};
        QTest::newRow("nothing when empty") << false << QStringList{"M1", "M2"};
    }

    void emptySubDetail()
    {
        QFETCH(bool, PrintIfEmpty);
        QFETCH(QStringList, Printed);
        auto R = MakeReport();
        auto Master = Rows({{QStringLiteral("M"), ftString}}, {{"M1"}, {"M2"}});
        auto Detail = Rows({{QStringLiteral("S"), ftString}}, {});
        R->SetDataSet(Master.get());
        Say(*AddBand(*R, rbDetail, 50), QStringLiteral("M"));
        TQRSubDetail* Sub = AddSubDetail(*R, R.get(), Detail.get());
        Sub->SetPrintIfEmpty(PrintIfEmpty);
        Say(*Sub, QStringLiteral("'S'"));
        Sub->Bands()->SetHasHeader(true);
        Sub->Bands()->SetHasFooter(true);
        Say(*Sub->HeaderBand(), QStringLiteral("'SH'"));
        Say(*Sub->FooterBand(), QStringLiteral("'SF'"));
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), Printed);
    }

    // Sub-details nest: a sub-detail of a sub-detail runs under each record of its master, and a group
    // of a sub-detail starts again under each master record.
    void nestedSubDetailsAndTheirGroups()
    {
        auto R = MakeReport();
        auto Top = Rows({{QStringLiteral("A"), ftString}}, {{"a1"}, {"a2"}});
        auto Middle = Rows({{QStringLiteral("B"), ftString}}, {{"b1"}});
        auto Bottom = Rows({{QStringLiteral("C"), ftString}}, {{"c1"}, {"c2"}});
        R->SetDataSet(Top.get());
        Say(*AddBand(*R, rbDetail, 50), QStringLiteral("A"));
        TQRSubDetail* S1 = AddSubDetail(*R, R.get(), Middle.get());
        Say(*S1, QStringLiteral("B"));
        TQRSubDetail* S2 = AddSubDetail(*R, S1, Bottom.get());
        Say(*S2, QStringLiteral("C"));
        TQRGroup* G = AddGroup(*R, QString());
        G->SetMaster(S2);
        Say(*G, QStringLiteral("'G'"));
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), (QStringList{"a1", "b1", "G", "c1", "c2", "a2", "b1", "G", "c1", "c2"}));
    }

    // A sub-detail over a query whose parameter is named like an entry of the report's Functions is
    // queried again under each master record, with the entry's value (here the master's ID) bound; a
    // parameter that names no entry keeps its value, so every master shows the same rows.
    void detailQueryFollowsItsMaster_data()
    {
        QTest::addColumn<QString>("Parameter");
        QTest::addColumn<QStringList>("Printed");
        const QStringList Followed{"Ann", "pen", "paper", "lamp", "Bob", "ink", "Cid"};
        QTest::newRow("parameter named like the entry") << "CUSTOMER" << Followed;
        QTest::newRow("parameter named in another case") << "customer" << Followed;
        QTest::newRow("parameter of no entry keeps its first value")
            << "OTHER" << QStringList{"Ann",   "pen",  "paper", "lamp", "Bob",   "pen",
                                      "paper", "lamp", "Cid",   "pen",  "paper", "lamp"};
    }
    void detailQueryFollowsItsMaster()
    {
        QFETCH(QString, Parameter);
        QFETCH(QStringList, Printed);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            QSKIP("the SQLite driver of Qt is not installed");
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.db"));
        TQuery Setup;
        Setup.SetWritable(true);
        Setup.SetDatabaseName(File);
        for (const char* Sql :
             {"CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(20))",
              "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER, item VARCHAR(20))",
              "INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cid')",
              "INSERT INTO orders VALUES (1, 1, 'pen'), (2, 1, 'paper'), (3, 2, 'ink'), (4, 1, 'lamp')"}) {
            Setup.SetSQLText(QLatin1String(Sql));
            Setup.ExecSQL();
        }
        TQuery Customers;
        Customers.SetName(QStringLiteral("Customers"));
        Customers.SetDatabaseName(File);
        Customers.SetSQLText(QStringLiteral("SELECT id, name FROM customers ORDER BY id"));
        Customers.Open();
        TQuery Orders;
        Orders.SetName(QStringLiteral("Orders"));
        Orders.SetDatabaseName(File);
        Orders.SetSQLText(
            QStringLiteral("SELECT item FROM orders WHERE customer = :%1 ORDER BY id").arg(Parameter));
        Orders.ParamByName(Parameter)->SetDataType(ftInteger);
        Orders.ParamByName(Parameter)->SetAsInteger(1);
        Orders.Open();

        auto R = MakeReport();
        R->Functions()->DefineEntry(QStringLiteral("CUSTOMER"), QStringLiteral("ID"));
        R->SetDataSet(&Customers);
        Say(*AddBand(*R, rbDetail, 50), QStringLiteral("NAME"));
        TQRSubDetail* Sub = AddSubDetail(*R, R.get(), &Orders);
        Sub->SetPrintIfEmpty(false);
        Say(*Sub, QStringLiteral("ITEM"));
        const auto P = Build(*R);
        QCOMPARE(TextsOnly(*P), Printed);
        QVERIFY(Orders.Active());
    }

    // Master links that would close a circle are refused; the band keeps its master.
    void circularMastersAreRefused()
    {
        auto R = MakeReport();
        TQRSubDetail* S1 = AddSubDetail(*R, R.get(), nullptr);
        TQRSubDetail* S2 = AddSubDetail(*R, S1, nullptr);
        TQRSubDetail* S3 = AddSubDetail(*R, S2, nullptr);
        S1->SetMaster(S1);
        QCOMPARE(S1->Master(), R.get());
        S1->SetMaster(S2);
        QCOMPARE(S1->Master(), R.get());
        S1->SetMaster(S3);
        QCOMPARE(S1->Master(), R.get());
        QCOMPARE(S1->Controller()->MasterComponent(), R.get());
        // A link that closes no circle is taken.
        S3->SetMaster(S1);
        QCOMPARE(S3->Master(), S1);
    }

    // A group's master is a report or a controller band; anything else is ignored. Placed on a report,
    // the group takes the report as its master.
    void groupMasters()
    {
        auto R = MakeReport();
        TQRGroup* G = AddGroup(*R, QString());
        QCOMPARE(G->Master(), R.get());
        TQRBand* Plain = AddBand(*R, rbDetail, 50);
        G->SetMaster(Plain);
        QCOMPARE(G->Master(), R.get());
        TQRSubDetail* S = AddSubDetail(*R, R.get(), nullptr);
        G->SetMaster(S);
        QCOMPARE(G->Master(), S);
        delete S;
        QCOMPARE(G->Master(), nullptr);
    }
};

QTEST_MAIN(TestGroups)
#include "test_groups.moc"
