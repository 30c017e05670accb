// TPrinterSettings: the code tables, reading the device mode and applying the settings to it.
#include "printer/printersettings.h"

#include "platform/printing/printer.h"

#include <QCoreApplication>
#include <cmath>

namespace folio {

namespace {

// Custom is the highest paper ordinal scanned when matching device codes, and PaperCode maps it to
// DMPAPER_USER instead of its own ordinal.
constexpr int CustomOrdinal = static_cast<int>(TQRPaperSize::Custom);

// Device bin code of each TQRBin, by ordinal.
constexpr int BinCodeTable[] = {
    DMBIN_UPPER,    DMBIN_UPPER,         DMBIN_LOWER,    DMBIN_MIDDLE,   DMBIN_MANUAL,
    DMBIN_ENVELOPE, DMBIN_ENVMANUAL,     DMBIN_AUTO,     DMBIN_TRACTOR,  DMBIN_SMALLFMT,
    DMBIN_LARGEFMT, DMBIN_LARGECAPACITY, DMBIN_CASSETTE, DMBIN_CASSETTE,
};
// The static_assert keeps the table one entry per TQRBin, so BinCode's indexing and the reverse
// search in ReadFromDevice cover every bin; a code listed twice reads back as its lower ordinal.
constexpr int BinCount = static_cast<int>(TQRBin::Last) + 1;
static_assert(std::size(BinCodeTable) == BinCount);

// Rounds to the nearest integer, an exact half to the even neighbour.
int RoundEven(long double Value)
{
    // std::llrint follows the current floating-point rounding mode, which by default is to nearest
    // with ties to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(std::llrint(Value));
}

// Device pixels to tenths of a millimetre at a resolution; 0 without one.
int PixelsToTenths(int Pixels, int PixelsPerInch)
{
    if (PixelsPerInch <= 0)
        return 0;
    // Dividing before multiplying in long double keeps the fraction until the end: 2480 pixels at
    // 300 per inch gives 8.2667 inches, times 254 is 2099.73, rounded to 2100.
    return RoundEven(static_cast<long double>(Pixels) / PixelsPerInch * 254.0L);
}

void ProcessMessages()
{
    // Events are pumped only when an application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

int PaperCode(TQRPaperSize Size)
{
    const int Ord = static_cast<int>(Size);
    // Every other size uses its ordinal as the code, so Default (ordinal 0) gives 0 and ordinal 9
    // gives 9.
    return Ord == CustomOrdinal ? DMPAPER_USER : Ord;
}

int BinCode(TQRBin Bin)
{
    // Bin's ordinal must lie within 0 to BinCount - 1; nothing here checks it.
    return BinCodeTable[static_cast<int>(Bin)];
}

TPrinterSettings::TPrinterSettings() = default;

void TPrinterSettings::AttachDevice(TPrinter* Printer)
{
    FAttachedDevice = Printer;
    // Cleared first so DeviceHasField and MarkField report nothing for the new device until a read
    // obtains its mode.
    FModeObtained = false;
    if (Printer && !Printer->Printers().isEmpty())
        ReadFromDevice();
}

bool TPrinterSettings::OpenDeviceMode()
{
    ProcessMessages();
    TPrinter& P = *FAttachedDevice;
    FDeviceName = P.DeviceName();
    FDriverName = P.DriverName();
    FPortName = P.PortName();
    P.DeviceMode(); // taken from the driver's defaults when the printer holds none yet
    // DeviceHasField and MarkField act only while this is set.
    FModeObtained = P.HasDeviceMode();
    return FModeObtained;
}

bool TPrinterSettings::DeviceHasField(quint32 Mask) const
{
    if (!FAttachedDevice || !FModeObtained)
        return false;
    // A printer chosen since the read answers with its driver's mode.
    return (FAttachedDevice->DeviceMode().Fields & Mask) == Mask;
}

void TPrinterSettings::MarkField(quint32 Mask)
{
    // Sets the bits on the device's own mode, so a later DeviceHasField sees them.
    if (FAttachedDevice && FModeObtained)
        FAttachedDevice->DeviceMode().Fields |= Mask;
}

void TPrinterSettings::ReadFromDevice()
{
    if (!FAttachedDevice || FAttachedDevice->Printers().isEmpty())
        return;
    // Without printers or a mode the cached settings keep their previous values.
    if (!OpenDeviceMode())
        return;
    TPrinter& P = *FAttachedDevice;
    // The handler works on the device's own mode, as the job will see it.
    TDeviceMode& Mode = P.DeviceMode();
    bool Cancel = false;
    // The handler may edit the mode before it is read; on cancel only the names and FModeObtained,
    // already set by OpenDeviceMode, have changed.
    if (FReadHandler)
        FReadHandler(*this, Cancel, Mode);
    if (Cancel)
        return;

    const TDeviceCaps Caps = P.Capabilities();
    FPixelsPerInchX = Caps.LogPixelsX;
    FPixelsPerInchY = Caps.LogPixelsY;
    // A mode without the copies field counts as one copy.
    FCopies = (Mode.Fields & DM_COPIES) ? Mode.Copies : 1;
    // Reset first, so a source code matching no table entry leaves the bin at First.
    FOutputBin = TQRBin::First;
    if (Mode.Fields & DM_DEFAULTSOURCE) {
        for (int I = 0; I < BinCount; ++I) {
            if (BinCodeTable[I] == Mode.DefaultSource) {
                FOutputBin = static_cast<TQRBin>(I);
                break;
            }
        }
    }
    if (Mode.Fields & DM_DUPLEX) {
        FDuplex = Mode.Duplex != DMDUP_SIMPLEX;
        // The raw code is kept so ApplyToDevice writes back the same duplex mode, not only on/off.
        FExtendedDuplex = Mode.Duplex;
    }
    FUnprintableLeft = PixelsToTenths(Caps.PhysicalOffsetX, FPixelsPerInchX);
    FUnprintableTop = PixelsToTenths(Caps.PhysicalOffsetY, FPixelsPerInchY);
    FPaperSize = TQRPaperSize::Default;
    if (Mode.Fields & DM_PAPERSIZE) {
        // The scan starts at ordinal 0, so a mode code of 0 maps to Default, and DMPAPER_USER maps
        // to Custom.
        for (int Ord = 0; Ord <= CustomOrdinal; ++Ord) {
            if (PaperCode(static_cast<TQRPaperSize>(Ord)) == Mode.PaperSize) {
                FPaperSize = static_cast<TQRPaperSize>(Ord);
                break;
            }
        }
    }
    FSheetWidth = PixelsToTenths(Caps.PhysicalWidth, FPixelsPerInchX);
    FSheetLength = PixelsToTenths(Caps.PhysicalHeight, FPixelsPerInchY);
    // Without a code list the previous supported flags stay; codes matching no paper are ignored.
    if (const std::optional<QList<int>> Codes = P.PaperCodes()) {
        FSupportedPapers.fill(false);
        for (int Code : *Codes) {
            for (int Ord = 1; Ord <= CustomOrdinal; ++Ord) {
                if (PaperCode(static_cast<TQRPaperSize>(Ord)) == Code) {
                    FSupportedPapers[Ord] = true;
                    break;
                }
            }
        }
    }
    // Custom is always marked supported, whatever the device lists.
    FSupportedPapers[CustomOrdinal] = true;
    // These four are copied without checking their field bits.
    FPrintQuality = Mode.PrintQuality;
    FCollate = Mode.Collate;
    FColorOption = Mode.Color;
    FDriverOptions = Mode.DriverOptions;
}

void TPrinterSettings::ApplyToDevice()
{
    if (!FAttachedDevice || FAttachedDevice->Printers().isEmpty())
        return;
    TPrinter& P = *FAttachedDevice;
    FDeviceName = P.DeviceName();
    FDriverName = P.DriverName();
    FPortName = P.PortName();
    // Changes go to a working copy that becomes the device's mode only when no handler cancels.
    TDeviceMode Mode = P.DeviceMode();
    // Marked obtained without asking the device, so DeviceHasField consults the mode this step
    // writes.
    FModeObtained = true;
    // Fields is captured before any edit, so Has tests what the device offered, not the bits set
    // below.
    const quint32 Fields = Mode.Fields;
    auto Has = [Fields](quint32 Mask) { return (Fields & Mask) == Mask; };
    // Width and length are always written, from the paper table or else the sheet size.
    Mode.Fields |= DM_PAPERLENGTH;
    Mode.PaperLength = static_cast<qint16>(PaperLengthValue());
    Mode.Fields |= DM_PAPERWIDTH;
    Mode.PaperWidth = static_cast<qint16>(PaperWidthValue());
    // Written only when the device offered paper size and a paper is chosen; the custom code
    // overrides the table code.
    if (Has(DM_PAPERSIZE) && FPaperSize != TQRPaperSize::Default) {
        Mode.Fields |= DM_PAPERSIZE;
        Mode.PaperSize = static_cast<qint16>(FUseCustomPaperCode ? FCustomPaperCode : PaperCode(FPaperSize));
    }
    Mode.Fields |= DM_COPIES;
    Mode.Copies = static_cast<qint16>(FCopies);
    if (Has(DM_DUPLEX)) {
        Mode.Fields |= DM_DUPLEX;
        // A nonzero extended code wins; otherwise FDuplex picks horizontal or simplex, so 0 with
        // FDuplex true gives DMDUP_HORIZONTAL.
        Mode.Duplex = static_cast<qint16>(FExtendedDuplex != 0 ? FExtendedDuplex
                                          : FDuplex            ? DMDUP_HORIZONTAL
                                                               : DMDUP_SIMPLEX);
    }
    Mode.Fields |= DM_DEFAULTSOURCE;
    Mode.DefaultSource = static_cast<qint16>(FUseCustomBinCode ? FCustomBinCode : BinCode(FOutputBin));
    Mode.Fields |= DM_ORIENTATION;
    Mode.Orientation =
        FOrientation == TPrinterOrientation::poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Collate is written only when offered, and its field bit is left as it was.
    if (Has(DM_COLLATE))
        Mode.Collate = static_cast<qint16>(FCollate);
    Mode.DriverOptions = FDriverOptions;
    bool Cancel = false;
    if (FApplyHandler)
        FApplyHandler(*this, Cancel, Mode);
    if (!Cancel)
        P.SetDeviceMode(Mode);
}

bool TPrinterSettings::TrySetCopies(int Value)
{
    // Each TrySet stores only when the device's mode has the field; on false the old value stays.
    if (!DeviceHasField(DM_COPIES))
        return false;
    FCopies = Value;
    return true;
}

bool TPrinterSettings::TrySetOrientation(TPrinterOrientation Value)
{
    if (!DeviceHasField(DM_ORIENTATION))
        return false;
    FOrientation = Value;
    return true;
}

bool TPrinterSettings::TrySetDuplex(bool Value)
{
    if (!DeviceHasField(DM_DUPLEX))
        return false;
    FDuplex = Value;
    return true;
}

bool TPrinterSettings::TrySetOutputBin(TQRBin Value)
{
    if (!DeviceHasField(DM_DEFAULTSOURCE))
        return false;
    FOutputBin = Value;
    return true;
}

bool TPrinterSettings::TrySetPaperSize(TQRPaperSize Value)
{
    // Default is always accepted; any other paper must be marked supported by the last read.
    if (Value == TQRPaperSize::Default) {
        FPaperSize = Value;
        return true;
    }
    if (!SupportedPaper(Value))
        return false;
    FPaperSize = Value;
    return true;
}

bool TPrinterSettings::SupportedPaper(TQRPaperSize Size) const
{
    const int Ord = static_cast<int>(Size);
    // The range check also guards the array index; before any read every flag is false.
    return Ord >= 1 && Ord <= CustomOrdinal && FSupportedPapers[Ord];
}

int TPrinterSettings::PaperWidthValue() const
{
    // Named papers use the table's width times ten, so 210 gives 2100; others use the sheet width
    // read from the device or set by SetPaperWidth.
    if (HasPaperDimensions(FPaperSize))
        return RoundEven(PaperDimensions(FPaperSize).Width * 10);
    return FSheetWidth;
}

int TPrinterSettings::PaperLengthValue() const
{
    if (HasPaperDimensions(FPaperSize))
        return RoundEven(PaperDimensions(FPaperSize).Length * 10);
    return FSheetLength;
}

} // namespace folio
