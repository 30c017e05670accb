// TQRRunTotals and PAGECOUNT.
#include "expr/runtotals.h"

#include "expr/functions.h"
#include "expr/library.h"

#include <mutex>

namespace folio {

namespace {
// Each thread has its own pointer, so builds on different threads never see each other's totals.
thread_local const TQRRunTotals* GCurrent = nullptr;
} // namespace

const TQRRunTotals* TQRRunTotals::Current()
{
    return GCurrent;
}

// The previous pointer is kept and restored on destruction, so nested scopes unwind in reverse
// order.
TQRRunTotals::TScope::TScope(const TQRRunTotals* Totals) : FKept(GCurrent)
{
    GCurrent = Totals;
}

TQRRunTotals::TScope::~TScope()
{
    GCurrent = FKept;
}

void TQREvPageCountFunction::ComputeResult(TQREvValue& Value)
{
    const TQRRunTotals* T = TQRRunTotals::Current();
    // Null (outside any scope) and single-pass builds both give an error value, not 0.
    if (!T || !T->DoublePass)
        Value = TQREvValue::Error(QStringLiteral("PAGECOUNT needs DoublePass"));
    else
        Value = TQREvValue::Integer(T->FirstPass ? 0 : T->PageCount);
}

void RegisterRunFunctions()
{
    // Reports may be made on several threads; the library is written once, before any of them compiles.
    static std::once_flag Once;
    std::call_once(Once, [] {
        // A PAGECOUNT already present is left alone; a second entry would never be reached by
        // IndexOf.
        if (BuiltinFunctions().IndexOf(QStringLiteral("PAGECOUNT")) >= 0)
            return;
        // Signature "6" means category 6 with no argument letters.
        RegisterFunction<TQREvPageCountFunction>(
            QStringLiteral("PAGECOUNT"),
            QStringLiteral("PAGECOUNT|Returns the number of pages of a report built with DoublePass"),
            QStringLiteral("6"), QString::fromLatin1(QRBuiltinVendor));
    });
}

} // namespace folio
