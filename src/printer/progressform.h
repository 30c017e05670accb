#pragma once
// TQRProgressForm: the small "Printing progress" window with a gauge, a percentage line and Cancel.

#include "platform/core/visibility.h"
#include "printer/printer.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace folio {

// Shows the progress its printer posts while pages print; Cancel asks the printer to stop at its next
// page. Only multiples of 5 change the display.
class FOLIO_EXPORT TQRProgressForm : public QDialog
{
    Q_OBJECT
public:
    explicit TQRProgressForm(QWidget* Parent = nullptr);

    QLabel* Info = nullptr;
    QPushButton* CancelButton = nullptr;
    QProgressBar* Gauge = nullptr;

    TQRPrinter* ProgressPrinter() const { return FProgressPrinter; }
    void SetProgressPrinter(TQRPrinter* Printer);

    // Takes the printer's ProgressPercent into the display (the progress message's handling).
    void ShowProgress();

public Q_SLOTS:
    void CancelButtonClick();

protected:
    bool event(QEvent* Event) override;

private:
    QPointer<TQRPrinter> FProgressPrinter;
};

// Makes the progress window the one report printers open while they print stored pages.
FOLIO_EXPORT void RegisterProgressForm();

} // namespace folio
