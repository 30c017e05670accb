#pragma once
// TReportParameters: the values "--param NAME=VALUE" (or a batch job's "params") give one build.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace folio {
class TComponent;
class TQRCustomReport;
} // namespace folio

namespace folio::cli {

// Named values for a definition's query parameters (":CUSTOMER" in its SQL) and for the report variables
// its expressions read (an entry of the report's Functions, or a name no field or function answers). Each
// value is typed by what the definition declares: a report variable by the kind of its stored value (an
// entry "0" takes whole numbers), a query parameter by its field type when it has one; otherwise it is
// text. Values are bound as parameters, never pasted into SQL or expression text.
class TReportParameters
{
public:
    // "NAME=VALUE" words, as the command line gives them; a word without a name raises EUsage.
    static TReportParameters FromWords(const QStringList& Words);

    // A later value of the same name (any case) replaces the earlier one.
    void Add(const QString& Name, const QString& Value);
    bool IsEmpty() const { return FItems.isEmpty(); }
    const QList<QPair<QString, QString>>& Items() const { return FItems; }

    // Gives the values to the loaded definition before its build. Raises EUsage naming the parameter for
    // a name the definition does not use or a value its declared type does not take.
    void ApplyTo(TComponent& Root, TQRCustomReport& Report) const;

private:
    QList<QPair<QString, QString>> FItems;
};

} // namespace folio::cli
