#pragma once
// Exceptions of the platform layer and of the report engine.

#include <QString>
#include <stdexcept>

namespace folio {

// Failure of the report engine, raised with one of its resource texts ("QRPrinter not ready").
class EQRError : public std::runtime_error
{
public:
    explicit EQRError(const QString& Message) : std::runtime_error(Message.toStdString()), FMessage(Message)
    {
    }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Failure of a platform service (file, stream, table, picture, printer): names the file and the reason.
class EPlatformError : public std::runtime_error
{
public:
    EPlatformError(const QString& FileName, const QString& Reason)
        : std::runtime_error(Compose(FileName, Reason).toStdString()), FFileName(FileName), FReason(Reason)
    {
    }
    QString FileName() const { return FFileName; }
    QString Reason() const { return FReason; }
    QString Message() const { return Compose(FFileName, FReason); }

private:
    static QString Compose(const QString& FileName, const QString& Reason)
    {
        return FileName.isEmpty() ? Reason : FileName + QStringLiteral(": ") + Reason;
    }
    QString FFileName;
    QString FReason;
};

} // namespace folio
