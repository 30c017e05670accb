// Reports read from and written to definition text: the round trip of bands, sizes, frames and shapes,
// and a whole report built from a definition file over 1,000 records, checked against a golden dump of
// its page records (record type and position).
#include "controls/controlclasses.h"
#include "engine/engineclasses.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/data/dataclasses.h"
#include "platform/data/dbfwriter.h"
#include "platform/data/table.h"
#include "support_report.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

class TestDefinition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InitializeEvaluator();
        RegisterDataClasses();
        RegisterEngineClasses();
        RegisterControlClasses();
    }

    // Written, read back and written again, a report gives the same text; sizes travel as "Values".
    void roundTrip()
    {
        auto R = MakeReport();
        R->SetName(QStringLiteral("Report1"));
        R->SetReportTitle(QStringLiteral("Round trip"));
        R->Page()->SetColumns(2);
        R->Page()->SetColumnSpace(50);
        TQRBand* Title = AddBand(*R, rbTitle, 200);
        Title->SetName(QStringLiteral("TitleBand1"));
        Title->Frame()->SetDrawTop(true);
        Title->Frame()->SetWidth(2);
        TQRBand* Detail = AddBand(*R, rbDetail, 105.833333333333333L);
        Detail->SetName(QStringLiteral("DetailBand1"));
        Detail->SetForceNewColumn(true);
        Detail->SetLinkBand(Title);
        auto* Child = new TQRChildBand(R.get());
        Child->SetName(QStringLiteral("ChildBand1"));
        Child->SetParentBand(Detail);
        TQRShape* S = AddShape(*Detail, 740.833333333333L, 21.1666666666667L, 105.833333333333L,
                               44.9791666666667L, TQRShape::qrsRoundRect);
        S->SetName(QStringLiteral("Shape1"));
        S->SetRoundFactor(0.5f);
        S->Pen()->SetWidth(3);
        S->Brush()->SetColor(clRed);
        S->Frame()->SetDrawLeft(true);

        const QString Text = TWriter().Write(R.get());
        for (const char* Line : {"Page.Values = (", "Size.Values = (", "BandType = rbDetail",
                                 "ParentBand = DetailBand1", "LinkBand = TitleBand1", "Shape = qrsRoundRect",
                                 "Functions.DATA = (", "Units = Native", "Page.Columns = 2"})
            QVERIFY2(Text.contains(QLatin1String(Line)), Line);
        std::unique_ptr<TComponent> Copy(TReader(QStringLiteral("copy")).Read(Text));
        QCOMPARE(TWriter().Write(Copy.get()).split(QLatin1Char('\n')), Text.split(QLatin1Char('\n')));

        auto* R2 = qobject_cast<TQRReport*>(Copy.get());
        QVERIFY(R2);
        QStringList Order;
        for (TQRCustomBand* B : R2->BandList())
            Order << B->Name();
        QCOMPARE(Order, (QStringList{"TitleBand1", "DetailBand1", "ChildBand1"}));
        auto* D2 = qobject_cast<TQRCustomBand*>(R2->FindComponent(QStringLiteral("DetailBand1")));
        QCOMPARE(D2->Size()->Height(), 105.833333333333333L);
        QCOMPARE(D2->Height(), 40);
        // Loaded in two columns, the detail band is placed one column wide.
        QCOMPARE(D2->Width(), (794 - 76 - 19) / 2);
        auto* S2 = qobject_cast<TQRShape*>(D2->FindComponent(QStringLiteral("Shape1")));
        QVERIFY(S2);
        QCOMPARE(S2->Left(), 280);
        QCOMPARE(S2->Top(), 8);
        QCOMPARE(S2->Width(), 40);
        QCOMPARE(S2->Height(), 17);
    }

    // A control whose definition has no "Values" keeps the pixel bounds written in it.
    void controlWithoutValuesKeepsItsBounds()
    {
        const QString Text =
            QStringLiteral("object R: TQRReport\n"
                           "  object B: TQRBand\n"
                           "    Height = 60\n"
                           "    BandType = rbDetail\n"
                           "    object S: TQRShape\n"
                           "      Left = 12\n      Top = 7\n      Width = 30\n      Height = 9\n"
                           "    end\n"
                           "  end\n"
                           "end\n");
        std::unique_ptr<TComponent> Root(TReader(QStringLiteral("t")).Read(Text));
        auto* B = qobject_cast<TQRCustomBand*>(Root->FindComponent(QStringLiteral("B")));
        QCOMPARE(B->Height(), 60);
        auto* S = qobject_cast<TQRShape*>(B->FindComponent(QStringLiteral("S")));
        QCOMPARE(S->BoundsRect(), QRect(12, 7, 30, 9));
        S->Size()->SelectUnit(TQRUnit::Pixels);
        QCOMPARE(double(S->Size()->Left()), 12.0);
    }

    // The golden report: title, page header, column header, detail, summary and page footer with
    // shapes and frames, over 1,000 records.
    void goldenPages()
    {
        QTemporaryDir Dir;
        {
            TDbfWriter W(Dir.filePath(QStringLiteral("GOLDEN.DBF")), {{QStringLiteral("N"), 'N', 6, 0}});
            for (int I = 1; I <= 1000; ++I)
                W.Append({I});
            W.Close();
        }
        std::unique_ptr<TComponent> Root(TReader::ReadFile(QStringLiteral(FOLIO_TEST_DATA "/golden.qrd")));
        auto* R = qobject_cast<TQRReport*>(Root.get());
        QVERIFY(R);
        auto* Table = qobject_cast<TTable*>(R->FindComponent(QStringLiteral("Table1")));
        Table->SetDatabaseName(Dir.path());
        Table->Open();
        const auto P = R->BuildToPageStore();
        // Page 1: rows from 450 while 450 + 60k + 60 <= 2790: 39; later pages from 250: 42; 961 rows
        // after page 1 take 23 pages.
        QCOMPARE(P->PagesProduced(), 24);
        QCOMPARE(R->Units(), TQRUnit::MM);

        const QStringList Records = AllPageRecords(*P);
        // Hand-checked anchors: the first detail box on page 1 at (100 + 100, 450 + 10) native, the page
        // footer lines at 2790 + 10, the summary on page 24 below its 37 rows.
        QVERIFY(Records.contains(QStringLiteral("page 1: Rectangle %1 %2 %3 %4")
                                     .arg(Px(200))
                                     .arg(Px(460))
                                     .arg(Px(700))
                                     .arg(Px(500))));
        QVERIFY(Records.contains(
            QStringLiteral("page 1: Line %1 %2 %3 %2").arg(Px(100)).arg(Px(2800)).arg(Px(2000))));
        QVERIFY(Records.contains(QStringLiteral("page 24: RoundRect %1 %2 %3 %4")
                                     .arg(Px(100))
                                     .arg(Px(250 + 37 * 60 + 25))
                                     .arg(Px(700))
                                     .arg(Px(250 + 37 * 60 + 125))));

        const QString GoldenPath = QStringLiteral(FOLIO_TEST_DATA "/golden-pages.txt");
        const QString Dump = Records.join(QLatin1Char('\n')) + QLatin1Char('\n');
        if (qEnvironmentVariableIsSet("FOLIO_UPDATE_GOLDEN")) {
            QFile F(GoldenPath);
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write(Dump.toUtf8());
        }
        QFile F(GoldenPath);
        QVERIFY2(F.open(QIODevice::ReadOnly), "golden-pages.txt missing (FOLIO_UPDATE_GOLDEN=1 writes it)");
        const QStringList Golden =
            QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(Records.size(), Golden.size());
        for (qsizetype I = 0; I < Golden.size(); ++I)
            QCOMPARE(Records[I], Golden[I]);
    }
};

QTEST_MAIN(TestDefinition)
#include "test_definition.moc"
