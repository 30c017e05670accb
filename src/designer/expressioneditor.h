#pragma once
// TExpressionEditor: writes a report expression from functions and fields, checked as it is typed.

#include "expr/evaluator.h"
#include "platform/core/visibility.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace folio {

// The result of checking an expression: empty Message when it compiles and computes.
struct FOLIO_EXPORT TExpressionCheck
{
    QString Message;
    int Position = -1; // where in the text the fault is (-1: not known)

    // Compiles Expression (fields looked up in DataSets, names in Local before the global environment) and,
    // with Compute, computes it once (type faults show only then).
    static TExpressionCheck Check(const QString& Expression, TQRDataSetList* DataSets = nullptr,
                                  TQREvEnvironment* Local = nullptr, bool Compute = true);
};

// A dialog with the expression text, the function library (as "folio functions" lists it), the fields of
// the definition's datasets and a line that checks the text at every change and points at the fault.
class FOLIO_EXPORT TExpressionEditor : public QDialog
{
    Q_OBJECT
public:
    TExpressionEditor(const QString& Title, const QString& Expression, const QStringList& Fields,
                      TQRDataSetList* DataSets, QWidget* Parent = nullptr);

    QString Expression() const;
    void SetExpression(const QString& Text);
    // The check line as shown ("OK" or the fault with its position).
    QString CheckText() const;
    QListWidget* Functions() const { return FFunctions; }
    QListWidget* Fields() const { return FFields; }

private:
    void Recheck();
    void Insert(const QString& Text);

    QPlainTextEdit* FText;
    QListWidget* FFunctions;
    QListWidget* FFields;
    QLabel* FCheck;
    TQRDataSetList* FDataSets;
};

} // namespace folio
