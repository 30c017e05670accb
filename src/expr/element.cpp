/*
 * Computes the elements of a compiled expression queue. Each element's Produce reads its own
 * operands from the queue through QREvProduceNext, so an operator pulls its left and then its
 * right operand recursively from the elements that follow it. QREvApplyOperator picks a helper by
 * the operands' kinds: an error operand is passed on, an integer mixed with a float goes to float
 * arithmetic, other mixed kinds are handled as text, and equal kinds go to their own helper. A
 * function computes its arguments up to an argument-end marker, takes an aggregation step when the
 * queue accumulates, and then computes its value.
 */
#include "expr/element.h"

#include "expr/embeddedfunction.h"
#include "platform/data/dataset.h"

namespace folio {

void QREvProduceNext(TQRFiFo& Queue, TQREvValue& Value)
{
    TQREvElement* E = Queue.Next();
    // The compiler always writes whole operands; a queue that ends early would be our own fault, and
    // must not read past the end.
    if (!E || E->Tag == TQREvElement::TTag::ArgumentEnd) {
        Value = TQREvValue::Error(QRMessage(QRText::ErrorInExpression, QString()));
        return;
    }
    E->Produce(Queue, Value);
}

QString QREvOperatorText(TQREvOperation Operation)
{
    // Indexed by the operation's value, so this order must match TQREvOperation, where OR comes
    // between "-" and "*"; for example ocOr, value 8, gives "OR".
    static const char* const Texts[] = {"<", "<=", ">", ">=", "=", "<>", "+", "-", "OR", "*", "/", "AND"};
    return QString::fromLatin1(Texts[Operation]);
}

namespace {

TQREvValue Incompatible(TQREvOperation Operation, const char* KindText)
{
    return TQREvValue::Error(
        QRMessage(QRText::OperatorIncompatible, QREvOperatorText(Operation), QString::fromLatin1(KindText)));
}

TQREvValue Cannot(TQREvOperation Operation, const char* KindText)
{
    // Any operation other than add, subtract or multiply is named "divide"; the callers pass only
    // arithmetic operations here.
    const char* Verb = Operation == ocAdd        ? "add"
                       : Operation == ocSubtract ? "subtract"
                       : Operation == ocMultiply ? "multiply"
                                                 : "divide";
    return TQREvValue::Error(
        QRMessage(QRText::CannotOperate, QString::fromLatin1(Verb), QString::fromLatin1(KindText)));
}

template <class T> bool CompareBy(TQREvOperation Operation, const T& L, const T& R)
{
    switch (Operation) {
    case ocLT:
        return L < R;
    case ocLE:
        return L <= R;
    case ocGT:
        return L > R;
    case ocGE:
        return L >= R;
    case ocEQ:
        return L == R;
    default:
        // Not-equal is the fallback, so this must be called only when IsComparison holds.
        return L != R;
    }
}

bool IsComparison(TQREvOperation Operation)
{
    // Relies on the six comparisons coming first in the enum, ocLT through ocNE.
    return Operation <= ocNE;
}

void ApplyInteger(TQREvOperation Operation, qint32 L, qint32 R, TQREvValue& Result)
{
    if (IsComparison(Operation)) {
        Result = TQREvValue::Boolean(CompareBy(Operation, L, R));
        return;
    }
    // Integer arithmetic wraps at 32 bits, done unsigned so that overflow is defined.
    const quint32 UL = static_cast<quint32>(L), UR = static_cast<quint32>(R);
    switch (Operation) {
    case ocAdd:
        // For example, 2147483647 + 1 gives bit pattern 0x80000000, which reads back as
        // -2147483648.
        Result = TQREvValue::Integer(static_cast<qint32>(UL + UR));
        break;
    case ocSubtract:
        Result = TQREvValue::Integer(static_cast<qint32>(UL - UR));
        break;
    case ocMultiply:
        Result = TQREvValue::Integer(static_cast<qint32>(UL * UR));
        break;
    // Integer division yields a float (7 / 2 is 3.5), which also avoids the trap of dividing the
    // lowest integer by -1; a zero divisor gives an error value.
    case ocDivide:
        if (R == 0)
            Result = TQREvValue::Error(QRMessage(QRText::DivideByZero));
        else
            Result = TQREvValue::Float(static_cast<double>(L) / static_cast<double>(R));
        break;
    case ocOr:
        // OR and AND on integers are bitwise: 6 OR 3 is 7, and 6 AND 3 is 2.
        Result = TQREvValue::Integer(L | R);
        break;
    default: // ocAnd
        Result = TQREvValue::Integer(L & R);
        break;
    }
}

void ApplyFloat(TQREvOperation Operation, double L, double R, TQREvValue& Result)
{
    if (IsComparison(Operation)) {
        Result = TQREvValue::Boolean(CompareBy(Operation, L, R));
        return;
    }
    switch (Operation) {
    case ocAdd:
        Result = QREvFloatResult(L + R);
        break;
    case ocSubtract:
        Result = QREvFloatResult(L - R);
        break;
    case ocMultiply:
        Result = QREvFloatResult(L * R);
        break;
    case ocDivide:
        // -0.0 compares equal to 0.0, so it is also treated as a zero divisor.
        if (R == 0.0)
            Result = TQREvValue::Error(QRMessage(QRText::DivideByZero));
        else
            Result = QREvFloatResult(L / R);
        break;
    default: // ocOr, ocAnd
        // Mixed integer and float operands also arrive here, so OR and AND are refused for them as
        // well.
        Result = Incompatible(Operation, "numeric");
        break;
    }
}

void ApplyString(TQREvOperation Operation, const QString& L, const QString& R, TQREvValue& Result)
{
    if (IsComparison(Operation)) {
        // Ordinal and case-sensitive; a proper prefix is smaller.
        const int C = QStringView(L).compare(QStringView(R), Qt::CaseSensitive);
        Result = TQREvValue::Boolean(CompareBy(Operation, C, 0));
        return;
    }
    switch (Operation) {
    case ocAdd:
        // A sum within QREvMaxStringLength is stored directly. Only a longer one goes through
        // TQREvValue::String.
        if (L.size() + R.size() <= QREvMaxStringLength) {
            Result = TQREvValue();
            Result.ValueKind = vkString;
            Result.StrValue = L + R;
        } else {
            Result = TQREvValue::String(L + R);
        }
        break;
    case ocOr:
    case ocAnd:
        Result = Incompatible(Operation, "string");
        break;
    default:
        Result = Cannot(Operation, "string");
        break;
    }
}

// Only = and <> compare booleans; ordering comparisons are refused, and arithmetic cannot be
// applied.
void ApplyBoolean(TQREvOperation Operation, bool L, bool R, TQREvValue& Result)
{
    switch (Operation) {
    case ocEQ:
        Result = TQREvValue::Boolean(L == R);
        break;
    case ocNE:
        Result = TQREvValue::Boolean(L != R);
        break;
    case ocLT:
    case ocLE:
    case ocGT:
    case ocGE:
        Result = Incompatible(Operation, "boolean");
        break;
    case ocOr:
        Result = TQREvValue::Boolean(L || R);
        break;
    case ocAnd:
        Result = TQREvValue::Boolean(L && R);
        break;
    default:
        Result = Cannot(Operation, "boolean");
        break;
    }
}

} // namespace

void QREvApplyOperator(TQREvOperation Operation, const TQREvValue& Left, const TQREvValue& Right,
                       TQREvValue& Result)
{
    // Checking Left first means that when both operands are errors, the left one's message is the
    // one passed on.
    if (Left.IsError()) {
        Result = Left;
        return;
    }
    if (Right.IsError()) {
        Result = Right;
        return;
    }
    if (Left.ValueKind != Right.ValueKind) {
        // For example, 1 + 2.5 computes as floats to 3.5. Any other mix, such as a number with a
        // string, is compared or concatenated as the two values' cut texts.
        if (Left.IsNumeric() && Right.IsNumeric()) {
            ApplyFloat(Operation, Left.AsDouble(), Right.AsDouble(), Result);
        } else {
            ApplyString(Operation, QREvCutText(QREvValueText(Left)), QREvCutText(QREvValueText(Right)),
                        Result);
        }
        return;
    }
    switch (Left.ValueKind) {
    case vkInteger:
        ApplyInteger(Operation, Left.IntValue, Right.IntValue, Result);
        break;
    case vkFloat:
        ApplyFloat(Operation, Left.FloatValue, Right.FloatValue, Result);
        break;
    case vkString:
        ApplyString(Operation, Left.StrValue, Right.StrValue, Result);
        break;
    case vkBoolean:
        ApplyBoolean(Operation, Left.BoolValue, Right.BoolValue, Result);
        break;
    // Unreachable in practice, because error operands have already returned above.
    case vkError:
        break;
    }
}

void TQREvElementOperator::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    TQREvValue Left, Right;
    // The left operand's elements come first in the queue, so it must be produced first; swapping
    // these calls would swap the operands.
    QREvProduceNext(Queue, Left);
    QREvProduceNext(Queue, Right);
    QREvApplyOperator(Operation, Left, Right, Value);
}

