// TProgress: drawing the bar on standard error.
#include "cli/progress.h"

#include "cli/command.h"

#include <cstdio>
#include <unistd.h>

namespace folio::cli {

// FShown is decided once, here: the bar is drawn only when standard error is a terminal, and
// output redirected to a file gets no bar.
TProgress::TProgress(int Total, const QString& Unit)
    : FTotal(Total), FUnit(Unit), FShown(isatty(fileno(stderr)) == 1)
{
    FClock.start();
}

TProgress::~TProgress()
{
    // Clears a bar still on screen, so whatever the program writes next starts at the beginning of
    // a clean line.
    Done();
}

void TProgress::Step(int Done)
{
    if (!FShown)
        return;
    const qint64 Now = FClock.elapsed();
    // Draws at most every 100 ms. FLastDraw starts at 0, so nothing is drawn before a tenth of a
    // second has passed.
    if (Now - FLastDraw < 100)
        return;
    FLastDraw = Now;
    Draw(Done);
}

void TProgress::Draw(int Done)
{
    constexpr int Width = 30;
    // With Done 120 and FTotal 400, 120 * 30 / 400 gives 9 '#' and 21 '.'. The qint64 product
    // keeps a large Done * 30 from overflowing int.
    const int Filled = FTotal > 0 ? static_cast<int>(qint64(Done) * Width / FTotal) : Width;
    const double Seconds = FClock.elapsed() / 1000.0;
    // The average rate since the bar was made, not the recent one.
    const double Rate = Seconds > 0 ? Done / Seconds : 0;
    Err(QStringLiteral("\r[%1%2] %3/%4 %5  %6 %5/s %7")
            .arg(QString(Filled, QLatin1Char('#')), QString(Width - Filled, QLatin1Char('.')))
            .arg(Done)
            .arg(FTotal)
            .arg(FUnit)
            .arg(static_cast<qint64>(Rate))
            .arg(FNote.isEmpty() ? QString() : QStringLiteral(" ") + FNote + QLatin1Char(' ')));
    std::fflush(stderr);
    FDrawn = true;
}

void TProgress::Say(const QString& Text)
{
    if (FShown && FDrawn) {
        // Carriage return plus the erase-line sequence removes the bar. Resetting FLastDraw lets
        // the next Step draw again at once.
        Err(QStringLiteral("\r\033[K"));
        FDrawn = false;
        FLastDraw = 0;
    }
    Err(Text);
    std::fflush(stderr);
}

void TProgress::Done()
{
    if (FShown && FDrawn) {
        Err(QStringLiteral("\r\033[K"));
        std::fflush(stderr);
    }
    FDrawn = false;
    // Clearing FShown makes later Step and Done calls do nothing, so calling Done before the
    // destructor is harmless.
    FShown = false;
}

} // namespace folio::cli
