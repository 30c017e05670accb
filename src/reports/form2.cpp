#include "reports/form2.h"

namespace folio {

TForm2* Form2 = nullptr;

} // namespace folio
