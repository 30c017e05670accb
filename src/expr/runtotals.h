#pragma once
// TQRRunTotals: what a running report knows of its whole output (the page total of a double-pass build),
// and the PAGECOUNT function that reads it.

#include "expr/element.h"
#include "platform/core/visibility.h"

namespace folio {

// The totals of the report build running on this thread. A report sets them for the time of its build
// (TQRRunTotals::TScope); expressions compiled anywhere read them when they are computed.
struct FOLIO_EXPORT TQRRunTotals
{
    // The build counts its pages before it makes them (DoublePass).
    bool DoublePass = false;
    // The counting pass is running: the total is not known yet.
    bool FirstPass = false;
    // Pages the counting pass made (valid when DoublePass and not FirstPass).
    int PageCount = 0;

    // The totals of this thread's running build, or null outside a build.
    static const TQRRunTotals* Current();

    // Makes Totals the current ones until the scope ends; the ones before come back then (a handler may
    // build another report inside a build).
    class TScope
    {
    public:
        explicit TScope(const TQRRunTotals* Totals);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        const TQRRunTotals* FKept;
    };
};

// PAGECOUNT: the number of pages of the running build. Only a double-pass build knows it before its last
// page; any other build gives the error "PAGECOUNT needs DoublePass", so that a wrong total never
// prints as if it were right. During the counting pass it gives 0.
class FOLIO_EXPORT TQREvPageCountFunction : public TQREvElementFunction
{
    QREV_ELEMENT_CLASS(TQREvPageCountFunction)
public:
    void ComputeResult(TQREvValue& Value) override;
};

// Adds PAGECOUNT to the engine-wide function library (once).
FOLIO_EXPORT void RegisterRunFunctions();

} // namespace folio
