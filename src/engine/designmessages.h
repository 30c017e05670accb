#pragma once
// Messages the engine shows to the user of a designer ("Circular linking not allowed").

#include "platform/core/component.h"
#include "platform/core/visibility.h"

#include <QString>
#include <functional>

namespace folio {

// The text shown when a band or master link would close a circle.
inline const QString SCircularLink = QStringLiteral("Circular linking not allowed");

// Where design-time messages go: a designer installs a sink that shows them in a message box; without one
// (the program and the tool are headless at design time) they show nowhere.
using TQRDesignMessageSink = std::function<void(const QString& Message)>;

// Installs Sink (an empty one shows nothing) and returns the sink it replaces.
FOLIO_EXPORT TQRDesignMessageSink SetDesignMessageSink(TQRDesignMessageSink Sink);

// Shows Message through the sink when Component is being designed; at run time nothing is shown.
FOLIO_EXPORT void ShowDesignMessage(const TComponent& Component, const QString& Message);

} // namespace folio
