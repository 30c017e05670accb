#pragma once
// The report engine's own exception.

#include "platform/core/visibility.h"
#include <QString>
#include <stdexcept>

namespace folio {

// Failure of the report engine, raised with one of its resource texts ("QRPrinter not ready").
class FOLIO_EXPORT EQRError : public std::runtime_error
{
public:
    explicit EQRError(const QString& Message) : std::runtime_error(Message.toStdString()), FMessage(Message)
    {
    }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

} // namespace folio
