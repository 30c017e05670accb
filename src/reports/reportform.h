#pragma once
// The hidden window that holds a report definition and its table.

#include "platform/core/component.h"
#include "platform/core/visibility.h"
#include "platform/data/dataset.h"
#include "platform/graphics/canvas.h"

#include <QString>

namespace folio {

class TQRCustomReport;

// A report-holding window: a fixed container that is never shown. It keeps the window settings of its
// stored form (geometry, caption) and owns the report object and the table read from its definition.
class FOLIO_EXPORT TReportForm : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(folio::TFont* Font READ Font)
    Q_PROPERTY(bool Scaled READ Scaled WRITE SetScaled)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_CLASSINFO("default:Scaled", "True")
    Q_CLASSINFO("idents:Color", "TColor")
public:
    explicit TReportForm(TComponent* AOwner = nullptr);

    int Left() const { return FLeft; }
    void SetLeft(int Value) { FLeft = Value; }
    int Top() const { return FTop; }
    void SetTop(int Value) { FTop = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    int Color() const { return FColor; }
    void SetColor(int Value) { FColor = Value; }
    TFont* Font() const { return FFont; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }

    // The report object and the table of this window (null until a definition provides them).
    virtual QString ReportName() const { return QStringLiteral("Report1"); }
    virtual QString TableName() const = 0;
    TComponent* Report() const { return FindComponent(ReportName()); }
    TDataSet* Table() const { return qobject_cast<TDataSet*>(FindComponent(TableName())); }

    // Points every table of the window at the database directory: the stored definitions name the
    // directory of the machine they were designed on, the program reads its tables from its setting.
    void SetDatabaseDirectory(const QString& Directory);

    // The report's BeforePrint handler (stored as "BeforePrint = Report1BeforePrint"): opens the table and
    // leaves PrintReport as it is. Registered as the only handler a definition may name on these windows.
    void Report1BeforePrint(TQRCustomReport* Sender, bool& PrintReport);
    static void RegisterHandlers();

private:
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    QString FCaption;
    int FColor = clBtnFace;
    TFont* FFont; // owned (QObject child)
    bool FScaled = true;
    int FPixelsPerInch = 96;
};

} // namespace folio
