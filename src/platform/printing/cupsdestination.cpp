// TCupsDestination: a queue's choices from its PPD or IPP attributes, job options and job submission.
#include "platform/printing/cupsdestination.h"

#include "platform/core/errors.h"

#include <QFile>
#include <QPageSize>
#include <QRegularExpression>
#include <cups/cups.h>
// The PPD interface is marked deprecated, yet it is the only one that tells a queue's choices by the keywords
// and names its users see (lpoptions -l) and its properties dialog sends.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <cmath>
#include <memory>
#include <unistd.h>

namespace folio {

namespace {

// Lower-case letters and digits only: "Manual Feed", "manual-feed" and "ManualFeed" compare equal.
QString Folded(const QString& Text)
{
    QString F;
    // Only letters and digits survive, lower-cased: "Tray-1" folds to "tray1", which matches
    // DMBIN_UPPER's list, and a name made only of punctuation folds to empty.
    for (const QChar C : Text)
        if (C.isLetterOrNumber())
            F += C.toLower();
    return F;
}

// The names under which printers offer the standard sources: PPD keywords, PWG media-source keywords and
// the usual display names, folded.
struct TBinNames
{
    int Code;
    // At most eight names; entries with fewer leave the remaining pointers null, and CodeOfName
    // skips those.
    const char* Names[8];
};
// CodeOfName returns the code of the first entry whose list holds the folded name, so the order of
// entries decides any name listed twice.
constexpr TBinNames StandardBins[] = {
    {DMBIN_AUTO, {"auto", "automatic", "automaticselection", "autoselect", "default"}},
    {DMBIN_UPPER, {"upper", "top", "tray1", "onlyone", "first"}},
    {DMBIN_LOWER, {"lower", "bottom", "tray2"}},
    {DMBIN_MIDDLE, {"middle", "tray3"}},
    {DMBIN_MANUAL,
     {"manual", "manualfeed", "manualfeeder", "bypass", "bypasstray", "multipurpose", "mptray"}},
    {DMBIN_ENVELOPE, {"envelope", "envelopefeeder", "envfeed"}},
    {DMBIN_ENVMANUAL, {"envmanual", "envelopemanual", "manualenvelope", "envelopemanualfeed"}},
    {DMBIN_TRACTOR, {"tractor"}},
    {DMBIN_SMALLFMT, {"smallformat"}},
    {DMBIN_LARGEFMT, {"largeformat"}},
    {DMBIN_LARGECAPACITY, {"largecapacity", "highcapacity", "highcapacitytray", "largecapacitytray"}},
    {DMBIN_CASSETTE, {"cassette", "main"}},
    {DMBIN_FORMSOURCE, {"formsource"}},
};

int CodeOfName(const QString& Name)
{
    const QString F = Folded(Name);
    // An empty fold gives 0, the value meaning no standard bin, so an empty keyword or display
    // name never matches.
    if (F.isEmpty())
        return 0;
    for (const TBinNames& B : StandardBins)
        for (const char* N : B.Names)
            if (N && F == QLatin1String(N))
                return B.Code;
    return 0;
}

// Decodes the C string as UTF-8; a null pointer, as PPD and IPP calls give for absent texts,
// becomes a null QString.
QString Latin(const char* Text)
{
    return Text ? QString::fromUtf8(Text) : QString();
}

// Lets unique_ptr close the PPD with ppdClose on every return from ReadPpd.
struct TPpdCloser
{
    void operator()(ppd_file_t* P) const { ppdClose(P); }
};

// Removes the driver options that a field option says again.
void DropKeys(QMap<QString, QString>& Driver, std::initializer_list<const char*> Keys)
{
    // Every key equal to one of Keys, ignoring case, is erased; erase returns the following
    // iterator, so removing {"inputslot": "Tray2"} for "InputSlot" keeps the walk valid.
    for (const char* K : Keys)
        for (auto It = Driver.begin(); It != Driver.end();)
            It = It.key().compare(QLatin1String(K), Qt::CaseInsensitive) == 0 ? Driver.erase(It)
                                                                              : std::next(It);
}

} // namespace

// The keyword is tried before the display name: keyword "Tray9" finds nothing, its name "Manual
// Feed" folds to "manualfeed" and gives DMBIN_MANUAL. 0 when neither matches.
int StandardBinCode(const QString& Keyword, const QString& Name)
{
    if (const int Code = CodeOfName(Keyword))
        return Code;
    return CodeOfName(Name);
}

TCupsDestination::TCupsDestination(const QString& Queue) : FQueue(Queue)
{
    // An empty queue asks the server for nothing and leaves the destination with no bins.
    if (Queue.isEmpty())
        return;
    // cupsGetPPD2 copies the queue's PPD into a local file and returns its path, or null when the
    // queue has no PPD.
    if (const char* Path = cupsGetPPD2(CUPS_HTTP_DEFAULT, Queue.toUtf8().constData())) {
        const QString Local = QString::fromLocal8Bit(Path);
        ReadPpd(Local);
        // The server's copy is a temporary file of ours.
        QFile::remove(Local);
    }
    // IPP attributes are read only when no PPD could be opened, so a PPD's keywords always take
    // precedence.
    if (!FHasPpd)
        ReadIpp();
}

// Reads a PPD already on disk: the server is not asked, the file is not removed, and there is no
// IPP fallback when the file cannot be opened.
TCupsDestination TCupsDestination::FromPpd(const QString& Queue, const QString& PpdPath)
{
    TCupsDestination D;
    D.FQueue = Queue;
    D.ReadPpd(PpdPath);
    return D;
}

void TCupsDestination::ReadPpd(const QString& PpdPath)
{
    std::unique_ptr<ppd_file_t, TPpdCloser> Ppd(ppdOpenFile(QFile::encodeName(PpdPath).constData()));
    if (!Ppd)
        return;
    // Set as soon as the file opens, even if it offers none of the options below; JobOptions then
    // sends resolutions only as PPD Resolution choices.
    FHasPpd = true;
    ppdMarkDefaults(Ppd.get());
    // Each InputSlot choice keyword is paired with its display text, and defchoice names the
    // default tray.
    if (ppd_option_t* Slot = ppdFindOption(Ppd.get(), "InputSlot")) {
        QList<QPair<QString, QString>> Sources;
        for (int I = 0; I < Slot->num_choices; ++I)
            Sources.append({Latin(Slot->choices[I].choice), Latin(Slot->choices[I].text)});
        FBinOption = QStringLiteral("InputSlot");
        NumberBins(Sources, Latin(Slot->defchoice));
    }
    // Simplex is always listed first; duplex choices add only modes beyond it and not yet listed,
    // so "DuplexNoTumble" and "LongEdge" together add DMDUP_VERTICAL once, while unknown and
    // simplex choices add nothing.
    FDuplexModes = {DMDUP_SIMPLEX};
    if (ppd_option_t* Duplex = ppdFindOption(Ppd.get(), "Duplex")) {
        for (int I = 0; I < Duplex->num_choices; ++I) {
            const qint16 D = DuplexOfChoice(Latin(Duplex->choices[I].choice));
            if (D > DMDUP_SIMPLEX && !FDuplexModes.contains(D))
                FDuplexModes.append(D);
        }
    }
    // Kept only so JobOptions can spell standard paper names the way this printer does.
    if (ppd_option_t* Size = ppdFindOption(Ppd.get(), "PageSize"))
        for (int I = 0; I < Size->num_choices; ++I)
            FPaperKeywords.append(Latin(Size->choices[I].choice));
    if (ppd_option_t* Res = ppdFindOption(Ppd.get(), "Resolution")) {
        // Only choices such as "600dpi" or "600x300dpi" are kept, under their first figure:
        // "600x300dpi" is stored as 600 with its full keyword, while a choice like "Draft" is
        // skipped.
        static const QRegularExpression Dpi(QStringLiteral("^(\\d+)(?:x(\\d+))?dpi$"));
        for (int I = 0; I < Res->num_choices; ++I) {
            const QString Choice = Latin(Res->choices[I].choice);
            const QRegularExpressionMatch M = Dpi.match(Choice);
            if (M.hasMatch())
                FResolutions.append({M.captured(1).toInt(), Choice});
        }
    }
}

void TCupsDestination::ReadIpp()
{
    const QByteArray Name = FQueue.toUtf8();
    // Looks the queue up on the default server; when it is not found no bins or duplex modes are
    // read.
    cups_dest_t* Dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, Name.constData(), nullptr);
    if (!Dest)
        return;
    // Info is freed at the end of this block, and Dest after it, on every path past the null
    // check.
    if (cups_dinfo_t* Info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, Dest)) {
        if (ipp_attribute_t* Sources = cupsFindDestSupported(CUPS_HTTP_DEFAULT, Dest, Info, "media-source")) {
            QList<QPair<QString, QString>> List;
            for (int I = 0; I < ippGetCount(Sources); ++I) {
                const char* Keyword = ippGetString(Sources, I, nullptr);
                // Each keyword is paired with the server's localised text for it, which NumberBins
                // both matches against and shows.
                List.append({Latin(Keyword), Latin(cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, Dest, Info,
                                                                         "media-source", Keyword))});
            }
            // Without a default media-source the keyword stays empty, and NumberBins falls back to
            // the first source.
            QString Default;
            if (ipp_attribute_t* D = cupsFindDestDefault(CUPS_HTTP_DEFAULT, Dest, Info, "media-source"))
                Default = Latin(ippGetString(D, 0, nullptr));
            FBinOption = QStringLiteral("media-source");
            NumberBins(List, Default);
        }
        if (ipp_attribute_t* Sides = cupsFindDestSupported(CUPS_HTTP_DEFAULT, Dest, Info, "sides")) {
            for (int I = 0; I < ippGetCount(Sides); ++I) {
                const QString S = Latin(ippGetString(Sides, I, nullptr));
                // Only the two two-sided values add a mode; "one-sided" and any other value add
                // nothing.
                if (S == QLatin1String("two-sided-long-edge"))
                    FDuplexModes.append(DMDUP_VERTICAL);
                else if (S == QLatin1String("two-sided-short-edge"))
                    FDuplexModes.append(DMDUP_HORIZONTAL);
            }
        }
        cupsFreeDestInfo(Info);
    }
    cupsFreeDests(1, Dest);
}

