// folio printers and folio print: the system's printers, and printing a saved report file's pages.
#include "cli/command.h"
#include "platform/printing/printer.h"
#include "printer/printer.h"
#include "printer/printersettings.h"

#include <QFileInfo>
#include <QMetaEnum>
#include <QPageSize>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace folio::cli {

namespace {

// "9 A4 (210 x 297 mm)" for a paper code.
QString PaperText(int Code)
{
    // Name comes from the engine's paper enum for codes 1 to LastTablePaper. For any other code,
    // or a code the enum has no key for, it falls back to Qt's name for the size.
    QString Name;
    if (Code >= 1 && Code <= LastTablePaper)
        Name = QString::fromLatin1(QMetaEnum::fromType<TQRPaperSize>().valueToKey(Code));
    // QPageSize::id takes the Windows paper number. A code Qt does not know gives an invalid size,
    // and the text then has no millimetres.
    const QPageSize Size(QPageSize::id(Code));
    if (Name.isEmpty())
        Name = Size.name();
    // Without a valid size the text is the code and a name only, and the name may be empty.
    if (!Size.isValid())
        return QStringLiteral("%1 %2").arg(Code).arg(Name);
    // Millimetres are Qt's size for the paper id, so the figures follow Qt's table rather than
    // anything the device reports.
    const QSizeF Mm = Size.size(QPageSize::Millimeter);
    return QStringLiteral("%1 %2 (%3 x %4 mm)").arg(Code).arg(Name).arg(Mm.width()).arg(Mm.height());
}

// The words --duplex takes, by device duplex value.
QString DuplexWord(int Duplex)
{
    // Only the two duplex constants get their own word. Simplex and any other value the device
    // reports show as "none".
    switch (Duplex) {
    case DMDUP_VERTICAL:
        return QStringLiteral("long");
    case DMDUP_HORIZONTAL:
        return QStringLiteral("short");
    default:
        return QStringLiteral("none");
    }
}

// "Manual (Manual Feed)" for a bin, or its keyword alone when its name says the same.
QString BinText(const TDeviceBin& Bin)
{
    // Without a name, or with a name equal to the keyword, the keyword stands alone; otherwise the
    // name follows it in parentheses.
    return Bin.Name.isEmpty() || Bin.Name == Bin.Keyword
               ? Bin.Keyword
               : QStringLiteral("%1 (%2)").arg(Bin.Keyword, Bin.Name);
}

int RunPrinters(const QStringList& Args)
{
    // The command takes no options and no words, so the argument list is checked against empty
    // lists.
    TArguments(Args, {}).Words({});
    // One device object is reused for every printer; SetPrinterIndex switches it in turn.
    TPrinter Device;
    const QStringList Names = Device.Printers();
    // With no printers this succeeds with a message rather than failing.
    if (Names.isEmpty()) {
        Out(QStringLiteral("No printers are installed\n"));
        return 0;
    }
    // -1 matches no index, so no printer is marked default when the lookup throws. Listing the
    // printers goes on regardless.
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
        // The supported resolutions come from the device, while the current pair comes from the
        // attached settings; an empty device list prints "unknown".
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
        // PaperCodes gives an optional list. With no list the "Papers:" heading stands with
        // nothing under it.
        if (const auto Codes = Device.PaperCodes())
            for (int Code : *Codes)
                T += QStringLiteral("    %1\n").arg(PaperText(Code));
        const QList<TDeviceBin> Bins = Device.Bins();
        // Each bin prints its device code first, the code that ChooseBin also accepts as a name.
        T += Bins.isEmpty() ? QStringLiteral("  Bins: none to choose from\n") : QStringLiteral("  Bins:\n");
        for (const TDeviceBin& B : Bins)
            T += QStringLiteral("    %1 %2\n").arg(B.Code).arg(BinText(B));
        QStringList Duplex;
        // With no duplex modes the line reads "Duplex: " with nothing after it.
        for (qint16 D : Device.DuplexModes())
            Duplex << DuplexWord(D);
        T += QStringLiteral("  Duplex: %1\n").arg(Duplex.join(QStringLiteral(", ")));
    }
    // Everything is gathered into T and written in one piece after all printers are read.
    Out(T);
    return 0;
}

