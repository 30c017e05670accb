// Handler names in definitions: a name reaches only a method its window registered as a handler of that
// event's signature; any other name (a Qt slot, a handler of another event) is refused when the definition
// is read, naming the property, the name and the signature wanted.
#include "controls/controlclasses.h"
#include "controls/label.h"
#include "engine/engineclasses.h"
#include "engine/handlers.h"
#include "engine/report.h"
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/data/dataclasses.h"
#include "printer/printer.h"

#include <QtTest>
#include <memory>

using namespace folio;

namespace {

// A window with one registered handler of every signature; each notes its call.
class THandlerWindow : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;
    // Each handler adds its own name here, so a test can tell whether a build reached any handler
    // and whether the unregistered method was ever called.
    QStringList Calls;

    // Its parameters match the report's BeforePrint, so it loads there. The band-BeforePrint row
    // uses it to show that a band event, which passes a TQRCustomBand*, refuses it.
    void ReportBefore(TQRCustomReport*, bool&) { Calls << QStringLiteral("ReportBefore"); }
    // Matches the single-report signature of OnStartPage and OnEndPage.
    void PageEvent(TQRCustomReport*) { Calls << QStringLiteral("PageEvent"); }
    // Declared with QObject*, it is accepted for the report's AfterPreview. It is refused for
    // OnEndPage, which wants TQRCustomReport* as its sender.
    void Notify(QObject*) { Calls << QStringLiteral("Notify"); }
    // Accepted for OnNeedData on both the report and the sub-detail, where the error text writes
    // this signature as (TObject*, bool&).
    void NeedData(QObject*, bool& More)
    {
        Calls << QStringLiteral("NeedData");
        // Answers every call with More false, so a build that asks this handler for data gets an
        // answer that ends its requests.
        More = false;
    }
    // Matches the band's BeforePrint (TQRCustomBand*, bool&) and nothing on the report.
    void BandBefore(TQRCustomBand*, bool&) { Calls << QStringLiteral("BandBefore"); }
    // Takes the bool by value, which makes its signature differ from BandBefore's; the AfterPrint
    // refusal names it as (TQRCustomBand*, bool).
    void BandAfter(TQRCustomBand*, bool) { Calls << QStringLiteral("BandAfter"); }
    // Matches the label's OnPrint, which the error text writes as (TObject*, QString&).
    void LabelPrint(QObject*, QString& Value)
    {
        Calls << QStringLiteral("LabelPrint");
        // Overwrites the printed value, which shows the handler received the reference.
        Value = QStringLiteral("changed");
    }
    // A public method of the right shape that is not registered: reachable by no definition.
    Q_INVOKABLE void Unregistered(QObject*, bool*) { Calls << QStringLiteral("Unregistered"); }

    // Must run before any definition naming THandlerWindow is read. The class registration lets
    // the reader create the root object, and each RegisterHandler call makes one method reachable
    // under that name. Unregistered is left out on purpose.
    static void Register()
    {
        // Registers the class under the name the definitions use after "object Window1:".
        RegisterClass<THandlerWindow>(QStringLiteral("THandlerWindow"));
        RegisterHandler(QStringLiteral("ReportBefore"), &THandlerWindow::ReportBefore);
        RegisterHandler(QStringLiteral("PageEvent"), &THandlerWindow::PageEvent);
        RegisterHandler(QStringLiteral("Notify"), &THandlerWindow::Notify);
        RegisterHandler(QStringLiteral("NeedData"), &THandlerWindow::NeedData);
        RegisterHandler(QStringLiteral("BandBefore"), &THandlerWindow::BandBefore);
        RegisterHandler(QStringLiteral("BandAfter"), &THandlerWindow::BandAfter);
        RegisterHandler(QStringLiteral("LabelPrint"), &THandlerWindow::LabelPrint);
    }
};

// A report with a detail band, a label on it and a sub-detail; Line goes into the object named Where.
QString Definition(const QString& Where, const QString& Line)
{
    // Yields the property line, indented, only for the object whose name equals Where and an empty
    // string for every other object. A null Where therefore gives a definition that sets no event
    // at all.
    auto At = [&](const char* Name) {
        return Where == QLatin1String(Name) ? QStringLiteral("    ") + Line + QLatin1Char('\n') : QString();
    };
    // Each At call comes right after its object's header and own properties and before that
    // object's children or its "end". This puts the line inside the named object and not inside a
    // nested one.
    return QStringLiteral("object Window1: THandlerWindow\n"
                          "  object Report1: TQRReport\n") +
           At("Report1") +
           QStringLiteral("    object DetailBand1: TQRBand\n"
                          "      Height = 40\n"
                          "      BandType = rbDetail\n") +
           At("DetailBand1") +
           QStringLiteral("      object QRLabel1: TQRLabel\n"
                          "        Caption = 'text'\n") +
           At("QRLabel1") +
           QStringLiteral("      end\n"
                          "    end\n"
                          "    object SubDetail1: TQRSubDetail\n"
                          "      Height = 40\n") +
           At("SubDetail1") +
           QStringLiteral("    end\n"
                          "  end\n"
                          "end\n");
}

} // namespace

