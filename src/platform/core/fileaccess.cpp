/*
 * Guards the files a run touches. Inputs are checked with stat before opening, and readers record
 * them in one process-wide list keyed by device and inode under a mutex. A guard flag set by
 * SetGuardOutputs makes RequireNotAnInput refuse any output that is one of them, which TOutputFile
 * checks at construction and again at Commit. Names from a definition are confined to a data
 * folder first by text (PathInsideFolder), then after resolving links (RequireInsideFolder).
 * TOutputFile writes through QSaveFile, so the target changes only on a successful Commit.
 */
#include "platform/core/fileaccess.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

#include <cstdlib>
#include <optional>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace folio {

void RequireRegularFile(const QString& FileName)
{
    struct stat St;
    const QByteArray Native = QFile::encodeName(FileName);
    // stat follows symbolic links, so a link to a regular file passes and a dangling link gives
    // 'file not found'.
    if (::stat(Native.constData(), &St) != 0) {
        const int E = errno;
        if (E == ENOENT || E == ENOTDIR)
            throw EPlatformError(FileName, QStringLiteral("file not found"));
        if (E == ELOOP)
            throw EPlatformError(FileName, QStringLiteral("its symbolic links form a loop"));
        throw EPlatformError(FileName, SystemErrorText(E));
    }
    if (!S_ISREG(St.st_mode))
        throw EPlatformError(FileName, QStringLiteral("is not a regular file"));
}

QString SystemErrorText(int Errno)
{
    return QString::fromLocal8Bit(std::strerror(Errno));
}

namespace {

// Identifies a file apart from its name, so hard links and paths such as './a' and 'a' compare
// equal.
struct TFileId
{
    dev_t Device;
    ino_t Inode;
    bool operator==(const TFileId& O) const { return Device == O.Device && Inode == O.Inode; }
};

// Lock guards both Files and Guard; each entry keeps the first name under which its file was
// noted.
struct TInputs
{
    QMutex Lock;
    QList<QPair<TFileId, QString>> Files;
    bool Guard = false;
};

TInputs& Inputs()
{
    // Built on first call; C++ makes this initialisation thread-safe.
    static TInputs I;
    return I;
}

// Empty when stat fails, so such a file is never noted and a target that does not exist yet is
// never refused.
std::optional<TFileId> IdOf(const QString& FileName)
{
    struct stat St;
    if (::stat(QFile::encodeName(FileName).constData(), &St) != 0)
        return std::nullopt;
    return TFileId{St.st_dev, St.st_ino};
}

} // namespace

void NoteInputFile(const QString& FileName)
{
    const auto Id = IdOf(FileName);
    if (!Id)
        return;
    TInputs& I = Inputs();
    QMutexLocker Lock(&I.Lock);
    for (const auto& F : std::as_const(I.Files))
        if (F.first == *Id)
            return;
    // Only the first name of each file is kept, and it is the name the refusal message quotes.
    I.Files.append({*Id, FileName});
}

void ForgetInputFiles()
{
    TInputs& I = Inputs();
    QMutexLocker Lock(&I.Lock);
    I.Files.clear();
}

void SetGuardOutputs(bool Value)
{
    TInputs& I = Inputs();
    QMutexLocker Lock(&I.Lock);
    I.Guard = Value;
}

void RequireNotAnInput(const QString& FileName)
{
    TInputs& I = Inputs();
    QMutexLocker Lock(&I.Lock);
    // An unguarded run returns before any stat call.
    if (!I.Guard)
        return;
    const auto Id = IdOf(FileName);
    if (!Id)
        return;
    for (const auto& F : std::as_const(I.Files))
        if (F.first == *Id)
            throw EOutputIsInput(FileName,
                                 F.second == FileName
                                     ? QStringLiteral("is an input of this run; an output never "
                                                      "replaces an input")
                                     : QStringLiteral("is the input '%1' under another name; an output "
                                                      "never replaces an input")
                                           .arg(F.second));
}

