/*
 * Turns a component tree into definition text. Write resets the output buffer and the root, and
 * WriteObject then recurses through each component's stored children. WriteProperties emits one
 * line per published or defined property, flattening nested persistent objects into dotted names.
 * FormatValue, FormatString and FormatExtended spell single values. ReferenceName uses the root
 * held by Write to choose between a plain name and a "Root.Name" form.
 */
#include "platform/core/writer.h"

#include "platform/core/classregistry.h"
#include "platform/core/errors.h"
#include "platform/core/storedproperty.h"

#include <QSaveFile>
#include <charconv>
#include <cmath>

namespace folio {

namespace {

// Strings are split after this many characters, as the text form always did.
constexpr int LineLength = 64;
// Nested persistent objects deeper than this are a cycle, not a design.
constexpr int MaxNestedObjects = 16;

// Two spaces per nesting level, so level 3 gives six spaces.
QString Indent(int Level)
{
    return QString(Level * 2, QLatin1Char(' '));
}

QString NewLine(int Level)
{
    return QLatin1Char('\n') + Indent(Level);
}

// The quote is left out so it is always written as #39; "It's" becomes 'It'#39's'.
bool Quotable(QChar C)
{
    return C.unicode() >= 0x20 && C.unicode() <= 0x7e && C != QLatin1Char('\'');
}

// Level is raised by one so continuation lines sit one step deeper than the property line. K marks
// where the current output line began in S, so runs and #codes count toward the 64 characters. For
// example, 70 printable characters start on a fresh line, a 64-character run is followed by " +",
// and the last 6 characters go on the next line.
QString FormatString(const QString& S, int Level)
{
    const qsizetype L = S.size();
    if (L == 0)
        return QStringLiteral("''");
    ++Level;
    QString Out;
    if (L > LineLength)
        Out += NewLine(Level);
    qsizetype I = 0, K = 0;
    do {
        bool LineBreak = false;
        if (Quotable(S.at(I))) {
            const qsizetype J = I;
            do
                ++I;
            while (I < L && Quotable(S.at(I)) && I - K < LineLength);
            if (I - K >= LineLength)
                LineBreak = true;
            Out += QLatin1Char('\'') + S.mid(J, I - J) + QLatin1Char('\'');
        } else {
            Out += QLatin1Char('#') + QString::number(S.at(I).unicode());
            ++I;
            if (I - K >= LineLength)
                LineBreak = true;
        }
        // A break is not added after the last character, so no string ends in a dangling " +".
        if (LineBreak && I < L) {
            Out += QStringLiteral(" +") + NewLine(Level);
            K = I;
        }
    } while (I < L);
    return Out;
}

} // namespace

// Infinities and NaN have no spelling in the text and are refused.
QString TWriter::FormatExtended(long double Value)
{
    if (!std::isfinite(Value))
        throw EPlatformError(QString(),
                             QStringLiteral("cannot store the number %1").arg(static_cast<double>(Value)));
    // The shortest digits that read back to exactly this value.
    char Buf[64];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::scientific);
    const std::string Sci(Buf, R.ptr); // "-1.0583333333333333333e+02"
    const size_t EPos = Sci.find('e');
    const int Exp = std::stoi(Sci.substr(EPos + 1));
    std::string Digits;
    for (size_t I = 0; I < EPos; ++I)
        if (Sci[I] >= '0' && Sci[I] <= '9')
            Digits += Sci[I];
    const bool Negative = Sci[0] == '-';
    const int Decimals = std::max(0, static_cast<int>(Digits.size()) - 1 - Exp);
    // The fixed form needs Exp below 18 and at most 18 significant decimals. For example, 0.25
    // gives "2.5e-01", so Digits is "25", Exp is -1 and Decimals is 2, which writes
    // "0.250000000000000000". 1200 gives Digits "12" and Exp 3, and the integer part is padded to
    // "1200". 1.5e-30 has 31 decimals, so it falls through to "1.5E-30".
    if (Exp < 18 && Decimals <= 18) {
        // Fixed notation with 18 decimals, as the text form writes floats.
        std::string IntPart, Frac;
        if (Exp >= 0) {
            IntPart = Digits.substr(0, std::min<size_t>(Digits.size(), Exp + 1));
            IntPart.append(static_cast<size_t>(Exp + 1) - IntPart.size(), '0');
            Frac = Digits.size() > static_cast<size_t>(Exp + 1) ? Digits.substr(Exp + 1) : std::string();
        } else {
            IntPart = "0";
            // With Exp of -1 no leading zeros are needed, and each further step below adds one.
            Frac = std::string(static_cast<size_t>(-Exp - 1), '0') + Digits;
        }
        Frac.append(18 - Frac.size(), '0');
        return QString::fromLatin1((Negative ? "-" : "") + IntPart + "." + Frac);
    }
    // Beyond the fixed form: mantissa and exponent ("1.5E-30"), which read back just as exactly.
    std::string M = Negative ? "-" : "";
    M += Digits[0];
    if (Digits.size() > 1)
        M.append(".").append(Digits, 1);
    M.append(Exp < 0 ? "E-" : "E+").append(std::to_string(std::abs(Exp)));
    return QString::fromLatin1(M);
}

