#include "reports/form3.h"

namespace folio {

TForm3* Form3 = nullptr;

} // namespace folio
