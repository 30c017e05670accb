#include "controls/linebreaker.h"

#include <utility>

namespace folio {

namespace {
bool IsWordBreak(QChar C)
{
    return C == QChar(13) || C == QChar(32) || C == QChar(45);
}
// Characters outside the basic plane move as one: a surrogate pair is never split.
qsizetype CharLength(const QString& Text, qsizetype At)
{
    return At + 1 < Text.size() && Text.at(At).isHighSurrogate() && Text.at(At + 1).isLowSurrogate() ? 2 : 1;
}
} // namespace

TQRLineBreaker::TQRLineBreaker(QStringList& Lines, TMeasure Measure, int Width, bool AutoSize, bool WordWrap)
    : FLines(Lines), FMeasure(std::move(Measure)), FWidth(Width), FAutoSize(AutoSize), FWordWrap(WordWrap)
{
}

QStringList TQRLineBreaker::SplitWords(const QString& Line)
{
    QStringList Words;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Line.size(); ++I)
        if (IsWordBreak(Line.at(I))) {
            Words.append(Line.mid(Start, I + 1 - Start));
            Start = I + 1;
        }
    if (Start < Line.size())
        Words.append(Line.mid(Start));
    return Words;
}

void TQRLineBreaker::AppendSourceLine(QString Line)
{
    Line.remove(QChar(10));
    if (Line.contains(QChar(13))) {
        // A trailing carriage return leaves an empty last piece, printed as an empty line.
        const QStringList Pieces = Line.split(QChar(13));
        for (const QString& Piece : Pieces)
            AppendSourceLine(Piece);
        return;
    }
    FLine.clear();
    FStop = false;
    if (FAutoSize) {
        // The control takes the width of its text, so nothing wraps.
        FLines.append(Line);
        FStop = true;
        return;
    }
    const QStringList Words = SplitWords(Line);
    for (const QString& Word : Words) {
        if (FStop)
            break;
        AppendWord(Word);
    }
    if (!FStop)
        EmitLine();
}

void TQRLineBreaker::AppendWord(QString Word)
{
    if (FMeasure(FLine + Word) <= FWidth) {
        FLine += Word;
        return;
    }
    if (FLine.isEmpty()) {
        // A word too wide for a line of its own keeps the characters that fit; the rest is not printed.
        for (qsizetype I = 0; I < Word.size();) {
            const QString Next = Word.mid(I, CharLength(Word, I));
            if (FMeasure(FLine + Next) >= FWidth)
                break;
            FLine += Next;
            I += Next.size();
        }
        EmitLine();
        return;
    }
    EmitLine();
    if (FMeasure(Word) > FWidth) {
        if (FWidth == 0)
            Word.clear();
        while (!Word.isEmpty() && FMeasure(Word) > FWidth)
            Word.chop(Word.size() >= 2 && Word.back().isLowSurrogate() ? 2 : 1);
        FLine = Word;
        EmitLine();
        return;
    }
    if (!FWordWrap) {
        FStop = true;
        return;
    }
    FLine += Word;
}

void TQRLineBreaker::EmitLine()
{
    FLines.append(FLine);
    FLine.clear();
}

} // namespace folio