// The usage line shown in the print command's help, kept beside the options it names.
const QString PrintUsage = QStringLiteral(
    "print FILE.QRP [--printer NAME] [--pages A-B] [--copies N] [--bin NAME] [--duplex none|long|short] "
    "[--paper NAME] [--orientation portrait|landscape]");

// Turns SIGINT and SIGTERM into a cancel of the print while it runs, so that an interrupted print is thrown
// away whole instead of being cut off with a half-made job at the spooler. The handler only writes the
// signal's number into a pipe; the pipe's notifier cancels the printer's output when the event loop turns,
// which the printer does between pages and while it hands the job over.
class TCancelOnSignal
{
public:
    // The pipe is non-blocking, so the handler never waits on a full pipe and the drain loop below
    // ends once the pipe is empty. If pipe2 fails, no notifier is made and no handler is
    // installed, so signals keep their old behaviour and the destructor does nothing.
    explicit TCancelOnSignal(TQRPrinter& Printer)
    {
        if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        Notifier = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
        // Printer is captured by reference, so it must outlive this object. In RunPrint it is
        // declared first and therefore destroyed last.
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, [&Printer] {
            char C = 0;
            // Every pending byte is read so the notifier does not fire again for signals already
            // handled. The byte values are thrown away; the signal's number is kept in
            // ReceivedSignal.
            while (::read(Pipe[0], &C, 1) == 1) {
            }
            Printer.CancelOutput();
        });
        // sigemptyset blocks no other signals while Handler runs. The old actions are kept so the
        // destructor can put them back.
        struct sigaction A = {};
        A.sa_handler = &Handler;
        sigemptyset(&A.sa_mask);
        sigaction(SIGINT, &A, &OldInt);
        sigaction(SIGTERM, &A, &OldTerm);
    }
    // Handlers are restored before the pipe is closed, so no signal can reach Handler and write
    // into a closed or reused descriptor.
    ~TCancelOnSignal()
    {
        if (!Notifier)
            return;
        sigaction(SIGINT, &OldInt, nullptr);
        sigaction(SIGTERM, &OldTerm, nullptr);
        Notifier.reset();
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        // Pipe is static and shared, so it is reset to -1 for any later instance to start from.
        Pipe[0] = Pipe[1] = -1;
    }
    TCancelOnSignal(const TCancelOnSignal&) = delete;
    TCancelOnSignal& operator=(const TCancelOnSignal&) = delete;

    // The signal that cancelled the print, or 0.
    static int Received() { return ReceivedSignal; }

private:
    // Only a store into a sig_atomic_t and write() happen here, both allowed inside a signal
    // handler. A byte dropped by a full non-blocking pipe loses nothing, because a byte already
    // waiting wakes the notifier.
    static void Handler(int Signal)
    {
        ReceivedSignal = Signal;
        const char C = static_cast<char>(Signal);
        [[maybe_unused]] const ssize_t N = ::write(Pipe[1], &C, 1);
    }

    // Static because Handler is a plain function with no object. Only one instance can therefore
    // be live at a time.
    static inline int Pipe[2] = {-1, -1};
    // ReceivedSignal is never reset, so it keeps the last signal for the rest of the process.
    static inline volatile std::sig_atomic_t ReceivedSignal = 0;
    std::unique_ptr<QSocketNotifier> Notifier;
    struct sigaction OldInt = {}, OldTerm = {};
};

