#include "expr/fifo.h"

#include "expr/element.h"

namespace folio {

TQRFiFo::TQRFiFo()
{
    // Most expressions are short; one allocation up front keeps compiling cheap.
    Items.reserve(8);
}

TQRFiFo::~TQRFiFo() = default;

void TQRFiFo::Append(std::unique_ptr<TQREvElement> Element)
{
    Items.push_back(std::move(Element));
}

} // namespace folio
