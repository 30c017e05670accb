#pragma once
// The printed text of a data field or an expression value under a mask.

#include "expr/evvalue.h"
#include "platform/core/visibility.h"

#include <QString>
#include <QStringList>

namespace folio {

class TField;

// The text a data-field control prints for the field at its current record. An empty mask, or a string
// field, prints the display text; integer fields (TIntegerField, TSmallintField, TWordField) and float
// fields (TFloatField, TCurrencyField, TBCDField) go through FormatFloat; date and time fields through
// FormatDateTime. Any other field class prints its display text, mask or not. A null value prints empty
// with any mask.
FOLIO_EXPORT QString QRFieldPrintText(const TField& Field, const QString& Mask);

// True for the fields printed line by line from their text (memo and blob fields).
FOLIO_EXPORT bool QRFieldHoldsMemo(const TField& Field);

// The lines of a memo field's text, split at CR LF, CR or LF.
FOLIO_EXPORT QStringList QRMemoLines(const QString& Text);

// The text an expression control prints for a value: integers through FormatFloat, floats through
// FormatFloat, or through Format when the mask holds "%m" (money); strings and error messages as they
// are; booleans as "True" or "False".
FOLIO_EXPORT QString QRValuePrintText(const TQREvValue& Value, const QString& Mask);

} // namespace folio
