#pragma once
// Writes a component tree as definition text.

#include "platform/core/component.h"
#include "platform/core/defvalue.h"
#include "platform/core/visibility.h"

#include <QString>

namespace folio {

// Writes a root component with everything it stores:
//   object Name: TClass
//     Property = value            published properties in declaration order (see TStoredProperty),
//     Nested.Property = value     nested persistent objects at their place, then their defined properties,
//     Defined = value             then the defined properties of TPersistent::DefineProperties,
//     object Child: TClass        then the stored components (TComponent::StoredComponents)
//     end
//   end
// indented two spaces per level. Strings keep printable ASCII in quotes and write every other character
// (quotes included) as #code; strings longer than 64 characters are split with '+' across lines. Floats
// are written with 18 decimals from their shortest exact digits (105.833333333333300000), so the text
// keeps every bit of an 80-bit extended value; values beyond that fixed form use an exponent.
// References name a component of the same root, or "Root.Name" for one of another root.
class FOLIO_EXPORT TWriter
{
public:
    QString Write(TComponent* Root);
    // Writes to a file; failures raise EPlatformError naming the file.
    static void WriteFile(const QString& FileName, TComponent* Root);

    // The spelling of one value at an indentation level (exposed for tests and the defined properties).
    static QString FormatValue(const TDefValue& Value, int Level);
    static QString FormatExtended(long double Value);

private:
    void WriteObject(TComponent* C, int Level);
    void WriteProperties(QObject* O, const QString& Prefix, int Level, int Depth);
    QString ReferenceName(TComponent* Target) const;

    QString FOut;
    TComponent* FRoot = nullptr;
};

} // namespace folio
