#pragma once
// The main window: two buttons, each previews one report and closes its table afterwards.

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

namespace folio {

class TReportForm;

// The program's main window "Form1": Button1 previews the report of Form2, Button2 that of Form3, each
// then closing the report's table; Button3 does nothing.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    // Shows a failure that left a button handler; by default the application's error box.
    std::function<void(const QString& Message)> ShowError;

public Q_SLOTS:
    void Button1Click();
    void Button2Click();

protected:
    // Closing the main window ends the program, previews open or not.
    void closeEvent(QCloseEvent* Event) override;

private:
    // Previews the window's report, then closes its table. A failure skips the closing and is shown.
    void RunReport(TReportForm* Form);
};

// The program's main window, set while it exists.
extern TForm1* Form1;

} // namespace folio
