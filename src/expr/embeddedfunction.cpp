#include "expr/embeddedfunction.h"

#include "expr/evaluator.h"

namespace folio {

namespace {
// Entries may call entries; a chain of distinct entries deeper than this is refused rather than
// allowed to exhaust the stack (each entry's own expression may already nest hundreds of levels).
constexpr int MaxEntryNesting = 16;
int GEntryNesting = 0;
} // namespace

TQREvEmbeddedFunction::TQREvEmbeddedFunction(const QString& AExpression)
    : Expression(AExpression), FInnerEvaluator(std::make_unique<TQREvaluator>())
{
}

TQREvEmbeddedFunction::~TQREvEmbeddedFunction() = default;

void TQREvEmbeddedFunction::Produce(TQRFiFo& Queue, TQREvValue& Value)
{
    if (Busy) {
        Value = TQREvValue::Error(QRMessage(QRText::RecursiveCalls));
        return;
    }
    if (GEntryNesting >= MaxEntryNesting) {
        Value = TQREvValue::Error(QRMessage(QRText::TooComplex));
        return;
    }
    // Reset even when the inner evaluator is not prepared and raises.
    struct TGuard
    {
        TQREvEmbeddedFunction* F;
        ~TGuard()
        {
            F->Busy = false;
            --GEntryNesting;
        }
    } Guard{this};
    Busy = true;
    ++GEntryNesting;
    FInnerEvaluator->Compute(Value);
}

void TQREvEmbeddedFunction::ResetAggregate()
{
    if (FInnerEvaluator->IsCompiled())
        FInnerEvaluator->ClearAggregates();
}

TQREvElement* TQREvEmbeddedFunction::ElementAt(int Index) const
{
    if (!FInnerEvaluator->IsCompiled())
        return nullptr;
    return FInnerEvaluator->Queue()->At(Index);
}

} // namespace folio
