#pragma once
// TCupsDestination: one print queue of the CUPS server, its own choices and the jobs handed to it.

#include "platform/core/visibility.h"
#include "platform/printing/devicemode.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace folio {

// One paper source (bin) of a printer: the device bin code it stands for (1 upper, 4 manual, 7 automatic,
// ...; DMBIN_USER and above for a source of the printer's own), the printer's keyword for it and its name.
struct FOLIO_EXPORT TDeviceBin
{
    int Code = 0;
    QString Keyword;
    QString Name;

    bool operator==(const TDeviceBin&) const = default;
};

// A CUPS option of a job: name and value, as the server receives them.
using TJobOption = QPair<QByteArray, QByteArray>;

// The device bin code that a source's keyword or name stands for ("Manual", "Manual Feed" -> 4; "Tray 2",
// "bottom" -> 2; "Auto" -> 7), or 0 when it is none of the standard sources.
FOLIO_EXPORT int StandardBinCode(const QString& Keyword, const QString& Name);

// What one queue offers, read from its PPD when it has one (the choices a user sees in lpoptions -l) and
// otherwise from its IPP attributes, and how a device mode becomes the options of a job on it. A job is
// spooled elsewhere first and handed over here only once it is complete, so a cancelled or failed run never
// reaches the printer.
class FOLIO_EXPORT TCupsDestination
{
public:
    // Asks the server (CUPS_SERVER, or the system's) about the queue; a queue it does not know offers
    // nothing.
    explicit TCupsDestination(const QString& Queue);
    // The choices of a PPD file, without a server (for a queue that is not installed yet, and for tests).
    static TCupsDestination FromPpd(const QString& Queue, const QString& PpdPath);

    QString Queue() const { return FQueue; }
    bool HasPpd() const { return FHasPpd; }

    // The paper sources in the printer's order. Each has a distinct code: the standard code its name stands
    // for, or DMBIN_USER plus its place in the list.
    const QList<TDeviceBin>& Bins() const { return FBins; }
    // The code of the source the printer uses when none is asked for (0 when it has no sources).
    int DefaultBinCode() const { return FDefaultBin; }
    // The bin of a code, or null.
    const TDeviceBin* BinOfCode(int Code) const;
    // The code of the printer's source with this keyword, or 0.
    int BinCodeOfKeyword(const QString& Keyword) const;
    // The duplex values the printer takes (DMDUP_SIMPLEX, DMDUP_VERTICAL, DMDUP_HORIZONTAL); one-sided
    // printers list DMDUP_SIMPLEX alone.
    const QList<qint16>& DuplexModes() const { return FDuplexModes; }
    // The duplex value of a PPD Duplex choice ("DuplexNoTumble" -> DMDUP_VERTICAL), or 0.
    static qint16 DuplexOfChoice(const QString& Choice);

    // The options a job printed with Mode carries: the driver's own options first, then bin, paper,
    // orientation, copies and collation, duplex, resolution and colour as far as the mode's field mask has
    // them (these replace a driver option that says the same thing).
    QList<TJobOption> JobOptions(const TDeviceMode& Mode) const;

    // Hands a finished document (a PDF file) to the queue as one job with the options; returns the job id.
    // Interrupted is asked between the parts of the upload: when it says so, the job is cancelled on the
    // server and 0 is returned. Raises EPlatformError naming the queue when the server refuses the job (a
    // job it had already created is cancelled first).
    int Submit(const QString& Title, const QString& DocumentPath, const QList<TJobOption>& Options,
               const std::function<bool()>& Interrupted) const;

private:
    TCupsDestination() = default;
    void ReadPpd(const QString& PpdPath);
    void ReadIpp();
    void NumberBins(const QList<QPair<QString, QString>>& Sources, const QString& DefaultKeyword);

    QString FQueue;
    bool FHasPpd = false;
    QString FBinOption; // "InputSlot" (PPD) or "media-source" (IPP)
    QList<TDeviceBin> FBins;
    int FDefaultBin = 0;
    QList<qint16> FDuplexModes{DMDUP_SIMPLEX};
    QStringList FPaperKeywords;              // PPD PageSize choices
    QList<QPair<int, QString>> FResolutions; // PPD Resolution choices by pixels per inch
};

} // namespace folio
