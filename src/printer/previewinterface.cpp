// The registered preview and progress interface classes.
#include "printer/previewinterface.h"

namespace folio {

namespace {
// A function-local static is created on first use, so registration works whatever order other
// files' static initializers run in.
TQRPreviewInterfaceClass& PreviewSlot()
{
    static TQRPreviewInterfaceClass Class;
    return Class;
}
TQRProgressInterfaceClass& ProgressSlot()
{
    static TQRProgressInterfaceClass Class;
    return Class;
}
} // namespace

const TQRPreviewInterfaceClass& PreviewInterfaceClass()
{
    return PreviewSlot();
}

// An empty function here makes PreviewInterfaceClass() empty again; instances already made are
// unaffected.
void SetPreviewInterfaceClass(TQRPreviewInterfaceClass Class)
{
    PreviewSlot() = std::move(Class);
}

const TQRProgressInterfaceClass& ProgressInterfaceClass()
{
    return ProgressSlot();
}

void SetProgressInterfaceClass(TQRProgressInterfaceClass Class)
{
    ProgressSlot() = std::move(Class);
}

} // namespace folio
