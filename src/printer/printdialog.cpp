#include "printer/printdialog.h"

#include "platform/printing/printer.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <algorithm>

namespace folio {

// ---- TQRCommonDialog

TQRCommonDialog::TQRCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

QPoint TQRCommonDialog::CentredPosition(const QSize& Screen, const QSize& Window)
{
    // Integer divisions truncate toward zero, also for a window larger than the screen.
    return QPoint((Screen.width() - Window.width()) / 2, (Screen.height() - Window.height()) / 3);
}

void TQRCommonDialog::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TQRCommonDialog::DoClose()
{
    if (OnClose)
        OnClose(this);
}

// ---- device-mode exchange with Qt's printer

namespace {
// Device bin codes 1 to 11 follow Qt's paper sources in order; 14 is the cassette, 15 the form source.
int BinOfSource(QPrinter::PaperSource Source)
{
    if (Source >= QPrinter::OnlyOne && Source <= QPrinter::LargeCapacity)
        return int(Source) + 1;
    if (Source == QPrinter::Cassette)
        return DMBIN_CASSETTE;
    if (Source == QPrinter::FormSource)
        return DMBIN_FORMSOURCE;
    if (Source == QPrinter::CustomSource)
        return DMBIN_USER;
    return DMBIN_AUTO;
}

int CodeOfDuplex(QPrinter::DuplexMode Mode)
{
    switch (Mode) {
    case QPrinter::DuplexLongSide:
    case QPrinter::DuplexAuto:
        return DMDUP_VERTICAL;
    case QPrinter::DuplexShortSide:
        return DMDUP_HORIZONTAL;
    default:
        return DMDUP_SIMPLEX;
    }
}

// The device mode a Qt printer's settings amount to (its driver options aside).
TDeviceMode ModeOf(const QPrinter& P)
{
    TDeviceMode M;
    M.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
               DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    const QPageLayout Layout = P.pageLayout();
    const QPageSize Size = Layout.pageSize();
    const QSizeF Mm = Size.size(QPageSize::Millimeter);
    M.Orientation = Layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    M.PaperSize = static_cast<qint16>(Size.windowsId() > 0 ? Size.windowsId() : DMPAPER_USER);
    M.PaperWidth = static_cast<qint16>(std::clamp<long>(std::lround(Mm.width() * 10), 0, 32767));
    M.PaperLength = static_cast<qint16>(std::clamp<long>(std::lround(Mm.height() * 10), 0, 32767));
    M.Copies = static_cast<qint16>(std::clamp(P.copyCount(), 1, 32767));
    M.DefaultSource = static_cast<qint16>(BinOfSource(P.paperSource()));
    M.PrintQuality = static_cast<qint16>(std::clamp(P.resolution(), 0, 32767));
    M.Color = P.colorMode() == QPrinter::Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    M.Duplex = static_cast<qint16>(CodeOfDuplex(P.duplex()));
    M.Collate = P.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    return M;
}
} // namespace

// ---- TQRBasePrintDialog

TQRBasePrintDialog::TQRBasePrintDialog(TComponent* AOwner)
    : TQRCommonDialog(AOwner), FDialogPrinter(&SharedPrinter())
{
}

void TQRBasePrintDialog::MakeDeviceNames(QPrinter& Target) const
{
    if (!FDialogPrinter)
        return;
    const QString Name = FDialogPrinter->DeviceName();
    if (!Name.isEmpty())
        Target.setPrinterName(Name);
    ApplyDeviceMode(Target, FDialogPrinter->DeviceMode());
}

void TQRBasePrintDialog::TakeDeviceNames(const QPrinter& Source, bool PropertiesShown)
{
    if (!FDialogPrinter || FDialogPrinter->Printers().isEmpty())
        return;
    const int Index = FDialogPrinter->Printers().indexOf(Source.printerName());
    const bool SamePrinter = Index < 0 || Index == FDialogPrinter->PrinterIndex();
    const TDeviceMode Before = FDialogPrinter->DeviceMode();
    if (!SamePrinter)
        FDialogPrinter->SetPrinterIndex(Index);
    const TDeviceMode Defaults = FDialogPrinter->DeviceMode();
    TDeviceMode M = ModeOf(Source);
    // Bin and duplex are fields of the mode only where the printer offers them, as in its driver's mode.
    M.Fields &= ~(DM_DEFAULTSOURCE | DM_DUPLEX);
    M.Fields |= Defaults.Fields & (DM_DEFAULTSOURCE | DM_DUPLEX);
    if (!(Defaults.Fields & DM_DUPLEX))
        M.Duplex = DMDUP_SIMPLEX;

    // The printer's properties hand back the choices of its PPD that differ from the printer's defaults. The
    // properties show the printer's defaults, never this mode's choices, so only properties the user opened
    // speak for the printer; otherwise the earlier choices for the same printer stand.
    QMap<QString, QString> Driver = DriverOptionsOf(Source);
    if (!PropertiesShown && SamePrinter) {
        // A source the Qt printer cannot name (one of the printer's own) comes back as automatic.
        if (M.DefaultSource == DMBIN_AUTO)
            M.DefaultSource = Before.DefaultSource;
        Driver = Before.DriverOptions;
    }
    if (const auto Slot = Driver.find(QStringLiteral("InputSlot")); Slot != Driver.end()) {
        // The bin chosen there is the mode's bin (the code the printer's source stands for).
        for (const TDeviceBin& B : FDialogPrinter->Bins())
            if (B.Keyword == Slot.value())
                M.DefaultSource = static_cast<qint16>(B.Code);
        Driver.erase(Slot);
    }
    M.DriverOptions = Driver;
    FDialogPrinter->SetDeviceMode(M);
}

// ---- TQRPrintDialog

namespace {
TQRPrintDialogClass& DialogClassSlot()
{
    static TQRPrintDialogClass Class;
    return Class;
}
} // namespace

void SetPrintDialogClass(TQRPrintDialogClass Class)
{
    DialogClassSlot() = std::move(Class);
}

std::unique_ptr<TQRPrintDialog> NewPrintDialog()
{
    if (DialogClassSlot())
        return DialogClassSlot()();
    return std::make_unique<TQRPrintDialog>();
}

TQRPrintDialog::TQRPrintDialog(TComponent* AOwner) : TQRBasePrintDialog(AOwner) {}

void TQRPrintDialog::SetCopies(int V)
{
    FCopies = V;
    if (TPrinter* P = DialogPrinter(); P && V > 0) {
        TDeviceMode& M = P->DeviceMode();
        M.Copies = static_cast<qint16>(std::min(V, 32767));
        M.Fields |= DM_COPIES;
    }
}

quint32 TQRPrintDialog::DialogFlags() const
{
    quint32 Flags = quint32(FPrintRange) | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    if (FCollate != 0)
        Flags |= PD_COLLATE;
    if (!FOptions.testFlag(poPrintToFile))
        Flags |= PD_HIDEPRINTTOFILE;
    if (!FOptions.testFlag(poPageNums))
        Flags |= PD_NOPAGENUMS;
    if (!FOptions.testFlag(poSelection))
        Flags |= PD_NOSELECTION;
    if (FOptions.testFlag(poDisablePrintToFile))
        Flags |= PD_DISABLEPRINTTOFILE;
    if (FPrintToFile)
        Flags |= PD_PRINTTOFILE;
    if (FOptions.testFlag(poHelp))
        Flags |= PD_SHOWHELP;
    if (!FOptions.testFlag(poWarning))
        Flags |= PD_NOWARNING;
    return Flags;
}

bool TQRPrintDialog::ShowDialog()
{
    TPrinter* Printer = DialogPrinter();
    if (!Printer)
        return false;
    const quint32 Flags = DialogFlags();

    // The dialog works on a copy of the printer's settings; only an accepted dialog hands them back.
    QPrinter Copy(QPrinter::HighResolution);
    try {
        MakeDeviceNames(Copy);
    } catch (const std::exception&) {
        // No printer selected: the dialog offers what the system has.
    }
    QPrintDialog Dialog(&Copy, nullptr);
    QAbstractPrintDialog::PrintDialogOptions Qo =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    if (!(Flags & PD_NOSELECTION))
        Qo |= QAbstractPrintDialog::PrintSelection;
    if (!(Flags & PD_NOPAGENUMS))
        Qo |= QAbstractPrintDialog::PrintPageRange;
    if (!(Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
        Qo |= QAbstractPrintDialog::PrintToFile;
    Dialog.setOptions(Qo);
    // The record carries 16-bit page numbers.
    const int Min = FMinPage & 0xFFFF, Max = FMaxPage & 0xFFFF;
    Dialog.setMinMax(Min, std::max(Min, Max));
    switch (Flags & (PD_SELECTION | PD_PAGENUMS)) {
    case PD_SELECTION:
        Copy.setPrintRange(QPrinter::Selection);
        break;
    case PD_PAGENUMS:
        Copy.setPrintRange(QPrinter::PageRange);
        break;
    default:
        Copy.setPrintRange(QPrinter::AllPages);
        break;
    }
    const int From = FFromPage & 0xFFFF, To = FToPage & 0xFFFF;
    if (From >= 1 && To >= From)
        Copy.setFromTo(From, To);
    if (Flags & PD_COLLATE)
        Copy.setCollateCopies(true);

    // Whether the user opened the printer's properties (their choices then replace the earlier ones).
    bool PropertiesShown = false;
    if (auto* Properties = Dialog.findChild<QAbstractButton*>(QStringLiteral("properties")))
        QObject::connect(Properties, &QAbstractButton::clicked, &Dialog,
                         [&PropertiesShown] { PropertiesShown = true; });
    bool Accepted = false;
    DoShow();
    try {
        Accepted = RunModal(Dialog);
    } catch (...) {
        DoClose();
        throw;
    }
    DoClose();
    if (!Accepted)
        return false;

    const int PrinterCopies = Printer->HasDeviceMode() ? Printer->DeviceMode().Copies : 1;
    TakeDeviceNames(Copy, PropertiesShown);
    // Printing to a file is choosing a file to print into.
    FPrintToFile = !Copy.outputFileName().isEmpty();
    switch (Copy.printRange()) {
    case QPrinter::Selection:
        FPrintRange = prSelection;
        break;
    case QPrinter::PageRange:
        FPrintRange = prPageNums;
        break;
    default:
        FPrintRange = prAllPages;
        break;
    }
    FFromPage = Copy.fromPage();
    FToPage = Copy.toPage();
    FCopies = Copy.copyCount() == 1 ? PrinterCopies : Copy.copyCount();

    const TDeviceMode M = Printer->DeviceMode();
    FFieldMask = M.Fields;
    FOutputBin = M.DefaultSource;
    FPaperSize = M.PaperSize;
    FPaperwidth = M.PaperWidth;
    FPaperlength = M.PaperLength;
    FOrientation = M.Orientation;
    FPrintQuality = M.PrintQuality;
    FColorOption = M.Color;
    FDuplexCode = M.Duplex;
    FDuplex = M.Duplex != DMDUP_SIMPLEX;
    FCollate = M.Collate;
    return true;
}

bool TQRPrintDialog::RunModal(QPrintDialog& Dialog)
{
    Dialog.adjustSize();
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        Dialog.move(CentredPosition(Screen->size(), Dialog.frameGeometry().size()));
    return Dialog.exec() == QDialog::Accepted;
}

} // namespace folio
