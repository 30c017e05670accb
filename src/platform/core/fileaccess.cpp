#include "platform/core/fileaccess.h"

#include "platform/core/errors.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace folio {

void RequireRegularFile(const QString& FileName)
{
    struct stat St;
    const QByteArray Native = QFile::encodeName(FileName);
    if (::stat(Native.constData(), &St) != 0) {
        const int E = errno;
        if (E == ENOENT || E == ENOTDIR)
            throw EPlatformError(FileName, QStringLiteral("file not found"));
        throw EPlatformError(FileName, SystemErrorText(E));
    }
    if (!S_ISREG(St.st_mode))
        throw EPlatformError(FileName, QStringLiteral("is not a regular file"));
}

QString SystemErrorText(int Errno)
{
    return QString::fromLocal8Bit(std::strerror(Errno));
}

TOutputFile::TOutputFile(const QString& FileName)
    : FFileName(FileName), FFile(std::make_unique<QSaveFile>(FileName))
{
    const QFileInfo Info(FileName);
    if (Info.exists() && !Info.isFile())
        throw EPlatformError(FileName, QStringLiteral("is not a regular file"));
    errno = 0;
    if (!FFile->open(QIODevice::WriteOnly))
        Fail(FFile->errorString());
}

TOutputFile::~TOutputFile()
{
    // Not committed: the temporary file is removed and the target stays as it was.
    if (FFile && FFile->isOpen())
        FFile->cancelWriting();
}

QIODevice& TOutputFile::Device()
{
    return *FFile;
}

void TOutputFile::Write(const QByteArray& Bytes)
{
    errno = 0;
    if (FFile->write(Bytes) != Bytes.size())
        Fail(FFile->errorString());
}

void TOutputFile::Commit()
{
    errno = 0;
    if (!FFile->flush())
        Fail(FFile->errorString());
    if (!FFile->commit())
        Fail(FFile->errorString());
}

void TOutputFile::Fail(const QString& Fallback)
{
    // Qt's own text can be "Unknown error" when the failure came from a buffered flush; the system's reason
    // is what the user can act on.
    const int E = errno;
    QString Reason = E != 0 ? SystemErrorText(E) : Fallback;
    if (Reason.isEmpty())
        Reason = QStringLiteral("write failed");
    if (FFile->isOpen())
        FFile->cancelWriting();
    throw EPlatformError(FFileName, Reason);
}

} // namespace folio