// Chooses the bin named by Name (the printer's keyword or name for it, a bin of the report engine such as
// "Manual", or a bin code); false, with the error said, when the printer has no such bin.
bool ChooseBin(TQRPrinter& Printer, const QString& Name)
{
    // Bins are listed from the device the printer has selected, so --printer must be applied
    // before this runs.
    TPrinter& Device = *Printer.PrintDevice();
    const QList<TDeviceBin> Bins = Device.Bins();
    const QString PrinterName = Device.DeviceName();
    if (Bins.isEmpty()) {
        Err(QStringLiteral("folio print: the printer %1 has no bins to choose from\n").arg(PrinterName));
        return false;
    }
    // 0 stands for not found. When several bins match the name, the loop keeps the last one.
    int Code = 0;
    for (const TDeviceBin& B : Bins)
        if (B.Keyword.compare(Name, Qt::CaseInsensitive) == 0 ||
            B.Name.compare(Name, Qt::CaseInsensitive) == 0)
            Code = B.Code;
    // The fallback runs only if no keyword or name matched. A number is taken as a device bin
    // code, so "--bin 7" works only if a bin lists code 7; otherwise the engine's bin name is
    // mapped with BinCode.
    if (Code == 0) {
        bool IsNumber = false;
        const int Number = Name.toInt(&IsNumber);
        bool IsBin = false;
        // QMetaEnum::keyToValue is case-sensitive, so engine bin names must match exactly, unlike
        // the case-insensitive keyword and name match above.
        const int Ordinal = QMetaEnum::fromType<TQRBin>().keyToValue(Name.toLatin1().constData(), &IsBin);
        // A numeric name never tries the engine names, and a name that is neither gives 0, which
        // matches no bin.
        const int Wanted = IsNumber ? Number : IsBin ? BinCode(static_cast<TQRBin>(Ordinal)) : 0;
        for (const TDeviceBin& B : Bins)
            if (Wanted != 0 && B.Code == Wanted)
                Code = B.Code;
    }
    // Device settings without a default-source field are refused with the same message, even when
    // the bin was found.
    if (Code == 0 || !Printer.DeviceSettings().DeviceHasField(DM_DEFAULTSOURCE)) {
        QStringList Known;
        for (const TDeviceBin& B : Bins)
            Known << BinText(B);
        Err(QStringLiteral("folio print: the printer %1 has no bin \"%2\" (its bins: %3)\n")
                .arg(PrinterName, Name, Known.join(QStringLiteral(", "))));
        return false;
    }
    // The printer's own code, whichever bin of the engine it stands for.
    Printer.DeviceSettings().SetUseCustomBinCode(true);
    // Setting this after SetUseCustomBinCode makes the device's own code the one used.
    Printer.DeviceSettings().SetCustomBinCode(Code);
    return true;
}

// The word is compared exactly with DuplexWord of each mode the device lists. Wanted stays 0 when
// none matches, and the last match wins when words repeat.
bool ChooseDuplex(TQRPrinter& Printer, const QString& Word)
{
    TPrinter& Device = *Printer.PrintDevice();
    QStringList Known;
    int Wanted = 0;
    for (qint16 D : Device.DuplexModes()) {
        Known << DuplexWord(D);
        if (DuplexWord(D) == Word)
            Wanted = D;
    }
    if (Wanted == 0) {
        Err(QStringLiteral("folio print: the printer %1 has no duplex mode \"%2\" (its modes: %3)\n")
                .arg(Device.DeviceName(), Word, Known.join(QStringLiteral(", "))));
        return false;
    }
    // A one-sided printer prints one-sided without being told.
    if (Printer.TrySetDuplex(Wanted != DMDUP_SIMPLEX))
        Printer.DeviceSettings().SetExtendedDuplex(Wanted);
    return true;
}

bool ChoosePaper(TQRPrinter& Printer, const QString& Name)
{
    TPrinter& Device = *Printer.PrintDevice();
    // A printer with no paper list leaves Codes empty, so every name is refused and the error
    // lists nothing.
    const QList<int> Codes = Device.PaperCodes().value_or(QList<int>{});
    QStringList Known;
    for (int Code : Codes) {
        // The listed key is the engine enum's key for table codes and Qt's key otherwise, matching
        // what the error message shows.
        const QString Key = Code >= 1 && Code <= LastTablePaper
                                ? QString::fromLatin1(QMetaEnum::fromType<TQRPaperSize>().valueToKey(Code))
                                : QPageSize(QPageSize::id(Code)).key();
        Known << Key;
        const QPageSize Size(QPageSize::id(Code));
        // A name matches the listed key, Qt's key or Qt's display name, all case-insensitively.
        if (Key.compare(Name, Qt::CaseInsensitive) == 0 ||
            Size.key().compare(Name, Qt::CaseInsensitive) == 0 ||
            Size.name().compare(Name, Qt::CaseInsensitive) == 0) {
            // Only table codes can be set. A matching code above LastTablePaper, or one the
            // printer refuses, lets the scan go on, and the error follows if nothing is taken.
            if (Code <= LastTablePaper && Printer.TrySetPaperSize(static_cast<TQRPaperSize>(Code)))
                return true;
        }
    }
    Err(QStringLiteral("folio print: the printer %1 has no paper \"%2\" (its papers: %3)\n")
            .arg(Device.DeviceName(), Name, Known.join(QStringLiteral(", "))));
    return false;
}

