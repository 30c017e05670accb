#include "support_printer.h"

#include "platform/graphics/paintercanvas.h"
#include "platform/printing/printer.h"

#include <QCoreApplication>
#include <QPainter>

namespace folio::test {

namespace {
QList<QImage>& Printed()
{
    static QList<QImage> Pages;
    return Pages;
}

// One system printer whose jobs paint A4 pages at 600 pixels per inch into images.
class TStandInPrinter : public TPrinter
{
public:
    // Aborting on destruction drops an unfinished page without adding it to the list.
    ~TStandInPrinter() override { AbortJob(); }

protected:
    QStringList SystemPrinters() const override { return {QStringLiteral("Folio Test Printer")}; }
    QString SystemDefaultPrinter() const override { return QStringLiteral("Folio Test Printer"); }
    QString DriverOf(const QString&) const override { return QStringLiteral("Test"); }
    QString PortOf(const QString&) const override { return QStringLiteral("test:"); }
    TDeviceMode DriverDefaults(const QString&) const override
    {
        TDeviceMode M;
        M.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                   DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_COLLATE;
        M.PaperSize = 9;
        M.PaperWidth = 2100;
        M.PaperLength = 2970;
        M.PrintQuality = 600;
        return M;
    }
    TDeviceCaps DeviceCaps(const QString&, const TDeviceMode& Mode) const override
    {
        const bool Landscape = Mode.Orientation == DMORIENT_LANDSCAPE;
        TDeviceCaps C;
        C.LogPixelsX = C.LogPixelsY = 600;
        // At 600 pixels per inch, 4961 x 7016 pixels is about 8.27 x 11.69 inches; landscape swaps
        // the two.
        C.PhysicalWidth = Landscape ? 7016 : 4961;
        C.PhysicalHeight = Landscape ? 4961 : 7016;
        C.PhysicalOffsetX = C.PhysicalOffsetY = 100;
        return C;
    }
    std::optional<QList<int>> DevicePapers(const QString&) const override
    {
        return QList<int>{1, 5, 8, 9, 11};
    }
    TCanvas* StartJob(const QString&, const TDeviceMode&, const QString&) override
    {
        NewImage();
        return FCanvas.get();
    }
    TCanvas* JobNewPage() override
    {
        FinishImage();
        NewImage();
        return FCanvas.get();
    }
    void EndJob() override { FinishImage(); }
    void AbortJob() override
    {
        FCanvas.reset();
        if (FPainter.isActive())
            FPainter.end();
    }

private:
    // Pages are kept small: a tenth of the device's size is enough to see what was drawn.
    void NewImage()
    {
        // 4961 x 7016 device pixels scaled by 0.1 give 496 x 702 image pixels.
        FImage = QImage(496, 702, QImage::Format_RGB32);
        FImage.fill(Qt::white);
        FPainter.begin(&FImage);
        FPainter.scale(0.1, 0.1);
        // The canvas draws through FPainter, so it is reset before the painter ends in FinishImage
        // and AbortJob.
        FCanvas = std::make_unique<TPainterCanvas>(FPainter, 600);
    }
    void FinishImage()
    {
        FCanvas.reset();
        // Only an active painter holds a page, so a second finish, or one after an abort, adds
        // nothing.
        if (FPainter.isActive()) {
            FPainter.end();
            Printed().append(FImage);
        }
    }
    QImage FImage;
    QPainter FPainter;
    std::unique_ptr<TPainterCanvas> FCanvas;
};
} // namespace

void InstallStandInPrinters()
{
    SetSharedPrinter(std::make_unique<TStandInPrinter>());
    SetPrinterFactory([] { return std::make_unique<TStandInPrinter>(); });
}

QList<QImage> TakePrintedPages()
{
    // Returns the collected pages and leaves an empty list behind.
    return std::exchange(Printed(), {});
}

QString PageLine(int Page, int Line)
{
    return QStringLiteral("Page %1 line %2").arg(Page).arg(Line);
}

void AddPage(TQRPrinter& Printer, const QStringList& ExtraLines)
{
    Printer.AdvancePage();
    TCanvas* C = Printer.PageCanvas();
    C->Font()->SetName(QStringLiteral("Arial"));
    C->Font()->SetHeight(-14);
    const int Page = Printer.PagesProduced();
    // The three PageLine lines go at y = 40, 60 and 80, and any extra lines continue from y = 100.
    int Y = 40;
    for (int L = 1; L <= 3; ++L, Y += 20)
        C->TextOut(40, Y, PageLine(Page, L));
    for (const QString& S : ExtraLines) {
        C->TextOut(40, Y, S);
        Y += 20;
    }
}

std::unique_ptr<TQRPrinter> MakePrinter(int Pages, bool Finish, const std::function<QStringList(int)>& Extra)
{
    auto Printer = std::make_unique<TQRPrinter>();
    Printer->TrySetPaperSize(TQRPaperSize::A4);
    Printer->TrySetOrientation(TPrinterOrientation::poPortrait);
    Printer->OpenOutput();
    // Extra receives page numbers starting at 1; with Pages 0 the output is opened but no page is
    // added.
    for (int P = 1; P <= Pages; ++P)
        AddPage(*Printer, Extra ? Extra(P) : QStringList());
    if (Finish)
        Printer->CloseOutput();
    return Printer;
}

void DeliverMessages()
{
    // Posted events are sent first, and then the rest of the event queue is processed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace folio::test
