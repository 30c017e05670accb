#pragma once
// Safe access to the files a user hands us: only regular files are read, and outputs are written whole.

#include <QSaveFile>
#include <QString>

#include <memory>

namespace folio {

// Raises EPlatformError(FileName, "is not a regular file") for a directory, FIFO, device or socket, and
// EPlatformError(FileName, "file not found") when nothing is there. Checked before opening, because opening a
// FIFO without a writer blocks and a device never ends.
void RequireRegularFile(const QString& FileName);

// The system's text for errno (strerror), for messages such as "No space left on device".
QString SystemErrorText(int Errno);

// An output file written whole or not at all: the bytes go to a temporary file in the target's folder, and
// Commit renames it over the target. A writer destroyed without Commit leaves neither a partial file nor a
// damaged old one. Every failure raises EPlatformError naming the target and the system's reason.
class TOutputFile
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
