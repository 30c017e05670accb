// Printer settings against a stand-in device: reading the device mode, applying to it, the code tables.
#include "platform/core/errors.h"
#include "printer/printersettings.h"
#include "support_device.h"

#include <QtTest>

using namespace folio;
using namespace folio::test;

// Qt test class for the printer settings: each slot is one test, and each slot ending in _data
// fills the rows that the slot of the same name without that ending runs once per row.
class TestPrinterSettings : public QObject
{
    Q_OBJECT
private:
    // Settings attached to a fresh stand-in device whose driver defaults are Mode.
    struct TRig
    {
        std::shared_ptr<TStandInState> State = std::make_shared<TStandInState>();
        std::unique_ptr<TStandInPrinter> Device;
        // Settings is declared after Device, so it is destroyed before the device it was attached
        // to.
        TPrinterSettings Settings;
        explicit TRig(const TDeviceMode& Mode)
        {
            // The defaults go into the shared state before the device is created from it.
            State->Defaults = Mode;
            Device = std::make_unique<TStandInPrinter>(State);
        }
        // Attaching is left out of the constructor so that a test can install a read handler
        // first, as ReadHandlerCancels does.
        void Attach() { Settings.AttachDevice(Device.get()); }
        // Applies the settings and returns the device's own mode by reference, so each call shows
        // what the device holds after that apply; ApplyHandlerSeesAndCancelsTheMode calls it
        // twice.
        const TDeviceMode& Applied()
        {
            Settings.ApplyToDevice();
            return Device->DeviceMode();
        }
    };

private Q_SLOTS:
    void ReadsDeviceMode_data();
    void ReadsDeviceMode();
    void AppliesBinAndDuplex_data();
    void AppliesBinAndDuplex();
    void AppliesPaper_data();
    void AppliesPaper();
    void PaperSizeFollowsTheDeviceList();
    void DeviceReadsResolutionAndMargins();
    void ReadHandlerCancels();
    void ApplyHandlerSeesAndCancelsTheMode();
    void WithoutDeviceNothingIsAccepted();
    void DefaultPrinterChoice_data();
    void DefaultPrinterChoice();
};

void TestPrinterSettings::ReadsDeviceMode_data()
{
    // The first four columns are what the device mode holds: its mask and its raw source, duplex
    // and paper codes; the last four are what the settings must report after attaching.
    QTest::addColumn<quint32>("Fields");
    QTest::addColumn<int>("Source");
    QTest::addColumn<int>("Duplex");
    QTest::addColumn<int>("Paper");
    QTest::addColumn<int>("Bin");
    QTest::addColumn<bool>("DuplexOn");
    QTest::addColumn<int>("ExtendedDuplex");
    QTest::addColumn<int>("PaperSize");
    // Every row but the last keeps all mask bits, so those rows test how the codes are read.
    const quint32 All = FullDeviceMode().Fields;
    QTest::newRow("source 1 reads as the first bin with that code, First")
        << All << 1 << 1 << 9 << int(TQRBin::First) << false << 1 << int(TQRPaperSize::A4);
    // Both Cassette and Last use code 14 (AppliesBinAndDuplex writes 14 for Last), and reading
    // settles on Cassette.
    QTest::newRow("source 14 reads as Cassette, not Last")
        << All << 14 << 1 << 9 << int(TQRBin::Cassette) << false << 1 << int(TQRPaperSize::A4);
    QTest::newRow("an unknown source leaves First")
        << All << 99 << 1 << 9 << int(TQRBin::First) << false << 1 << int(TQRPaperSize::A4);
    // Source 7 reads as Auto; the same code is written back for Auto in AppliesBinAndDuplex.
    QTest::newRow("duplex 2 reads as duplex on, extended 2")
        << All << 7 << 2 << 9 << int(TQRBin::Auto) << true << 2 << int(TQRPaperSize::A4);
    QTest::newRow("paper code 70 has no paper size and reads as Default")
        << All << 7 << 1 << 70 << int(TQRBin::Auto) << false << 1 << int(TQRPaperSize::Default);
    QTest::newRow("paper code 256 reads as Custom")
        << All << 7 << 1 << 256 << int(TQRBin::Auto) << false << 1 << int(TQRPaperSize::Custom);
    // With only DM_COPIES set, the bin stays First, extended duplex 0 and paper Default, whatever
    // the codes say.
    QTest::newRow("without the mask bits nothing of source, duplex or paper is read")
        << quint32(DM_COPIES) << 14 << 2 << 9 << int(TQRBin::First) << false << 0
        << int(TQRPaperSize::Default);
}