// Every definition here has a THandlerWindow as its root, except in the last test, so the report's
// owner is the window whose registered handlers can be named.
class TestHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reader resolves class names and handler names while it reads, so every registration must
    // come before the first test reads a definition.
    void initTestCase()
    {
        InitializeEvaluator();
        RegisterDataClasses();
        RegisterEngineClasses();
        RegisterControlClasses();
        // Registers the test window and its seven handlers once for all tests.
        THandlerWindow::Register();
    }

    // Each event property with a name: a registered handler of its signature loads and is called by a
    // build; anything else is a definition error at the property's line naming property, name and
    // signature. (Qt's private slots crashed or hung the run when they could be named.)
    void handlerNames_data()
    {
        // Where picks the object that gets the line "Property = Name".
        QTest::addColumn<QString>("Where");
        QTest::addColumn<QString>("Property");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Refusal"); // the signature named in the error; empty: accepted

        // The signature text a report BeforePrint refusal must name; several rows reuse it.
        const QString ReportBool = QStringLiteral("(TQRCustomReport*, bool&)");
        QTest::newRow("report BeforePrint: registered handler") << "Report1"
                                                                << "BeforePrint"
                                                                << "ReportBefore"
                                                                << "";
        // Lowercase "reportbefore" still finds the handler registered as "ReportBefore".
        QTest::newRow("report BeforePrint: names ignore case") << "Report1"
                                                               << "BeforePrint"
                                                               << "reportbefore"
                                                               << "";
        // A Qt private slot exists on the object but is not a registered handler, so it is
        // refused.
        QTest::newRow("report BeforePrint: a Qt private slot is refused")
            << "Report1"
            << "BeforePrint"
            << "_q_reregisterTimers" << ReportBool;
        QTest::newRow("report BeforePrint: deleteLater is refused") << "Report1"
                                                                    << "BeforePrint"
                                                                    << "deleteLater" << ReportBool;
        // Being Q_INVOKABLE and having a fitting shape is not enough; only registration makes a
        // method reachable.
        QTest::newRow("report BeforePrint: an invokable method that is not registered is refused")
            << "Report1"
            << "BeforePrint"
            << "Unregistered" << ReportBool;
        // NeedData is registered, but under another signature, and that is enough to refuse it
        // here.
        QTest::newRow("report BeforePrint: a handler of another signature is refused")
            << "Report1"
            << "BeforePrint"
            << "NeedData" << ReportBool;
        QTest::newRow("report BeforePrint: an unknown name is refused") << "Report1"
                                                                        << "BeforePrint"
                                                                        << "Report1Missing" << ReportBool;
        QTest::newRow("report OnStartPage: registered") << "Report1"
                                                        << "OnStartPage"
                                                        << "PageEvent"
                                                        << "";
        QTest::newRow("report OnEndPage: a notify handler has the wrong sender") << "Report1"
                                                                                 << "OnEndPage"
                                                                                 << "Notify"
                                                                                 << "(TQRCustomReport*)";
        QTest::newRow("report AfterPreview: registered") << "Report1"
                                                         << "AfterPreview"
                                                         << "Notify"
                                                         << "";
        QTest::newRow("report OnNeedData: registered") << "Report1"
                                                       << "OnNeedData"
                                                       << "NeedData"
                                                       << "";
        QTest::newRow("report OnNeedData: a Qt slot is refused") << "Report1"
                                                                 << "OnNeedData"
                                                                 << "_q_reregisterTimers"
                                                                 << "(TObject*, bool&)";
        // The printer-settings event wants three parameters, so this refusal names (TObject*,
        // bool&, TDeviceMode*).
        QTest::newRow("report OnApplyPrinterSettings: a Qt slot is refused")
            << "Report1"
            << "OnApplyPrinterSettings"
            << "deleteLater"
            << "(TObject*, bool&, TDeviceMode*)";
        QTest::newRow("band BeforePrint: registered") << "DetailBand1"
                                                      << "BeforePrint"
                                                      << "BandBefore"
                                                      << "";
        QTest::newRow("band BeforePrint: the report's handler has the wrong sender")
            << "DetailBand1"
            << "BeforePrint"
            << "ReportBefore"
            << "(TQRCustomBand*, bool&)";
        QTest::newRow("band AfterPrint: registered") << "DetailBand1"
                                                     << "AfterPrint"
                                                     << "BandAfter"
                                                     << "";
        QTest::newRow("band AfterPrint: a Qt private slot is refused") << "DetailBand1"
                                                                       << "AfterPrint"
                                                                       << "_q_reregisterTimers"
                                                                       << "(TQRCustomBand*, bool)";
        QTest::newRow("label OnPrint: registered") << "QRLabel1"
                                                   << "OnPrint"
                                                   << "LabelPrint"
                                                   << "";
        QTest::newRow("label OnPrint: a Qt private slot is refused") << "QRLabel1"
                                                                     << "OnPrint"
                                                                     << "_q_reregisterTimers"
                                                                     << "(TObject*, QString&)";
        QTest::newRow("sub-detail OnNeedData: registered") << "SubDetail1"
                                                           << "OnNeedData"
                                                           << "NeedData"
                                                           << "";
        // destroyed is a QObject signal; the sub-detail's OnNeedData refuses it like any other
        // unregistered name.
        QTest::newRow("sub-detail OnNeedData: destroyed() is refused") << "SubDetail1"
                                                                       << "OnNeedData"
                                                                       << "destroyed"
                                                                       << "(TObject*, bool&)";
    }
    void handlerNames()
    {
        QFETCH(QString, Where);
        QFETCH(QString, Property);
        QFETCH(QString, Name);
        QFETCH(QString, Refusal);
        // Builds the definition with "Property = Name" placed inside the object named by Where.
        const QString Text = Definition(Where, Property + QStringLiteral(" = ") + Name);
        if (!Refusal.isEmpty()) {
            // On a refusal row, the error must come from reading itself, before any build.
            try {
                std::unique_ptr<TComponent> Root(TReader(QStringLiteral("hostile.qrd")).Read(Text));
                QFAIL("the definition was accepted");
            } catch (const EDefinitionError& E) {
                QCOMPARE(E.FileName(), QStringLiteral("hostile.qrd"));
                // The line must be positive, because the error points at the property's line in
                // the text.
                QVERIFY2(E.Line() > 0, qPrintable(E.Message()));
                // The reason text is compared whole: property, name as written, and the expected
                // signature.
                QCOMPARE(E.Reason(), QStringLiteral("%1 names '%2', which is not a handler of %3")
                                         .arg(Property, Name, Refusal));
            }
            // Stops here: a refused row has no report to build.
            return;
        }
        std::unique_ptr<TComponent> Root(TReader(QStringLiteral("hostile.qrd")).Read(Text));
        auto* Window = qobject_cast<THandlerWindow*>(Root.get());
        QVERIFY(Window);
        auto* R = qobject_cast<TQRReport*>(Window->FindComponent(QStringLiteral("Report1")));
        QVERIFY(R);
        // Running the build fires the events, so each accepted handler is called during this
        // build.
        const auto Printer = R->BuildToPageStore();
        QVERIFY(Printer);
        if (Property != QLatin1String("AfterPreview")) // fires only around a preview window
            QVERIFY2(!Window->Calls.isEmpty(), qPrintable(Property));
        // No accepted name may end in a call of the method that was never registered.
        QVERIFY(!Window->Calls.contains(QStringLiteral("Unregistered")));
    }

    // A name set by code after loading gets the same refusal when its event fires: an error of the build,
    // never a call of whatever method happens to have that name.
    void nameSetByCodeIsRefusedWhenTheEventFires()
    {
        // Where is null, so the definition sets no event and reads without error.
        std::unique_ptr<TComponent> Root(
            TReader(QStringLiteral("hostile.qrd")).Read(Definition(QString(), QString())));
        auto* R = qobject_cast<TQRReport*>(Root->FindComponent(QStringLiteral("Report1")));
        QVERIFY(R);
        // Setting the name after loading skips the checks made while reading, so the check must
        // happen when BeforePrint fires.
        R->SetBeforePrintName(QStringLiteral("_q_reregisterTimers"));
        try {
            R->BuildToPageStore();
            QFAIL("the build ran");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().contains(QStringLiteral(
                         "BeforePrint names '_q_reregisterTimers', which is not a handler of")),
                     qPrintable(E.Message()));
        }
    }

    // A report read without a window has no owner to hold handlers: any name is refused.
    void reportWithoutWindowHasNoHandlers()
    {
        // The report is the root, so it has no window that could own handlers.
        const QString Text = QStringLiteral("object Report1: TQRReport\n"
                                            "  BeforePrint = ReportBefore\n"
                                            "end\n");
        // Even the name of a handler that THandlerWindow registered is refused, because this
        // report has no window.
        QVERIFY_THROWS_EXCEPTION(EDefinitionError, TReader(QStringLiteral("alone.qrd")).Read(Text));
    }
};

QTEST_MAIN(TestHandlers)
#include "test_handlers.moc"
