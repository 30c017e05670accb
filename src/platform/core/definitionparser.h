#pragma once
// The syntax of the definition text: parses it into a tree of objects and property values.

#include "platform/core/defvalue.h"
#include "platform/core/visibility.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace folio {

// A place in the definition text; both count from 1.
struct FOLIO_EXPORT TDefLocation
{
    int Line = 0;
    int Column = 0;
};

// One "Name.Sub = value" line.
struct FOLIO_EXPORT TDefProperty
{
    QStringList Path;     // the dotted name split at the dots
    TDefLocation Where;   // start of the name
    TDefLocation ValueAt; // start of the value
    TDefValue Value;
};

// One "object Name: TClass ... end" block.
struct FOLIO_EXPORT TDefObject
{
    QString Name; // may be empty ("object TClass")
    QString ClassName;
    TDefLocation Where;   // the keyword "object"
    TDefLocation ClassAt; // the class name
    std::vector<TDefProperty> Properties;
    std::vector<TDefObject> Children;
};

// Parses the whole text of one definition. Faults raise EDefinitionError naming the file, line and column.
// Hostile input is bounded: objects nest at most MaxObjectDepth deep, lists MaxListDepth deep, a number
// has at most MaxNumberLength characters, and no value is read past the end of the text.
class FOLIO_EXPORT TDefinitionParser
{
public:
    static constexpr int MaxObjectDepth = 64;
    static constexpr int MaxListDepth = 32;
    static constexpr int MaxNumberLength = 512;

    TDefinitionParser(const QString& FileName, const QString& Text);

    TDefObject Parse();
    // Parses Text as a single value (used for the default values classes declare).
    TDefValue ParseValue();

private:
    TDefObject ParseObject(int Depth);
    TDefProperty ParseProperty();
    TDefValue ParseValueAt(int ListDepth);
    TDefValue ParseNumber();
    TDefValue ParseString();
    TDefValue ParseSet();
    TDefValue ParseList(int ListDepth);
    TDefValue ParseBinary();
    QString ParseIdent(const char* What);

    void SkipBlanks();
    bool AtEnd() const { return FPos >= FText.size(); }
    QChar Peek(int Ahead = 0) const;
    void Advance(int Count = 1);
    bool PeekKeyword(const char* Keyword) const;
    TDefLocation Here() const { return {FLine, FColumn}; }
    [[noreturn]] void Fail(const QString& Reason) const;
    [[noreturn]] void FailAt(TDefLocation At, const QString& Reason) const;
    QString Describe() const; // the text at the current position, for messages

    QString FFileName;
    QString FText;
    qsizetype FPos = 0;
    int FLine = 1;
    int FColumn = 1;
};

// True for a letter, digit or underscore (identifiers start with a letter or underscore).
FOLIO_EXPORT bool IsIdentChar(QChar C);
FOLIO_EXPORT bool IsIdentStart(QChar C);

} // namespace folio
