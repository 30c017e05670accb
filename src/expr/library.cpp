/*
 * Implements the function library. Each entry keeps a description that a bar splits into prototype
 * and sentence, and a signature whose optional leading digit is the category and whose remaining
 * letters describe the arguments. TQRLibrary owns its entries in the order they were added and
 * finds them by a linear, case-insensitive scan, so the first of two same-named entries wins.
 * BuiltinFunctions builds the engine-wide instance on first use. RegisterFunction appends to that
 * instance, and CreateFunctionElement turns a name into a new element or an error element.
 */
#include "expr/library.h"

#include "expr/functions.h"

namespace folio {

QString TQRLibraryEntry::Prototype() const
{
    // The bar splits prototype from sentence; with no bar the whole synopsis is the prototype.
    const qsizetype Bar = Synopsis.indexOf(QLatin1Char('|'));
    return (Bar < 0 ? Synopsis : Synopsis.first(Bar)).trimmed();
}

QString TQRLibraryEntry::Sentence() const
{
    const qsizetype Bar = Synopsis.indexOf(QLatin1Char('|'));
    // With no bar there is no sentence, so an empty string is returned rather than the prototype.
    return Bar < 0 ? QString() : Synopsis.sliced(Bar + 1).trimmed();
}

int TQRLibraryEntry::Category() const
{
    // A signature without a leading digit, such as "NN" or an empty one, falls into category 7;
    // "2NN" gives 2.
    if (Signature.isEmpty() || !Signature.front().isDigit())
        return 7;
    return Signature.front().digitValue();
}

QString TQRLibraryEntry::ArgumentLetters() const
{
    // Only a leading digit is dropped, so "2NN" and "NN" both give "NN".
    return Signature.isEmpty() || !Signature.front().isDigit() ? Signature : Signature.sliced(1);
}

TQRLibrary::TQRLibrary() = default;
TQRLibrary::~TQRLibrary() = default;

void TQRLibrary::AddEntry(std::unique_ptr<TQREvElementFunction> ElementClass, const QString& Name,
                          const QString& Signature, const QString& Vendor, const QString& Description)
{
    auto E = std::make_unique<TQRLibraryEntry>();
    E->Synopsis = Description;
    E->Signature = Signature;
    E->ElementClass = std::move(ElementClass);
    E->FunctionName = Name;
    E->Vendor = Vendor;
    // No duplicate check: a second entry with an existing name is stored but never found by
    // IndexOf.
    EntryList.push_back(std::move(E));
}

TQRLibraryEntry* TQRLibrary::EntryAt(int Index) const
{
    // Any index may be passed; the entry stays owned by the library.
    return Index >= 0 && Index < Count() ? EntryList[static_cast<size_t>(Index)].get() : nullptr;
}

int TQRLibrary::IndexOf(const QString& Name) const
{
    // Linear scan in insertion order; Count() is re-read each pass.
    for (int I = 0; I < Count(); ++I)
        if (EntryList[static_cast<size_t>(I)]->FunctionName.compare(Name, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

std::unique_ptr<TQREvElement> TQRFunctionLibrary::CreateFunctionElement(const QString& Name) const
{
    const int I = IndexOf(Name);
    // An unknown name gives an error element rather than null.
    if (I < 0)
        return std::make_unique<TQREvElementError>(QRMessage(QRText::UnknownFunction, Name));
    // Each call gets a fresh instance from the entry's class object, and the caller owns it.
    return std::unique_ptr<TQREvElement>(EntryAt(I)->ElementClass->CreateInstance());
}

TQRFunctionLibrary& BuiltinFunctions()
{
    // Freed at program end, after the global environment (which is created later).
    static const std::unique_ptr<TQRFunctionLibrary> Library = [] {
        // Runs once, on the first call, under C++ function-local static initialisation.
        auto L = std::make_unique<TQRFunctionLibrary>();
        RegisterBuiltinFunctions(*L);
        return L;
    }();
    return *Library;
}

void RegisterFunction(std::unique_ptr<TQREvElementFunction> ElementClass, const QString& Name,
                      const QString& Description, const QString& Signature, const QString& Vendor)
{
    // The parameter order differs from AddEntry's: Description comes third here but last there.
    BuiltinFunctions().AddEntry(std::move(ElementClass), Name, Signature, Vendor, Description);
}

int FunctionCategoryCount()
{
    // Must equal the size of Names in FunctionCategoryName.
    return 8;
}

QString FunctionCategoryName(int Index)
{
    static const char* const Names[] = {"All",      "Date & time", "Math & trig", "Statistical",
                                        "Database", "Logical",     "Information", "Other"};
    // Indexes outside 0..7 give an empty string.
    return Index >= 0 && Index < 8 ? QString::fromLatin1(Names[Index]) : QString();
}

QString ArgumentPrompt(QChar Letter, int Number)
{
    const char* Text = "Argument %1 - value";
    // The letter is upper-cased first, so 'n' and 'N' match alike; 'V' or any other letter keeps
    // the generic text, e.g. ('s', 2) gives "Argument 2 - text Value".
    switch (Letter.toUpper().unicode()) {
    case 'N':
        Text = "Argument %1 - numeric value";
        break;
    case 'S':
        Text = "Argument %1 - text Value";
        break;
    case 'B':
        Text = "Argument %1 - logical value";
        break;
    default:
        break;
    }
    return QString::fromLatin1(Text).arg(Number);
}

} // namespace folio
