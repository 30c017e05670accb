// Reports read from and written to definition text: the round trip of bands, sizes, frames and shapes,
// and a whole report built from a definition file over 1,000 records, checked against a golden dump of
// its page records (record type and position).
#include "controls/controlclasses.h"
#include "controls/label.h"
#include "engine/engineclasses.h"
#include "engine/handlers.h"
#include "platform/core/classregistry.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"
#include "platform/data/dataclasses.h"
#include "platform/data/dbfwriter.h"
#include "platform/data/table.h"
#include "support_device.h"
#include "support_report.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace folio;
using namespace folio::test;

namespace {

// A window whose report names its printer-settings handlers; the handlers do what the test asks.
class THandlerForm : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;

    // What the handlers do: set the device mode's copies (when above 0) and Cancel.
    int SetCopies = 0;
    bool SetCancel = false;
    QStringList Calls;

    void Report1ApplySettings(QObject* Sender, bool& Cancel, folio::TDeviceMode* DevMode)
    {
        Handle(QStringLiteral("apply"), Sender, Cancel, DevMode);
    }
    void Report1GetSettings(QObject* Sender, bool& Cancel, folio::TDeviceMode* DevMode)
    {
        Handle(QStringLiteral("read"), Sender, Cancel, DevMode);
    }
    static void RegisterHandlers()
    {
        RegisterHandler(QStringLiteral("Report1ApplySettings"), &THandlerForm::Report1ApplySettings);
        RegisterHandler(QStringLiteral("Report1GetSettings"), &THandlerForm::Report1GetSettings);
    }

private:
    void Handle(const QString& Step, QObject* Sender, bool& Cancel, TDeviceMode* DevMode)
    {
        auto* Printer = qobject_cast<TQRPrinter*>(Sender);
        // The handler sees the settings it is called for: the report's copies, already in the mode.
        Calls << QStringLiteral("%1 copies %2 mode %3")
                     .arg(Step)
                     .arg(Printer ? Printer->DeviceSettings().Copies() : -1)
                     .arg(DevMode->Copies);
        if (SetCopies > 0)
            DevMode->Copies = static_cast<qint16>(SetCopies);
        Cancel = SetCancel;
    }
};

} // namespace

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

    // The report's place on its window travels with the definition; its size is the page's and is not
    // written, so a definition with another size still gives the page's size.
    void reportPlaceRoundTrips_data()
    {
        QTest::addColumn<int>("Left");
        QTest::addColumn<int>("Top");
        QTest::newRow("at the origin") << 0 << 0;
        QTest::newRow("8, 0") << 8 << 0;
        QTest::newRow("8, 8") << 8 << 8;
        QTest::newRow("far right and down") << 1200 << 640;
    }
    void reportPlaceRoundTrips()
    {
        QFETCH(int, Left);
        QFETCH(int, Top);
        auto R = MakeReport();
        R->SetName(QStringLiteral("Report1"));
        R->SetLeft(Left);
        R->SetTop(Top);
        QCOMPARE(R->BoundsRect(), QRect(Left, Top, 794, 1123));
        const QString Text = TWriter().Write(R.get());
        QVERIFY(Text.contains(QStringLiteral("\n  Left = %1\n  Top = %2\n").arg(Left).arg(Top)));
        QVERIFY(!Text.contains(QLatin1String("\n  Width =")));
        QVERIFY(!Text.contains(QLatin1String("\n  Height =")));
        std::unique_ptr<TComponent> Copy(TReader(QStringLiteral("copy")).Read(Text));
        auto* R2 = qobject_cast<TQRReport*>(Copy.get());
        QVERIFY(R2);
        QCOMPARE(R2->BoundsRect(), QRect(Left, Top, 794, 1123));
        QCOMPARE(TWriter().Write(R2), Text);

        // A stored size is not taken: the page decides it.
        const QString Sized =
            QString(Text).replace(QStringLiteral("  Top = %1\n").arg(Top),
                                  QStringLiteral("  Top = %1\n  Width = 50\n  Height = 60\n").arg(Top));
        std::unique_ptr<TComponent> Third(TReader(QStringLiteral("sized")).Read(Sized));
        QCOMPARE(qobject_cast<TQRReport*>(Third.get())->BoundsRect(), QRect(Left, Top, 794, 1123));
    }

    // The printer-settings handlers a definition names are called with the report printer, the device
    // mode and Cancel: the apply handler's mode goes to the job unless it cancels; the read handler's mode
    // is what the printer's settings read, unless it cancels.
    void namedPrinterSettingsHandlers_data()
    {
        QTest::addColumn<QString>("Apply");
        QTest::addColumn<int>("SetCopies");
        QTest::addColumn<bool>("SetCancel");
        QTest::addColumn<int>("JobCopies");
        QTest::addColumn<int>("ReadCopies");
        // The report asks for 2 copies; the device starts with 1.
        QTest::newRow("no handler named: the report's copies") << "" << 0 << false << 2 << 1;
        QTest::newRow("handler changes the mode") << "Report1ApplySettings" << 5 << false << 5 << 5;
        QTest::newRow("handler cancels: the device keeps its mode")
            << "Report1ApplySettings" << 5 << true << 1 << 2;
    }
    void namedPrinterSettingsHandlers()
    {
        QFETCH(QString, Apply);
        QFETCH(int, SetCopies);
        QFETCH(bool, SetCancel);
        QFETCH(int, JobCopies);
        QFETCH(int, ReadCopies);
        auto State = std::make_shared<TStandInState>();
        State->Defaults = FullDeviceMode();
        State->Defaults.Copies = 1;
        TStandInDevices Devices(State);
        RegisterClass<THandlerForm>(QStringLiteral("THandlerForm"));
        THandlerForm::RegisterHandlers();
        QString Text = QStringLiteral("object Form9: THandlerForm\n"
                                      "  object Report1: TQRReport\n");
        if (!Apply.isEmpty())
            Text += QStringLiteral("    OnApplyPrinterSettings = %1\n"
                                   "    OnGetPrinterSettings = Report1GetSettings\n")
                        .arg(Apply);
        Text += QStringLiteral("    PrinterSettings.Copies = 2\n"
                               "    object DetailBand1: TQRBand\n"
                               "      Height = 40\n"
                               "      BandType = rbDetail\n"
                               "    end\n"
                               "  end\n"
                               "end\n");
        std::unique_ptr<TComponent> Root(TReader(QStringLiteral("handlers")).Read(Text));
        auto* Form = qobject_cast<THandlerForm*>(Root.get());
        QVERIFY(Form);
        auto* R = qobject_cast<TQRReport*>(Form->FindComponent(QStringLiteral("Report1")));
        QVERIFY(R);
        if (!Apply.isEmpty())
            QCOMPARE(R->OnApplyPrinterSettingsName(), Apply);
        Form->SetCopies = SetCopies;
        Form->SetCancel = SetCancel;

        // Printing applies the settings to the device before the job begins.
        R->RunPrint();
        QCOMPARE(State->Log.value(0), QStringLiteral("begin"));
        QCOMPARE(int(State->JobMode.Copies), JobCopies);
        const QStringList Applied = Form->Calls;
        if (Apply == QLatin1String("Report1ApplySettings"))
            QCOMPARE(Applied, QStringList{QStringLiteral("apply copies 2 mode 2")});
        else
            QVERIFY(Applied.isEmpty());

        // Reading the device again (another printer chosen) goes through the read handler.
        Form->Calls.clear();
        const auto P = R->BuildToPageStore();
        QVERIFY(P);
        P->SelectPrinter(1);
        QCOMPARE(P->DeviceSettings().Copies(), ReadCopies);
        if (!Apply.isEmpty())
            QCOMPARE(Form->Calls, QStringList{QStringLiteral("read copies 2 mode 1")});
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

    // A control aligned to its band, read from a definition as the designer saves it (with "Values") or as
    // written by hand (pixels only), stands at the top the definition gives and at the band's left,
    // right or centre (band 718 pixels, control 40); its text prints there, and saving and reading it
    // again changes nothing.
    void alignedControlsLoadWhereTheyWereSaved_data()
    {
        QTest::addColumn<QString>("Alignment");
        QTest::addColumn<bool>("WithValues");
        QTest::addColumn<int>("Top");
        QTest::addColumn<int>("Left");
        QTest::newRow("left, top 0") << "taLeftJustify" << true << 0 << 0;
        QTest::newRow("right, top 0") << "taRightJustify" << true << 0 << 678;
        QTest::newRow("centre, top 0") << "taCenter" << true << 0 << 339;
        QTest::newRow("right, top 8") << "taRightJustify" << true << 8 << 678;
        QTest::newRow("right, top 0, pixels only") << "taRightJustify" << false << 0 << 678;
        QTest::newRow("centre, top 8, pixels only") << "taCenter" << false << 8 << 339;
        QTest::newRow("left, top 8, pixels only") << "taLeftJustify" << false << 8 << 0;
    }
    void alignedControlsLoadWhereTheyWereSaved()
    {
        QFETCH(QString, Alignment);
        QFETCH(bool, WithValues);
        QFETCH(int, Top);
        QFETCH(int, Left);
        const long double Native = 254.0L / 96;
        QString Label =
            QStringLiteral("      Left = %1\n      Top = %2\n      Width = 40\n      Height = 17\n")
                .arg(Left)
                .arg(Top);
        if (WithValues)
            Label +=
                QStringLiteral("      Size.Values = (44.979166666666666664 %1 %2 105.833333333333333330)\n")
                    .arg(double(Left * Native), 0, 'f', 15)
                    .arg(double(Top * Native), 0, 'f', 15);
        const QString Text = QStringLiteral("object Report1: TQRReport\n"
                                            "  Page.PaperSize = A4\n"
                                            "  Page.Values = (100 2970 100 2100 100 100 0)\n"
                                            "  Units = MM\n"
                                            "  object TitleBand1: TQRBand\n"
                                            "    Height = 40\n"
                                            "    Size.Values = (105.833333333333 1899.70833333333)\n"
                                            "    BandType = rbTitle\n"
                                            "    object QRLabel1: TQRLabel\n") +
                             Label +
                             QStringLiteral("      Alignment = %1\n"
                                            "      AlignToBand = True\n"
                                            "      AutoSize = False\n"
                                            "      Caption = 'ABC'\n"
                                            "    end\n"
                                            "  end\n"
                                            "end\n")
                                 .arg(Alignment);
        std::unique_ptr<TComponent> Root(TReader(QStringLiteral("aligned.qrd")).Read(Text));
        auto* R = qobject_cast<TQRReport*>(Root.get());
        QVERIFY(R);
        auto* L = R->findChild<TQRLabel*>(QStringLiteral("QRLabel1"));
        QVERIFY(L);
        QCOMPARE(L->BoundsRect(), QRect(Left, Top, 40, 17));
        R->SetUnits(TQRUnit::Native);
        QVERIFY2(qAbs(L->Size()->Top() - Top * Native) < 1e-9L,
                 qPrintable(QString::number(double(L->Size()->Top()))));

        // The text prints at the control's place below the 100 native top margin.
        {
            const auto P = R->BuildToPageStore();
            QVERIFY(P);
            const long double X = 100 + L->Size()->Left();
            const long double W = L->Size()->Width();
            const long double TextX = Alignment == QLatin1String("taLeftJustify")    ? X
                                      : Alignment == QLatin1String("taRightJustify") ? X + W
                                                                                     : X + W / 2;
            QCOMPARE(Texts(*P),
                     QStringList{QStringLiteral("1: %1 %2 ABC").arg(Px(TextX)).arg(Px(100 + Top * Native))});
        }

        // Saved and read again, it stays put.
        R->SetUnits(TQRUnit::MM);
        const QString Saved = TWriter().Write(R);
        QVERIFY2(Saved.contains(QStringLiteral("\n      Top = %1\n").arg(Top)) ||
                     (Top == 0 && !Saved.contains(QLatin1String("\n      Top = "))),
                 qPrintable(Saved));
        std::unique_ptr<TComponent> Again(TReader(QStringLiteral("saved.qrd")).Read(Saved));
        auto* L2 = Again->findChild<TQRLabel*>(QStringLiteral("QRLabel1"));
        QVERIFY(L2);
        QCOMPARE(L2->BoundsRect(), QRect(Left, Top, 40, 17));
        QCOMPARE(TWriter().Write(Again.get()), Saved);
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