void TQREvElementNot::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    TQREvValue Operand;
    QREvProduceNext(Queue, Operand);
    // Any other kind, including an error operand, yields InvalidNot, which replaces the operand's
    // own message.
    if (Operand.ValueKind == vkBoolean)
        Value = TQREvValue::Boolean(!Operand.BoolValue);
    else
        Value = TQREvValue::Error(QRMessage(QRText::InvalidNot));
}

TQREvElementString::TQREvElementString(const QString& ALiteral)
    : TQREvElement(TTag::String), FLiteral(QREvCutText(ALiteral))
{
}

void TQREvElementString::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    // Only the kind and the text are set; Value's other members are left as they were.
    Value.ValueKind = vkString;
    Value.StrValue = FLiteral;
}

void TQREvElementString::SetLiteral(const QString& Value)
{
    FLiteral = QREvCutText(Value);
}

TQREvElementDataField::TQREvElementDataField(TDataSet* ADataSet, int AFieldIndex, TField* AField)
    : DataSet(ADataSet), FieldIndex(AFieldIndex), Field(AField),
      FFieldName(AField ? AField->FieldName() : QString())
{
}

void TQREvElementDataField::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    // Fetched by position at every computation: automatically built field objects are recreated when
    // their dataset reopens, and a persistent field is the same object at the same position anyway.
    TField* F = nullptr;
    // An index that is no longer within the dataset's fields gives the error below, using the name
    // captured when the element was built.
    if (DataSet && FieldIndex >= 0 && FieldIndex < DataSet->FieldCount())
        F = DataSet->Fields(FieldIndex);
    if (!F) {
        Value = TQREvValue::Error(QRMessage(QRText::FieldUnknownType, FFieldName));
        return;
    }
    switch (F->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        Value = TQREvValue::String(F->AsString());
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        // Whatever AsInteger returns is narrowed to 32 bits.
        Value = TQREvValue::Integer(static_cast<qint32>(F->AsInteger()));
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        Value = QREvFloatResult(F->AsFloat());
        break;
    case ftBoolean:
        Value = TQREvValue::Boolean(F->AsBoolean());
        break;
    // Dates and times reach expressions as their field text.
    case ftDate:
    case ftTime:
    case ftDateTime:
        Value = TQREvValue::String(F->AsString());
        break;
    default:
        Value = TQREvValue::Error(QRMessage(QRText::FieldUnknownType, F->FieldName()));
        break;
    }
}