void TestPrinterSettings::ReadsDeviceMode()
{
    QFETCH(quint32, Fields);
    QFETCH(int, Source);
    QFETCH(int, Duplex);
    QFETCH(int, Paper);
    QFETCH(int, Bin);
    QFETCH(bool, DuplexOn);
    QFETCH(int, ExtendedDuplex);
    QFETCH(int, PaperSize);
    // Copies, collation and quality are fixed for every row; only their expected reading depends
    // on the mask.
    TDeviceMode M = FullDeviceMode();
    M.Fields = Fields;
    M.DefaultSource = static_cast<qint16>(Source);
    M.Duplex = static_cast<qint16>(Duplex);
    M.PaperSize = static_cast<qint16>(Paper);
    M.Copies = 3;
    M.Collate = 1;
    M.PrintQuality = 300;
    TRig R(M);
    R.Attach();
    QCOMPARE(int(R.Settings.OutputBin()), Bin);
    QCOMPARE(R.Settings.Duplex(), DuplexOn);
    QCOMPARE(R.Settings.ExtendedDuplex(), ExtendedDuplex);
    QCOMPARE(int(R.Settings.PaperSize()), PaperSize);
    // Copies come from the mode only under DM_COPIES: all rows but the last expect 3, the last,
    // with the mask DM_COPIES alone, also expects 3, and a mask without the bit would give 1.
    QCOMPARE(R.Settings.Copies(), (Fields & DM_COPIES) ? 3 : 1);
    // Quality and collation are read whatever the mask says.
    QCOMPARE(R.Settings.PrintQuality(), 300);
    QCOMPARE(R.Settings.Collate(), 1);
}

void TestPrinterSettings::AppliesBinAndDuplex_data()
{
    // Bin, UseCustomBin, Duplex and ExtendedDuplex are set on the settings; Source and DuplexCode
    // are what the applied device mode must hold.
    QTest::addColumn<int>("Bin");
    QTest::addColumn<bool>("UseCustomBin");
    QTest::addColumn<bool>("Duplex");
    QTest::addColumn<int>("ExtendedDuplex");
    QTest::addColumn<int>("Source");
    QTest::addColumn<int>("DuplexCode");
    QTest::newRow("Last writes 14") << int(TQRBin::Last) << false << false << 0 << 14 << 1;
    QTest::newRow("Upper writes 1") << int(TQRBin::Upper) << false << false << 0 << 1 << 1;
    // The body always sets custom bin code 260, but it is written only when UseCustomBin is on, so
    // here 260 replaces the 14 that Last alone would give.
    QTest::newRow("custom bin code wins") << int(TQRBin::Last) << true << false << 0 << 260 << 1;
    QTest::newRow("duplex on without extended writes 3") << int(TQRBin::Auto) << false << true << 0 << 7 << 3;
    QTest::newRow("duplex off writes 1") << int(TQRBin::Auto) << false << false << 0 << 7 << 1;
    // A nonzero extended duplex value is written as it stands, even though the duplex switch is
    // off, which alone would write 1.
    QTest::newRow("extended duplex wins over the switch")
        << int(TQRBin::Auto) << false << false << 2 << 7 << 2;
}

void TestPrinterSettings::AppliesBinAndDuplex()
{
    QFETCH(int, Bin);
    QFETCH(bool, UseCustomBin);
    QFETCH(bool, Duplex);
    QFETCH(int, ExtendedDuplex);
    TRig R(FullDeviceMode());
    R.Attach();
    QVERIFY(R.Settings.TrySetOutputBin(static_cast<TQRBin>(Bin)));
    QVERIFY(R.Settings.TrySetDuplex(Duplex));
    R.Settings.SetExtendedDuplex(ExtendedDuplex);
    // The custom code is set on every row; only the rows that switch it on expect it in the mode.
    R.Settings.SetUseCustomBinCode(UseCustomBin);
    R.Settings.SetCustomBinCode(260);
    const TDeviceMode& M = R.Applied();
    QTEST(int(M.DefaultSource), "Source");
    QTEST(int(M.Duplex), "DuplexCode");
    QVERIFY(M.Fields & DM_DEFAULTSOURCE);
}

