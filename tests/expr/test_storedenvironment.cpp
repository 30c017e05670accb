// A report's environment read from and written to the definition text.
#include "expr/environment.h"
#include "expr/evvalue.h"
#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/reader.h"
#include "platform/core/writer.h"

#include <QtTest>

using namespace folio;

namespace folio::test {
// A stand-in for the report object: a component with a Functions environment.
class TEnvHolder : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(folio::TQREvEnvironment* Functions READ Functions)
public:
    // The holder creates its environment with itself passed as the owner, so a freshly made holder
    // already has an empty Functions list for the reader to fill.
    explicit TEnvHolder(TComponent* AOwner = nullptr)
        : TComponent(AOwner), FFunctions(new TQREvEnvironment(this))
    {
    }
    TQREvEnvironment* Functions() const { return FFunctions; }

private:
    // Reached through the Functions property, which lets the stored "Functions.Strings" and
    // "Functions.DATA" lines address this environment.
    TQREvEnvironment* FFunctions;
};
} // namespace folio::test

using folio::test::TEnvHolder;

// Names and expressions are paired by position: PAGENUMBER and COLUMNNUMBER get '0', and
// REPORTTITLE gets the third expression, which the test reads back as an empty STRING. The text
// must stay byte-exact, because writing the report back is compared against it.
static const QString Stored = QStringLiteral("object Report1: TEnvHolder\n"
                                             "  Functions.Strings = (\n"
                                             "    'PAGENUMBER'\n"
                                             "    'COLUMNNUMBER'\n"
                                             "    'REPORTTITLE')\n"
                                             "  Functions.DATA = (\n"
                                             "    '0'\n"
                                             "    '0'\n"
                                             "    #39#39)\n"
                                             "end\n");

class TestStoredEnvironment : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The reader creates the object from the class name "TEnvHolder" in the text, so the name must
    // be registered before any Read.
    void initTestCase() { RegisterClass<TEnvHolder>(QStringLiteral("TEnvHolder")); }

    void readsWritesAndComputes()
    {
        TEnvHolder Report;
        // Reads into an existing holder rather than creating a new one; the file name only feeds
        // error positions.
        TReader(QStringLiteral("r.qrd")).Read(Stored, &Report);
        TQREvEnvironment* Env = Report.Functions();
        QCOMPARE(Env->Count(), 3);
        QCOMPARE(TWriter().Write(&Report), Stored);

        // Values are read between Activate and Deactivate; lookups ignore case, as "pagenumber"
        // shows.
        Env->Activate();
        TQREvValue V;
        Env->EntryValue(QStringLiteral("pagenumber"), V);
        QCOMPARE(QREvKindName(V.ValueKind) + QLatin1Char(' ') + QREvValueText(V),
                 QStringLiteral("INTEGER 0"));
        Env->EntryValue(QStringLiteral("REPORTTITLE"), V);
        QCOMPARE(QREvKindName(V.ValueKind), QStringLiteral("STRING"));
        QCOMPARE(QREvValueText(V), QString());
        // The run sets the variables through their head constants.
        TQREvEnvironment::SetConstantInteger(Env->EntryConstant(QStringLiteral("PAGENUMBER")), 7);
        Env->EntryValue(QStringLiteral("PAGENUMBER"), V);
        QCOMPARE(QREvValueText(V), QStringLiteral("7"));
        Env->Deactivate();
    }

    // The expressions list must match the names: a longer one is refused with the place named.
    void dataListLongerThanTheNames()
    {
        QString Text = Stored;
        // Adds a fourth expression '1' after the third, leaving four expressions against three
        // names.
        Text.replace(QStringLiteral("    #39#39)\n"), QStringLiteral("    #39#39\n    '1')\n"));
        TEnvHolder Report;
        try {
            TReader(QStringLiteral("r.qrd")).Read(Text, &Report);
            QFAIL("the definition loaded");
        } catch (const EPlatformError& E) {
            QVERIFY2(E.Message().startsWith(QStringLiteral("r.qrd:6:")), qPrintable(E.Message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoredEnvironment)
#include "test_storedenvironment.moc"
