#pragma once
// TStderrCapture: what the process writes to standard error while it lives, at the descriptor level.

#include <QByteArray>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace folio::test {

// Catches what C libraries write straight to file descriptor 2 (libpng's fprintf, for one), which a Qt
// message handler never sees. Only for single-threaded stretches of a test.
class TStderrCapture
{
public:
    TStderrCapture()
    {
        FFile.open();
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        ::dup2(FFile.handle(), STDERR_FILENO);
    }
    ~TStderrCapture() { Restore(); }
    TStderrCapture(const TStderrCapture&) = delete;
    TStderrCapture& operator=(const TStderrCapture&) = delete;

    // Ends the capture and gives what was written.
    QByteArray Text()
    {
        Restore();
        FFile.seek(0);
        return FFile.readAll();
    }

private:
    void Restore()
    {
        if (FSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(FSaved, STDERR_FILENO);
        ::close(FSaved);
        FSaved = -1;
    }

    QTemporaryFile FFile;
    int FSaved = -1;
};

} // namespace folio::test
