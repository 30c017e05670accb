/*
 * Stores parameter values, keeps a query's parameter list in step with the names found in its SQL,
 * and rewrites SQL text into positional placeholders. ParseSqlParams yields the prepared text and
 * the name of each occurrence, in order. Update turns that name list into one TParam per distinct
 * name and reuses existing parameters, so values set earlier survive a change of text. At bind
 * time BindValue converts each value to the Qt type that its DataType maps to.
 */
#include "platform/data/params.h"

#include "platform/core/errors.h"

namespace folio {

void TParam::SetValue(const QVariant& Value)
{
    FValue = Value;
    FBound = true;
}

void TParam::Clear()
{
    FValue = QVariant();
    // This still marks the parameter bound, so a cleared parameter is bound as null rather than
    // counted as never given.
    FBound = true;
}

void TParam::Set(const QVariant& Value, TFieldType Type)
{
    FValue = Value;
    FBound = true;
    // Only the first typed setter fixes the type. For example, SetAsInteger followed by SetAsFloat
    // keeps ftInteger, and the float is converted to qlonglong at bind time.
    if (FDataType == ftUnknown)
        FDataType = Type;
}

QVariant TParam::BindValue() const
{
    // Each group of field types maps to one Qt type: every integer width goes to qlonglong, and
    // float, money and fixed-point all go to double.
    QMetaType Target;
    switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
        Target = QMetaType::fromType<QString>();
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        Target = QMetaType::fromType<qlonglong>();
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        Target = QMetaType::fromType<double>();
        break;
    case ftBoolean:
        Target = QMetaType::fromType<bool>();
        break;
    case ftDate:
        Target = QMetaType::fromType<QDate>();
        break;
    case ftTime:
        Target = QMetaType::fromType<QTime>();
        break;
    case ftDateTime:
        Target = QMetaType::fromType<QDateTime>();
        break;
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        Target = QMetaType::fromType<QByteArray>();
        break;
    // Types outside these groups pass the stored value through unconverted, nulls included.
    default:
        return FValue;
    }
    // A null yields a null QVariant of the target type, so the statement still receives a typed
    // value.
    if (IsNull())
        return QVariant(Target);
    QVariant V = FValue;
    // Conversion is skipped when the value already has the type. A failed conversion, such as text
    // 'abc' to qlonglong, raises an error that names the parameter.
    if (V.metaType() != Target && !V.convert(Target))
        throw EPlatformError(QString(),
                             QStringLiteral("parameter %1: '%2' cannot be used as %3")
                                 .arg(FName, FValue.toString(), QString::fromLatin1(Target.name())));
    return V;
}

TParam* TParams::Items(int Index) const
{
    // An out-of-range index yields null instead of throwing.
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

TParam* TParams::FindParam(const QString& Name) const
{
    for (const auto& P : FItems)
        if (P->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return P.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& Name) const
{
    TParam* P = FindParam(Name);
    if (!P)
        throw EPlatformError(QString(), QStringLiteral("Parameter '%1' not found").arg(Name));
    return P;
}

// Builds a fresh list in the order of Names and drops repeated names case-insensitively, so ':a'
// twice gives one parameter. An existing parameter with a matching name is moved over with its
// type, value and original spelling. Moved-from slots become null, which is why P is checked.
// Parameters that are not named are destroyed when FItems is replaced.
void TParams::Update(const QStringList& Names)
{
    std::vector<std::unique_ptr<TParam>> Next;
    for (const QString& N : Names) {
        bool Seen = false;
        for (const auto& P : Next)
            Seen = Seen || P->Name().compare(N, Qt::CaseInsensitive) == 0;
        if (Seen)
            continue;
        std::unique_ptr<TParam> Item;
        for (auto& P : FItems)
            if (P && P->Name().compare(N, Qt::CaseInsensitive) == 0) {
                Item = std::move(P);
                break;
            }
        if (!Item)
            Item = std::make_unique<TParam>(N);
        Next.push_back(std::move(Item));
    }
    FItems = std::move(Next);
}

void ParseSqlParams(const QString& Sql, QString& Prepared, QStringList& Occurrences)
{
    Prepared.clear();
    Occurrences.clear();
    const qsizetype N = Sql.size();
    auto IsNameStart = [](QChar C) { return C.isLetter() || C == QLatin1Char('_'); };
    auto IsNameChar = [](QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); };
    qsizetype I = 0;
    while (I < N) {
        const QChar C = Sql[I];
        // Quoted text and quoted names: copied as they are, doubled quotes included.
        if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            // Scans to the matching quote and skips doubled quotes. An unclosed quote runs to the
            // end of the text, and the clamp below keeps J within the text.
            qsizetype J = I + 1;
            while (J < N) {
                if (Sql[J] == C) {
                    if (J + 1 < N && Sql[J + 1] == C) {
                        J += 2;
                        continue;
                    }
                    break;
                }
                ++J;
            }
            J = qMin(J + 1, N);
            Prepared += Sql.mid(I, J - I);
            I = J;
            continue;
        }
        // A -- comment is copied up to its newline but not including it, so a ':x' inside the
        // comment stays as text.
        if (C == QLatin1Char('-') && I + 1 < N && Sql[I + 1] == QLatin1Char('-')) {
            qsizetype J = Sql.indexOf(QLatin1Char('\n'), I);
            J = J < 0 ? N : J;
            Prepared += Sql.mid(I, J - I);
            I = J;
            continue;
        }
        if (C == QLatin1Char('/') && I + 1 < N && Sql[I + 1] == QLatin1Char('*')) {
            // An unterminated block comment runs to the end of the text.
            qsizetype J = Sql.indexOf(QLatin1String("*/"), I + 2);
            J = J < 0 ? N : J + 2;
            Prepared += Sql.mid(I, J - I);
            I = J;
            continue;
        }
        if (C == QLatin1Char(':')) {
            if (I + 1 < N && Sql[I + 1] == QLatin1Char(':')) { // a cast ("x::int")
                Prepared += QLatin1String("::");
                I += 2;
                continue;
            }
            // A name must start with a letter or underscore, so ':1' and ': x' are copied as
            // typed. For example, 'a = :Id and b = :id' becomes 'a = ? and b = ?' with Occurrences
            // Id, id.
            if (I + 1 < N && IsNameStart(Sql[I + 1])) {
                qsizetype J = I + 2;
                while (J < N && IsNameChar(Sql[J]))
                    ++J;
                Occurrences.append(Sql.mid(I + 1, J - I - 1));
                Prepared += QLatin1Char('?');
                I = J;
                continue;
            }
        }
        // Everything else, a lone colon included, is copied one character at a time.
        Prepared += C;
        ++I;
    }
}

} // namespace folio