void TCupsDestination::NumberBins(const QList<QPair<QString, QString>>& Sources,
                                  const QString& DefaultKeyword)
{
    // Clearing first means a second call replaces the bins rather than adding to them.
    FBins.clear();
    for (int I = 0; I < Sources.size(); ++I) {
        // Example: sources ("Upper", "Top tray") and ("Top", "Top") both map to DMBIN_UPPER; the
        // first keeps it and the second, at index 1, becomes DMBIN_USER + 1. An unmatched source
        // at index 3 gets DMBIN_USER + 3.
        int Code = StandardBinCode(Sources[I].first, Sources[I].second);
        // Two sources for one standard code (two "upper" trays): the later one counts as the printer's own.
        if (Code == 0 || BinOfCode(Code))
            Code = DMBIN_USER + I;
        // A source without display text is shown under its keyword.
        FBins.append(
            {Code, Sources[I].first, Sources[I].second.isEmpty() ? Sources[I].first : Sources[I].second});
    }
    // The default is the bin whose keyword equals DefaultKeyword exactly; an unknown or empty
    // keyword falls back to the first bin, and with no sources it stays 0.
    FDefaultBin = BinCodeOfKeyword(DefaultKeyword);
    if (FDefaultBin == 0 && !FBins.isEmpty())
        FDefaultBin = FBins.first().Code;
}

