/*
 * Turns definition text into a TDefObject tree by recursive descent over one cursor: FPos, with
 * FLine and FColumn kept in step by Advance. Parse reads one root object. ParseObject reads its
 * properties and then its child objects, ParseProperty reads a dotted name and '=', and
 * ParseValueAt dispatches on the first character to the number, string, set, list, binary or
 * identifier reader. Each reader leaves the cursor just past what it consumed and leaves trailing
 * blanks to its caller. Every fault throws EDefinitionError through Fail or FailAt, so a partly
 * built tree is never returned.
 */
#include "platform/core/definitionparser.h"

#include "platform/core/errors.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace folio {

// Only ASCII letters and underscore qualify, so a non-ASCII letter ends or rejects an identifier.
bool IsIdentStart(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U == '_';
}

bool IsIdentChar(QChar C)
{
    return IsIdentStart(C) || (C.unicode() >= '0' && C.unicode() <= '9');
}

static bool IsDigit(QChar C)
{
    return C.unicode() >= '0' && C.unicode() <= '9';
}

// Returns the digit's value 0..15, or -1 for anything else, including the null QChar that Peek
// gives past the end, so hex loops stop at the end of text.
static int HexDigit(QChar C)
{
    const char16_t U = C.unicode();
    if (U >= '0' && U <= '9')
        return U - '0';
    if (U >= 'A' && U <= 'F')
        return U - 'A' + 10;
    if (U >= 'a' && U <= 'f')
        return U - 'a' + 10;
    return -1;
}

TDefinitionParser::TDefinitionParser(const QString& FileName, const QString& Text)
    : FFileName(FileName), FText(Text)
{
}

// Past the end it returns a null QChar, which no digit, hex or identifier test accepts; the
// scanning loops rely on this to stop at the end without calling AtEnd.
QChar TDefinitionParser::Peek(int Ahead) const
{
    const qsizetype P = FPos + Ahead;
    return P < FText.size() ? FText.at(P) : QChar();
}

// Stops at the end of the text, so Advance(6) after a keyword match cannot overrun. A '\n' starts
// a new line at column 1; every other UTF-16 unit, '\r' included, adds one column.
void TDefinitionParser::Advance(int Count)
{
    for (int I = 0; I < Count && FPos < FText.size(); ++I) {
        if (FText.at(FPos) == QLatin1Char('\n')) {
            ++FLine;
            FColumn = 1;
        } else {
            ++FColumn;
        }
        ++FPos;
    }
}

void TDefinitionParser::SkipBlanks()
{
    while (!AtEnd()) {
        const char16_t U = Peek().unicode();
        if (U != ' ' && U != '\t' && U != '\r' && U != '\n')
            break;
        Advance();
    }
}

// Matches case-insensitively and only as a whole word: 'objects' does not match 'object' because
// an identifier character follows, while a keyword that ends the text matches because Peek gives a
// null character there. The size check keeps mid from reading past the end.
bool TDefinitionParser::PeekKeyword(const char* Keyword) const
{
    const QLatin1String K(Keyword);
    if (FPos + K.size() > FText.size())
        return false;
    if (QStringView(FText).mid(FPos, K.size()).compare(K, Qt::CaseInsensitive) != 0)
        return false;
    return !IsIdentChar(Peek(static_cast<int>(K.size())));
}

void TDefinitionParser::Fail(const QString& Reason) const
{
    FailAt(Here(), Reason);
}

// Used instead of Fail when the message should point at the start of a construct, such as the
// opening quote of an unterminated string, rather than where the scan stopped.
void TDefinitionParser::FailAt(TDefLocation At, const QString& Reason) const
{
    throw EDefinitionError(FFileName, At.Line, At.Column, Reason);
}

// An identifier is quoted and cut at 40 characters, a string is named rather than shown, and a
// control character is given by its code, for example a NUL as 'character #0'.
QString TDefinitionParser::Describe() const
{
    if (AtEnd())
        return QStringLiteral("end of file");
    if (IsIdentStart(Peek())) {
        qsizetype E = FPos;
        while (E < FText.size() && IsIdentChar(FText.at(E)) && E - FPos < 40)
            ++E;
        return QLatin1Char('\'') + FText.mid(FPos, E - FPos) + QLatin1Char('\'');
    }
    const QChar C = Peek();
    if (C == QLatin1Char('\'') || C == QLatin1Char('#'))
        return QStringLiteral("a string");
    if (C.unicode() < 0x20 || C.unicode() == 0x7f)
        return QStringLiteral("character #%1").arg(C.unicode());
    return QLatin1Char('\'') + QString(C) + QLatin1Char('\'');
}

