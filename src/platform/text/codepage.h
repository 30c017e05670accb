#pragma once
// Code pages of dBase tables: the language-driver byte and the conversion of stored bytes to Unicode.

#include "platform/core/visibility.h"
#include <QByteArray>
#include <QString>
#include <memory>

namespace folio {

struct TCodeTables;

// Converts text between one Windows/DOS code page (or UTF-8, code page 65001) and Unicode. The C library's
// iconv knows every code page dBase tables use (the Qt build may lack ICU codecs); it is asked once per code
// page and process to fill lookup tables (one entry per byte, and per lead and trail byte for the double-byte
// Asian code pages), so decoding a field is a table walk without calls or allocations beyond the result.
class FOLIO_EXPORT TCodePage
{
public:
    // Throws EPlatformError for a code page iconv does not know.
    explicit TCodePage(int CodePage);
    ~TCodePage();
    TCodePage(const TCodePage&) = delete;
    TCodePage& operator=(const TCodePage&) = delete;

    int Number() const { return FNumber; }
    // Bytes that do not form a character of the code page become U+FFFD.
    QString Decode(const char* Data, qsizetype Size) const;
    QString Decode(const QByteArray& Data) const { return Decode(Data.constData(), Data.size()); }
    // False when a character has no form in this code page (Out is then undefined).
    bool Encode(const QString& Text, QByteArray& Out) const;

    // The code page a language-driver byte announces, 0 for none or an unknown byte.
    static int FromLanguageDriver(quint8 Id);
    // The language-driver byte written for a code page, 0 when there is none.
    static quint8 LanguageDriver(int CodePage);
    static bool IsSupported(int CodePage);

private:
    static QByteArray IconvName(int CodePage);
    int FNumber = 0;
    std::shared_ptr<const TCodeTables> FTables; // null for UTF-8
    mutable void* FEncoder = nullptr;           // iconv_t, made on first use
};

} // namespace folio
