#pragma once
// TProgress: a one-line progress bar for long commands, shown only when standard error is a terminal.

#include <QElapsedTimer>
#include <QString>

namespace folio::cli {

// "[#####.....] 120/400 pages  3500 pages/s", redrawn at most ten times a second and cleared at the end.
class TProgress
{
public:
    TProgress(int Total, const QString& Unit = QStringLiteral("pages"));
    ~TProgress();
    void Step(int Done);
    void Done();
    // Text shown after the rate ("3 failed"), from the next draw on.
    void SetNote(const QString& Note) { FNote = Note; }
    // Writes a line of text on standard error, taking the bar off first when it is shown; the bar comes
    // back with the next step.
    void Say(const QString& Text);

private:
    void Draw(int Done);
    int FTotal;
    QString FUnit;
    QString FNote;
    bool FShown;
    bool FDrawn = false;
    QElapsedTimer FClock;
    qint64 FLastDraw = 0; // the first draw waits a tenth of a second, so that short runs show nothing
};

} // namespace folio::cli