// Consumes the longest run of identifier characters; the caller skips blanks before and after.
QString TDefinitionParser::ParseIdent(const char* What)
{
    if (!IsIdentStart(Peek()))
        Fail(QStringLiteral("expected %1, found %2").arg(QLatin1String(What), Describe()));
    const qsizetype Start = FPos;
    while (!AtEnd() && IsIdentChar(Peek()))
        Advance();
    return FText.mid(Start, FPos - Start);
}

TDefObject TDefinitionParser::Parse()
{
    // The root object is depth 1, so with MaxObjectDepth 64 at most 64 levels nest. Only blanks
    // may follow the final 'end'.
    SkipBlanks();
    TDefObject Root = ParseObject(1);
    SkipBlanks();
    if (!AtEnd())
        Fail(QStringLiteral("expected end of file after the last 'end', found %1").arg(Describe()));
    return Root;
}

TDefValue TDefinitionParser::ParseValue()
{
    SkipBlanks();
    // List depth starts at 0 as for a property value; the whole text must be one value with only
    // blanks around it.
    TDefValue V = ParseValueAt(0);
    SkipBlanks();
    if (!AtEnd())
        Fail(QStringLiteral("expected end of value, found %1").arg(Describe()));
    return V;
}

TDefObject TDefinitionParser::ParseObject(int Depth)
{
    TDefObject O;
    O.Where = Here();
    if (PeekKeyword("inherited"))
        Fail(QStringLiteral("'inherited' objects are not supported"));
    if (PeekKeyword("inline"))
        Fail(QStringLiteral("'inline' objects are not supported"));
    if (!PeekKeyword("object"))
        Fail(QStringLiteral("expected 'object', found %1").arg(Describe()));
    // Checked before anything of the object is consumed, which bounds the recursion through
    // ParseObject.
    if (Depth > MaxObjectDepth)
        Fail(QStringLiteral("objects nested deeper than %1 levels").arg(MaxObjectDepth));
    // 6 is the length of 'object', which PeekKeyword has just matched.
    Advance(6);
    SkipBlanks();
    TDefLocation First = Here();
    // This first identifier is the name only when a ':' follows; otherwise it is the class.
    const QString A = ParseIdent("a component name");
    SkipBlanks();
    if (Peek() == QLatin1Char(':')) {
        Advance();
        SkipBlanks();
        O.Name = A;
        O.ClassAt = Here();
        O.ClassName = ParseIdent("a class name after ':'");
    } else {
        O.ClassName = A; // "object TClass": an unnamed component
        O.ClassAt = First;
    }
    SkipBlanks();
    // Properties come first, then the owned objects, as the writer puts them.
    while (!AtEnd() && !PeekKeyword("end") && !PeekKeyword("object") && !PeekKeyword("inherited") &&
           !PeekKeyword("inline")) {
        O.Properties.push_back(ParseProperty());
        SkipBlanks();
    }
    // Once a child object has started, a later property line fails here, since only 'object',
    // 'end' or the keywords the recursive call refuses may follow.
    while (!AtEnd() && !PeekKeyword("end")) {
        if (!PeekKeyword("object") && !PeekKeyword("inherited") && !PeekKeyword("inline"))
            Fail(QStringLiteral("expected 'object' or 'end', found %1").arg(Describe()));
        O.Children.push_back(ParseObject(Depth + 1));
        SkipBlanks();
    }
    // End of text before 'end' is reported at the current place but names the object and the line
    // where it opened.
    if (AtEnd())
        Fail(QStringLiteral("expected 'end' of object '%1' (opened at line %2)")
                 .arg(O.Name.isEmpty() ? O.ClassName : O.Name)
                 .arg(O.Where.Line));
    // 3 is the length of 'end'.
    Advance(3);
    return O;
}

