/*
 * Connects a report's stored print settings with the print dialog and with a report printer.
 * RunPrintSetup fills the dialog from the report's PrinterSettings and the shared device and, when
 * accepted, writes the outcome into both PrinterSettings and PrintSetupChoice. ApplyPrintSetup
 * later pushes PrintSetupChoice onto a TQRPrinter and its device settings, and can copy it back
 * into PrinterSettings. Bins travel as raw codes: the dialog's code is matched in the BinCodes
 * table, the printer's custom code is read by its low byte.
 */
#include "preview/printsetup.h"

#include "engine/report.h"
#include "platform/printing/printer.h"
#include "printer/printdialog.h"
#include "printer/printer.h"
#include "printer/reportprintersettings.h"

namespace folio {

namespace {
// The bins in the order a dialog code is matched against them, with their codes.
struct TBinCode
{
    TQRBin Bin;
    int Code;
};
// Searched in order, so where two bins share a code the earlier wins: code 1 yields First, never
// Upper, and 14 yields Cassette, never Last.
constexpr TBinCode BinCodes[] = {
    {TQRBin::First, 1},     {TQRBin::Upper, 1},       {TQRBin::Lower, 2},        {TQRBin::Middle, 3},
    {TQRBin::Manual, 4},    {TQRBin::Envelope, 5},    {TQRBin::EnvManual, 6},    {TQRBin::Auto, 7},
    {TQRBin::Tractor, 8},   {TQRBin::SmallFormat, 9}, {TQRBin::LargeFormat, 10}, {TQRBin::LargeCapacity, 11},
    {TQRBin::Cassette, 14}, {TQRBin::Last, 14}};

// The bin whose ordinal is the low byte of a code, as the printer takes a custom bin code.
std::optional<TQRBin> BinOfLowByte(int Code)
{
    // Only the low 8 bits count: 0x105 gives ordinal 5; an ordinal past Last gives no bin.
    const int Ordinal = Code & 0xFF;
    if (Ordinal > int(TQRBin::Last))
        return std::nullopt;
    return static_cast<TQRBin>(Ordinal);
}
} // namespace

std::optional<TQRBin> BinOfDialogCode(int Code)
{
    // Codes above 255 are reduced once by 256: 257 becomes 1 and yields First, while 600 becomes
    // 344 and matches nothing.
    const int B = Code > 255 ? Code - 256 : Code;
    for (const TBinCode& E : BinCodes)
        if (E.Code == B)
            return E.Bin;
    return std::nullopt;
}

bool RunPrintSetup(TQRCustomReport& Report)
{
    std::unique_ptr<TQRPrintDialog> Dialog = NewPrintDialog();
    TPrinter& Device = SharedPrinter();
    TQRReportPrinterSettings& Settings = *Report.PrinterSettings();
    TQRPrinterSettings& Choice = *Report.PrintSetupChoice();
    Dialog->SetDialogPrinter(&Device);
    Device.SetPrinterIndex(Settings.ChosenPrinterIndex());

    // Without finished output the range is open, 0 to 9999; once the report printer's output is
    // complete it is 1 to the pages produced, all preselected.
    Dialog->SetMinPage(0);
    Dialog->SetMaxPage(9999);
    if (TQRPrinter* P = Report.ReportPrinter(); P && P->OutputState() == TQROutputState::osComplete) {
        Dialog->SetMinPage(1);
        Dialog->SetMaxPage(P->PagesProduced());
        Dialog->SetFromPage(1);
        Dialog->SetToPage(Dialog->MaxPage());
    }
    Dialog->SetOptions(TQRPrintDialog::poPageNums | TQRPrintDialog::poWarning);
    {
        // The device mode gets the report page's orientation and its DM_ORIENTATION field flag, so
        // the dialog starts from it.
        TDeviceMode& Mode = Device.DeviceMode();
        Mode.Orientation = Report.Page()->Orientation() == TPrinterOrientation::poLandscape
                               ? DMORIENT_LANDSCAPE
                               : DMORIENT_PORTRAIT;
        Mode.Fields |= DM_ORIENTATION;
    }
    Dialog->SetCopies(Settings.Copies());

    if (!Dialog->ShowDialog()) {
        // Tag reports the outcome to the caller: 1 cancelled, 0 accepted.
        Report.SetTag(1);
        return false;
    }

    // Read back from the device mode, which the dialog may have changed; anything but landscape
    // counts as portrait.
    const TPrinterOrientation DeviceOrientation = Device.DeviceMode().Orientation == DMORIENT_LANDSCAPE
                                                      ? TPrinterOrientation::poLandscape
                                                      : TPrinterOrientation::poPortrait;
    Settings.SetCopies(Dialog->Copies());
    Settings.SetChosenPrinterIndex(Device.PrinterIndex());
    Report.Page()->SetOrientation(DeviceOrientation);

    Choice.SetCustomBinCode(Dialog->OutputBin());
    Choice.SetExtendedDuplex(Dialog->DuplexCode());
    Choice.SetPrintQuality(Dialog->PrintQuality());
    Choice.SetCollate(Dialog->Collate());
    Choice.SetColorOption(Dialog->ColorOption());
    Choice.SetCopies(Dialog->Copies());
    Choice.SetChosenOrientation(DeviceOrientation);
    Choice.SetFirstPage(Dialog->FromPage());
    Choice.SetLastPage(Dialog->ToPage());
    // The bin from the report's settings stands unless the dialog's code maps to a bin.
    Choice.SetOutputBin(Settings.OutputBin());
    if (const auto Bin = BinOfDialogCode(Dialog->OutputBin()))
        Choice.SetOutputBin(*Bin);
    Choice.SetCustomPaperCode(Dialog->PaperSize());
    Choice.SetChosenPrinterIndex(Device.PrinterIndex());
    Choice.SetDuplex(Dialog->Duplex());
    Choice.SetDriverOptions(Device.DeviceMode().DriverOptions);

    // Only an explicit page range is kept in the settings, all pages being stored as 0 to 0, while
    // the choice above always takes the dialog's from and to pages.
    if (Dialog->PrintRange() == TQRPrintDialog::prPageNums) {
        Settings.SetFirstPage(Dialog->FromPage());
        Settings.SetLastPage(Dialog->ToPage());
    } else {
        Settings.SetFirstPage(0);
        Settings.SetLastPage(0);
    }
    Report.SetTag(0);
    return true;
}

void ApplyPrintSetup(TQRCustomReport& Report, TQRPrinter& Printer, bool WriteBack)
{
    TQRReportPrinterSettings& Settings = *Report.PrinterSettings();
    const TQRPrinterSettings& Choice = *Report.PrintSetupChoice();
    // The bin here comes from the choice's custom code by low byte, not through the dialog table
    // used by RunPrintSetup.
    const std::optional<TQRBin> Bin = BinOfLowByte(Choice.CustomBinCode());

    // The printer index comes from PrinterSettings, not from the choice, and is selected before
    // any device setting is written.
    Printer.SelectPrinter(Settings.ChosenPrinterIndex());
    if (Bin)
        Printer.TrySetOutputBin(*Bin);
    TPrinterSettings& Device = Printer.DeviceSettings();
    Device.SetCollate(Choice.Collate());
    Device.SetColorOption(Choice.ColorOption());
    Device.SetPrintQuality(Choice.PrintQuality());
    // Copies, duplex and bin go through the printer's Try setters; the other values go straight to
    // its device settings.
    Printer.TrySetCopies(Choice.Copies());
    Device.SetCustomBinCode(Choice.CustomBinCode());
    Device.SetUseCustomBinCode(Settings.UseCustomBinCode());
    Printer.SetRangeFirst(Choice.FirstPage());
    Printer.SetRangeLast(Choice.LastPage());
    Printer.TrySetDuplex(Choice.Duplex());
    Device.SetExtendedDuplex(Choice.ExtendedDuplex());
    Device.SetExtendedDuplexSwitch(Choice.ExtendedDuplexSwitch());
    Device.SetDriverOptions(Choice.DriverOptions());

    // Without WriteBack the report's PrinterSettings stay as they were.
    if (!WriteBack)
        return;
    // Beyond what the device got, the settings also take orientation, paper size, memory limit and
    // the standard-printer and custom-paper choices.
    Settings.SetChosenPrinterIndex(Choice.ChosenPrinterIndex());
    if (Bin)
        Settings.SetOutputBin(*Bin);
    Settings.SetCopies(Choice.Copies());
    Settings.SetDuplex(Choice.Duplex());
    Settings.SetFirstPage(Choice.FirstPage());
    Settings.SetLastPage(Choice.LastPage());
    Settings.SetUseStandardprinter(Choice.UseStandardprinter());
    Settings.SetUseCustomBinCode(Choice.UseCustomBinCode());
    Settings.SetCustomBinCode(Choice.CustomBinCode());
    Settings.SetExtendedDuplex(Choice.ExtendedDuplex());
    Settings.SetExtendedDuplexSwitch(Choice.ExtendedDuplexSwitch());
    Settings.SetUseCustomPaperCode(Choice.UseCustomPaperCode());
    Settings.SetCustomPaperCode(Choice.CustomPaperCode());
    Settings.SetMemoryLimit(Choice.MemoryLimit());
    Settings.SetPrintQuality(Choice.PrintQuality());
    Settings.SetCollate(Choice.Collate());
    Settings.SetColorOption(Choice.ColorOption());
    Settings.SetChosenOrientation(Choice.ChosenOrientation());
    Settings.SetChosenPaperSize(Choice.ChosenPaperSize());
    Settings.SetDriverOptions(Choice.DriverOptions());
}

} // namespace folio
