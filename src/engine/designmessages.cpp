// Design-time messages: one replaceable sink.
#include "engine/designmessages.h"

namespace folio {

namespace {
TQRDesignMessageSink& Sink()
{
    // The function-local static is created on first use, so a sink can be installed from any
    // file's static initialisation.
    static TQRDesignMessageSink S;
    return S;
}
} // namespace

TQRDesignMessageSink SetDesignMessageSink(TQRDesignMessageSink NewSink)
{
    // The replaced sink is returned so a caller can restore it later.
    TQRDesignMessageSink Old = std::move(Sink());
    Sink() = std::move(NewSink);
    return Old;
}

void ShowDesignMessage(const TComponent& Component, const QString& Message)
{
    if (Component.Designing() && Sink())
        Sink()(Message);
}

} // namespace folio