// Linear search; the returned pointer points into FBins and is valid only until FBins changes.
const TDeviceBin* TCupsDestination::BinOfCode(int Code) const
{
    for (const TDeviceBin& B : FBins)
        if (B.Code == Code)
            return &B;
    return nullptr;
}

// Exact, case-sensitive comparison with the keywords as the PPD or server gave them; 0 when no bin
// has the keyword.
int TCupsDestination::BinCodeOfKeyword(const QString& Keyword) const
{
    for (const TDeviceBin& B : FBins)
        if (B.Keyword == Keyword)
            return B.Code;
    return 0;
}

qint16 TCupsDestination::DuplexOfChoice(const QString& Choice)
{
    // "DuplexTumble" folds to "duplextumble" and gives DMDUP_HORIZONTAL; choices not named below
    // give 0.
    const QString F = Folded(Choice);
    if (F == QLatin1String("none") || F == QLatin1String("off") || F == QLatin1String("simplex"))
        return DMDUP_SIMPLEX;
    if (F == QLatin1String("duplexnotumble") || F == QLatin1String("longedge"))
        return DMDUP_VERTICAL;
    if (F == QLatin1String("duplextumble") || F == QLatin1String("shortedge"))
        return DMDUP_HORIZONTAL;
    return 0;
}

