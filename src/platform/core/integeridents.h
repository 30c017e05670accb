#pragma once
// Integer properties that the definition text spells as identifiers where a name exists.

#include "platform/core/visibility.h"
#include <QString>
#include <functional>

namespace folio {

// A two-way map between integer values and their names (colours: clWhite; charsets: DEFAULT_CHARSET).
// A value without a name is written as a plain integer.
struct FOLIO_EXPORT TIntegerIdents
{
    std::function<bool(qint64 Value, QString& Ident)> ToIdent;
    std::function<bool(const QString& Ident, qint64& Value)> FromIdent;
};

// Registers a map under a name that classes refer to with Q_CLASSINFO("idents:<Property>", "<MapName>").
FOLIO_EXPORT void RegisterIntegerIdents(const QString& MapName, TIntegerIdents Map);
// The map of that name, or null.
FOLIO_EXPORT const TIntegerIdents* FindIntegerIdents(const QString& MapName);

} // namespace folio
