// The expression editor with its live check.
#include "designer/expressioneditor.h"

#include "expr/library.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>

namespace folio {

// A fresh evaluator compiles the text, optionally against the data sets and a local environment.
// With Compute, it also evaluates, turning an error value or a thrown exception into the message.
// The evaluator is discarded before any position is worked out. An empty message means the
// expression passed.
TExpressionCheck TExpressionCheck::Check(const QString& Expression, TQRDataSetList* DataSets,
                                         TQREvEnvironment* Local, bool Compute)
{
    TExpressionCheck Result;
    TQREvaluator E;
    if (DataSets)
        E.SetSourceDataSets(DataSets);
    if (Local)
        E.SetLocalEnvironment(Local);
    E.Compile(Expression);
    Result.Message = E.CompileError();
    if (Result.Message.isEmpty() && Compute) {
        try {
            const TQREvValue V = E.Compute();
            if (V.IsError())
                Result.Message = QREvValueText(V);
        } catch (const std::exception& X) {
            Result.Message = QString::fromStdString(X.what());
        }
    }
    E.Discard();
    if (Result.Message.isEmpty())
        return Result;
    // Where the fault is: the text the message quotes ("Unknown function : FOO", "... contant \"1x\""), the
    // end for a missing closing mark, else the start.
    static const QRegularExpression Quoted(QStringLiteral("(?:: (.+)$)|(?:\"([^\"]+)\")"));
    const QRegularExpressionMatch M = Quoted.match(Result.Message);
    const QString Fragment =
        M.hasMatch() ? (M.captured(1).isEmpty() ? M.captured(2) : M.captured(1)).trimmed() : QString();
    // Only the first occurrence counts. A fragment absent from the text falls through to the
    // "Missing" check, which points past the last character, or else to 0.
    if (!Fragment.isEmpty() && Expression.contains(Fragment, Qt::CaseInsensitive))
        Result.Position = static_cast<int>(Expression.indexOf(Fragment, 0, Qt::CaseInsensitive));
    else if (Result.Message.startsWith(QStringLiteral("Missing")))
        Result.Position = static_cast<int>(Expression.size());
    else
        Result.Position = 0;
    return Result;
}

TExpressionEditor::TExpressionEditor(const QString& Title, const QString& Expression,
                                     const QStringList& Fields, TQRDataSetList* DataSets, QWidget* Parent)
    : QDialog(Parent), FText(new QPlainTextEdit(this)), FFunctions(new QListWidget(this)),
      FFields(new QListWidget(this)), FCheck(new QLabel(this)), FDataSets(DataSets)
{
    setWindowTitle(tr("Expression: %1").arg(Title));
    FText->setPlainText(Expression);
    FText->setTabChangesFocus(true);
    FText->setMaximumHeight(90);
    // Each function inserts its name up to the opening parenthesis followed by "()". A prototype
    // "F(X, Y)" inserts "F()", and its sentence shows as the tooltip.
    const TQRFunctionLibrary& L = BuiltinFunctions();
    for (int I = 0; I < L.Count(); ++I) {
        const TQRLibraryEntry* E = L.EntryAt(I);
        auto* Item = new QListWidgetItem(E->Prototype(), FFunctions);
        Item->setToolTip(E->Sentence());
        Item->setData(Qt::UserRole, E->Prototype().section(QLatin1Char('('), 0, 0) + QStringLiteral("()"));
    }
    for (const QString& F : Fields) {
        auto* Item = new QListWidgetItem(F, FFields);
        // A field inserts only the part after its last dot, so "Orders.Total" inserts "Total".
        Item->setData(Qt::UserRole, F.section(QLatin1Char('.'), -1));
    }
    connect(FFunctions, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* I) { Insert(I->data(Qt::UserRole).toString()); });
    connect(FFields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* I) { Insert(I->data(Qt::UserRole).toString()); });
    // The check runs on every edit, so the label and underline follow each keystroke.
    connect(FText, &QPlainTextEdit::textChanged, this, &TExpressionEditor::Recheck);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Grid = new QGridLayout(this);
    Grid->addWidget(new QLabel(tr("&Expression:"), this), 0, 0, 1, 2);
    Grid->addWidget(FText, 1, 0, 1, 2);
    Grid->addWidget(FCheck, 2, 0, 1, 2);
    Grid->addWidget(new QLabel(tr("&Functions (double-click to insert):"), this), 3, 0);
    Grid->addWidget(new QLabel(tr("F&ields:"), this), 3, 1);
    Grid->addWidget(FFunctions, 4, 0);
    Grid->addWidget(FFields, 4, 1);
    Grid->addWidget(Buttons, 5, 0, 1, 2);
    FCheck->setWordWrap(true);
    resize(620, 440);
    // An initial check makes the label reflect the expression the dialog opened with.
    Recheck();
}

QString TExpressionEditor::Expression() const
{
    return FText->toPlainText();
}

void TExpressionEditor::SetExpression(const QString& Text)
{
    FText->setPlainText(Text);
}

QString TExpressionEditor::CheckText() const
{
    return FCheck->text();
}

void TExpressionEditor::Insert(const QString& Text)
{
    // The text goes in at the cursor, replacing any selection. Focus returns so typing continues
    // there.
    FText->insertPlainText(Text);
    FText->setFocus();
}

void TExpressionEditor::Recheck()
{
    const QString Text = FText->toPlainText();
    const TExpressionCheck C = TExpressionCheck::Check(Text, FDataSets);
    QList<QTextEdit::ExtraSelection> Marks;
    if (C.Message.isEmpty()) {
        FCheck->setText(tr("OK"));
        FCheck->setStyleSheet(QStringLiteral("color: darkgreen"));
    } else {
        // The position is shown from 1, so index 4 reads "at character 5".
        FCheck->setText(tr("%1 (at character %2)").arg(C.Message).arg(C.Position + 1));
        FCheck->setStyleSheet(QStringLiteral("color: darkred"));
        // The fault is underlined in the text itself.
        QTextEdit::ExtraSelection Mark;
        Mark.cursor = QTextCursor(FText->document());
        // The mark is clamped to the text's end. It spans one character, or zero characters when
        // the position lies past the last one.
        Mark.cursor.setPosition(std::min<int>(C.Position, Text.size()));
        Mark.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor,
                                 C.Position < Text.size() ? 1 : 0);
        Mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        Mark.format.setUnderlineColor(Qt::red);
        Mark.format.setBackground(QColor(255, 220, 220));
        Marks << Mark;
    }
    // An empty list removes any earlier underline once the text checks as OK.
    FText->setExtraSelections(Marks);
}

} // namespace folio