// Each field set in Mode.Fields becomes a CUPS option after every driver option naming the same
// setting is dropped, so a field always overrides the driver. The driver options that remain come
// first, in the QMap's key order, then the field options in the order they were added.
QList<TJobOption> TCupsDestination::JobOptions(const TDeviceMode& Mode) const
{
    QMap<QString, QString> Driver = Mode.DriverOptions;
    QList<TJobOption> Fields;
    auto Add = [&Fields](const char* Name, const QString& Value) { Fields.append({Name, Value.toUtf8()}); };

    if (Mode.Fields & DM_DEFAULTSOURCE) {
        // A source the printer does not have is left to the printer (it takes its default).
        if (const TDeviceBin* Bin = BinOfCode(Mode.DefaultSource)) {
            DropKeys(Driver, {"InputSlot", "media-source"});
            // The option name follows where the bins came from: InputSlot for a PPD queue,
            // media-source for an IPP one.
            Add(FBinOption == QLatin1String("InputSlot") ? "InputSlot" : "media-source", Bin->Keyword);
        }
    }
    QString Media;
    // Non-positive sizes and DMPAPER_USER name no standard paper, so they leave Media empty for
    // the custom-size branch.
    if ((Mode.Fields & DM_PAPERSIZE) && Mode.PaperSize > 0 && Mode.PaperSize != DMPAPER_USER) {
        // QPageSize::id maps the Windows paper number to Qt's page id, and key() gives Qt's name
        // for it, for example "A4".
        const QPageSize Size(QPageSize::id(Mode.PaperSize));
        if (Size.isValid() && Size.id() != QPageSize::Custom) {
            Media = Size.key();
            // The printer's own spelling of the paper, where it has one.
            for (const QString& K : FPaperKeywords)
                if (K.compare(Media, Qt::CaseInsensitive) == 0)
                    Media = K;
        }
    }
    // Width and length are in tenths of a millimetre: 2100 by 2970 gives "Custom.210x297mm".
    // Either size flag suffices, but both dimensions must be positive, and a standard paper found
    // above wins.
    if (Media.isEmpty() && (Mode.Fields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) && Mode.PaperWidth > 0 &&
        Mode.PaperLength > 0)
        Media = QStringLiteral("Custom.%1x%2mm").arg(Mode.PaperWidth / 10.0).arg(Mode.PaperLength / 10.0);
    if (!Media.isEmpty()) {
        DropKeys(Driver, {"PageSize", "PageRegion", "media"});
        Add("media", Media);
    }
    if (Mode.Fields & DM_ORIENTATION) {
        DropKeys(Driver, {"orientation-requested", "landscape"});
        // IPP orientation-requested values: 4 is landscape and 3 portrait, so any orientation
        // other than landscape is sent as portrait.
        Add("orientation-requested",
            Mode.Orientation == DMORIENT_LANDSCAPE ? QStringLiteral("4") : QStringLiteral("3"));
    }
    if (Mode.Fields & DM_COPIES) {
        DropKeys(Driver, {"copies"});
        // A copy count below 1 is sent as 1.
        Add("copies", QString::number(std::max<int>(1, Mode.Copies)));
    }
    if (Mode.Fields & DM_COLLATE) {
        DropKeys(Driver, {"Collate", "collate", "multiple-document-handling"});
        // Any collate value other than DMCOLLATE_TRUE is sent as uncollated.
        Add("multiple-document-handling", Mode.Collate == DMCOLLATE_TRUE
                                              ? QStringLiteral("separate-documents-collated-copies")
                                              : QStringLiteral("separate-documents-uncollated-copies"));
    }
    if (Mode.Fields & DM_DUPLEX) {
        DropKeys(Driver, {"Duplex", "sides"});
        // Any duplex value other than the two two-sided codes is sent as one-sided.
        Add("sides", Mode.Duplex == DMDUP_VERTICAL     ? QStringLiteral("two-sided-long-edge")
                     : Mode.Duplex == DMDUP_HORIZONTAL ? QStringLiteral("two-sided-short-edge")
                                                       : QStringLiteral("one-sided"));
    }
    if ((Mode.Fields & DM_PRINTQUALITY) && Mode.PrintQuality > 0) {
        // With a PPD, the resolution is sent only when a stored choice's figure equals the
        // requested dpi, using that choice's keyword; with no match the driver's resolution
        // options are kept. Without a PPD, 600 is sent as printer-resolution "600dpi".
        if (FHasPpd) {
            for (const auto& [Dpi, Choice] : FResolutions) {
                if (Dpi == Mode.PrintQuality) {
                    DropKeys(Driver, {"Resolution", "printer-resolution"});
                    Add("Resolution", Choice);
                    break;
                }
            }
        } else {
            DropKeys(Driver, {"Resolution", "printer-resolution"});
            Add("printer-resolution", QStringLiteral("%1dpi").arg(Mode.PrintQuality));
        }
    }
    if (Mode.Fields & DM_COLOR) {
        DropKeys(Driver, {"ColorModel", "print-color-mode"});
        // Any colour value other than DMCOLOR_COLOR is sent as monochrome.
        Add("print-color-mode",
            Mode.Color == DMCOLOR_COLOR ? QStringLiteral("color") : QStringLiteral("monochrome"));
    }

    QList<TJobOption> Options;
    for (auto It = Driver.cbegin(); It != Driver.cend(); ++It)
        Options.append({It.key().toUtf8(), It.value().toUtf8()});
    return Options + Fields;
}