int RunPrint(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--printer")}, QStringLiteral("NAME")},
                              {{QStringLiteral("--pages")}, QStringLiteral("A-B")},
                              {{QStringLiteral("--copies")}, QStringLiteral("N")},
                              {{QStringLiteral("--bin")}, QStringLiteral("NAME")},
                              {{QStringLiteral("--duplex")}, QStringLiteral("none|long|short")},
                              {{QStringLiteral("--paper")}, QStringLiteral("NAME")},
                              {{QStringLiteral("--orientation")}, QStringLiteral("portrait|landscape")}});
    const QString Path = A.Words({QStringLiteral("FILE.QRP")}).first();
    const QString PrinterName = A.Value(QStringLiteral("--printer")),
                  Pages = A.Value(QStringLiteral("--pages"));
    const QString Bin = A.Value(QStringLiteral("--bin")), Duplex = A.Value(QStringLiteral("--duplex"));
    const QString Paper = A.Value(QStringLiteral("--paper")),
                  Orientation = A.Value(QStringLiteral("--orientation"));
    // An empty value would pass as "not given" in the isEmpty checks below, so "--bin ''" is
    // refused here instead of being ignored.
    for (const QString& Name : {QStringLiteral("--bin"), QStringLiteral("--paper")})
        if (A.Has(Name) && A.Value(Name).isEmpty())
            throw EUsage(
                QStringLiteral("%1 needs a name the printer lists (folio printers shows them)").arg(Name));
    // The duplex and orientation words are checked exactly, in lower case, before any printer is
    // opened.
    if (A.Has(QStringLiteral("--duplex")) && !QStringList{"none", "long", "short"}.contains(Duplex))
        throw EUsage(QStringLiteral("--duplex needs none, long or short"));
    if (A.Has(QStringLiteral("--orientation")) && !QStringList{"portrait", "landscape"}.contains(Orientation))
        throw EUsage(QStringLiteral("--orientation needs portrait or landscape"));
    // 0 means no --copies, leaving the printer's own count untouched.
    int Copies = 0;
    if (A.Has(QStringLiteral("--copies"))) {
        bool Ok = false;
        Copies = A.Value(QStringLiteral("--copies")).toInt(&Ok);
        if (!Ok || Copies < 1 || Copies > 999)
            throw EUsage(QStringLiteral("--copies needs a number from 1 to 999"));
    }
    // 0 and 0 mean the whole report. "3-5" gives 3 and 5, and "4" gives 4 and 4. "5-3", "1-2-3"
    // and "-3" are refused; in "-3" the empty first part does not parse.
    int First = 0, Last = 0;
    if (!Pages.isEmpty()) {
        const QStringList Parts = Pages.split(QLatin1Char('-'));
        bool Ok1 = false, Ok2 = true;
        First = Parts.value(0).toInt(&Ok1);
        Last = Parts.size() == 2 ? Parts[1].toInt(&Ok2) : First;
        if (Parts.size() > 2 || !Ok1 || !Ok2 || First < 1 || Last < First)
            throw EUsage(QStringLiteral("--pages needs A-B with 1 <= A <= B, or one page number"));
    }

    TQRPrinter Printer;
    // Checked before the signal handlers go in, so this early exit leaves them untouched.
    if (!Printer.PrintersAvailable()) {
        Err(QStringLiteral("folio print: no printer is installed\n"));
        return 1;
    }
    // From here on an interrupt cancels the print instead of ending the program half-way.
    TCancelOnSignal CancelOnSignal(Printer);
    if (!PrinterName.isEmpty()) {
        const QStringList Names = Printer.PrintDevice()->Printers();
        // The name must equal a listed printer name exactly, including case.
        const qsizetype Index = Names.indexOf(PrinterName);
        if (Index < 0) {
            Err(QStringLiteral("folio print: no printer named %1 (printers: %2)\n")
                    .arg(PrinterName, Names.join(QStringLiteral(", "))));
            return 1;
        }
        // The printer is selected before the report loads, so the load and the choices below work
        // on that device.
        Printer.SelectPrinter(static_cast<int>(Index));
    }
    Printer.LoadSavedReport(Path);
    if (Printer.PagesProduced() == 0) {
        Err(QStringLiteral("folio print: %1 holds no pages\n").arg(Path));
        return 1;
    }
    // Only the start is refused when out of range. The end is clamped, so --pages 2-10 on a 3-page
    // file prints 2 to 3.
    if (First > Printer.PagesProduced()) {
        Err(QStringLiteral("folio print: %1 has only %2 pages\n").arg(Path).arg(Printer.PagesProduced()));
        return 1;
    }
    Last = std::min(Last, Printer.PagesProduced());
    Printer.SetRangeFirst(First);
    Printer.SetRangeLast(Last);
    // Copies are set only when given; a printer that refuses a count fails the command.
    if (Copies > 0 && !Printer.TrySetCopies(Copies)) {
        Err(QStringLiteral("folio print: the printer does not take a number of copies\n"));
        return 1;
    }
    // The choices go after the file's own paper and orientation, which the load took from its pages.
    if (!Bin.isEmpty() && !ChooseBin(Printer, Bin))
        return 1;
    if (!Duplex.isEmpty() && !ChooseDuplex(Printer, Duplex))
        return 1;
    if (!Paper.isEmpty() && !ChoosePaper(Printer, Paper))
        return 1;
    if (!Orientation.isEmpty() && !Printer.TrySetOrientation(Orientation == QLatin1String("landscape")
                                                                 ? TPrinterOrientation::poLandscape
                                                                 : TPrinterOrientation::poPortrait)) {
        Err(QStringLiteral("folio print: the printer %1 does not take an orientation\n")
                .arg(Printer.PrintDevice()->DeviceName()));
        return 1;
    }
    // The job title is the file name without its folder.
    Printer.SetJobTitle(QFileInfo(Path).fileName());
    Printer.PrintStoredPages();
    // The cancel may come from a signal through TCancelOnSignal or from the device's own abort. In
    // the second case Received() is 0, so the message names no cause.
    if (Printer.OutputCancelled() || Printer.PrintDevice()->Aborted()) {
        const int Signal = TCancelOnSignal::Received();
        Err(QStringLiteral("folio print: cancelled%1; nothing was printed\n")
                .arg(Signal == SIGINT    ? QStringLiteral(" by an interrupt")
                     : Signal == SIGTERM ? QStringLiteral(" by a termination request")
                                         : QString()));
        // 128 plus the signal's number follows the shell's convention, so SIGINT exits with 130
        // and SIGTERM with 143; other cancels exit with 1.
        return Signal != 0 ? 128 + Signal : 1;
    }
    // A range left at 0 is reported as the first and last page of the file.
    Out(QStringLiteral("Printed pages %1 to %2 of %3 on %4\n")
            .arg(First == 0 ? 1 : First)
            .arg(Last == 0 ? Printer.PagesProduced() : Last)
            .arg(Path, Printer.PrintDevice()->DeviceName()));
    return 0;
}

// Registers "printers" with its usage line, summary and entry point; it takes no help text.
const TCommandRegistration Printers(
    {QStringLiteral("printers"), QStringLiteral("printers"),
     QStringLiteral("list the system's printers with their resolutions, papers, bins and duplex modes"),
     RunPrinters});
// Registers "print"; its help text lists the options that RunPrint parses.
const TCommandRegistration Print(
    {QStringLiteral("print"), PrintUsage, QStringLiteral("print a saved report file's pages"), RunPrint,
     QStringLiteral("Options:\n"
                    "  --printer NAME      the printer (default: the system's default printer)\n"
                    "  --pages A-B         only these pages, or one page number\n"
                    "  --copies N          copies, 1 to 999\n"
                    "  --bin NAME          a bin the printer lists (folio printers shows them)\n"
                    "  --duplex MODE       none, long or short (the edge the sheet turns on)\n"
                    "  --paper NAME        a paper the printer lists\n"
                    "  --orientation O     portrait or landscape\n\n"
                    "An interrupt (Ctrl+C) cancels the print; nothing half-made reaches the printer.\n")});

} // namespace
} // namespace folio::cli
