/*
 * Provides the printing progress window and the factory report printers use to open and close it.
 * RegisterProgressForm installs a factory for TQRStandardProgressInterface, whose OpenProgress
 * builds a form tied to a printer and whose CloseProgress disposes of it. The printer posts
 * progress messages; event() routes them to ShowProgress, which reads ProgressPercent, updates the
 * gauge and label, and pumps events so a Cancel click reaches CancelButtonClick and then
 * CancelOutput. The printer is held through a QPointer, so once it is destroyed both handlers do
 * nothing.
 */
#include "printer/progressform.h"

#include "printer/messages.h"
#include "printer/previewinterface.h"
#include "printer/printer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace folio {

TQRProgressForm::TQRProgressForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("QRProgressForm"));
    setWindowTitle(tr("Printing progress"));
    // The window stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(149, 97);
    setBackgroundRole(QPalette::Button);

    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setGeometry(0, 44, 145, 13);
    Info->setAlignment(Qt::AlignCenter);
    CancelButton = new QPushButton(tr("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(36, 60, 75, 25);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setGeometry(16, 18, 114, 16);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(false);
    // Tab moves from Cancel to the gauge.
    setTabOrder(CancelButton, Gauge);
    connect(CancelButton, &QPushButton::clicked, this, &TQRProgressForm::CancelButtonClick);

    // Centred on the primary screen's available area; left where it is when no screen exists.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TQRProgressForm::SetProgressPrinter(TQRPrinter* Printer)
{
    FProgressPrinter = Printer;
}

void TQRProgressForm::ShowProgress()
{
    if (!FProgressPrinter)
        return;
    const int V = FProgressPrinter->ProgressPercent();
    // Only multiples of five update the display and pump events: 37 is ignored, 40 is shown.
    if (V % 5 != 0)
        return;
    // The gauge value is clamped to 0..100 while the label shows the raw percentage.
    Gauge->setValue(qBound(0, V, 100));
    Info->setText(QString::number(V) + QStringLiteral("% ") + tr(" Completed"));
    // A Cancel click waiting in the queue is handled now.
    QCoreApplication::processEvents();
}

void TQRProgressForm::CancelButtonClick()
{
    if (FProgressPrinter)
        FProgressPrinter->CancelOutput();
}

bool TQRProgressForm::event(QEvent* Event)
{
    // The progress message is consumed here; every other event goes to QDialog.
    if (TQRMessage::MessageOf(Event) == QRMessageProgress) {
        ShowProgress();
        return true;
    }
    return QDialog::event(Event);
}

namespace {
// Opens and closes progress windows for report printers.
class TQRStandardProgressInterface : public TQRProgressInterface
{
public:
    QObject* OpenProgress(TQRPrinter* Printer, bool Visible) override
    {
        auto* Form = new TQRProgressForm;
        // Closing the form deletes it, so the caller must not keep the returned pointer past
        // CloseProgress.
        Form->setAttribute(Qt::WA_DeleteOnClose);
        Form->SetProgressPrinter(Printer);
        if (Visible)
            Form->show();
        return Form;
    }
    void CloseProgress(QObject* Window) override
    {
        // Null or objects that are not progress forms are ignored.
        auto* Form = qobject_cast<TQRProgressForm*>(Window);
        if (!Form)
            return;
        // A hidden window gets no close event to delete it.
        if (Form->isVisible())
            Form->close();
        else
            Form->deleteLater();
    }
};
} // namespace

void RegisterProgressForm()
{
    // The factory builds a new interface on each call.
    SetProgressInterfaceClass([] { return std::make_unique<TQRStandardProgressInterface>(); });
}

} // namespace folio
