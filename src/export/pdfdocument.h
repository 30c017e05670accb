#pragma once
// TPdfDocument: a PDF file written front to back, object by object, with its cross-reference table.

#include "platform/core/visibility.h"
#include <QByteArray>
#include <QIODevice>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct libdeflate_compressor;

namespace folio {

// Appends PDF numbers to a buffer without going through text streams: integers as they are, reals with
// at most three decimals.
namespace pdf {
FOLIO_EXPORT void Int(QByteArray& B, qint64 V);
FOLIO_EXPORT void Real(QByteArray& B, double V);
// The same into a content stream being built: std::string appends without the generic insertion path
// QByteArray takes, which showed as the largest single cost of writing pages.
FOLIO_EXPORT void Int(std::string& B, qint64 V);
FOLIO_EXPORT void Real(std::string& B, double V);
// Numbers each followed by a space, then the operator, appended at once: "76 84 64 22 re f\n".
FOLIO_EXPORT void Reals(std::string& B, std::initializer_list<double> Values, std::string_view Operator);
// A PDF name or string body is never built from user text here, except font names: letters and digits only.
FOLIO_EXPORT QByteArray NameChars(const QString& Text);
} // namespace pdf

// Objects are numbered when reserved and may be written in any order; each written object's offset goes into
// the cross-reference table that Finish() writes with the trailer. Output is buffered and handed to the
// device in large pieces.
class FOLIO_EXPORT TPdfDocument
{
public:
    explicit TPdfDocument(QIODevice& Out, bool CompressStreams = true);
    ~TPdfDocument();

    int Reserve();
    // "N 0 obj" ... "endobj": the body is appended to Body() in between.
    void BeginObject(int Number);
    void EndObject();
    QByteArray& Body() { return FBuffer; }
    // A stream object: Dict holds the dictionary entries other than /Length and /Filter. Data is compressed
    // when the document compresses streams and Compress is true.
    void StreamObject(int Number, const QByteArray& Dict, const QByteArray& Data, bool Compress = true);
    // Writes the cross-reference table and the trailer naming Root (and Info when not 0), then flushes.
    void Finish(int Root, int Info = 0);

    // Compresses Data into Out (zlib format, as FlateDecode reads it) with one reused compressor.
    void Deflate(const QByteArray& Data, QByteArray& Out);

private:
    void Flush(bool All);
    QIODevice& FOut;
    bool FCompress;
    QByteArray FBuffer;
    qint64 FFlushed = 0;
    std::vector<qint64> FOffsets;            // by object number; -1 while not written
    ::libdeflate_compressor* FZip = nullptr; // made on first use
    QByteArray FPacked;
};

} // namespace folio
