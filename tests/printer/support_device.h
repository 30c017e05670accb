#pragma once
// A stand-in printer device: a configurable printer list, driver defaults and capabilities, and jobs that
// record every page as a picture.

#include "platform/graphics/metafile.h"
#include "platform/graphics/metafilecanvas.h"
#include "platform/printing/printer.h"

#include <QStringList>
#include <memory>

namespace folio::test {

// What a stand-in device offers and what its jobs did.
struct TStandInState
{
    QStringList Printers{QStringLiteral("Office"), QStringLiteral("Lab")};
    QString Default = QStringLiteral("Office");
    TDeviceMode Defaults;
    TDeviceCaps Caps{600, 600, 4960, 7014, 100, 100};
    std::optional<QList<int>> Papers = QList<int>{1, 9}; // Letter and A4
    // Job log: "begin", "page", "end", "abort".
    QStringList Log;
    QList<TMetafile> Pages; // the finished device pages
    // Pictures stretched onto each device page, with their target rectangles (device pixels).
    QList<QList<QPair<QRect, TMetafile>>> Stretched;
    TDeviceMode JobMode; // the mode the last job began with
    QString JobTitle;
};

// A printer whose system is a TStandInState (shared, so a test can read it after the printer is gone).
class TStandInPrinter : public TPrinter
{
public:
    explicit TStandInPrinter(std::shared_ptr<TStandInState> State) : FState(std::move(State)) {}
    ~TStandInPrinter() override;

protected:
    QStringList SystemPrinters() const override { return FState->Printers; }
    QString SystemDefaultPrinter() const override { return FState->Default; }
    TDeviceMode DriverDefaults(const QString&) const override { return FState->Defaults; }
    QString DriverOf(const QString&) const override { return QStringLiteral("stand-in"); }
    QString PortOf(const QString&) const override { return QStringLiteral("nowhere"); }
    TDeviceCaps DeviceCaps(const QString&, const TDeviceMode&) const override { return FState->Caps; }
    std::optional<QList<int>> DevicePapers(const QString&) const override { return FState->Papers; }
    TCanvas* StartJob(const QString& Name, const TDeviceMode& Mode, const QString& Title) override;
    TCanvas* JobNewPage() override;
    void EndJob() override;
    void AbortJob() override;

private:
    void OpenPage();
    void ClosePage();
    std::shared_ptr<TStandInState> FState;
    std::unique_ptr<TMetafile> FPage;
    std::unique_ptr<TMetafileCanvas> FCanvas;
};

// True when device page Index of the state shows Text, drawn directly or in a picture stretched onto it.
bool DevicePageHasText(const TStandInState& State, int Index, const QString& Text);

// Installs stand-in printers (shared and new ones) over State for the life of the object.
class TStandInDevices
{
public:
    explicit TStandInDevices(std::shared_ptr<TStandInState> State);
    ~TStandInDevices();
};

// A device mode that supports every field the settings use: A4 portrait, bin 7, simplex.
TDeviceMode FullDeviceMode();

// True when the picture holds Text in one of its text records.
bool PictureHasText(const TMetafile& Picture, const QString& Text);

} // namespace folio::test
