#pragma once
// Safe access to the files a user hands us: only regular files are read, and outputs are written whole.

#include "platform/core/errors.h"
#include "platform/core/visibility.h"

#include <QSaveFile>
#include <QString>

#include <memory>

namespace folio {

// Raises EPlatformError(FileName, "is not a regular file") for a directory, FIFO, device or socket, and
// EPlatformError(FileName, "file not found") when nothing is there. Checked before opening, because opening a
// FIFO without a writer blocks and a device never ends.
FOLIO_EXPORT void RequireRegularFile(const QString& FileName);

// The system's text for errno (strerror), for messages such as "No space left on device".
FOLIO_EXPORT QString SystemErrorText(int Errno);

// An output that would replace one of the run's inputs (the same file by device and inode, whatever the
// names): refused before anything is written, so the input stays intact.
class FOLIO_EXPORT EOutputIsInput : public EPlatformError
{
public:
    using EPlatformError::EPlatformError;
};

// Files read as inputs (a definition, a saved report, a table, a memo, a database) are noted by the readers
// that open them. While outputs are guarded (a batch tool sets it; an interactive program saving over the
// file it showed does not), TOutputFile refuses a target that is a noted input, when it is created and again
// when it is committed (an input may be opened while the output is being written).
FOLIO_EXPORT void NoteInputFile(const QString& FileName);
FOLIO_EXPORT void SetGuardOutputs(bool Value);
// Forgets the inputs noted so far: a process that makes one report after another starts each afresh.
FOLIO_EXPORT void ForgetInputFiles();
// Raises EOutputIsInput when outputs are guarded and FileName is the same file as a noted input.
FOLIO_EXPORT void RequireNotAnInput(const QString& FileName);

// Names from outside input that must stay inside a folder (a definition's tables with --data DIR): Name is
// refused when it is empty, absolute (also "C:..." and "\\..." as definitions made on Windows have them),
// has a ".." step or holds a NUL character. Returns the path of Name inside Folder.
FOLIO_EXPORT QString PathInsideFolder(const QString& Folder, const QString& Name, const QString& What);
// Raises unless Path, followed through its symbolic links, lies inside Folder; a link loop is said as such.
// A path that does not exist passes (its open says so).
FOLIO_EXPORT void RequireInsideFolder(const QString& Folder, const QString& Path, const QString& What);
// Raises unless Folder is an existing directory ("is a file, not a folder", "no such folder").
FOLIO_EXPORT void RequireFolder(const QString& Folder, const QString& Option);

// An output file written whole or not at all: the bytes go to a temporary file in the target's folder, and
// Commit renames it over the target. A writer destroyed without Commit leaves neither a partial file nor a
// damaged old one. Every failure raises EPlatformError naming the target and the system's reason.
class FOLIO_EXPORT TOutputFile
{
public:
    explicit TOutputFile(const QString& FileName);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    QString FileName() const { return FFileName; }
    // The device to write to; open for writing from construction on.
    QIODevice& Device();
    // Writes Bytes; raises on a short or failed write.
    void Write(const QByteArray& Bytes);
    // Flushes, syncs and renames the temporary file over the target.
    void Commit();

private:
    [[noreturn]] void Fail(const QString& Fallback);
    QString FFileName;
    std::unique_ptr<QSaveFile> FFile;
};

} // namespace folio
