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

private:
    void Draw(int Done);
    int FTotal;
    QString FUnit;
    bool FShown;
    bool FDrawn = false;
    QElapsedTimer FClock;
    qint64 FLastDraw = 0; // the first draw waits a tenth of a second, so that short runs show nothing
};

} // namespace folio::cli