void TestPrinterSettings::AppliesPaper_data()
{
    // Width, Length and Code are the expected mode values, in tenths of a millimetre and as the
    // raw paper code.
    QTest::addColumn<int>("Paper");
    QTest::addColumn<bool>("UseCustomCode");
    QTest::addColumn<int>("Width");
    QTest::addColumn<int>("Length");
    QTest::addColumn<int>("Code");
    QTest::newRow("A4 from the paper table") << int(TQRPaperSize::A4) << false << 2100 << 2970 << 9;
    QTest::newRow("Custom from the sheet, code 256")
        << int(TQRPaperSize::Custom) << false << 1500 << 2000 << 256;
    QTest::newRow("a custom paper code wins") << int(TQRPaperSize::Custom) << true << 1500 << 2000 << 300;
    // 215.9 by 279.4 mm gives 2159 by 2794 tenths.
    QTest::newRow("Letter rounds 215.9 by 279.4 mm")
        << int(TQRPaperSize::Letter) << false << 2159 << 2794 << 1;
}

void TestPrinterSettings::AppliesPaper()
{
    QFETCH(int, Paper);
    QFETCH(bool, UseCustomCode);
    TRig R(FullDeviceMode());
    // The device lists codes 1 and 9, so Letter and A4 are accepted; Custom is accepted without
    // being listed.
    R.State->Papers = QList<int>{1, 9};
    R.Attach();
    QVERIFY(R.Settings.TrySetPaperSize(static_cast<TQRPaperSize>(Paper)));
    // The sheet of 1500 by 2000 is set on every row, but only Custom rows keep it; A4 and Letter
    // take their sizes from the paper table.
    R.Settings.SetPaperWidth(1500);
    R.Settings.SetPaperLength(2000);
    R.Settings.SetUseCustomPaperCode(UseCustomCode);
    R.Settings.SetCustomPaperCode(300);
    const TDeviceMode& M = R.Applied();
    QTEST(int(M.PaperWidth), "Width");
    QTEST(int(M.PaperLength), "Length");
    QTEST(int(M.PaperSize), "Code");
}

void TestPrinterSettings::PaperSizeFollowsTheDeviceList()
{
    TRig R(FullDeviceMode());
    R.State->Papers = QList<int>{1, 9};
    R.Attach();
    // A5 is not in the device list {1, 9}, so it is refused and the size read from the device, A4,
    // stays.
    QVERIFY(!R.Settings.TrySetPaperSize(TQRPaperSize::A5));
    QCOMPARE(R.Settings.PaperSize(), TQRPaperSize::A4);
    QVERIFY(R.Settings.TrySetPaperSize(TQRPaperSize::Custom));
    // Custom and Default are accepted although neither code is in the list.
    QVERIFY(R.Settings.TrySetPaperSize(TQRPaperSize::Default));
    QCOMPARE(R.Settings.PaperSize(), TQRPaperSize::Default);

    // A device that cannot list its papers offers Custom alone.
    TRig Mute(FullDeviceMode());
    // Resetting Papers leaves the device with no list at all, which is not the same as an empty
    // list of papers.
    Mute.State->Papers.reset();
    Mute.Attach();
    QVERIFY(!Mute.Settings.TrySetPaperSize(TQRPaperSize::Letter));
    QVERIFY(Mute.Settings.TrySetPaperSize(TQRPaperSize::Custom));
}

void TestPrinterSettings::DeviceReadsResolutionAndMargins()
{
    TRig R(FullDeviceMode());
    // Caps gives, in order, the horizontal and vertical resolution, the sheet width and length in
    // device pixels, and the left and top unprintable offsets; lengths come back in tenths of a
    // millimetre rounded to the nearest, so 2099.7 gives 2100 and 2969.26 gives 2969.
    R.State->Caps = {600, 300, 4960, 3507, 100, 50};
    R.Attach();
    QCOMPARE(R.Settings.PixelsPerInchX(), 600);
    QCOMPARE(R.Settings.PixelsPerInchY(), 300);
    // 100 / 600 * 254 = 42.33 and 50 / 300 * 254 = 42.33
    QCOMPARE(R.Settings.UnprintableLeft(), 42);
    QCOMPARE(R.Settings.UnprintableTop(), 42);
    QCOMPARE(R.Settings.SheetWidth(), 2100);  // 4960 / 600 * 254 = 2099.7
    QCOMPARE(R.Settings.SheetLength(), 2969); // 3507 / 300 * 254 = 2969.26
}

