#include "preview/searchdlg.h"

#include "platform/graphics/emfformat.h"
#include "platform/graphics/metafile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>

namespace folio {

bool SearchBusy = false;

namespace {
// Record types of the two text-output records of enhanced metafiles (8-bit and 16-bit text).
constexpr quint32 TextOutA = 83;
constexpr quint32 TextOutW = 84;

// Upper-cases by the rules of the user's locale, as the search's case folding does.
QString LocaleUpper(const QString& S)
{
    return QLocale().toUpper(S);
}
} // namespace

bool PageContainsText(const QString& Text, const TMetafile* Picture, bool MatchCase)
{
    // A search started from a message handled while another runs waits for it.
    while (SearchBusy)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!Picture || Picture->Empty() || Text.isEmpty())
        return false;
    SearchBusy = true;
    struct TClearBusy
    {
        ~TClearBusy() { SearchBusy = false; }
    } Clear;

    const QString Pattern = MatchCase ? Text : LocaleUpper(Text);
    bool Found = false;
    Picture->EnumerateRecords([&](const TEmfRecord& Rec) {
        if (Rec.Type != TextOutA && Rec.Type != TextOutW)
            return true;
        // The record passed the picture's checks when it was loaded, so its text lies inside it.
        const emf::TRecordView View{Rec.Bytes.data(), Rec.Size};
        QString S;
        qint32 X = 0, Y = 0;
        if (!emf::RecordText(View, S, X, Y))
            return true;
        if (!MatchCase)
            S = LocaleUpper(S);
        Found = S.contains(Pattern);
        return !Found;
    });
    return Found;
}

TSearchDlg::TSearchDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SearchDlg"));
    // A dialog border without border icons: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(305, 118);
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(11);
    F.setStyleHint(QFont::SansSerif);
    setFont(F);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 8);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 24, 289, 21);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 56, 161, 17);
    SpeedButton1 = new QPushButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(8, 88, 113, 25);
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(184, 88, 113, 25);
    SpeedButton2->setAutoDefault(false);
    // The same pictures as the buttons of the message and input boxes, where the platform shows them.
    if (style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, this)) {
        SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton, nullptr, this));
        SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, this));
    }
    Label1->setBuddy(Edit1);

    connect(SpeedButton1, &QPushButton::clicked, this, &TSearchDlg::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TSearchDlg::SpeedButton2Click);
    // Enter in the text box searches.
    connect(Edit1, &QLineEdit::returnPressed, this, &TSearchDlg::SpeedButton2Click);
    FormCreate();
}

void TSearchDlg::FormCreate()
{
    Label1->setText(tr("Search Text"));
    Label1->adjustSize();
    CheckBox1->setText(tr("Match case"));
    SpeedButton2->setText(tr("Search"));
    SpeedButton1->setText(tr("Cancel"));
    setWindowTitle(tr("Search for Text"));
}

QString TSearchDlg::SearchText() const
{
    return Edit1->text();
}

bool TSearchDlg::MatchCase() const
{
    return CheckBox1->isChecked();
}

void TSearchDlg::SpeedButton1Click()
{
    Cancelled = true;
    done(QDialog::Rejected);
}

void TSearchDlg::SpeedButton2Click()
{
    Cancelled = false;
    done(QDialog::Accepted);
}

void TSearchDlg::reject()
{
    // Esc is the Cancel button; there is no close box to reject otherwise.
    SpeedButton1Click();
}

void TSearchDlg::closeEvent(QCloseEvent* Event)
{
    // Closing the window other than by Cancel counts as Search.
    Event->accept();
    if (isVisible())
        SpeedButton2Click();
}

} // namespace folio
