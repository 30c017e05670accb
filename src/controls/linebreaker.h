#pragma once
// TQRLineBreaker: cuts a text control's text into the lines that fit its width.

#include "platform/core/visibility.h"
#include <QString>
#include <QStringList>

#include <functional>

namespace folio {

// Breaks source lines into printed lines. Carriage returns end lines (line feeds are dropped); with
// AutoSize every source line is one printed line; otherwise words, each running up to and including the
// first carriage return, space or hyphen, are wrapped at Width pixels as measured by the callback.
// A word wider than the whole width is cut to what fits; with WordWrap off the rest of a source line
// after its first wrap is dropped.
class FOLIO_EXPORT TQRLineBreaker
{
public:
    // Width in pixels of a text (the control's TextPixelWidth).
    using TMeasure = std::function<int(const QString&)>;

    TQRLineBreaker(QStringList& Lines, TMeasure Measure, int Width, bool AutoSize, bool WordWrap);

    void AppendSourceLine(QString Line);
    void AppendWord(QString Word);
    // Puts out the line being built (even an empty one) and starts an empty one.
    void EmitLine();

    // Set when the rest of the current source line is not printed.
    bool Stop() const { return FStop; }

    // The words of a line: each runs up to and including the first carriage return, space or hyphen.
    static QStringList SplitWords(const QString& Line);

private:
    QStringList& FLines;
    TMeasure FMeasure;
    int FWidth;
    bool FAutoSize;
    bool FWordWrap;
    bool FStop = false;
    QString FLine;
};

} // namespace folio
