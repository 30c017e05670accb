// TReportParameters: finding each name in a definition and giving it its typed value.
#include "cli/reportparameters.h"

#include "cli/command.h"
#include "engine/report.h"
#include "expr/embeddedfunction.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "platform/sql/query.h"

#include <QMetaProperty>
#include <QSet>
#include <cmath>
#include <functional>
#include <limits>

namespace folio::cli {

namespace {

// The variables the report itself sets while it runs: a value given for them would be overwritten.
bool SetByTheRun(const QString& Upper)
{
    // Compared against upper-cased names only; callers pass the upper-cased form.
    return Upper == QLatin1String("PAGENUMBER") || Upper == QLatin1String("COLUMNNUMBER") ||
           Upper == QLatin1String("REPORTTITLE");
}

bool ValidName(const QString& Name)
{
    // The first character is a letter or '_', the rest letters, digits or '_'. QChar's tests also
    // accept non-ASCII letters.
    if (Name.isEmpty() || !(Name[0].isLetter() || Name[0] == QLatin1Char('_')))
        return false;
    for (QChar C : Name)
        if (!(C.isLetterOrNumber() || C == QLatin1Char('_')))
            return false;
    return true;
}

// Visits depth-first, parent before children. A child that is not a TComponent is skipped together
// with everything under it.
void ForEachComponent(TComponent* C, const std::function<void(TComponent*)>& Visit)
{
    Visit(C);
    for (QObject* O : C->children())
        if (auto* Child = qobject_cast<TComponent*>(O))
            ForEachComponent(Child, Visit);
}

// The names an expression text reads (upper-cased): its words outside quoted texts.
void CollectNames(const QString& Text, QSet<QString>& Names)
{
    // With "Total * 1.5 + 'abc' + rate" the result is {TOTAL, RATE}. Words of field and function
    // names are collected too, so the set can hold more than variables.
    for (qsizetype I = 0; I < Text.size();) {
        const QChar C = Text[I];
        if (C == QLatin1Char('\'')) {
            const qsizetype End = Text.indexOf(QLatin1Char('\''), I + 1);
            // A quote with no closing quote hides the rest of the text.
            I = End < 0 ? Text.size() : End + 1;
        } else if (C.isLetter() || C == QLatin1Char('_')) {
            qsizetype J = I;
            while (J < Text.size() && (Text[J].isLetterOrNumber() || Text[J] == QLatin1Char('_')))
                ++J;
            Names.insert(Text.mid(I, J - I).toUpper());
            I = J;
        } else if (C.isDigit()) {
            // Skips a whole numeric literal, letters and dots included, so "1E5" or "2.5" adds no
            // name.
            while (I < Text.size() && (Text[I].isLetterOrNumber() || Text[I] == QLatin1Char('.')))
                ++I;
        } else
            ++I;
    }
}

// What a value must be: the kinds an expression value has, and dates for query parameters that say so.
enum class TKind { Text, Integer, Float, Boolean, Date, Time, DateTime };

// Wording for usage errors. Text, and any kind without its own case, reads "a text".
QString KindText(TKind K)
{
    switch (K) {
    case TKind::Integer:
        return QStringLiteral("a whole number");
    case TKind::Float:
        return QStringLiteral("a number");
    case TKind::Boolean:
        return QStringLiteral("true or false");
    case TKind::Date:
        return QStringLiteral("a date (YYYY-MM-DD)");
    case TKind::Time:
        return QStringLiteral("a time (HH:MM:SS)");
    case TKind::DateTime:
        return QStringLiteral("a date and time (YYYY-MM-DDTHH:MM:SS)");
    case TKind::Text:
        break;
    }
    return QStringLiteral("a text");
}

// Returns false for field types not listed, leaving Kind untouched so the caller can try the next
// parameter.
bool KindOfField(TFieldType T, TKind& Kind)
{
    switch (T) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        Kind = TKind::Text;
        return true;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        Kind = TKind::Integer;
        return true;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        Kind = TKind::Float;
        return true;
    case ftBoolean:
        Kind = TKind::Boolean;
        return true;
    case ftDate:
        Kind = TKind::Date;
        return true;
    case ftTime:
        Kind = TKind::Time;
        return true;
    case ftDateTime:
        Kind = TKind::DateTime;
        return true;
    default:
        return false;
    }
}

// One value read by its kind.
struct TTyped
{
    TKind Kind = TKind::Text;
    QString Text;
    qint64 Integer = 0;
    double Float = 0;
    bool Boolean = false;
    QDateTime When;
};

// Parses Text as Kind, or raises EUsage with the name, the expected kind and the value as given.
TTyped ReadValue(const QString& Name, const QString& Text, TKind Kind)
{
    TTyped V;
    V.Kind = Kind;
    V.Text = Text;
    bool Ok = true;
    // Only the trimmed copy is parsed. V.Text keeps the value exactly as given, and Text values
    // are not trimmed.
    const QString T = Text.trimmed();
    switch (Kind) {
    case TKind::Text:
        break;
    case TKind::Integer:
        // Fails on "12.0" and on numbers beyond the 64-bit range.
        V.Integer = T.toLongLong(&Ok);
        break;
    case TKind::Float:
        V.Float = T.toDouble(&Ok);
        Ok = Ok && std::isfinite(V.Float);
        break;
    case TKind::Boolean: {
        const QString L = T.toLower();
        V.Boolean = L == QLatin1String("true") || L == QLatin1String("yes") || L == QLatin1String("1");
        // Case-insensitive: "Yes" gives true, "0" gives false, and anything else, such as "maybe",
        // is an error.
        Ok = V.Boolean || L == QLatin1String("false") || L == QLatin1String("no") || L == QLatin1String("0");
        break;
    }
    case TKind::Date:
        V.When = QDateTime(QDate::fromString(T, Qt::ISODate), QTime(0, 0));
        Ok = V.When.date().isValid();
        break;
    case TKind::Time:
        // The date is only a carrier for the time; SetParam and VariableValue never use it.
        V.When = QDateTime(QDate(2000, 1, 1), QTime::fromString(T, Qt::ISODate));
        Ok = V.When.time().isValid();
        break;
    case TKind::DateTime:
        V.When = QDateTime::fromString(T, Qt::ISODate);
        Ok = V.When.isValid();
        break;
    }
    if (!Ok)
        throw EUsage(QStringLiteral("parameter %1 wants %2, not '%3'").arg(Name, KindText(Kind), Text));
    return V;
}

void SetParam(TParam& P, const TTyped& V)
{
    switch (V.Kind) {
    case TKind::Text:
        P.SetAsString(V.Text);
        break;
    case TKind::Integer:
        P.SetAsInteger(V.Integer);
        break;
    case TKind::Float:
        P.SetAsFloat(V.Float);
        break;
    case TKind::Boolean:
        P.SetAsBoolean(V.Boolean);
        break;
    case TKind::Date:
        P.SetAsDate(V.When.date());
        break;
    case TKind::Time:
        P.SetAsTime(V.When.time());
        break;
    case TKind::DateTime:
        P.SetAsDateTime(V.When);
        break;
    }
}

// The value as a report variable holds it: dates as the text they were given in.
TQREvValue VariableValue(const QString& Name, const TTyped& V)
{
    switch (V.Kind) {
    case TKind::Integer:
        // Report variables hold 32-bit integers, so "3000000000" passes ReadValue but is refused
        // here.
        if (V.Integer < std::numeric_limits<qint32>::min() || V.Integer > std::numeric_limits<qint32>::max())
            throw EUsage(QStringLiteral("parameter %1 wants a whole number from %2 to %3, not '%4'")
                             .arg(Name)
                             .arg(std::numeric_limits<qint32>::min())
                             .arg(std::numeric_limits<qint32>::max())
                             .arg(V.Text));
        return TQREvValue::Integer(static_cast<qint32>(V.Integer));
    case TKind::Float:
        return TQREvValue::Float(V.Float);
    case TKind::Boolean:
        return TQREvValue::Boolean(V.Boolean);
    default:
        // Text, Date, Time and DateTime all become a string holding the value as given, limited to
        // QREvMaxStringLength characters.
        if (V.Text.size() > QREvMaxStringLength)
            throw EUsage(QStringLiteral("parameter %1: a report variable holds at most %2 characters, the "
                                        "value has %3")
                             .arg(Name)
                             .arg(QREvMaxStringLength)
                             .arg(V.Text.size()));
        return TQREvValue::String(V.Text);
    }
}

} // namespace

