#pragma once
// The function library: function names mapped to element classes, with descriptions and signatures.

#include "expr/element.h"
#include "platform/core/visibility.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace folio {

// One library function: its description ("PROTOTYPE|Sentence"), signature (category digit followed by
// one letter per argument: N numeric, S text, B logical, V any) and the class its elements are of.
struct FOLIO_EXPORT TQRLibraryEntry
{
    QString Synopsis;
    QString Signature;
    // The class reference: an element of the class, whose CreateInstance makes the elements of calls.
    std::unique_ptr<TQREvElementFunction> ElementClass;
    QString FunctionName;
    QString Vendor;

    // The prototype before the bar ("IF(<Exp>, <X>, <Y>)") and the sentence after it, both trimmed.
    QString Prototype() const;
    QString Sentence() const;
    // The category number (the signature's first digit; 7 "Other" when the signature has none).
    int Category() const;
    // The argument letters after the category digit.
    QString ArgumentLetters() const;
};

// A list of library entries by function name (not sorted, duplicates allowed; the first wins).
class FOLIO_EXPORT TQRLibrary
{
public:
    TQRLibrary();
    virtual ~TQRLibrary();
    TQRLibrary(const TQRLibrary&) = delete;
    TQRLibrary& operator=(const TQRLibrary&) = delete;

    void AddEntry(std::unique_ptr<TQREvElementFunction> ElementClass, const QString& Name,
                  const QString& Signature, const QString& Vendor, const QString& Description);
    // The entry at Index, or null outside the list.
    virtual TQRLibraryEntry* EntryAt(int Index) const;
    int Count() const { return static_cast<int>(EntryList.size()); }
    // Position of the first entry of that name (case-insensitive), or -1.
    int IndexOf(const QString& Name) const;

protected:
    std::vector<std::unique_ptr<TQRLibraryEntry>> EntryList;
};

// The library the evaluator asks for the elements of calls.
class FOLIO_EXPORT TQRFunctionLibrary : public TQRLibrary
{
public:
    // A new element of the named function, or an error element "Unknown function : <name>".
    std::unique_ptr<TQREvElement> CreateFunctionElement(const QString& Name) const;
};

// The engine-wide library with the 21 built-in functions, created on first use (the engine's start-up
// asks for it before anything else of the evaluator runs).
FOLIO_EXPORT TQRFunctionLibrary& BuiltinFunctions();

// Adds a function to BuiltinFunctions.
FOLIO_EXPORT void RegisterFunction(std::unique_ptr<TQREvElementFunction> ElementClass, const QString& Name,
                                   const QString& Description, const QString& Signature,
                                   const QString& Vendor);
template <class T>
void RegisterFunction(const QString& Name, const QString& Description, const QString& Signature,
                      const QString& Vendor)
{
    RegisterFunction(std::make_unique<T>(), Name, Description, Signature, Vendor);
}

// The categories an expression builder lists functions by: 0 "All", 1 "Date & time", 2 "Math & trig",
// 3 "Statistical", 4 "Database", 5 "Logical", 6 "Information", 7 "Other".
FOLIO_EXPORT int FunctionCategoryCount();
FOLIO_EXPORT QString FunctionCategoryName(int Index);
// The prompt for argument Number (1-based) of the given signature letter ("Argument 1 - numeric value").
FOLIO_EXPORT QString ArgumentPrompt(QChar Letter, int Number);

} // namespace folio
