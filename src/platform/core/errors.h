#pragma once
// Exceptions of the platform layer.

#include "platform/core/visibility.h"
#include <QString>
#include <stdexcept>

namespace folio {

// Failure of a platform service (file, stream, table, picture, printer): names the file and the reason.
class FOLIO_EXPORT EPlatformError : public std::runtime_error
{
public:
    EPlatformError(const QString& FileName, const QString& Reason)
        : EPlatformError(FileName, Reason, Compose(FileName, Reason))
    {
    }
    QString FileName() const { return FFileName; }
    QString Reason() const { return FReason; }
    QString Message() const { return FMessage; }

protected:
    // For subclasses that place more than the file name in front of the reason.
    EPlatformError(const QString& FileName, const QString& Reason, const QString& Message)
        : std::runtime_error(Message.toStdString()), FFileName(FileName), FReason(Reason), FMessage(Message)
    {
    }

private:
    static QString Compose(const QString& FileName, const QString& Reason)
    {
        return FileName.isEmpty() ? Reason : FileName + QStringLiteral(": ") + Reason;
    }
    QString FFileName;
    QString FReason;
    QString FMessage;
};

// A file that is not of the kind asked for at all, as opposed to one of that kind that is damaged:
// "README.md is not a saved report file (no report header)". Kind comes with its article.
class FOLIO_EXPORT EFileKindError : public EPlatformError
{
public:
    EFileKindError(const QString& FileName, const QString& Kind, const QString& Why)
        : EPlatformError(FileName, Reason(Kind, Why), FileName + QLatin1Char(' ') + Reason(Kind, Why))
    {
    }

private:
    static QString Reason(const QString& Kind, const QString& Why)
    {
        return QStringLiteral("is not ") + Kind + QStringLiteral(" (") + Why + QLatin1Char(')');
    }
};

// A stored definition that cannot be read: "report1.qrd:12:5: expected '=' after property name". Line and
// column count from 1; both are 0 when the fault has no place in the text (an unreadable file).
class FOLIO_EXPORT EDefinitionError : public EPlatformError
{
public:
    EDefinitionError(const QString& FileName, int Line, int Column, const QString& Reason)
        : EPlatformError(FileName, Reason, Compose(FileName, Line, Column, Reason)), FLine(Line),
          FColumn(Column)
    {
    }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

private:
    static QString Compose(const QString& FileName, int Line, int Column, const QString& Reason)
    {
        if (Line <= 0)
            return FileName + QStringLiteral(": ") + Reason;
        // Concatenated, not arg()-formatted: a file name may itself contain "%1".
        return FileName + QLatin1Char(':') + QString::number(Line) + QLatin1Char(':') +
               QString::number(Column) + QStringLiteral(": ") + Reason;
    }
    int FLine;
    int FColumn;
};

} // namespace folio
