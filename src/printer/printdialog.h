#pragma once
// TQRPrintDialog: the print dialog of the print setup, over Qt's print dialog, handing back the page
// range, copies and the chosen printer's paper, bin, duplex, quality, colour, orientation and collate.

#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <functional>
#include <memory>

class QPrinter;
class QPrintDialog;

namespace folio {

class TPrinter;

// Help, show and close notices of a system dialog, and the modal run of it.
class FOLIO_EXPORT TQRCommonDialog : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(int HelpContext READ HelpContext WRITE SetHelpContext)
    Q_CLASSINFO("default:Ctl3D", "True")
    Q_CLASSINFO("default:HelpContext", "0")
public:
    explicit TQRCommonDialog(TComponent* AOwner = nullptr);

    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value) { FCtl3D = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    std::function<void(QObject* Sender)> OnShow;
    std::function<void(QObject* Sender)> OnClose;

    // Where a dialog window goes: centred horizontally, one third of the way down the screen.
    static QPoint CentredPosition(const QSize& Screen, const QSize& Window);

protected:
    virtual void DoShow();
    virtual void DoClose();

private:
    bool FCtl3D = true;
    int FHelpContext = 0;
};

// The printer the dialog works on: the application's shared printer object unless told otherwise.
class FOLIO_EXPORT TQRBasePrintDialog : public TQRCommonDialog
{
    Q_OBJECT
public:
    explicit TQRBasePrintDialog(TComponent* AOwner = nullptr);

    TPrinter* DialogPrinter() const { return FDialogPrinter; }
    void SetDialogPrinter(TPrinter* Printer) { FDialogPrinter = Printer; }

protected:
    // A Qt printer set up as the dialog printer's selected printer and device mode.
    void MakeDeviceNames(QPrinter& Target) const;
    // Selects the printer chosen in Source on the dialog printer and gives it Source's settings; the driver's
    // own options come from Source when the user opened the printer's properties.
    void TakeDeviceNames(const QPrinter& Source, bool PropertiesShown);

private:
    TPrinter* FDialogPrinter;
};

// The print dialog. The properties go into the dialog and come back from it when it is accepted; a
// cancelled dialog leaves every property and the dialog printer as they were.
class FOLIO_EXPORT TQRPrintDialog : public TQRBasePrintDialog
{
    Q_OBJECT
public:
    enum TPrintDialogOption {
        poPrintToFile = 1,
        poPageNums = 2,
        poSelection = 4,
        poWarning = 8,
        poHelp = 16,
        poDisablePrintToFile = 32
    };
    Q_DECLARE_FLAGS(TPrintDialogOptions, TPrintDialogOption)
    Q_FLAG(TPrintDialogOptions)
    enum TPrintRange { prAllPages, prSelection, prPageNums };
    Q_ENUM(TPrintRange)

private:
    Q_PROPERTY(int FromPage READ FromPage WRITE SetFromPage)
    Q_PROPERTY(int ToPage READ ToPage WRITE SetToPage)
    Q_PROPERTY(int Collate READ Collate WRITE SetCollate)
    Q_PROPERTY(TPrintDialogOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool PrintToFile READ PrintToFile WRITE SetPrintToFile)
    Q_PROPERTY(TPrintRange PrintRange READ PrintRange WRITE SetPrintRange)
    Q_PROPERTY(int MinPage READ MinPage WRITE SetMinPage)
    Q_PROPERTY(int MaxPage READ MaxPage WRITE SetMaxPage)
    Q_PROPERTY(int Copies READ Copies WRITE SetCopies)
    Q_PROPERTY(int PrintQuality READ PrintQuality WRITE SetPrintQuality)
    Q_PROPERTY(int ColorOption READ ColorOption WRITE SetColorOption)
    Q_PROPERTY(int OutputBin READ OutputBin WRITE SetOutputBin)
    Q_PROPERTY(int PaperSize READ PaperSize WRITE SetPaperSize)
    Q_PROPERTY(bool Duplex READ Duplex WRITE SetDuplex)
    Q_PROPERTY(long double Paperwidth READ Paperwidth WRITE SetPaperwidth)
    Q_PROPERTY(long double Paperlength READ Paperlength WRITE SetPaperlength)
    Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(int DuplexCode READ DuplexCode WRITE SetDuplexCode)
    Q_CLASSINFO("default:FromPage", "0")
    Q_CLASSINFO("default:ToPage", "0")
    Q_CLASSINFO("default:Collate", "0")
    Q_CLASSINFO("default:Options", "[]")
    Q_CLASSINFO("default:PrintToFile", "False")
    Q_CLASSINFO("default:PrintRange", "prAllPages")
    Q_CLASSINFO("default:MinPage", "0")
    Q_CLASSINFO("default:MaxPage", "0")
    Q_CLASSINFO("default:Copies", "1")
    Q_CLASSINFO("default:PrintQuality", "0")
    Q_CLASSINFO("default:ColorOption", "0")
    Q_CLASSINFO("default:OutputBin", "0")
    Q_CLASSINFO("default:PaperSize", "0")
    Q_CLASSINFO("default:Duplex", "False")
    Q_CLASSINFO("default:Orientation", "1")
    Q_CLASSINFO("default:DuplexCode", "0")

public:
    // The system dialog's flags as the dialog record carries them.
    enum : quint32 {
        PD_SELECTION = 0x1,
        PD_PAGENUMS = 0x2,
        PD_NOSELECTION = 0x4,
        PD_NOPAGENUMS = 0x8,
        PD_COLLATE = 0x10,
        PD_PRINTTOFILE = 0x20,
        PD_NOWARNING = 0x80,
        PD_SHOWHELP = 0x800,
        PD_ENABLEPRINTHOOK = 0x1000,
        PD_ENABLESETUPHOOK = 0x2000,
        PD_DISABLEPRINTTOFILE = 0x80000,
        PD_HIDEPRINTTOFILE = 0x100000
    };

