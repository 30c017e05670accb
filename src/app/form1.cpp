#include "app/form1.h"

#include "engine/report.h"
#include "platform/core/termination.h"
#include "reports/form2.h"
#include "reports/form3.h"
#include "reports/reportrunner.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>

namespace folio {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // Left 196, top 127, 928 by 480 pixels as designed at 96 pixels per inch.
    move(196, 127);
    resize(928, 480);
    // clBtnFace: the face colour of buttons.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // "MS Sans Serif", height -11: an 11-pixel font; fontconfig substitutes an installed family and falls
    // back to a CJK font for the captions' characters.
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(11);
    F.setStyleHint(QFont::SansSerif);
    setFont(F);
    setForegroundRole(QPalette::WindowText);

    auto MakeButton = [this](const char* Name, const QString& Caption, int Left, int Top) {
        auto* B = new QPushButton(Caption, this);
        B->setObjectName(QLatin1String(Name));
        B->setGeometry(Left, Top, 75, 25);
        return B;
    };
    Button1 = MakeButton("Button1", QStringLiteral("呼叫表一"), 352, 56);
    Button2 = MakeButton("Button2", QStringLiteral("呼叫表二"), 352, 120);
    Button3 = MakeButton("Button3", QStringLiteral("Button3"), 208, 216);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    // Button3 has no handler: pressing it does nothing.

    ShowError = [this](const QString& Message) {
        QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), Message);
    };
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::closeEvent(QCloseEvent* Event)
{
    QWidget::closeEvent(Event);
    if (!Event->isAccepted())
        return;
    // The waits of open previews stop (their button handlers then close the tables) and the event loop
    // ends. A build that still runs is cancelled rather than finished for a window nobody sees any more.
    TerminateApplication();
    for (TReportForm* F : {static_cast<TReportForm*>(Form2), static_cast<TReportForm*>(Form3)})
        if (auto* R = F ? qobject_cast<TQRCustomReport*>(F->Report()) : nullptr; R && !R->Idle())
            R->RequestCancel();
}

void TForm1::Button1Click()
{
    RunReport(Form2);
}

void TForm1::Button2Click()
{
    RunReport(Form3);
}

void TForm1::RunReport(TReportForm* Form)
{
    if (!Form)
        return;
    try {
        RunReportPreview(Form->Report());
        if (TDataSet* T = Form->Table())
            T->SetActive(false);
    } catch (const std::exception& E) {
        // The platform shows the error and the program goes on; the table stays as the failure left it.
        ShowError(QString::fromUtf8(E.what()));
    }
}

} // namespace folio