// Sends the spooled PDF to the queue as one job and returns its id, or 0 when Interrupted reports
// true; every failure closes the connection, cancels a job already created, frees the options and
// throws EPlatformError.
int TCupsDestination::Submit(const QString& Title, const QString& DocumentPath,
                             const QList<TJobOption>& Options, const std::function<bool()>& Interrupted) const
{
    const QByteArray Queue = FQueue.toUtf8();
    // An empty title is replaced by a fixed name, so the server always receives a job name.
    const QByteArray Name = Title.isEmpty() ? QByteArrayLiteral("Folio") : Title.toUtf8();
    QFile Document(DocumentPath);
    // The file is opened before connecting, so an unreadable document throws before the server is
    // contacted.
    if (!Document.open(QIODevice::ReadOnly))
        throw EPlatformError(DocumentPath,
                             QStringLiteral("Printing failed: the spooled document cannot be read"));

    // A connection of the job's own: an upload cut short is dropped by closing it, which the server takes
    // as a document that never came.
    http_t* Http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!Http)
        throw EPlatformError(FQueue, QStringLiteral("Printing failed: the print server cannot be reached"));
    cups_option_t* Opts = nullptr;
    int Count = 0;
    // cupsAddOption grows Opts and returns the new count; each exit below frees both with
    // cupsFreeOptions.
    for (const TJobOption& O : Options)
        Count = cupsAddOption(O.first.constData(), O.second.constData(), Count, &Opts);

    int Job = 0;
    // The reason is taken first from the last failed CUPS call; the job is cancelled over the
    // default connection, since Http is already closed, and only when it has an id. Fail throws,
    // so nothing after a call to it runs.
    auto Fail = [&](const QString& What) {
        const QString Reason = QString::fromUtf8(cupsLastErrorString());
        httpClose(Http);
        if (Job > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, Queue.constData(), Job, 0);
        cupsFreeOptions(Count, Opts);
        throw EPlatformError(FQueue, QStringLiteral("Printing failed: %1 (%2)").arg(What, Reason));
    };
    // Job ids are positive; 0 means the server refused the job, and Fail then has nothing to
    // cancel.
    Job = cupsCreateJob(Http, Queue.constData(), Name.constData(), Count, Opts);
    if (Job <= 0)
        Fail(QStringLiteral("the print server refused the job"));
    // The final 1 marks this as the job's last document, so finishing it completes the job.
    if (cupsStartDocument(Http, Queue.constData(), Job, Name.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        Fail(QStringLiteral("the print server did not take the document"));
    // Left uninitialised because each read overwrites the bytes it returns, and only those N bytes
    // are sent.
    QByteArray Chunk(64 * 1024, Qt::Uninitialized);
    while (true) {
        // Polled before every chunk, including the first, so an interrupt can withdraw the job
        // before any data is sent; 0 is never a real job id.
        if (Interrupted && Interrupted()) {
            // The document stays unfinished and the job is withdrawn: nothing of it is printed.
            httpClose(Http);
            cupsCancelJob2(CUPS_HTTP_DEFAULT, Queue.constData(), Job, 0);
            cupsFreeOptions(Count, Opts);
            return 0;
        }
        // read gives -1 on an error and 0 at the end of the file, which ends the upload.
        const qint64 N = Document.read(Chunk.data(), Chunk.size());
        if (N < 0)
            Fail(QStringLiteral("the spooled document cannot be read"));
        if (N == 0)
            break;
        if (cupsWriteRequestData(Http, Chunk.constData(), static_cast<size_t>(N)) != HTTP_STATUS_CONTINUE)
            Fail(QStringLiteral("the print server stopped taking the document"));
    }
    if (cupsFinishDocument(Http, Queue.constData()) != IPP_STATUS_OK)
        Fail(QStringLiteral("the print server did not accept the document"));
    // On success only the connection and options are released; the job stays queued on the server.
    httpClose(Http);
    cupsFreeOptions(Count, Opts);
    return Job;
}

} // namespace folio

#pragma GCC diagnostic pop
