#pragma once
// The element queue a compiled expression is kept in.

#include "platform/core/visibility.h"
#include <memory>
#include <vector>

namespace folio {

class TQREvElement;

// The compiled expression in prefix order: an operator or function element comes before its operands.
// Owns its elements. Computing walks it once from the start; elements with operands read on with Next.
class FOLIO_EXPORT TQRFiFo
{
public:
    TQRFiFo();
    ~TQRFiFo();
    TQRFiFo(const TQRFiFo&) = delete;
    TQRFiFo& operator=(const TQRFiFo&) = delete;

    // Set while the owner accumulates: aggregate elements take one step as they are computed.
    bool Accumulating = false;

    void Append(std::unique_ptr<TQREvElement> Element);
    // The element at ReadPosition, advancing it; null past the end.
    TQREvElement* Next()
    {
        return ReadPosition < static_cast<int>(Items.size())
                   ? Items[static_cast<size_t>(ReadPosition++)].get()
                   : nullptr;
    }
    void Rewind() { ReadPosition = 0; }

    int Count() const { return static_cast<int>(Items.size()); }
    // The element at Index, or null outside the queue.
    TQREvElement* At(int Index) const
    {
        return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)].get() : nullptr;
    }
    int Position() const { return ReadPosition; }

private:
    std::vector<std::unique_ptr<TQREvElement>> Items;
    int ReadPosition = 0;
};

} // namespace folio