void TQREvElementFunction::CollectArguments(TQRFiFo& Queue)
{
    Arguments.clear();
    for (;;) {
        TQREvElement* E = Queue.Next();
        // The argument end is consumed here. This is why QREvProduceNext treats meeting one as an
        // operand missing.
        if (!E || E->Tag == TTag::ArgumentEnd)
            break;
        TQREvResultClass Holder;
        // Each argument may itself read further elements from the queue, such as a nested
        // function's own arguments.
        E->Produce(Queue, Holder.EvResult);
        Arguments.push_back(std::move(Holder));
    }
}

void TQREvElementFunction::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    CollectArguments(Queue);
    // The aggregation step sees the same collected arguments that ComputeResult then uses.
    if (Queue.Accumulating)
        AccumulateStep();
    ComputeResult(Value);
    // Emptied after every computation, so a later ArgumentAt finds no arguments and leaves its
    // value untouched.
    Arguments.clear();
}

void TQREvElementFunction::ArgumentAt(int Index, TQREvValue& Value) const
{
    if (Index >= 0 && Index < ArgumentCount())
        Value = Argument(Index);
}

void TQREvElementError::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    Value.ValueKind = vkError;
    Value.StrValue = ErrorText;
}

void TQREvElementWrapper::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    // Locked at each computation, so an entry that has been removed gives an unknown-function
    // error rather than a dangling call.
    if (const std::shared_ptr<TQREvEmbeddedFunction> T = Target.lock())
        T->Produce(Queue, Value);
    else
        Value = TQREvValue::Error(QRMessage(QRText::UnknownFunction, QString()));
}

} // namespace folio