QString PathInsideFolder(const QString& Folder, const QString& Name, const QString& What)
{
    auto Refuse = [&](const QString& Why) {
        throw EPlatformError(Folder, QStringLiteral("%1 '%2' %3").arg(What, Name, Why));
    };
    if (Name.contains(QChar(0)))
        throw EPlatformError(Folder, QStringLiteral("%1 name holds a NUL character").arg(What));
    if (Name.trimmed().isEmpty())
        Refuse(QStringLiteral("is empty"));
    QString Path = Name;
    // Backslashes become slashes before the checks, so '..\x', '\\server\share' and 'C:\x' are
    // caught too; 'sub/../x' is refused for its '..' step even though it would stay inside.
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool Drive = Path.size() >= 2 && Path[0].isLetter() && Path[1] == QLatin1Char(':');
    if (Path.startsWith(QLatin1Char('/')) || Drive)
        Refuse(QStringLiteral("is an absolute name; with a data folder every name is taken inside it"));
    for (const QString& Step : Path.split(QLatin1Char('/')))
        if (Step == QLatin1String(".."))
            Refuse(QStringLiteral("leaves the data folder ('..' is not allowed in its names)"));
    // Only the text is checked here; links inside the folder are left to RequireInsideFolder.
    return QDir(Folder).filePath(Path);
}

void RequireInsideFolder(const QString& Folder, const QString& Path, const QString& What)
{
    const QByteArray Native = QFile::encodeName(Path);
    struct stat St;
    // lstat, not stat, so a dangling link still counts as present and goes on to realpath.
    if (::lstat(Native.constData(), &St) != 0)
        return;
    // realpath resolves every link and '..'; with a null buffer it allocates the result, freed
    // below.
    char* Real = ::realpath(Native.constData(), nullptr);
    if (!Real) {
        if (errno == ELOOP)
            throw EPlatformError(Path, QStringLiteral("its symbolic links form a loop"));
        return; // a dangling link: its open says the file is not there
    }
    const QString Resolved = QFile::decodeName(Real);
    std::free(Real);
    const QString Base = QFileInfo(Folder).canonicalFilePath();
    // The trailing '/' keeps '/data2/x' from passing as inside '/data'; an empty Base, when the
    // folder cannot be resolved, refuses every path.
    if (Base.isEmpty() || !(Resolved == Base || Resolved.startsWith(Base + QLatin1Char('/'))))
        throw EPlatformError(
            Path,
            QStringLiteral("the %1 leads outside the data folder %2 (to %3)").arg(What, Folder, Resolved));
}

void RequireFolder(const QString& Folder, const QString& Option)
{
    if (Folder.contains(QChar(0)))
        throw EPlatformError(Option, QStringLiteral("the folder name holds a NUL character"));
    const QFileInfo Info(Folder);
    if (!Info.exists()) {
        // exists follows links, so a link that is itself present but leads nowhere lands here.
        if (Info.isSymLink())
            throw EPlatformError(
                Folder, QStringLiteral("%1 names a symbolic link that leads nowhere or loops").arg(Option));
        throw EPlatformError(Folder, QStringLiteral("%1 names no folder: there is none").arg(Option));
    }
    if (!Info.isDir())
        throw EPlatformError(Folder, QStringLiteral("%1 names a file, not a folder").arg(Option));
}

TOutputFile::TOutputFile(const QString& FileName)
    : FFileName(FileName), FFile(std::make_unique<QSaveFile>(FileName))
{
    const QFileInfo Info(FileName);
    // A directory or other non-file target is refused before the QSaveFile is opened.
    if (Info.exists() && !Info.isFile())
        throw EPlatformError(FileName, QStringLiteral("is not a regular file"));
    RequireNotAnInput(FileName);
    // Cleared so Fail can tell a reason set by the failing call from one left by earlier calls.
    errno = 0;
    if (!FFile->open(QIODevice::WriteOnly))
        Fail(FFile->errorString());
}

// After a successful Commit the QSaveFile is closed, so only an uncommitted writer cancels.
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
    // A short write counts as a failure.
    if (FFile->write(Bytes) != Bytes.size())
        Fail(FFile->errorString());
}

void TOutputFile::Commit()
{
    errno = 0;
    if (!FFile->flush())
        Fail(FFile->errorString());
    try {
        RequireNotAnInput(FFileName);
    } catch (...) {
        // On refusal the temporary file is discarded before the exception passes on, so the target
        // stays untouched.
        FFile->cancelWriting();
        throw;
    }
    if (!FFile->commit())
        Fail(FFile->errorString());
}

void TOutputFile::Fail(const QString& Fallback)
{
    // Qt's own text can be "Unknown error" when the failure came from a buffered flush; the system's reason
    // is what the user can act on.
    const int E = errno;
    // errno is read before any other call can change it; an empty reason falls back to a fixed
    // text.
    QString Reason = E != 0 ? SystemErrorText(E) : Fallback;
    if (Reason.isEmpty())
        Reason = QStringLiteral("write failed");
    // Cancelling removes the temporary file; the isOpen test skips a device that is already
    // closed.
    if (FFile->isOpen())
        FFile->cancelWriting();
    throw EPlatformError(FFileName, Reason);
}

} // namespace folio
