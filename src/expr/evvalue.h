#pragma once
// The typed value of an expression and the resource texts of the evaluator.

#include "platform/core/visibility.h"
#include <QString>
#include <QtGlobal>

namespace folio {

// Which field of a TQREvValue holds the value; the order is stored vocabulary (TYPEOF names them).
enum TQREvValueKind : quint8 { vkInteger, vkFloat, vkString, vkBoolean, vkError };

// The longest text a value carries: every string entering a value is cut to this many characters.
constexpr int QREvMaxStringLength = 255;

// Cuts a text to QREvMaxStringLength characters without splitting a surrogate pair. Texts that fit are
// returned shared, so the common case copies nothing.
FOLIO_EXPORT QString QREvCutText(const QString& Text);
FOLIO_EXPORT QString QREvCutText(QString&& Text);

// One computed value. A plain record copied by value; numeric values never touch the heap because the
// text field stays a null QString for them.
struct FOLIO_EXPORT TQREvValue
{
    TQREvValueKind ValueKind = vkInteger;
    qint32 IntValue = 0;
    double FloatValue = 0;
    QString StrValue; // the string of vkString, the message of vkError
    bool BoolValue = false;

    static TQREvValue Integer(qint32 V)
    {
        TQREvValue R;
        R.IntValue = V;
        return R;
    }
    static TQREvValue Float(double V)
    {
        TQREvValue R;
        R.ValueKind = vkFloat;
        R.FloatValue = V;
        return R;
    }
    static TQREvValue Boolean(bool V)
    {
        TQREvValue R;
        R.ValueKind = vkBoolean;
        R.BoolValue = V;
        return R;
    }
    // The text is cut to 255 characters.
    static TQREvValue String(const QString& V)
    {
        TQREvValue R;
        R.ValueKind = vkString;
        R.StrValue = QREvCutText(V);
        return R;
    }
    static TQREvValue Error(const QString& Message = QString())
    {
        TQREvValue R;
        R.ValueKind = vkError;
        R.StrValue = QREvCutText(Message);
        return R;
    }

    bool IsError() const { return ValueKind == vkError; }
    bool IsNumeric() const { return ValueKind == vkInteger || ValueKind == vkFloat; }
    // An integer or float as a double (other kinds give 0).
    double AsDouble() const
    {
        return ValueKind == vkInteger ? static_cast<double>(IntValue)
               : ValueKind == vkFloat ? FloatValue
                                      : 0.0;
    }
};

// The name TYPEOF gives a kind: "INTEGER", "FLOAT", "STRING", "BOOLEAN", "ERROR".
FOLIO_EXPORT QString QREvKindName(TQREvValueKind Kind);

// A heap holder of one value: what a function element collects its arguments into.
struct FOLIO_EXPORT TQREvResultClass
{
    TQREvValue EvResult;
};

// The evaluator's and the function library's resource texts.
namespace QRText {
inline const char* const EvaluatorNotPrepared = "Evaluator not prepared";
inline const char* const ErrorInExpression = "Error in expression : %1";
inline const char* const Missing = "Missing %1";
inline const char* const InvalidNot = "Invalid use of NOT";
inline const char* const IllegalNumeric = "Illegal character in numeric contant \"%1\"";
inline const char* const UnknownFunction = "Unknown function : %1";
inline const char* const FieldUnknownType = "Field %1 is of unknown type";
inline const char* const OperatorIncompatible = "Operator %1 is not compatible with %2 expressions";
inline const char* const CannotOperate = "Cannot %1 %2 expressions";
inline const char* const DivideByZero = "Cannot divide by 0";
inline const char* const RecursiveCalls = "Recursive calls not allowed";
inline const char* const TooManyArguments = "Too many arguments";
inline const char* const WrongArguments = "Wrong arguments for %1";
inline const char* const InvalidSqrt = "Invalid argument to SQRT function";
inline const char* const DivisionByZero = "Division by Zero";
inline const char* const ConversionError = "Conversion error";
inline const char* const MissingArgument = "Missing argument for %1";
inline const char* const InvalidFormat = "Invalid format or value specified";
// Our own: an expression nested deeper than the evaluator follows (parentheses, terms, entries).
inline const char* const TooComplex = "Expression too complex";
// Our own: a float result beyond the double range, or not a number at all.
inline const char* const FloatOverflow = "Floating point overflow";
inline const char* const FloatInvalid = "Invalid floating point operation";
} // namespace QRText

// A resource text with its placeholders filled.
inline QString QRMessage(const char* Text)
{
    return QString::fromLatin1(Text);
}
inline QString QRMessage(const char* Text, const QString& A)
{
    return QString::fromLatin1(Text).arg(A);
}
inline QString QRMessage(const char* Text, const QString& A, const QString& B)
{
    return QString::fromLatin1(Text).arg(A, B);
}

} // namespace folio

namespace folio {

// A computed float as a value: an error value naming the fault when it overflowed (infinite) or is not a
// number, so that neither reaches a report as "INF" or "NAN".
FOLIO_EXPORT TQREvValue QREvFloatResult(double V);

// The text of a value that is not an error: integer digits, the shortest float text (up to 15
// significant digits, the locale's decimal separator), the string, "True" or "False". An error value
// gives its message.
FOLIO_EXPORT QString QREvValueText(const TQREvValue& Value);

} // namespace folio