void TestPrinterSettings::ReadHandlerCancels()
{
    TDeviceMode M = FullDeviceMode();
    M.Copies = 4;
    M.DefaultSource = 14;
    TRig R(M);
    int Calls = 0;
    // The handler runs once, during Attach, with the settings object and the device's mode, where
    // it sees the 4 copies before the settings read them.
    R.Settings.SetReadHandler([&](TPrinterSettings& Sender, bool& Cancel, TDeviceMode& Mode) {
        ++Calls;
        QCOMPARE(&Sender, &R.Settings);
        QCOMPARE(int(Mode.Copies), 4);
        Cancel = true;
    });
    R.Attach();
    QCOMPARE(Calls, 1);
    // A cancelled read leaves every value at its state before reading: copies 0 (unlike the 1 read
    // from a mode without DM_COPIES), bin First, resolution 0 and paper A4; even the device's
    // resolution is not read.
    QCOMPARE(R.Settings.Copies(), 0);
    QCOMPARE(R.Settings.OutputBin(), TQRBin::First);
    QCOMPARE(R.Settings.PixelsPerInchX(), 0);
    QCOMPARE(R.Settings.PaperSize(), TQRPaperSize::A4);
}

void TestPrinterSettings::ApplyHandlerSeesAndCancelsTheMode()
{
    TRig R(FullDeviceMode());
    R.Attach();
    QVERIFY(R.Settings.TrySetCopies(5));
    bool CancelIt = true;
    // The handler runs after the settings are written into the mode and before the mode reaches
    // the device: it sees the 5 copies set above and can change them.
    R.Settings.SetApplyHandler([&](TPrinterSettings&, bool& Cancel, TDeviceMode& Mode) {
        QCOMPARE(int(Mode.Copies), 5);
        Mode.Copies = 6;
        Cancel = CancelIt;
    });
    // The device's own mode keeps its 1 copy when the apply is cancelled.
    QCOMPARE(int(R.Applied().Copies), 1); // cancelled: the device keeps its mode
    CancelIt = false;
    QCOMPARE(int(R.Applied().Copies), 6); // the handler's change goes to the device
}

void TestPrinterSettings::WithoutDeviceNothingIsAccepted()
{
    // A settings object never attached to a device refuses every TrySet call and keeps its
    // defaults.
    TPrinterSettings S;
    QVERIFY(!S.TrySetCopies(2));
    QVERIFY(!S.TrySetOrientation(TPrinterOrientation::poLandscape));
    QVERIFY(!S.TrySetDuplex(true));
    QVERIFY(!S.TrySetOutputBin(TQRBin::Lower));
    QVERIFY(!S.TrySetPaperSize(TQRPaperSize::Letter));
    QCOMPARE(S.PaperSize(), TQRPaperSize::A4);
    QCOMPARE(S.MemoryLimit(), 250000);
    // The test passes only if reading and applying return normally with no device attached.
    S.ReadFromDevice();
    S.ApplyToDevice();

    // A device mode without the duplex bit refuses duplex but takes the rest.
    TDeviceMode M = FullDeviceMode();
    // Clearing DM_DUPLEX alone shows that each setting is accepted or refused by its own mask bit.
    M.Fields &= ~quint32(DM_DUPLEX);
    TRig R(M);
    R.Attach();
    QVERIFY(!R.Settings.TrySetDuplex(true));
    QVERIFY(R.Settings.TrySetCopies(2));
}

void TestPrinterSettings::DefaultPrinterChoice_data()
{
    QTest::addColumn<QString>("Default");
    QTest::addColumn<int>("Index"); // -1: the error
    QTest::newRow("the system's default is taken") << "Lab" << 1;
    QTest::newRow("no default named: the first printer stands in") << "" << 0;
    QTest::newRow("a default that is not a printer is an error") << "Gone" << -1;
}

// The choice of printer is made by the device's PrinterIndex, so the settings are never attached
// here.
void TestPrinterSettings::DefaultPrinterChoice()
{
    QFETCH(QString, Default);
    QFETCH(int, Index);
    TRig R(FullDeviceMode());
    R.State->Default = Default;
    if (Index < 0) {
        try {
            // A default name that matches no printer must throw EPlatformError rather than return
            // an index.
            R.Device->PrinterIndex();
            QFAIL("no error");
        } catch (const EPlatformError& E) {
            QVERIFY(E.Message().contains(QStringLiteral("There is no default printer currently selected")));
        }
    } else {
        QCOMPARE(R.Device->PrinterIndex(), Index);
    }
}

QTEST_MAIN(TestPrinterSettings)
#include "test_printersettings.moc"
