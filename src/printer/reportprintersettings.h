#pragma once
// TQRPrinterSettings and TQRReportPrinterSettings: the report's printer settings, stored with its definition.

#include "platform/core/component.h"
#include "platform/core/visibility.h"
#include "printer/papersizes.h"

#include <QMap>
#include <QString>
#include <algorithm>

namespace folio {

// The printer settings a report carries: copies, bin, duplex, page range, paper and orientation chosen,
// printer index (-1 = the system default), memory limit of the page store and the raw device codes.
class FOLIO_EXPORT TQRPrinterSettings : public TPersistent
{
    Q_OBJECT
public:
    explicit TQRPrinterSettings(QObject* Parent = nullptr) : TPersistent(Parent) {}

    int Copies() const { return FCopies; }
    void SetCopies(int Value) { FCopies = Value; }
    bool Duplex() const { return FDuplex; }
    void SetDuplex(bool Value) { FDuplex = Value; }
    TPrinterOrientation ChosenOrientation() const { return FChosenOrientation; }
    void SetChosenOrientation(TPrinterOrientation Value) { FChosenOrientation = Value; }
    TQRBin OutputBin() const { return FOutputBin; }
    void SetOutputBin(TQRBin Value) { FOutputBin = Value; }
    TQRPaperSize ChosenPaperSize() const { return FChosenPaperSize; }
    void SetChosenPaperSize(TQRPaperSize Value) { FChosenPaperSize = Value; }
    int ChosenPrinterIndex() const { return FChosenPrinterIndex; }
    void SetChosenPrinterIndex(int Value) { FChosenPrinterIndex = Value; }
    QString SettingsTitle() const { return FSettingsTitle; }
    void SetSettingsTitle(const QString& Value) { FSettingsTitle = Value; }
    int FirstPage() const { return FFirstPage; }
    void SetFirstPage(int Value) { FFirstPage = Value; }
    int LastPage() const { return FLastPage; }
    void SetLastPage(int Value) { FLastPage = Value; }
    bool UseStandardprinter() const { return FUseStandardprinter; }
    void SetUseStandardprinter(bool Value) { FUseStandardprinter = Value; }
    bool ExtendedDuplexSwitch() const { return FExtendedDuplexSwitch; }
    void SetExtendedDuplexSwitch(bool Value) { FExtendedDuplexSwitch = Value; }
    int ExtendedDuplex() const { return FExtendedDuplex; }
    void SetExtendedDuplex(int Value) { FExtendedDuplex = Value; }
    // Bytes of pages kept in memory before the page store moves to a file. Capped at MaxMemoryLimit: a
    // definition (outside input) must not pin gigabytes of pages in memory.
    int MemoryLimit() const { return FMemoryLimit; }
    void SetMemoryLimit(int Value) { FMemoryLimit = std::clamp(Value, 0, MaxMemoryLimit); }
    static constexpr int MaxMemoryLimit = 64 * 1024 * 1024;
    int PrintQuality() const { return FPrintQuality; }
    void SetPrintQuality(int Value) { FPrintQuality = Value; }
    int Collate() const { return FCollate; }
    void SetCollate(int Value) { FCollate = Value; }
    int ColorOption() const { return FColorOption; }
    void SetColorOption(int Value) { FColorOption = Value; }
    bool UseCustomBinCode() const { return FUseCustomBinCode; }
    void SetUseCustomBinCode(bool Value) { FUseCustomBinCode = Value; }
    int CustomBinCode() const { return FCustomBinCode; }
    void SetCustomBinCode(int Value) { FCustomBinCode = Value; }
    bool UseCustomPaperCode() const { return FUseCustomPaperCode; }
    void SetUseCustomPaperCode(bool Value) { FUseCustomPaperCode = Value; }
    int CustomPaperCode() const { return FCustomPaperCode; }
    void SetCustomPaperCode(int Value) { FCustomPaperCode = Value; }
    // The printer driver's own choices made in its properties (PPD options by keyword); not stored with
    // the definition, they follow the print setup to the jobs of this session.
    const QMap<QString, QString>& DriverOptions() const { return FDriverOptions; }
    void SetDriverOptions(const QMap<QString, QString>& Value) { FDriverOptions = Value; }

private:
    int FCopies = 1;
    bool FDuplex = false;
    TPrinterOrientation FChosenOrientation = TPrinterOrientation::poPortrait;
    TQRBin FOutputBin = TQRBin::Auto;
    TQRPaperSize FChosenPaperSize = TQRPaperSize::Letter;
    int FChosenPrinterIndex = -1;
    QString FSettingsTitle;
    int FFirstPage = 0;
    int FLastPage = 0;
    quint8 FUnusedByte = 0; // kept by the stored layout, read by nothing
    bool FUseStandardprinter = false;
    bool FExtendedDuplexSwitch = false;
    int FExtendedDuplex = 0;
    int FMemoryLimit = 250000;
    int FPrintQuality = 0;
    int FCollate = 0;
    int FColorOption = 0;
    bool FUseCustomBinCode = false;
    int FCustomBinCode = 0;
    bool FUseCustomPaperCode = false;
    int FCustomPaperCode = 0;
    QMap<QString, QString> FDriverOptions;
};

// The report's published PrinterSettings, in the order a stored definition writes them.
class FOLIO_EXPORT TQRReportPrinterSettings : public TQRPrinterSettings
{
    Q_OBJECT
    Q_PROPERTY(int Copies READ Copies WRITE SetCopies)
    Q_PROPERTY(folio::paper::TQRBin OutputBin READ OutputBin WRITE SetOutputBin)
    Q_PROPERTY(bool Duplex READ Duplex WRITE SetDuplex)
    Q_PROPERTY(int FirstPage READ FirstPage WRITE SetFirstPage)
    Q_PROPERTY(int LastPage READ LastPage WRITE SetLastPage)
    Q_PROPERTY(bool UseStandardprinter READ UseStandardprinter WRITE SetUseStandardprinter)
    Q_PROPERTY(bool UseCustomBinCode READ UseCustomBinCode WRITE SetUseCustomBinCode)
    Q_PROPERTY(int CustomBinCode READ CustomBinCode WRITE SetCustomBinCode)
    Q_PROPERTY(int ExtendedDuplex READ ExtendedDuplex WRITE SetExtendedDuplex)
    Q_PROPERTY(bool UseCustomPaperCode READ UseCustomPaperCode WRITE SetUseCustomPaperCode)
    Q_PROPERTY(int CustomPaperCode READ CustomPaperCode WRITE SetCustomPaperCode)
    Q_PROPERTY(bool PrintMetaFile READ PrintMetaFile WRITE SetPrintMetaFile)
    Q_PROPERTY(int MemoryLimit READ MemoryLimit WRITE SetMemoryLimit)
    Q_PROPERTY(int PrintQuality READ PrintQuality WRITE SetPrintQuality)
    Q_PROPERTY(int Collate READ Collate WRITE SetCollate)
    Q_PROPERTY(int ColorOption READ ColorOption WRITE SetColorOption)
    Q_CLASSINFO("default:MemoryLimit", "250000")
    Q_CLASSINFO("default:PrintQuality", "600")
public:
    explicit TQRReportPrinterSettings(QObject* Parent = nullptr) : TQRPrinterSettings(Parent) {}

    bool PrintMetaFile() const { return FPrintMetaFile; }
    void SetPrintMetaFile(bool Value) { FPrintMetaFile = Value; }

private:
    bool FPrintMetaFile = false;
};

} // namespace folio
