#pragma once
// The evaluator: compiles an expression text once into an element queue and computes it on demand.

#include "expr/element.h"
#include "expr/evvalue.h"
#include "expr/fifo.h"
#include "expr/qrerror.h"
#include "platform/core/visibility.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <memory>

namespace folio {

class TDataSet;
class TQREvEnvironment;

// The datasets whose fields expressions may name (a report run's list).
using TQRDataSetList = QList<TDataSet*>;

// Compiles an expression text into a queue of elements and computes its value as often as needed.
// Problems in the expression become error values, never exceptions; the one exception is computing an
// evaluator that was never compiled.
class FOLIO_EXPORT TQREvaluator
{
public:
    TQREvaluator();
    virtual ~TQREvaluator();
    TQREvaluator(const TQREvaluator&) = delete;
    TQREvaluator& operator=(const TQREvaluator&) = delete;

    // Compiles the text (discarding a previous compilation first); an empty text computes to one blank.
    void Compile(const QString& Expression);
    // Frees the compiled queue and its aggregate state.
    void Discard();
    // The current value; raises EQRError "Evaluator not prepared" when not compiled.
    void Compute(TQREvValue& Value);
    TQREvValue Compute()
    {
        TQREvValue V;
        Compute(V);
        return V;
    }
    // Compile, compute, discard.
    void ComputeOnce(const QString& Expression, TQREvValue& Value);

    void ClearAggregates();
    void SetAccumulating(bool Value);
    // One aggregation step: computes once with every aggregate of the expression stepping.
    void Accumulate();
    bool HasAggregate() const;

    bool IsCompiled() const { return FIsCompiled; }
    // The first problem the last Compile met (a syntax error, an unknown name, a text too complex), empty
    // when there was none. The compiled expression computes to that error; callers for whom an expression
    // that never computes is a fault of their definition (a group's) refuse it with this text.
    QString CompileError() const { return FCompileError; }
    TQRFiFo* Queue() const { return FQueue.get(); }

    // Where data-field names are looked up; null means no name is taken as a data field. Not owned,
    // unless it is the list DataSetsOrCreate made.
    TQRDataSetList* SourceDataSets() const { return FSourceDataSets; }
    void SetSourceDataSets(TQRDataSetList* Value);
    TQRDataSetList* DataSetsOrCreate();

    // Looked up before the global environment; not owned (and dropped when it is destroyed).
    TQREvEnvironment* LocalEnvironment() const;
    void SetLocalEnvironment(TQREvEnvironment* Value);

    // The text of a value; an error value raises EQRError "Error in expression : <message>".
    static QString ValueToText(const TQREvValue& Value);

protected:
    // Appends the element(s) of a call or bare name: a library function with its arguments, or else
    // (without argument text) the identifier. ArgumentText null means no argument text.
    virtual void ResolveFunction(const QString& Name, const QString* ArgumentText);
    // Appends a data-field element, or an environment entry's wrapper, or the error for an unknown name.
    virtual void ResolveIdentifier(const QString& Name);

    void Append(std::unique_ptr<TQREvElement> Element);
    void AppendError(const QString& Message);
    // The operator levels from the loosest: a comparison of two sums, a sum of terms ("+", "-", OR), a
    // product of factors ("*", "/", AND); then factors.
    void ParseComparison(QStringView Text);
    void ParseSum(QStringView Text);
    void ParseProduct(QStringView Text);
    void ParseFactor(QStringView Text);
    void ParseNumber(QStringView Text);
    void ParseArguments(QStringView Text);

private:
    // Counts nested parse calls and scanned characters while compiling, so that deep or huge texts end
    // in an error value instead of exhausting the stack or taking quadratic time. Cost is the length of
    // the text the caller is about to scan.
    bool EnterParse(qsizetype Cost);
    int FParseDepth = 0;
    qint64 FScanned = 0;

    std::unique_ptr<TQRDataSetList> FOwnedDataSets;
    TQRDataSetList* FSourceDataSets = nullptr;
    std::unique_ptr<TQRFiFo> FQueue;
    bool FIsCompiled = false;
    QString FCompileError;
    QPointer<TQREvEnvironment> FLocalEnvironment;
};

} // namespace folio
