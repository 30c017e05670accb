// folio printers and folio print: the system's printers, and printing a saved report file's pages.
#include "cli/command.h"
#include "platform/printing/printer.h"
#include "printer/printer.h"
#include "printer/printersettings.h"

#include <QFileInfo>
#include <QMetaEnum>
#include <QPageSize>

namespace folio::cli {

namespace {

// "9 A4 (210 x 297 mm)" for a paper code.
QString PaperText(int Code)
{
    QString Name;
    if (Code >= 1 && Code <= LastTablePaper)
        Name = QString::fromLatin1(QMetaEnum::fromType<TQRPaperSize>().valueToKey(Code));
    const QPageSize Size(QPageSize::id(Code));
    if (Name.isEmpty())
        Name = Size.name();
    if (!Size.isValid())
        return QStringLiteral("%1 %2").arg(Code).arg(Name);
    const QSizeF Mm = Size.size(QPageSize::Millimeter);
    return QStringLiteral("%1 %2 (%3 x %4 mm)").arg(Code).arg(Name).arg(Mm.width()).arg(Mm.height());
}

int RunPrinters(const QStringList& Args)
{
    if (!Args.isEmpty()) {
        Err(QStringLiteral("usage: folio printers\n"));
        return 2;
    }
    TPrinter Device;
    const QStringList Names = Device.Printers();
    if (Names.isEmpty()) {
        Out(QStringLiteral("No printers are installed\n"));
        return 0;
    }
    int Default = -1;
    try {
        Default = Device.PrinterIndex();
    } catch (const std::exception&) {
    }
    QString T;
    for (int I = 0; I < Names.size(); ++I) {
        Device.SetPrinterIndex(I);
        TPrinterSettings Settings;
        Settings.AttachDevice(&Device);
        T += Names[I] + (I == Default ? QStringLiteral(" (default)\n") : QStringLiteral("\n"));
        QStringList Resolutions;
        for (int R : Device.Resolutions())
            Resolutions << QString::number(R);
        T += QStringLiteral("  Resolution: %1 x %2 dpi (supported: %3)\n")
                 .arg(Settings.PixelsPerInchX())
                 .arg(Settings.PixelsPerInchY())
                 .arg(Resolutions.isEmpty() ? QStringLiteral("unknown")
                                            : Resolutions.join(QStringLiteral(", ")));
        T += QStringLiteral("  Unprintable left, top: %1, %2 (0.1 mm)\n")
                 .arg(Settings.UnprintableLeft())
                 .arg(Settings.UnprintableTop());
        T += QStringLiteral("  Papers:\n");
        if (const auto Codes = Device.PaperCodes())
            for (int Code : *Codes)
                T += QStringLiteral("    %1\n").arg(PaperText(Code));
    }
    Out(T);
    return 0;
}

int Usage()
{
    Err(QStringLiteral("usage: folio print FILE.QRP [--printer NAME] [--pages A-B] [--copies N]\n"));
    return 2;
}

int RunPrint(const QStringList& Args)
{
    QString Path, PrinterName, Pages;
    int Copies = 0;
    for (int I = 0; I < Args.size(); ++I) {
        const QString& A = Args[I];
        auto Value = [&](QString& Into) {
            if (I + 1 >= Args.size())
                return false;
            Into = Args[++I];
            return true;
        };
        if (A == QLatin1String("--printer")) {
            if (!Value(PrinterName))
                return Usage();
        } else if (A == QLatin1String("--pages")) {
            if (!Value(Pages))
                return Usage();
        } else if (A == QLatin1String("--copies")) {
            QString V;
            bool Ok = false;
            if (!Value(V) || (Copies = V.toInt(&Ok), !Ok) || Copies < 1 || Copies > 999) {
                Err(QStringLiteral("folio print: --copies needs a number from 1 to 999\n"));
                return 2;
            }
        } else if (Path.isEmpty() && !A.startsWith(QLatin1String("--"))) {
            Path = A;
        } else {
            return Usage();
        }
    }
    if (Path.isEmpty())
        return Usage();
    int First = 0, Last = 0;
    if (!Pages.isEmpty()) {
        const QStringList Parts = Pages.split(QLatin1Char('-'));
        bool Ok1 = false, Ok2 = true;
        First = Parts.value(0).toInt(&Ok1);
        Last = Parts.size() == 2 ? Parts[1].toInt(&Ok2) : First;
        if (Parts.size() > 2 || !Ok1 || !Ok2 || First < 1 || Last < First) {
            Err(QStringLiteral("folio print: --pages needs A-B with 1 <= A <= B, or one page number\n"));
            return 2;
        }
    }

    TQRPrinter Printer;
    if (!Printer.PrintersAvailable()) {
        Err(QStringLiteral("folio print: no printer is installed\n"));
        return 1;
    }
    if (!PrinterName.isEmpty()) {
        const QStringList Names = Printer.PrintDevice()->Printers();
        const qsizetype Index = Names.indexOf(PrinterName);
        if (Index < 0) {
            Err(QStringLiteral("folio print: no printer named %1 (printers: %2)\n")
                    .arg(PrinterName, Names.join(QStringLiteral(", "))));
            return 1;
        }
        Printer.SelectPrinter(static_cast<int>(Index));
    }
    Printer.LoadSavedReport(Path);
    if (Printer.PagesProduced() == 0) {
        Err(QStringLiteral("folio print: %1 holds no pages\n").arg(Path));
        return 1;
    }
    if (First > Printer.PagesProduced()) {
        Err(QStringLiteral("folio print: %1 has only %2 pages\n").arg(Path).arg(Printer.PagesProduced()));
        return 1;
    }
    Last = std::min(Last, Printer.PagesProduced());
    Printer.SetRangeFirst(First);
    Printer.SetRangeLast(Last);
    if (Copies > 0 && !Printer.TrySetCopies(Copies)) {
        Err(QStringLiteral("folio print: the printer does not take a number of copies\n"));
        return 1;
    }
    Printer.SetJobTitle(QFileInfo(Path).fileName());
    Printer.PrintStoredPages();
    Out(QStringLiteral("Printed pages %1 to %2 of %3 on %4\n")
            .arg(First == 0 ? 1 : First)
            .arg(Last == 0 ? Printer.PagesProduced() : Last)
            .arg(Path, Printer.PrintDevice()->DeviceName()));
    return 0;
}

const TCommandRegistration
    Printers({QStringLiteral("printers"), QStringLiteral("printers"),
              QStringLiteral("list the system's printers with their resolutions and papers"), RunPrinters});
const TCommandRegistration Print(
    {QStringLiteral("print"), QStringLiteral("print FILE.QRP [--printer NAME] [--pages A-B] [--copies N]"),
     QStringLiteral("print a saved report file's pages"), RunPrint});

} // namespace
} // namespace folio::cli
