// A print queue's choices read from its PPD, and the options a device mode gives a job on it, without a
// print server: the capture queue's PPD of the test print server stands for the printer.
#include "platform/printing/cupsdestination.h"

#include <QtTest>

using namespace folio;

// Registers TDeviceMode with Qt's meta-type system, which addColumn<TDeviceMode> and
// QFETCH(TDeviceMode, ...) in JobOptions need in order to store and fetch a whole mode as one data
// cell.
Q_DECLARE_METATYPE(folio::TDeviceMode)

namespace {

// Each test builds its own destination from the PPD file kept in the source tree, so no print
// server or installed queue is needed.
TCupsDestination CapturePrinter()
{
    return TCupsDestination::FromPpd(QStringLiteral("Capture"),
                                     QStringLiteral(FOLIO_SOURCE_DIR "/tests/support/cups/capture.ppd"));
}

// A mode with only the given fields and values.
TDeviceMode ModeWith(quint32 Fields, const std::function<void(TDeviceMode&)>& Set = {})
{
    // Fields is the mask of members that count; the rows set members outside it on purpose, as the
    // row where an unmasked bin must produce no option shows.
    TDeviceMode M;
    M.Fields = Fields;
    // With no setter given, the mode keeps its default-constructed members and only the mask is
    // set.
    if (Set)
        Set(M);
    return M;
}

} // namespace

class TestCupsDestination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void StandardBinCodes_data();
    void StandardBinCodes();
    void BinsOfThePrinter();
    void JobOptions_data();
    void JobOptions();
};

// Expected codes come either from the keyword alone or, when the keyword is not standard, from the
// display name: "Slot9" named "Manual Feed" maps to 4, the same code as the keyword "Manual".
void TestCupsDestination::StandardBinCodes_data()
{
    QTest::addColumn<QString>("Keyword");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<int>("Code");
    QTest::newRow("PPD keyword") << "Manual"
                                 << "" << 4;
    QTest::newRow("display name, spaces and case aside") << "Slot9"
                                                         << "Manual Feed" << 4;
    // PPD and IPP spellings of one source must meet: "large-capacity" with its hyphen is expected
    // to give 11.
    QTest::newRow("IPP keyword with a hyphen") << "large-capacity"
                                               << "" << 11;
    QTest::newRow("tray numbers") << "Tray2"
                                  << "" << 2;
    QTest::newRow("IPP top and bottom") << "bottom"
                                        << "" << 2;
    QTest::newRow("automatic selection") << "AutoSelect"
                                         << "" << 7;
    QTest::newRow("main tray is the cassette") << "main"
                                               << "" << 14;
    // A source with no standard meaning gets code 0 here; BinsOfThePrinter then expects its place
    // in the printer's list to set its real code.
    QTest::newRow("a source of the printer's own") << "PhotoTray"
                                                   << "Photo Tray" << 0;
}

void TestCupsDestination::StandardBinCodes()
{
    QFETCH(QString, Keyword);
    QFETCH(QString, Name);
    // QTEST compares the result directly with the "Code" column of the current row.
    QTEST(StandardBinCode(Keyword, Name), "Code");
}

void TestCupsDestination::BinsOfThePrinter()
{
    const TCupsDestination D = CapturePrinter();
    // Checked first so that a PPD that fails to load shows up as that, not as a wrong bin list.
    QVERIFY(D.HasPpd());
    // Standard sources keep their codes; one of the printer's own counts from 256 by its place.
    QList<int> Codes;
    for (const TDeviceBin& B : D.Bins())
        Codes << B.Code;
    // Order follows the PPD; the last entry is the printer's own tray, whose code 262 is 256 plus
    // its zero-based place 6 in this list.
    QCOMPARE(Codes, (QList<int>{7, 1, 2, 4, 5, 11, 256 + 6}));
    // A bin carries its code, the PPD keyword and the display name; the manual feed sits at index
    // 3.
    QCOMPARE(D.Bins().at(3), (TDeviceBin{4, QStringLiteral("Manual"), QStringLiteral("Manual Feed")}));
    // The PPD's default source is expected to map to 7, the automatic-selection code of the table
    // above.
    QCOMPARE(D.DefaultBinCode(), 7);
    QCOMPARE(D.DuplexModes(), (QList<qint16>{DMDUP_SIMPLEX, DMDUP_VERTICAL, DMDUP_HORIZONTAL}));
}