QString TWriter::FormatValue(const TDefValue& V, int Level)
{
    switch (V.Kind) {
    case TDefValue::vaNull:
        return QStringLiteral("nil");
    case TDefValue::vaInteger:
        return QString::number(V.Integer);
    case TDefValue::vaExtended:
        return FormatExtended(V.Extended);
    case TDefValue::vaString:
        return FormatString(V.Text, Level);
    case TDefValue::vaIdent:
        return V.Text;
    case TDefValue::vaSet:
        return QLatin1Char('[') + V.Set.join(QStringLiteral(", ")) + QLatin1Char(']');
    case TDefValue::vaList: {
        QString Out = QStringLiteral("(");
        for (const TDefValue& Item : V.List)
            Out += NewLine(Level + 1) + FormatValue(Item, Level + 1);
        return Out + QLatin1Char(')');
    }
    case TDefValue::vaBinary: {
        QString Out = QStringLiteral("{");
        for (qsizetype I = 0; I < V.Binary.size(); I += 32)
            Out += NewLine(Level + 1) + QString::fromLatin1(V.Binary.mid(I, 32).toHex().toUpper());
        return Out + QLatin1Char('}');
    }
    }
    return QString();
}

// Clears any earlier output, so one writer can be reused. FRoot must be set before writing because
// ReferenceName compares owners against it.
QString TWriter::Write(TComponent* Root)
{
    FOut.clear();
    FRoot = Root;
    WriteObject(Root, 0);
    return FOut;
}

void TWriter::WriteFile(const QString& FileName, TComponent* Root)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the existing file as
    // it was.
    const QByteArray Text = TWriter().Write(Root).toUtf8();
    QSaveFile F(FileName);
    if (!F.open(QIODevice::WriteOnly) || F.write(Text) != Text.size() || !F.commit())
        throw EPlatformError(FileName, F.errorString());
}

void TWriter::WriteObject(TComponent* C, int Level)
{
    FOut += Indent(Level) + QStringLiteral("object ");
    // An unnamed component is written as "object TClass" with no name.
    if (!C->Name().isEmpty())
        FOut += C->Name() + QStringLiteral(": ");
    FOut += StoredClassName(C) + QLatin1Char('\n');
    WriteProperties(C, QString(), Level + 1, 0);
    for (TComponent* Child : C->StoredComponents())
        WriteObject(Child, Level + 1);
    FOut += Indent(Level) + QStringLiteral("end\n");
}

void TWriter::WriteProperties(QObject* O, const QString& Prefix, int Level, int Depth)
{
    // Depth grows only through pkObject nesting. Components are not counted, as they recurse
    // through WriteObject.
    if (Depth > MaxNestedObjects)
        throw EPlatformError(QString(), QStringLiteral("nested objects of '%1' form a cycle").arg(Prefix));
    for (const TStoredProperty& P : TStoredProperty::Published(O->metaObject())) {
        if (!P.ShouldWrite(O))
            continue;
        const QString Name = Prefix + P.Name();
        if (P.Kind == TPropertyKind::pkObject) {
            // A null nested object writes nothing. Otherwise its properties follow with the dotted
            // prefix, for example "Font.Size".
            if (QObject* Nested = P.GetObject(O))
                WriteProperties(Nested, Name + QLatin1Char('.'), Level, Depth + 1);
            continue;
        }
        TDefValue V;
        QString Line = Name;
        if (P.Kind == TPropertyKind::pkReference) {
            V = TDefValue::FromIdent(ReferenceName(static_cast<TComponent*>(P.GetObject(O))));
        } else {
            V = P.Get(O);
            // A string list is spelled "Lines.Strings"; an object that is itself a list publishes its
            // items as "Strings" and reads as "Functions.Strings", not "Functions.Strings.Strings".
            if (P.Kind == TPropertyKind::pkStringList &&
                P.Name().compare(QLatin1String("Strings"), Qt::CaseInsensitive) != 0)
                Line += QStringLiteral(".Strings");
        }
        FOut += Indent(Level) + Line + QStringLiteral(" = ") + FormatValue(V, Level) + QLatin1Char('\n');
    }
    auto* Persistent = qobject_cast<TPersistent*>(O);
    if (!Persistent)
        return;
    // The extra stored properties, in the order the class defines them.
    for (const TDefinedProperty& D : DefinedProperties(*Persistent))
        if (D.HasData && D.Write)
            FOut += Indent(Level) + Prefix + D.Name + QStringLiteral(" = ") + FormatValue(D.Write(), Level) +
                    QLatin1Char('\n');
}

QString TWriter::ReferenceName(TComponent* Target) const
{
    if (Target->Name().isEmpty())
        throw EPlatformError(
            QString(),
            QStringLiteral("a reference to an unnamed %1 cannot be stored").arg(StoredClassName(Target)));
    // Walks the owner chain. Reaching the root being written gives the plain name. A Target
    // without an owner is itself a root and is also named plainly. Otherwise the topmost owner
    // qualifies it, so Table1 owned by DataModule1, which is outside this root, gives
    // "DataModule1.Table1".
    TComponent* Top = Target;
    for (TComponent* C = Target; C; C = C->Owner()) {
        if (C == FRoot)
            return Target->Name();
        Top = C;
    }
    if (Top == Target)
        return Target->Name();
    if (Top->Name().isEmpty())
        throw EPlatformError(
            QString(),
            QStringLiteral("'%1' belongs to an unnamed root and cannot be stored").arg(Target->Name()));
    return Top->Name() + QLatin1Char('.') + Target->Name();
}

} // namespace folio
