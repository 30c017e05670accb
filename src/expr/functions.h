#pragma once
// The built-in functions of the expression language: the element classes and their registration.

#include "expr/element.h"
#include "platform/core/visibility.h"

namespace folio {

class TQRFunctionLibrary;

// The vendor text stored with every built-in entry.
inline const char* const QRBuiltinVendor = "Folio";

// Registers the 21 built-in functions, in their listed order.
FOLIO_EXPORT void RegisterBuiltinFunctions(TQRFunctionLibrary& Library);

// IF(<Exp>, <X>, <Y>): X or Y by a boolean (both are always computed).
class FOLIO_EXPORT TQREvIfFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvIfFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// STR(<X>): a number or boolean as text.
class FOLIO_EXPORT TQREvStrFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvStrFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// UPPER(<X>): the text in upper case, by the locale's rules.
class FOLIO_EXPORT TQREvUpperFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvUpperFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// LOWER(<X>): the text in lower case, by the locale's rules.
class FOLIO_EXPORT TQREvLowerFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvLowerFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// PRETTY(<X>): first character upper case, the rest lower case.
class FOLIO_EXPORT TQREvPrettyFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvPrettyFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// TIME: the current time as text.
class FOLIO_EXPORT TQREvTimeFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvTimeFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// DATE: the current date as text.
class FOLIO_EXPORT TQREvDateFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvDateFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// COPY(<X>, <St>, <Len>): a substring, never splitting a character.
class FOLIO_EXPORT TQREvCopyFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvCopyFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// SUM(<X>): the running total of the steps' values.
class FOLIO_EXPORT TQREvSumFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvSumFunction)
public:
    TQREvSumFunction() { IsAggregate = true; }
    void AccumulateStep() override;
    void ComputeResult(TQREvValue& Value) override;
    void ResetAggregate() override;

    // Its integer and float fields are separate running totals; the kind says which one shows.
    TQREvValue Total;
    bool HasFirst = false;
};

// AVERAGE(<X>): the running total divided by the number of steps.
class FOLIO_EXPORT TQREvAverageFunction : public TQREvSumFunction
{
    QREV_ELEMENT_CLASS(TQREvAverageFunction)
public:
    void AccumulateStep() override;
    void ComputeResult(TQREvValue& Value) override;
    void ResetAggregate() override;

    qint32 StepCount = 0;
    TQREvValue Average;
};

// COUNT: the number of steps.
class FOLIO_EXPORT TQREvCountFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvCountFunction)
public:
    TQREvCountFunction() { IsAggregate = true; }
    // Counts in its own computation while the queue accumulates; takes no arguments.
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
    void ResetAggregate() override { StepCount = 0; }

    qint32 StepCount = 0;
};

// The common part of MAX and MIN: the best value seen so far.
class FOLIO_EXPORT TQREvBestFunction : public TQREvElementFunction
{
public:
    TQREvBestFunction() { IsAggregate = true; }
    void AccumulateStep() override;
    void ComputeResult(TQREvValue& Value) override;
    void ResetAggregate() override { HasFirst = false; }

    TQREvValue Best;
    bool HasFirst = false;

protected:
    // True when the new value should replace Best (same kind; numbers of either kind compare).
    virtual bool Better(const TQREvValue& New) const = 0;
};

// MAX(<X>): the highest value of the steps.
class FOLIO_EXPORT TQREvMaxFunction : public TQREvBestFunction
{
    QREV_ELEMENT_CLASS(TQREvMaxFunction)
protected:
    bool Better(const TQREvValue& New) const override;
};

// MIN(<X>): the lowest value of the steps.
class FOLIO_EXPORT TQREvMinFunction : public TQREvBestFunction
{
    QREV_ELEMENT_CLASS(TQREvMinFunction)
protected:
    bool Better(const TQREvValue& New) const override;
};

// TRUE: boolean true.
class FOLIO_EXPORT TQREvTrue : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvTrue)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// FALSE: boolean false.
class FOLIO_EXPORT TQREvFalse : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvFalse)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// INT(<X>): the integer part, truncated toward zero.
class FOLIO_EXPORT TQREvIntFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvIntFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// FRAC(<X>): the fractional part, keeping the sign.
class FOLIO_EXPORT TQREvFracFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvFracFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// SQRT(<X>): the square root.
class FOLIO_EXPORT TQREvSQRTFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvSQRTFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// DIV(<X>, <Y>): integer division of the rounded arguments.
class FOLIO_EXPORT TQREvDivFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvDivFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// TYPEOF(<Exp>): the name of the value's kind.
class FOLIO_EXPORT TQREvTypeOfFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvTypeOfFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// FORMATNUMERIC(<F>, <N>): a number formatted by a mask.
class FOLIO_EXPORT TQREvFormatNumericFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvFormatNumericFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

} // namespace folio
