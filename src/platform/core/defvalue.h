#pragma once
// One value of a stored definition, as the definition text spells it.

#include "platform/core/visibility.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace folio {

// A property value of the definition text: number, string, identifier, set, list or binary data.
// Floats keep the full 80-bit extended precision.
struct FOLIO_EXPORT TDefValue
{
    enum TKind { vaNull, vaInteger, vaExtended, vaString, vaIdent, vaSet, vaList, vaBinary };

    TKind Kind = vaNull;
    qint64 Integer = 0;
    long double Extended = 0;
    QString Text;          // vaString: the text; vaIdent: the identifier (enumeration, boolean, reference)
    QStringList Set;       // vaSet: the member identifiers in written order
    QList<TDefValue> List; // vaList: the items
    QByteArray Binary;     // vaBinary

    static TDefValue FromInteger(qint64 V)
    {
        TDefValue R;
        R.Kind = vaInteger;
        R.Integer = V;
        return R;
    }
    static TDefValue FromExtended(long double V)
    {
        TDefValue R;
        R.Kind = vaExtended;
        R.Extended = V;
        return R;
    }
    static TDefValue FromString(const QString& V)
    {
        TDefValue R;
        R.Kind = vaString;
        R.Text = V;
        return R;
    }
    static TDefValue FromIdent(const QString& V)
    {
        TDefValue R;
        R.Kind = vaIdent;
        R.Text = V;
        return R;
    }
    static TDefValue FromSet(const QStringList& V)
    {
        TDefValue R;
        R.Kind = vaSet;
        R.Set = V;
        return R;
    }
    static TDefValue FromList(const QList<TDefValue>& V)
    {
        TDefValue R;
        R.Kind = vaList;
        R.List = V;
        return R;
    }

    // A number of either kind as an extended float (integers are widened).
    bool IsNumber() const { return Kind == vaInteger || Kind == vaExtended; }
    long double AsExtended() const
    {
        return Kind == vaInteger ? static_cast<long double>(Integer) : Extended;
    }
};

} // namespace folio
