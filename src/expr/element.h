#pragma once
// The elements a compiled expression is made of: operators, constants, literals, data fields, functions.

#include "expr/evvalue.h"
#include "expr/fifo.h"
#include "platform/core/visibility.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

namespace folio {

class TDataSet;
class TField;
class TQREvEmbeddedFunction;

// Gives an element class its virtual constructor (the class reference the function library keeps).
#define QREV_ELEMENT_CLASS(T)                                                                                \
public:                                                                                                      \
    TQREvElement* CreateInstance() const override                                                            \
    {                                                                                                        \
        return new T;                                                                                        \
    }

// The base of every queue element.
class FOLIO_EXPORT TQREvElement
{
public:
    // What an element is, for the few places that must tell classes apart without a dynamic cast.
    enum class TTag : quint8 { Other, Constant, String, ArgumentEnd, Error, Function };

    explicit TQREvElement(TTag ATag = TTag::Other) : Tag(ATag) {}
    virtual ~TQREvElement() = default;
    TQREvElement(const TQREvElement&) = delete;
    TQREvElement& operator=(const TQREvElement&) = delete;

    // A new element of the same class, in its initial state.
    virtual TQREvElement* CreateInstance() const = 0;
    // Yields the element's value; elements with operands read them from the queue. The base leaves the
    // value untouched.
    virtual void Produce(TQRFiFo& Queue, TQREvValue& Value) {}
    // Starts running aggregate state over; the base has none.
    virtual void ResetAggregate() {}

    bool IsAggregate = false;
    const TTag Tag;
};

// Produces the queue's next element into Value; a queue that ends early gives an error value.
FOLIO_EXPORT void QREvProduceNext(TQRFiFo& Queue, TQREvValue& Value);

// The binary operators, in their stored order.
enum TQREvOperation : quint8 {
    ocLT,
    ocLE,
    ocGT,
    ocGE,
    ocEQ,
    ocNE,
    ocAdd,
    ocSubtract,
    ocOr,
    ocMultiply,
    ocDivide,
    ocAnd
};

// The operator text ("<", "<=", ..., "OR", "*", "/", "AND").
FOLIO_EXPORT QString QREvOperatorText(TQREvOperation Operation);

// Applies a binary operator to two computed values (errors propagate, the left one first).
FOLIO_EXPORT void QREvApplyOperator(TQREvOperation Operation, const TQREvValue& Left, const TQREvValue& Right,
                                    TQREvValue& Result);

// A binary operator: its two operands follow it in the queue.
class FOLIO_EXPORT TQREvElementOperator : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementOperator)
public:
    explicit TQREvElementOperator(TQREvOperation AOperation = ocAdd) : Operation(AOperation) {}
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
    TQREvOperation Operation;
};

// The negation of a factor: its operand follows it; only a boolean can be negated.
class FOLIO_EXPORT TQREvElementNot : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementNot)
public:
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
};

// A number (or a value written into an environment entry by the run).
class FOLIO_EXPORT TQREvElementConstant : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementConstant)
public:
    explicit TQREvElementConstant(const TQREvValue& AConstant = TQREvValue())
        : TQREvElement(TTag::Constant), Constant(AConstant)
    {
    }
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override { Value = Constant; }
    TQREvValue Constant;
};

// A quoted text.
class FOLIO_EXPORT TQREvElementString : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementString)
public:
    explicit TQREvElementString(const QString& ALiteral = QString());
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
    // Replaces the text (cut to 255 characters).
    void SetLiteral(const QString& Value);
    QString Literal() const { return FLiteral; }

private:
    QString FLiteral; // already cut, so producing only shares it
};

// A field of a dataset, read at the dataset's current record.
class FOLIO_EXPORT TQREvElementDataField : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementDataField)
public:
    TQREvElementDataField() = default;
    TQREvElementDataField(TDataSet* ADataSet, int AFieldIndex, TField* AField);
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;

    // Guarded: a dataset or field freed after compiling reads as an error instead of a dangling pointer.
    QPointer<TDataSet> DataSet;
    int FieldIndex = -1;
    QPointer<TField> Field;

private:
    QString FFieldName; // for the message when the field can no longer be read
};

// The base of the library's functions: collects its arguments (up to the argument end), steps when the
// queue accumulates, computes.
class FOLIO_EXPORT TQREvElementFunction : public TQREvElement
{
public:
    TQREvElementFunction() : TQREvElement(TTag::Function) {}
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
    // One aggregation step over Arguments; the base does nothing.
    virtual void AccumulateStep() {}
    // The function's value from Arguments; the base gives an error without a message.
    virtual void ComputeResult(TQREvValue& Value) { Value = TQREvValue::Error(); }

    // Copies argument Index when it exists; leaves Value untouched otherwise.
    void ArgumentAt(int Index, TQREvValue& Value) const;
    int ArgumentCount() const { return static_cast<int>(Arguments.size()); }
    const TQREvValue& Argument(int Index) const { return Arguments[static_cast<size_t>(Index)].EvResult; }

    // Filled for one computation and emptied afterwards. The holders live in a vector that keeps its
    // capacity, so steady-state computing allocates nothing.
    std::vector<TQREvResultClass> Arguments;

protected:
    // Computes every element up to the argument end into Arguments.
    void CollectArguments(TQRFiFo& Queue);
};

// Marks the end of a function's arguments; never computed itself.
class FOLIO_EXPORT TQREvElementArgumentEnd : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementArgumentEnd)
public:
    TQREvElementArgumentEnd() : TQREvElement(TTag::ArgumentEnd) {}
};

// A problem found while compiling: computes to an error value with the message.
class FOLIO_EXPORT TQREvElementError : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementError)
public:
    explicit TQREvElementError(const QString& AErrorText = QString())
        : TQREvElement(TTag::Error), ErrorText(QREvCutText(AErrorText))
    {
    }
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
    QString ErrorText;
};

// Stands for an environment entry in another expression's queue; does not own the entry.
class FOLIO_EXPORT TQREvElementWrapper : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvElementWrapper)
public:
    TQREvElementWrapper() = default;
    explicit TQREvElementWrapper(const std::shared_ptr<TQREvEmbeddedFunction>& ATarget) : Target(ATarget) {}
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
    // Weak: an entry removed from its environment while this wrapper is compiled reads as unknown.
    std::weak_ptr<TQREvEmbeddedFunction> Target;
};

} // namespace folio
