#pragma once
// The text search of the preview: the dialog that asks for the text, and the test of one page picture.

#include "platform/core/visibility.h"
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace folio {

class TMetafile;

// Set while a page search runs, so that a search started from a message handled meanwhile waits.
extern FOLIO_EXPORT bool SearchBusy;

// Whether a text-output record of Picture contains Text. Each record's text is compared as whole Unicode
// text; without MatchCase both sides are upper-cased by the locale's rules. An empty text never matches; a
// text the page drew in two output operations is found only within one of them. No picture: false.
FOLIO_EXPORT bool PageContainsText(const QString& Text, const TMetafile* Picture, bool MatchCase);

// "Search for Text": asks for the text and whether case matters. Only the Cancel button (or Esc) cancels;
// closing the dialog any other way counts as Search.
class FOLIO_EXPORT TSearchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSearchDlg(QWidget* Parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    // The two buttons look like those of the other dialogs (the platform's push buttons).
    QPushButton* SpeedButton1 = nullptr; // Cancel
    QPushButton* SpeedButton2 = nullptr; // Search

    bool Cancelled = false;

    QString SearchText() const;
    bool MatchCase() const;

public Q_SLOTS:
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void FormCreate();
};

} // namespace folio
