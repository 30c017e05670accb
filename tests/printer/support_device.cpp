// The stand-in printer device.
#include "support_device.h"

namespace folio::test {

namespace {
// A device page that records pictures stretched onto it instead of painting them.
class TDevicePageCanvas : public TMetafileCanvas
{
public:
    // Stretched points into the shared state's list for this page; the canvas must be released
    // before that list is appended to again, since an append can move the element it points at.
    TDevicePageCanvas(TMetafile* Page, QList<QPair<QRect, TMetafile>>* Stretched)
        : TMetafileCanvas(Page), FStretched(Stretched)
    {
    }

protected:
    // Keeps the target rectangle and the picture instead of drawing it, so the page's own data
    // holds no trace of a stretched picture and DevicePageHasText has to search both.
    void DoStretchDraw(const QRect& R, const TMetafile& Picture) override
    {
        FStretched->append({R, Picture});
    }
    using TMetafileCanvas::DoStretchDraw;

private:
    QList<QPair<QRect, TMetafile>>* FStretched;
};
} // namespace

// Releases the canvas before the page it records into is destroyed.
TStandInPrinter::~TStandInPrinter()
{
    FCanvas.reset();
}

void TStandInPrinter::OpenPage()
{
    FPage = std::make_unique<TMetafile>();
    // The device page is the printable area at the device resolution, recorded at screen size.
    FPage->SetWidth(816);
    FPage->SetHeight(1056);
    // Opens one Stretched entry per page, so Stretched[i] lines up with Pages[i] once the page is
    // closed.
    FState->Stretched.append(QList<QPair<QRect, TMetafile>>());
    FCanvas = std::make_unique<TDevicePageCanvas>(FPage.get(), &FState->Stretched.last());
}

void TStandInPrinter::ClosePage()
{
    // The canvas goes first, so the page is copied into Pages only after nothing records into it
    // any more.
    FCanvas.reset();
    if (FPage)
        FState->Pages.append(*FPage);
    FPage.reset();
}

// The printer name is ignored; the returned canvas belongs to this printer and stays valid until
// the next JobNewPage, EndJob or AbortJob.
TCanvas* TStandInPrinter::StartJob(const QString&, const TDeviceMode& Mode, const QString& Title)
{
    FState->Log.append(QStringLiteral("begin"));
    FState->JobMode = Mode;
    FState->JobTitle = Title;
    OpenPage();
    return FCanvas.get();
}

TCanvas* TStandInPrinter::JobNewPage()
{
    FState->Log.append(QStringLiteral("page"));
    // Closing before opening matters: it drops the canvas's pointer into Stretched before OpenPage
    // appends a new entry.
    ClosePage();
    OpenPage();
    return FCanvas.get();
}

void TStandInPrinter::EndJob()
{
    FState->Log.append(QStringLiteral("end"));
    ClosePage();
}

// Drops the open page and its Stretched entry so the two lists stay parallel; for example,
// aborting on the second page leaves one entry in Pages and one in Stretched.
void TStandInPrinter::AbortJob()
{
    FState->Log.append(QStringLiteral("abort"));
    FCanvas.reset();
    FPage.reset();
    FState->Stretched.removeLast();
}

TStandInDevices::TStandInDevices(std::shared_ptr<TStandInState> State)
{
    // The shared printer and every printer the factory makes later all use the same State.
    SetSharedPrinter(std::make_unique<TStandInPrinter>(State));
    SetPrinterFactory([State] { return std::make_unique<TStandInPrinter>(State); });
}

TStandInDevices::~TStandInDevices()
{
    SetPrinterFactory(nullptr);
    SetSharedPrinter(nullptr);
}

TDeviceMode FullDeviceMode()
{
    TDeviceMode M;
    // Fields marks which members of the mode carry values; members not set here keep whatever
    // TDeviceMode starts with.
    M.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
               DM_DUPLEX | DM_COLLATE;
    M.PaperSize = 9;
    M.PaperWidth = 2100;
    M.PaperLength = 2970;
    M.DefaultSource = DMBIN_AUTO;
    M.Duplex = DMDUP_SIMPLEX;
    return M;
}

bool PictureHasText(const TMetafile& Picture, const QString& Text)
{
    // The needle is Text's UTF-16 code units as raw bytes, two per unit, and it may match anywhere
    // in the picture data.
    const QByteArray Needle(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    return Picture.Data().contains(Needle);
}

} // namespace folio::test

namespace folio::test {

bool DevicePageHasText(const TStandInState& State, int Index, const QString& Text)
{
    if (PictureHasText(State.Pages.at(Index), Text))
        return true;
    // value() yields an empty list when Stretched has no entry at Index.
    for (const auto& [R, Picture] : State.Stretched.value(Index))
        if (PictureHasText(Picture, Text))
            return true;
    return false;
}

} // namespace folio::test
