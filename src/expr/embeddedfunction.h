#pragma once
// The object behind one environment entry: a named expression with its own evaluator.

#include "expr/element.h"
#include "platform/core/visibility.h"

#include <memory>

namespace folio {

class TQREvaluator;

// An environment entry's expression. Other expressions reach it through wrapper elements; computing it
// computes its own compiled queue, so its aggregates never step with the outer expression.
class FOLIO_EXPORT TQREvEmbeddedFunction : public TQREvElement
{
    QREV_ELEMENT_CLASS(TQREvEmbeddedFunction)
public:
    explicit TQREvEmbeddedFunction(const QString& AExpression = QString());
    ~TQREvEmbeddedFunction() override;

    // The entry's value; "Recursive calls not allowed" when its computation reaches itself.
    void Produce(TQRFiFo& Queue, TQREvValue& Value) override;
    // Clears the aggregates of the entry's own expression.
    void ResetAggregate() override;
    // Element Index of the compiled queue, or null when not compiled or outside the queue.
    TQREvElement* ElementAt(int Index) const;

    TQREvaluator* InnerEvaluator() const { return FInnerEvaluator.get(); }
    QString Expression;
    bool Busy = false;

private:
    std::unique_ptr<TQREvaluator> FInnerEvaluator;
};

} // namespace folio
