#pragma once
// TPrinterSettings: the report printer's working printer settings, read from and applied to the device mode.

#include "platform/core/visibility.h"
#include "platform/printing/devicemode.h"
#include "printer/papersizes.h"

#include <QMap>
#include <QString>
#include <array>
#include <functional>

namespace folio {

class TPrinter;
class TPrinterSettings;

// The report's OnGetPrinterSettings and OnApplyPrinterSettings: called around reading and applying with the
// device mode; setting Cancel stops the step.
using TQRPrinterEvent = std::function<void(TPrinterSettings& Sender, bool& Cancel, TDeviceMode& DevMode)>;

// Device paper code of a paper size (its own ordinal; Custom gives the user-defined code 256).
FOLIO_EXPORT int PaperCode(TQRPaperSize Size);
// Device bin code of a bin.
FOLIO_EXPORT int BinCode(TQRBin Bin);

// Translates between the engine's values (paper and bin enums, tenths of a millimetre) and a printer's
// device mode. It reads the device's current settings and its resolution, sheet size and unprintable
// margins, and writes changed settings back before a job. Attached to a TPrinter it does not own.
class FOLIO_EXPORT TPrinterSettings
{
public:
    TPrinterSettings();

    TPrinter* AttachedDevice() const { return FAttachedDevice; }
    // Attaches the device and reads it when it lists at least one printer.
    void AttachDevice(TPrinter* Printer);
    void ReadFromDevice();
    void ApplyToDevice();

    // True when a device is attached, its mode was obtained and the mode has every bit of Mask.
    bool DeviceHasField(quint32 Mask) const;
    void MarkField(quint32 Mask);

    bool TrySetCopies(int Value);
    bool TrySetOrientation(TPrinterOrientation Value);
    bool TrySetDuplex(bool Value);
    bool TrySetOutputBin(TQRBin Value);
    bool TrySetPaperSize(TQRPaperSize Value);
    void SetPaperWidth(int Value) { FSheetWidth = Value; }
    void SetPaperLength(int Value) { FSheetLength = Value; }
    // Paper width and length in tenths of a millimetre: the table's for a named paper, else the sheet's.
    int PaperWidthValue() const;
    int PaperLengthValue() const;

    QString DeviceName() const { return FDeviceName; }
    QString DriverName() const { return FDriverName; }
    QString PortName() const { return FPortName; }

    int Copies() const { return FCopies; }
    bool Duplex() const { return FDuplex; }
    void SetDuplex(bool Value) { FDuplex = Value; }
    bool PrintMetaFile() const { return FPrintMetaFile; }
    void SetPrintMetaFile(bool Value) { FPrintMetaFile = Value; }
    bool UseStandardprinter() const { return FUseStandardprinter; }
    void SetUseStandardprinter(bool Value) { FUseStandardprinter = Value; }
    const TQRPrinterEvent& ReadHandler() const { return FReadHandler; }
    void SetReadHandler(TQRPrinterEvent Handler) { FReadHandler = std::move(Handler); }
    const TQRPrinterEvent& ApplyHandler() const { return FApplyHandler; }
    void SetApplyHandler(TQRPrinterEvent Handler) { FApplyHandler = std::move(Handler); }
    bool ExtendedDuplexSwitch() const { return FExtendedDuplexSwitch; }
    void SetExtendedDuplexSwitch(bool Value) { FExtendedDuplexSwitch = Value; }
    int ExtendedDuplex() const { return FExtendedDuplex; }
    void SetExtendedDuplex(int Value) { FExtendedDuplex = Value; }
    bool UseCustomBinCode() const { return FUseCustomBinCode; }
    void SetUseCustomBinCode(bool Value) { FUseCustomBinCode = Value; }
    int CustomBinCode() const { return FCustomBinCode; }
    void SetCustomBinCode(int Value) { FCustomBinCode = Value; }
    int PrintQuality() const { return FPrintQuality; }
    void SetPrintQuality(int Value) { FPrintQuality = Value; }
    int Collate() const { return FCollate; }
    void SetCollate(int Value) { FCollate = Value; }
    int ColorOption() const { return FColorOption; }
    void SetColorOption(int Value) { FColorOption = Value; }
    qint32 MemoryLimit() const { return FMemoryLimit; }
    void SetMemoryLimit(qint32 Value) { FMemoryLimit = Value; }
    bool UseCustomPaperCode() const { return FUseCustomPaperCode; }
    void SetUseCustomPaperCode(bool Value) { FUseCustomPaperCode = Value; }
    int CustomPaperCode() const { return FCustomPaperCode; }
    void SetCustomPaperCode(int Value) { FCustomPaperCode = Value; }
    // The driver's own options (PPD choices by keyword): read with the mode, applied as they are.
    const QMap<QString, QString>& DriverOptions() const { return FDriverOptions; }
    void SetDriverOptions(const QMap<QString, QString>& Value) { FDriverOptions = Value; }

    TPrinterOrientation Orientation() const { return FOrientation; }
    TQRBin OutputBin() const { return FOutputBin; }
    TQRPaperSize PaperSize() const { return FPaperSize; }
    // Whether the device lists a paper (Letter to Custom).
    bool SupportedPaper(TQRPaperSize Size) const;
    int SheetWidth() const { return FSheetWidth; }
    int SheetLength() const { return FSheetLength; }
    int PixelsPerInchX() const { return FPixelsPerInchX; }
    int PixelsPerInchY() const { return FPixelsPerInchY; }
    int UnprintableTop() const { return FUnprintableTop; }
    int UnprintableLeft() const { return FUnprintableLeft; }

private:
    // Obtains the device's mode (and names); false when the device has none.
    bool OpenDeviceMode();

    QString FDeviceName, FDriverName, FPortName;
    bool FModeObtained = false;
    int FCopies = 0;
    bool FDuplex = false;
    bool FPrintMetaFile = false;
    bool FUseStandardprinter = false;
    TQRPrinterEvent FReadHandler;
    TQRPrinterEvent FApplyHandler;
    bool FExtendedDuplexSwitch = false;
    int FExtendedDuplex = 0;
    bool FUseCustomBinCode = false;
    int FCustomBinCode = 0;
    int FPrintQuality = 0;
    int FCollate = 0;
    int FColorOption = 0;
    qint32 FMemoryLimit = 250000;
    bool FUseCustomPaperCode = false;
    int FCustomPaperCode = 0;
    QMap<QString, QString> FDriverOptions;
    TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
    TQRBin FOutputBin = TQRBin::First;
    TQRPaperSize FPaperSize = TQRPaperSize::A4;
    std::array<bool, 70> FSupportedPapers{}; // by ordinal; 0 (Default) unused
    int FSheetWidth = 0;
    int FSheetLength = 0;
    int FPixelsPerInchX = 0;
    int FPixelsPerInchY = 0;
    int FUnprintableTop = 0;
    int FUnprintableLeft = 0;
    TPrinter* FAttachedDevice = nullptr;
};

} // namespace folio