void TestCupsDestination::JobOptions_data()
{
    QTest::addColumn<TDeviceMode>("Mode");
    QTest::addColumn<QStringList>("Options");
    // DMBIN_MANUAL is sent as the keyword this PPD uses for it.
    QTest::newRow("bin by code, as the printer names it")
        << ModeWith(DM_DEFAULTSOURCE, [](TDeviceMode& M) { M.DefaultSource = DMBIN_MANUAL; })
        << QStringList{"InputSlot=Manual"};
    QTest::newRow("a bin the printer lacks is left to the printer")
        << ModeWith(DM_DEFAULTSOURCE, [](TDeviceMode& M) { M.DefaultSource = DMBIN_TRACTOR; })
        << QStringList{};
    QTest::newRow("bin not in the field mask is not sent")
        << ModeWith(0, [](TDeviceMode& M) { M.DefaultSource = DMBIN_MANUAL; }) << QStringList{};
    QTest::newRow("paper by code in the printer's spelling")
        << ModeWith(DM_PAPERSIZE, [](TDeviceMode& M) { M.PaperSize = 11; }) << QStringList{"media=A5"};
    // Width and length are in tenths of a millimetre: 1500 and 2000 give the custom size 150 x 200
    // mm.
    QTest::newRow("user-defined paper by its size") << ModeWith(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH,
                                                                [](TDeviceMode& M) {
                                                                    M.PaperSize = DMPAPER_USER;
                                                                    M.PaperWidth = 1500;
                                                                    M.PaperLength = 2000;
                                                                })
                                                    << QStringList{"media=Custom.150x200mm"};
    // Landscape is sent as the IPP orientation value 4.
    QTest::newRow("landscape") << ModeWith(DM_ORIENTATION, [](TDeviceMode& M) {
        M.Orientation = DMORIENT_LANDSCAPE;
    }) << QStringList{"orientation-requested=4"};
    // Collation off turns into the IPP uncollated document handling next to the copy count.
    QTest::newRow("copies uncollated") << ModeWith(DM_COPIES | DM_COLLATE, [](TDeviceMode& M) {
        M.Copies = 3;
        M.Collate = DMCOLLATE_FALSE;
    }) << QStringList{"copies=3", "multiple-document-handling=separate-documents-uncollated-copies"};
    QTest::newRow("duplex short edge")
        << ModeWith(DM_DUPLEX, [](TDeviceMode& M) { M.Duplex = DMDUP_HORIZONTAL; })
        << QStringList{"sides=two-sided-short-edge"};
    QTest::newRow("resolution the printer offers")
        << ModeWith(DM_PRINTQUALITY, [](TDeviceMode& M) { M.PrintQuality = 300; })
        << QStringList{"Resolution=300dpi"};
    // A resolution the PPD does not list produces no option rather than a nearby one.
    QTest::newRow("resolution it does not offer is left to it")
        << ModeWith(DM_PRINTQUALITY, [](TDeviceMode& M) { M.PrintQuality = 1200; }) << QStringList{};
    QTest::newRow("monochrome") << ModeWith(DM_COLOR, [](TDeviceMode& M) { M.Color = DMCOLOR_MONOCHROME; })
                                << QStringList{"print-color-mode=monochrome"};
    // Driver options come first in their given order; the fields then override InputSlot (Manual
    // becomes Lower) and the PPD Duplex keyword gives way to the IPP sides option, while
    // StapleLocation passes through unchanged.
    QTest::newRow("driver options go first and the fields replace what they say again")
        << ModeWith(DM_DEFAULTSOURCE | DM_DUPLEX,
                    [](TDeviceMode& M) {
                        M.DefaultSource = DMBIN_LOWER;
                        M.Duplex = DMDUP_SIMPLEX;
                        M.DriverOptions = {{"StapleLocation", "TopLeft"},
                                           {"InputSlot", "Manual"},
                                           {"Duplex", "DuplexTumble"}};
                    })
        << QStringList{"StapleLocation=TopLeft", "InputSlot=Lower", "sides=one-sided"};
}

void TestCupsDestination::JobOptions()
{
    QFETCH(TDeviceMode, Mode);
    QFETCH(QStringList, Options);
    QStringList Got;
    // Each option is a key/value pair of byte strings joined as key=value; the list comparison
    // below is order-sensitive, so option order is part of what is tested.
    for (const TJobOption& O : CapturePrinter().JobOptions(Mode))
        Got << QString::fromUtf8(O.first + '=' + O.second);
    QCOMPARE(Got, Options);
}

QTEST_MAIN(TestCupsDestination)
#include "test_cupsdestination.moc"