    explicit TQRPrintDialog(TComponent* AOwner = nullptr);

    int FromPage() const { return FFromPage; }
    void SetFromPage(int V) { FFromPage = V; }
    int ToPage() const { return FToPage; }
    void SetToPage(int V) { FToPage = V; }
    int Collate() const { return FCollate; }
    void SetCollate(int V) { FCollate = V; }
    TPrintDialogOptions Options() const { return FOptions; }
    void SetOptions(TPrintDialogOptions V) { FOptions = V; }
    bool PrintToFile() const { return FPrintToFile; }
    void SetPrintToFile(bool V) { FPrintToFile = V; }
    TPrintRange PrintRange() const { return FPrintRange; }
    void SetPrintRange(TPrintRange V) { FPrintRange = V; }
    int MinPage() const { return FMinPage; }
    void SetMinPage(int V) { FMinPage = V; }
    int MaxPage() const { return FMaxPage; }
    void SetMaxPage(int V) { FMaxPage = V; }
    int Copies() const { return FCopies; }
    // Also sets the copies of the dialog printer.
    void SetCopies(int V);
    int PrintQuality() const { return FPrintQuality; }
    void SetPrintQuality(int V) { FPrintQuality = V; }
    int ColorOption() const { return FColorOption; }
    void SetColorOption(int V) { FColorOption = V; }
    int OutputBin() const { return FOutputBin; }
    void SetOutputBin(int V) { FOutputBin = V; }
    int PaperSize() const { return FPaperSize; }
    void SetPaperSize(int V) { FPaperSize = V; }
    bool Duplex() const { return FDuplex; }
    void SetDuplex(bool V) { FDuplex = V; }
    long double Paperwidth() const { return FPaperwidth; }
    void SetPaperwidth(long double V) { FPaperwidth = V; }
    long double Paperlength() const { return FPaperlength; }
    void SetPaperlength(long double V) { FPaperlength = V; }
    int Orientation() const { return FOrientation; }
    void SetOrientation(int V) { FOrientation = V; }
    int DuplexCode() const { return FDuplexCode; }
    void SetDuplexCode(int V) { FDuplexCode = V; }
    // Which device-mode fields the last accepted dialog returned.
    quint32 FieldMask() const { return FFieldMask; }

    // The flags the dialog is shown with, from PrintRange, Collate, Options and PrintToFile.
    quint32 DialogFlags() const;
    // Shows the dialog; true when the user pressed OK (the properties then hold the choice).
    virtual bool ShowDialog();

protected:
    // Runs the prepared dialog modally; true when it was accepted. Replaceable so that a caller (or a test)
    // can answer the dialog itself.
    virtual bool RunModal(QPrintDialog& Dialog);

private:
    int FFromPage = 0, FToPage = 0, FCollate = 0;
    TPrintDialogOptions FOptions;
    bool FPrintToFile = false;
    TPrintRange FPrintRange = prAllPages;
    int FMinPage = 0, FMaxPage = 0, FCopies = 0, FPrintQuality = 0, FColorOption = 0, FOutputBin = 0,
        FPaperSize = 0;
    bool FDuplex = false;
    long double FPaperwidth = 0, FPaperlength = 0;
    int FOrientation = 0, FDuplexCode = 0;
    quint32 FFieldMask = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TQRPrintDialog::TPrintDialogOptions)

// Makes the print dialog of the print setup: a TQRPrintDialog unless replaced (a caller that answers the
// dialog itself, or a test, installs its own class). An empty class restores the standard one.
using TQRPrintDialogClass = std::function<std::unique_ptr<TQRPrintDialog>()>;
FOLIO_EXPORT void SetPrintDialogClass(TQRPrintDialogClass Class);
FOLIO_EXPORT std::unique_ptr<TQRPrintDialog> NewPrintDialog();

} // namespace folio