TDefProperty TDefinitionParser::ParseProperty()
{
    TDefProperty P;
    P.Where = Here();
    // Dots must touch the names: 'Font.Name = 1' gives the path Font, Name, while 'Font .Name'
    // ends the path after Font and then fails on the missing '='.
    P.Path.append(ParseIdent("a property name, 'object' or 'end'"));
    while (Peek() == QLatin1Char('.')) {
        Advance();
        P.Path.append(ParseIdent("a property name after '.'"));
    }
    SkipBlanks();
    if (Peek() != QLatin1Char('='))
        Fail(QStringLiteral("expected '=' after property name, found %1").arg(Describe()));
    Advance();
    SkipBlanks();
    P.ValueAt = Here();
    // Blanks after the value are left to ParseObject.
    P.Value = ParseValueAt(0);
    return P;
}

TDefValue TDefinitionParser::ParseValueAt(int ListDepth)
{
    // Reading before the end test is harmless because Peek returns a null character past the end.
    const QChar C = Peek();
    if (AtEnd())
        Fail(QStringLiteral("expected a value, found end of file"));
    // A sign starts a number only when a digit or '$' follows it directly; otherwise '-' or '+'
    // matches nothing below and fails as an unexpected character.
    if (IsDigit(C) || C == QLatin1Char('$') ||
        ((C == QLatin1Char('-') || C == QLatin1Char('+')) &&
         (IsDigit(Peek(1)) || Peek(1) == QLatin1Char('$'))))
        return ParseNumber();
    if (C == QLatin1Char('\'') || C == QLatin1Char('#'))
        return ParseString();
    if (C == QLatin1Char('['))
        return ParseSet();
    if (C == QLatin1Char('('))
        return ParseList(ListDepth + 1);
    if (C == QLatin1Char('{'))
        return ParseBinary();
    if (IsIdentStart(C)) {
        // An identifier: enumeration value, True/False, or a reference, possibly "Form2.Table1".
        QString Id = ParseIdent("a value");
        // A dot joins the next name only when an identifier start follows it, so 'Form2.Table1'
        // becomes one identifier 'Form2.Table1'; True and False also stay identifiers.
        while (Peek() == QLatin1Char('.') && IsIdentStart(Peek(1))) {
            Advance();
            Id += QLatin1Char('.') + ParseIdent("a name after '.'");
        }
        return TDefValue::FromIdent(Id);
    }
    Fail(QStringLiteral("expected a value, found %1").arg(Describe()));
}