TReportParameters TReportParameters::FromWords(const QStringList& Words)
{
    TReportParameters P;
    for (const QString& W : Words) {
        const qsizetype Eq = W.indexOf(QLatin1Char('='));
        // The split is at the first '=': "A=B=C" gives name A and value "B=C", and "X=" gives an
        // empty value.
        const QString Name = Eq < 0 ? W : W.left(Eq);
        // A word with no '=' or with an empty name ("=5") is refused as a whole.
        if (Eq < 0 || !ValidName(Name))
            throw EUsage(QStringLiteral("--param wants NAME=VALUE with a name of letters, digits and _, not "
                                        "'%1'")
                             .arg(W));
        P.Add(Name, W.mid(Eq + 1));
    }
    return P;
}

void TReportParameters::Add(const QString& Name, const QString& Value)
{
    // The match ignores case. A repeated name keeps its first spelling and position and takes the
    // later value.
    for (auto& [N, V] : FItems)
        if (N.compare(Name, Qt::CaseInsensitive) == 0) {
            V = Value;
            return;
        }
    FItems.append({Name, Value});
}

void TReportParameters::ApplyTo(TComponent& Root, TQRCustomReport& Report) const
{
    // With nothing to apply, the component tree is not walked.
    if (FItems.isEmpty())
        return;
    QList<TQuery*> Queries;
    QSet<QString> Read; // names the report's expressions read
    ForEachComponent(&Root, [&](TComponent* C) {
        if (auto* Q = qobject_cast<TQuery*>(C))
            Queries.append(Q);
        const QMetaObject* M = C->metaObject();
        const int I = M->indexOfProperty("Expression");
        // Any component with a string property named Expression has that text scanned for the
        // names it reads.
        if (I >= 0 && M->property(I).metaType().id() == QMetaType::QString)
            CollectNames(M->property(I).read(C).toString(), Read);
    });
    // The expressions of the report's Functions entries count as read as well.
    TQREvEnvironment* Functions = Report.Functions();
    for (int I = 0; I < Functions->Count(); ++I)
        if (const TQREvEmbeddedFunction* F = Functions->Objects(I))
            CollectNames(F->Expression, Read);

    for (const auto& [Name, Text] : FItems) {
        const QString Upper = Name.toUpper();
        QList<TParam*> Params;
        for (TQuery* Q : std::as_const(Queries))
            if (TParam* P = Q->Params().FindParam(Name))
                Params.append(P);
        const int Entry = Functions->IndexOf(Upper);
        // A name counts as a report variable if Functions has an entry for it or if any scanned
        // expression reads it.
        const bool IsVariable = Entry >= 0 || Read.contains(Upper);
        // A run-set name is refused unless a query parameter takes it; in that case only the
        // parameters are set (see the last step).
        if (SetByTheRun(Upper) && Params.isEmpty())
            throw EUsage(
                QStringLiteral("parameter %1: the report sets %2 itself while it runs").arg(Name, Upper));
        if (Params.isEmpty() && !IsVariable) {
            QStringList Known;
            // Only for the error message: every query parameter and Functions entry, once each
            // regardless of case, without the run-set names.
            for (TQuery* Q : std::as_const(Queries))
                for (int I = 0; I < Q->ParamCount(); ++I)
                    if (!Known.contains(Q->Params().Items(I)->Name(), Qt::CaseInsensitive))
                        Known << Q->Params().Items(I)->Name();
            for (int I = 0; I < Functions->Count(); ++I)
                if (!SetByTheRun(Functions->Names(I)) &&
                    !Known.contains(Functions->Names(I), Qt::CaseInsensitive))
                    Known << Functions->Names(I);
            throw EUsage(QStringLiteral("unknown parameter %1: the definition has no query parameter :%1 and "
                                        "no report variable %1 (%2)")
                             .arg(Name, Known.isEmpty() ? QStringLiteral("it takes none")
                                                        : QStringLiteral("it takes ") +
                                                              Known.join(QStringLiteral(", "))));
        }
        // The declared type: a report variable's by the kind of its stored value, else a query
        // parameter's field type, else text.
        TKind Kind = TKind::Text;
        bool Declared = false;
        if (Entry >= 0 && !SetByTheRun(Upper)) {
            if (const TQREvEmbeddedFunction* F = Functions->Objects(Entry)) {
                TQREvaluator E;
                TQREvValue Stored;
                // The entry's expression is evaluated once, and the kind of its result gives the
                // type. For example, "0" yields an integer, so the value must be a whole number.
                E.ComputeOnce(F->Expression, Stored);
                switch (Stored.ValueKind) {
                case vkInteger:
                    Kind = TKind::Integer;
                    break;
                case vkFloat:
                    Kind = TKind::Float;
                    break;
                case vkBoolean:
                    Kind = TKind::Boolean;
                    break;
                case vkString:
                    Kind = TKind::Text;
                    break;
                // An entry whose expression gives an error is computed from other values rather
                // than stored, so it cannot take a given value.
                case vkError:
                    throw EUsage(
                        QStringLiteral("parameter %1: the report variable %2 is computed (%3), not a "
                                       "value that can be given")
                            .arg(Name, Upper, F->Expression));
                }
                Declared = true;
            }
        }
        // Without a variable type, the first matching parameter whose field type maps to a kind
        // decides, in query order. Otherwise the value stays text.
        if (!Declared)
            for (TParam* P : std::as_const(Params))
                if (KindOfField(P->DataType(), Kind))
                    break;
        // Parsing happens before anything is set, so a bad value leaves this name unapplied.
        // Earlier names have already been applied.
        const TTyped Value = ReadValue(Name, Text, Kind);
        for (TParam* P : std::as_const(Params))
            SetParam(*P, Value);
        // This also covers names read only by expressions with no Functions entry.
        if (IsVariable && !SetByTheRun(Upper))
            Report.SetVariableValue(Upper, VariableValue(Name, Value));
    }
}

} // namespace folio::cli