TDefValue TDefinitionParser::ParseNumber()
{
    // The sign is taken off first and applied at the end for hex, or put back as '-' for decimal,
    // since from_chars accepts a leading '-' but not '+'.
    const TDefLocation At = Here();
    bool Negative = false;
    if (Peek() == QLatin1Char('-') || Peek() == QLatin1Char('+')) {
        Negative = Peek() == QLatin1Char('-');
        Advance();
    }
    if (Peek() == QLatin1Char('$')) {
        Advance();
        if (HexDigit(Peek()) < 0)
            Fail(QStringLiteral("expected hexadecimal digits after '$'"));
        quint64 V = 0;
        int Digits = 0;
        while (HexDigit(Peek()) >= 0) {
            // More than 16 hex digits cannot fit 64 bits, and counting also bounds the loop;
            // leading zeros count, so a 17-digit $00000000000000001 fails.
            if (++Digits > 16)
                FailAt(At, QStringLiteral("number out of range"));
            V = V * 16 + static_cast<quint64>(HexDigit(Peek()));
            Advance();
        }
        // Catches a hex run glued to a letter or underscore, such as $1G.
        if (IsIdentChar(Peek()))
            Fail(QStringLiteral("expected a hexadecimal digit, found %1").arg(Describe()));
        // $FFFFFFFF style values are 32-bit patterns (colours such as $80000000); wider ones are 64-bit.
        qint64 S = Digits <= 8 ? static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(V)))
                               : static_cast<qint64>(V);
        // -$8000000000000000 would negate the smallest 64-bit integer.
        if (Negative && S == std::numeric_limits<qint64>::min())
            FailAt(At, QStringLiteral("number out of range"));
        // $FFFFFFFF has 8 digits, so it is sign-extended from 32 bits to -1, and -$FFFFFFFF gives
        // 1; $0FFFFFFFF has 9 digits and stays 4294967295.
        return TDefValue::FromInteger(Negative ? -S : S);
    }
    // Consumes digits, a '.' only when a digit follows, and an exponent only when a digit follows
    // the 'e' or its sign: '1.5e-3' is read whole as a float, while '12' stays an integer.
    const qsizetype Start = FPos;
    bool IsFloat = false;
    while (IsDigit(Peek()))
        Advance();
    if (Peek() == QLatin1Char('.') && IsDigit(Peek(1))) {
        IsFloat = true;
        Advance();
        while (IsDigit(Peek()))
            Advance();
    }
    if ((Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E')) &&
        (IsDigit(Peek(1)) ||
         ((Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) && IsDigit(Peek(2))))) {
        IsFloat = true;
        // Steps over 'e' and either its sign or its first digit; the loop takes the remaining
        // digits.
        Advance(2);
        while (IsDigit(Peek()))
            Advance();
    }
    // Rejects what is glued to the number but was not consumed: '1.' and '1.2.3' end on a '.', and
    // '12px' and '1e' end on an identifier character.
    if (IsIdentChar(Peek()) || Peek() == QLatin1Char('.'))
        Fail(QStringLiteral("malformed number, found %1").arg(Describe()));
    // Counts the characters after the sign.
    if (FPos - Start > MaxNumberLength)
        FailAt(At, QStringLiteral("number longer than %1 characters").arg(MaxNumberLength));
    // Only ASCII digits, '.', 'e', 'E', '+' and '-' were consumed, so the Latin-1 conversion is
    // exact.
    QByteArray Digits = FText.mid(Start, FPos - Start).toLatin1();
    if (Negative)
        Digits.prepend('-');
    const char* B = Digits.constData();
    const char* E = B + Digits.size();
    if (IsFloat) {
        long double V = 0;
        // A value outside the long double range, such as 1e99999, sets an error code and fails.
        const auto R = std::from_chars(B, E, V);
        if (R.ec != std::errc() || R.ptr != E)
            FailAt(At, QStringLiteral("number out of range"));
        return TDefValue::FromExtended(V);
    }
    qint64 V = 0;
    // 9223372036854775807 is read but 9223372036854775808 is not; -9223372036854775808 is read
    // because the '-' is part of the text.
    const auto R = std::from_chars(B, E, V);
    if (R.ec != std::errc() || R.ptr != E)
        FailAt(At, QStringLiteral("number out of range"));
    return TDefValue::FromInteger(V);
}

TDefValue TDefinitionParser::ParseString()
{
    // Builds one string from quoted runs and # codes, for example 'It''s'#13#10 gives It's
    // followed by CR LF, then appends further pieces written after '+'.
    QString S;
    for (;;) {
        // One string: quoted runs and #nnnn characters written without a gap.
        if (Peek() != QLatin1Char('\'') && Peek() != QLatin1Char('#'))
            Fail(QStringLiteral("expected a string after '+', found %1").arg(Describe()));
        while (Peek() == QLatin1Char('\'') || Peek() == QLatin1Char('#')) {
            const TDefLocation At = Here();
            if (Peek() == QLatin1Char('#')) {
                Advance();
                uint Code = 0;
                if (Peek() == QLatin1Char('$')) {
                    Advance();
                    if (HexDigit(Peek()) < 0)
                        Fail(QStringLiteral("expected hexadecimal digits after '#$'"));
                    while (HexDigit(Peek()) >= 0) {
                        Code = Code * 16 + static_cast<uint>(HexDigit(Peek()));
                        // Tested after each digit, so the code cannot overflow uint; #$10000 fails
                        // on its fifth digit.
                        if (Code > 0xFFFF)
                            FailAt(At, QStringLiteral("character code out of range (at most 65535)"));
                        Advance();
                    }
                } else {
                    if (!IsDigit(Peek()))
                        Fail(QStringLiteral("expected a character code after '#', found %1").arg(Describe()));
                    while (IsDigit(Peek())) {
                        Code = Code * 10 + (Peek().unicode() - '0');
                        // #65536 fails on its fifth digit; leading zeros add nothing and are
                        // accepted.
                        if (Code > 0xFFFF)
                            FailAt(At, QStringLiteral("character code out of range (at most 65535)"));
                        Advance();
                    }
                }
                // One UTF-16 unit per code, so a character outside the basic plane takes two codes
                // forming a surrogate pair.
                S += QChar(static_cast<char16_t>(Code));
            } else {
                Advance();
                for (;;) {
                    // A quoted run may not span lines; the error points at its opening quote.
                    if (AtEnd() || Peek() == QLatin1Char('\n') || Peek() == QLatin1Char('\r'))
                        FailAt(At, QStringLiteral("unterminated string"));
                    if (Peek() == QLatin1Char('\'')) {
                        // Two quotes in a row stand for one quote inside the string.
                        if (Peek(1) == QLatin1Char('\'')) {
                            S += QLatin1Char('\'');
                            Advance(2);
                            continue;
                        }
                        Advance();
                        break;
                    }
                    S += Peek();
                    Advance();
                }
            }
        }
        // A long string continues on the next line after a '+'.
        const qsizetype SavePos = FPos;
        // Looks past blanks for a '+'. Without one, position, line and column are put back
        // together, so the value ends right after its last quote or code and Here stays consistent
        // with FPos.
        const int SaveLine = FLine, SaveColumn = FColumn;
        SkipBlanks();
        if (Peek() != QLatin1Char('+')) {
            FPos = SavePos;
            FLine = SaveLine;
            FColumn = SaveColumn;
            break;
        }
        // After a '+' another string must follow, which the test at the top of the loop enforces.
        Advance();
        SkipBlanks();
    }
    return TDefValue::FromString(S);
}

TDefValue TDefinitionParser::ParseSet()
{
    // Members are bare identifiers separated by commas, kept in written order with any duplicates;
    // '[]' is an empty set.
    Advance(); // [
    QStringList Members;
    SkipBlanks();
    if (Peek() != QLatin1Char(']')) {
        for (;;) {
            Members.append(ParseIdent("a set member"));
            SkipBlanks();
            if (Peek() == QLatin1Char(']'))
                break;
            if (Peek() != QLatin1Char(','))
                Fail(QStringLiteral("expected ',' or ']' in set, found %1").arg(Describe()));
            Advance();
            SkipBlanks();
        }
    }
    // The loop leaves only on ']', so this consumes it; end of text inside a set has already
    // failed in ParseIdent or at the ',' test.
    Advance(); // ]
    return TDefValue::FromSet(Members);
}

TDefValue TDefinitionParser::ParseList(int ListDepth)
{
    // A property value calls this with depth 1, so lists nest at most 32 levels; the depth passes
    // through ParseValueAt to nested lists.
    if (ListDepth > MaxListDepth)
        Fail(QStringLiteral("lists nested deeper than %1 levels").arg(MaxListDepth));
    Advance(); // (
    QList<TDefValue> Items;
    SkipBlanks();
    // Items are separated only by blanks, with no commas; '()' gives an empty list.
    while (Peek() != QLatin1Char(')')) {
        if (AtEnd())
            Fail(QStringLiteral("expected ')' to close the list, found end of file"));
        Items.append(ParseValueAt(ListDepth));
        SkipBlanks();
    }
    Advance(); // )
    return TDefValue::FromList(Items);
}

TDefValue TDefinitionParser::ParseBinary()
{
    const TDefLocation At = Here();
    Advance(); // {
    QByteArray B;
    // -1 means no pending high nibble. '{0A FF}' gives the bytes 0x0A and 0xFF, and blanks may
    // even split a pair.
    int High = -1;
    for (;;) {
        SkipBlanks();
        // End of text is reported at the opening brace.
        if (AtEnd())
            FailAt(At, QStringLiteral("expected '}' to close the binary data, found end of file"));
        if (Peek() == QLatin1Char('}'))
            break;
        const int D = HexDigit(Peek());
        if (D < 0)
            Fail(QStringLiteral("expected a hexadecimal digit or '}', found %1").arg(Describe()));
        if (High < 0) {
            High = D;
        } else {
            B.append(static_cast<char>(High * 16 + D));
            High = -1;
        }
        Advance();
    }
    // A leftover high nibble means an odd digit count, as in '{ABC}'.
    if (High >= 0)
        Fail(QStringLiteral("odd number of hexadecimal digits in binary data"));
    Advance(); // }
    TDefValue V;
    V.Kind = TDefValue::vaBinary;
    V.Binary = B;
    return V;
}

} // namespace folio
