#include "expr/evaluator.h"

#include "expr/environment.h"
#include "expr/library.h"
#include "platform/core/errors.h"
#include "platform/data/dataset.h"

#include <QLocale>
#include <cmath>

namespace folio {

namespace {

// Nested parse calls allowed while compiling: a parenthesis costs four, each further term of a sum one.
// Far beyond any real expression, far below what the stack holds.
constexpr int MaxParseDepth = 512;
// Characters the parse levels may scan in one compile. Leftmost splitting rescans the rest of the text at
// every level, so a huge text could take quadratic time; real expressions use a tiny part of this.
constexpr qint64 ScanBudget = 16 * 1024 * 1024;

struct TDepthScope
{
    int& Depth;
    explicit TDepthScope(int& ADepth) : Depth(ADepth) { ++Depth; }
    ~TDepthScope() { --Depth; }
};

// Quote, bracket and parenthesis tracking shared by the operator levels and operator swapping.
struct TScanState
{
    bool InQuotes = false;
    bool InBrackets = false;
    int Depth = 0;

    void Step(QChar C)
    {
        switch (C.unicode()) {
        case '\'':
            if (!InBrackets)
                InQuotes = !InQuotes;
            break;
        case '[':
            if (!InQuotes && !InBrackets)
                InBrackets = true;
            break;
        case ']':
            if (!InQuotes)
                InBrackets = false;
            break;
        case '(':
            if (!InQuotes && !InBrackets)
                ++Depth;
            break;
        case ')':
            if (!InQuotes && !InBrackets)
                --Depth;
            break;
        default:
            break;
        }
    }
    // An operator may be recognised here.
    bool Free() const { return !InQuotes && !InBrackets && Depth == 0; }
};

bool IsBlank(QChar C)
{
    return C == QLatin1Char(' ');
}

bool IsAsciiLetter(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z');
}

// True when Text[At..] starts with Word (ASCII letters in any case).
bool WordAt(QStringView Text, qsizetype At, const char* Word)
{
    for (qsizetype K = 0; Word[K]; ++K) {
        if (At + K >= Text.size())
            return false;
        const char16_t C = Text.at(At + K).unicode();
        const char16_t W = static_cast<char16_t>(Word[K]);
        const char16_t Lower = (C >= u'A' && C <= u'Z') ? static_cast<char16_t>(C + 32) : C;
        if (Lower != W)
            return false;
    }
    return true;
}

// Whether the "+" or "-" at At is the sign of the operand after it rather than an operator: nothing but
// blanks before it, or an operator, an opening parenthesis or an argument comma (then blanks) before it.
// The texts handed to the sum level always start where an operand starts, so the start of the text counts
// as such a place.
bool IsSignAt(QStringView Text, qsizetype At)
{
    qsizetype J = At - 1;
    while (J >= 0 && IsBlank(Text.at(J)))
        --J;
    if (J < 0)
        return true;
    switch (Text.at(J).unicode()) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '<':
    case '>':
    case '=':
    case '(':
    case ',':
        return true;
    default:
        break;
    }
    // The word operators, which stand apart from their operands by blanks.
    if (J + 1 == At || !IsAsciiLetter(Text.at(J)))
        return false;
    qsizetype K = J;
    while (K > 0 && IsAsciiLetter(Text.at(K - 1)))
        --K;
    if (K > 0 && !IsBlank(Text.at(K - 1)) && Text.at(K - 1) != QLatin1Char('('))
        return false;
    const qsizetype Length = J - K + 1;
    return (Length == 2 && WordAt(Text, K, "or")) || (Length == 3 && WordAt(Text, K, "and")) ||
           (Length == 3 && WordAt(Text, K, "not"));
}

// Keeps left-to-right evaluation although the leftmost operator splits: the right part of "-" has its
// "+" and "-" operators exchanged (and of "/" its "*" and "/"), at depth 0 outside quotes and brackets.
// Signs are not operators and stay as written.
QString SwapOperators(QStringView Text, QChar A, QChar B)
{
    const bool Additive = A == QLatin1Char('+') || A == QLatin1Char('-');
    QString R = Text.toString();
    TScanState S;
    for (qsizetype I = 0; I < R.size(); ++I) {
        const QChar C = R.at(I);
        S.Step(C);
        if (!S.Free() || (C != A && C != B))
            continue;
        if (Additive && IsSignAt(R, I))
            continue;
        R[I] = C == A ? B : A;
    }
    return R;
}

QStringView TrimBlanks(QStringView Text)
{
    qsizetype B = 0, E = Text.size();
    while (B < E && IsBlank(Text.at(B)))
        ++B;
    while (E > B && IsBlank(Text.at(E - 1)))
        --E;
    if (B == E && !Text.isEmpty())
        return Text.first(1); // a text of blanks only keeps one blank
    return Text.sliced(B, E - B);
}

QString UpperName(const QString& Name)
{
    // Full Unicode case rules, but not a language's special cases: a Turkish dotted capital I must not
    // turn the function name "if" into something else.
    return Name.toUpper();
}

} // namespace

TQREvaluator::TQREvaluator() = default;

TQREvaluator::~TQREvaluator()
{
    if (FIsCompiled)
        Discard();
}

void TQREvaluator::Compile(const QString& Expression)
{
    if (FIsCompiled)
        Discard();
    if (TQREvEnvironment* G = GlobalEnvironment())
        G->Activate();
    FQueue = std::make_unique<TQRFiFo>();
    FParseDepth = 0;
    FScanned = 0;
    FCompileError.clear();
    if (Expression.isEmpty())
        ParseComparison(u"' '");
    else
        ParseComparison(Expression);
    FIsCompiled = true;
}

void TQREvaluator::Discard()
{
    // Only a compile's activation of the global environment is given back.
    if (!FIsCompiled)
        return;
    FQueue.reset();
    if (TQREvEnvironment* G = GlobalEnvironment())
        G->Deactivate();
    FIsCompiled = false;
}

void TQREvaluator::Compute(TQREvValue& Value)
{
    if (!FIsCompiled)
        throw EQRError(QRMessage(QRText::EvaluatorNotPrepared));
    FQueue->Rewind();
    TQREvElement* First = FQueue->Next();
    if (!First) {
        Value = TQREvValue::Error();
        return;
    }
    First->Produce(*FQueue, Value);
}

void TQREvaluator::ComputeOnce(const QString& Expression, TQREvValue& Value)
{
    Compile(Expression);
    Compute(Value);
    Discard();
}

void TQREvaluator::ClearAggregates()
{
    if (!FQueue)
        return;
    for (int I = 0; I < FQueue->Count(); ++I)
        FQueue->At(I)->ResetAggregate();
}

void TQREvaluator::SetAccumulating(bool Value)
{
    if (FQueue)
        FQueue->Accumulating = Value;
}

void TQREvaluator::Accumulate()
{
    SetAccumulating(true);
    TQREvValue Ignored;
    try {
        Compute(Ignored);
    } catch (...) {
        SetAccumulating(false);
        throw;
    }
    SetAccumulating(false);
}

bool TQREvaluator::HasAggregate() const
{
    if (!FQueue)
        return false;
    for (int I = 0; I < FQueue->Count(); ++I)
        if (FQueue->At(I)->IsAggregate)
            return true;
    return false;
}

void TQREvaluator::SetSourceDataSets(TQRDataSetList* Value)
{
    if (FOwnedDataSets && FOwnedDataSets.get() == FSourceDataSets && FSourceDataSets != Value)
        FOwnedDataSets.reset();
    FSourceDataSets = Value;
}

TQRDataSetList* TQREvaluator::DataSetsOrCreate()
{
    if (!FSourceDataSets) {
        FOwnedDataSets = std::make_unique<TQRDataSetList>();
        FSourceDataSets = FOwnedDataSets.get();
    }
    return FSourceDataSets;
}

TQREvEnvironment* TQREvaluator::LocalEnvironment() const
{
    return FLocalEnvironment.data();
}

void TQREvaluator::SetLocalEnvironment(TQREvEnvironment* Value)
{
    FLocalEnvironment = Value;
}

QString TQREvaluator::ValueToText(const TQREvValue& Value)
{
    if (Value.IsError())
        throw EQRError(QRMessage(QRText::ErrorInExpression, Value.StrValue));
    return QREvValueText(Value);
}

void TQREvaluator::Append(std::unique_ptr<TQREvElement> Element)
{
    // Every error the compiling puts in the queue (a syntax error, a name nothing knows) is its first
    // problem if it is the first.
    if (Element && Element->Tag == TQREvElement::TTag::Error && FCompileError.isEmpty()) {
        const QString Text = static_cast<const TQREvElementError&>(*Element).ErrorText;
        FCompileError = Text.isEmpty() ? QStringLiteral("error in expression") : Text;
    }
    FQueue->Append(std::move(Element));
}

void TQREvaluator::AppendError(const QString& Message)
{
    Append(std::make_unique<TQREvElementError>(Message));
}

bool TQREvaluator::EnterParse(qsizetype Cost)
{
    FScanned += Cost;
    if (FParseDepth <= MaxParseDepth && FScanned <= ScanBudget)
        return true;
    AppendError(QRMessage(QRText::TooComplex));
    return false;
}

// Comparisons. Both sides are additive expressions, so a second comparison in the same
// parenthesis level ends up in a factor and becomes an error.
void TQREvaluator::ParseComparison(QStringView Text)
{
    TDepthScope Scope(FParseDepth);
    if (!EnterParse(Text.size()))
        return;
    TScanState S;
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I + 1 < N; ++I) {
        const QChar C = Text.at(I);
        S.Step(C);
        if (I == 0 || !S.Free())
            continue;
        const QChar Next = Text.at(I + 1);
        TQREvOperation Op;
        int Length = 1;
        if (C == QLatin1Char('<')) {
            if (Next == QLatin1Char('>')) {
                Op = ocNE;
                Length = 2;
            } else if (Next == QLatin1Char('=')) {
                Op = ocLE;
                Length = 2;
            } else {
                Op = ocLT;
            }
        } else if (C == QLatin1Char('>')) {
            if (Next == QLatin1Char('=')) {
                Op = ocGE;
                Length = 2;
            } else {
                Op = ocGT;
            }
        } else if (C == QLatin1Char('=')) {
            Op = ocEQ;
        } else {
            continue;
        }
        Append(std::make_unique<TQREvElementOperator>(Op));
        ParseSum(Text.first(I));
        ParseSum(Text.sliced(I + Length));
        return;
    }
    ParseSum(Text);
}

// Sums: "+", "-" and OR; the leftmost splits, the right part stays at this level.
void TQREvaluator::ParseSum(QStringView Text)
{
    TDepthScope Scope(FParseDepth);
    if (!EnterParse(Text.size()))
        return;
    TScanState S;
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I + 1 < N; ++I) {
        const QChar C = Text.at(I);
        S.Step(C);
        if (I == 0 || !S.Free())
            continue;
        if ((C == QLatin1Char('+') || C == QLatin1Char('-')) && IsSignAt(Text, I))
            continue;
        if (C == QLatin1Char('+')) {
            Append(std::make_unique<TQREvElementOperator>(ocAdd));
            ParseProduct(Text.first(I));
            ParseSum(Text.sliced(I + 1));
            return;
        }
        if (C == QLatin1Char('-')) {
            Append(std::make_unique<TQREvElementOperator>(ocSubtract));
            ParseProduct(Text.first(I));
            const QString Right = SwapOperators(Text.sliced(I + 1), QLatin1Char('+'), QLatin1Char('-'));
            ParseSum(Right);
            return;
        }
        if (IsBlank(C) && WordAt(Text, I + 1, "or ")) {
            Append(std::make_unique<TQREvElementOperator>(ocOr));
            ParseProduct(Text.first(I + 1));
            ParseSum(Text.sliced(I + 3));
            return;
        }
    }
    ParseProduct(Text);
}

// Products: "*", "/" and AND; the leftmost splits, the left part is a factor.
void TQREvaluator::ParseProduct(QStringView Text)
{
    TDepthScope Scope(FParseDepth);
    if (!EnterParse(Text.size()))
        return;
    TScanState S;
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I + 1 < N; ++I) {
        const QChar C = Text.at(I);
        S.Step(C);
        if (I == 0 || !S.Free())
            continue;
        if (C == QLatin1Char('*')) {
            Append(std::make_unique<TQREvElementOperator>(ocMultiply));
            ParseFactor(Text.first(I));
            ParseProduct(Text.sliced(I + 1));
            return;
        }
        if (C == QLatin1Char('/')) {
            Append(std::make_unique<TQREvElementOperator>(ocDivide));
            ParseFactor(Text.first(I));
            const QString Right = SwapOperators(Text.sliced(I + 1), QLatin1Char('*'), QLatin1Char('/'));
            ParseProduct(Right);
            return;
        }
        if (IsBlank(C) && WordAt(Text, I + 1, "and ")) {
            Append(std::make_unique<TQREvElementOperator>(ocAnd));
            ParseFactor(Text.first(I + 1));
            ParseProduct(Text.sliced(I + 4));
            return;
        }
    }
    ParseFactor(Text);
}

void TQREvaluator::ParseFactor(QStringView Raw)
{
    TDepthScope Scope(FParseDepth);
    if (!EnterParse(Raw.size()))
        return;
    const QStringView Text = TrimBlanks(Raw);
    if (Text.isEmpty()) {
        AppendError(QRMessage(QRText::ErrorInExpression, QString()));
        return;
    }
    if (WordAt(Text, 0, "not")) {
        Append(std::make_unique<TQREvElementNot>());
        ParseSum(Text.sliced(3));
        return;
    }
    const QChar First = Text.front();
    const QChar Last = Text.back();
    const qsizetype N = Text.size();
    switch (First.unicode()) {
    case '\'':
        if (N >= 2 && Last == QLatin1Char('\''))
            Append(std::make_unique<TQREvElementString>(Text.sliced(1, N - 2).toString()));
        else
            AppendError(QRMessage(QRText::Missing, QStringLiteral("'")));
        return;
    case '(':
        if (N >= 2 && Last == QLatin1Char(')'))
            ParseComparison(Text.sliced(1, N - 2));
        else
            AppendError(QRMessage(QRText::Missing, QStringLiteral(")")));
        return;
    case '+':
        ParseFactor(Text.sliced(1));
        return;
    case '-': {
        // Unary minus is subtraction from 0.
        QString Negated = QStringLiteral("0-");
        Negated += Text.sliced(1);
        ParseSum(Negated);
        return;
    }
    case '[':
        if (N >= 2 && Last == QLatin1Char(']'))
            ResolveIdentifier(Text.sliced(1, N - 2).toString());
        else
            AppendError(QRMessage(QRText::Missing, QStringLiteral("]")));
        return;
    default:
        break;
    }
    if (First >= QLatin1Char('0') && First <= QLatin1Char('9')) {
        ParseNumber(Text);
        return;
    }
    const char16_t U = First.unicode();
    if ((U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z')) {
        const qsizetype Open = Text.indexOf(QLatin1Char('('));
        if (Open < 0) {
            ResolveFunction(Text.toString(), nullptr);
        } else if (Last == QLatin1Char(')') && Open < N - 1) {
            const QString Name = Text.first(Open).toString();
            const QString Arguments = Text.sliced(Open + 1, N - Open - 2).toString();
            ResolveFunction(Name, Arguments.isEmpty() ? nullptr : &Arguments);
        } else {
            ResolveFunction(QString(), nullptr);
        }
        return;
    }
    AppendError(QRMessage(QRText::ErrorInExpression, Text.toString()));
}

void TQREvaluator::ParseNumber(QStringView Text)
{
    qsizetype I = 0;
    while (I < Text.size() && Text.at(I).unicode() >= u'0' && Text.at(I).unicode() <= u'9')
        ++I;
    const auto Illegal = [&] { AppendError(QRMessage(QRText::IllegalNumeric, Text.toString())); };
    for (qsizetype K = I; K < Text.size(); ++K) {
        const char16_t C = Text.at(K).unicode();
        if (!((C >= u'0' && C <= u'9') || C == u'+' || C == u'-' || C == u'.' || C == u'E' || C == u'e')) {
            Illegal();
            return;
        }
    }
    if (I == Text.size()) {
        bool Ok = false;
        const int V = Text.toInt(&Ok, 10);
        if (Ok) {
            Append(std::make_unique<TQREvElementConstant>(TQREvValue::Integer(V)));
            return;
        }
    }
    // Expressions always write the decimal point as "."; the C locale reads exactly that.
    bool Ok = false;
    const double V = QLocale::c().toDouble(Text, &Ok);
    if (!Ok || !std::isfinite(V)) {
        Illegal();
        return;
    }
    Append(std::make_unique<TQREvElementConstant>(TQREvValue::Float(V)));
}

void TQREvaluator::ResolveFunction(const QString& Name, const QString* ArgumentText)
{
    const QString Upper = UpperName(Name);
    std::unique_ptr<TQREvElement> Element = BuiltinFunctions().CreateFunctionElement(Upper);
    if (Element->Tag == TQREvElement::TTag::Error) {
        if (ArgumentText)
            Append(std::move(Element));
        else
            ResolveIdentifier(Upper);
        return;
    }
    Append(std::move(Element));
    if (ArgumentText)
        ParseArguments(*ArgumentText);
    Append(std::make_unique<TQREvElementArgumentEnd>());
}

// Splits a call's argument text at the commas outside quotes and parentheses and compiles each piece.
void TQREvaluator::ParseArguments(QStringView Text)
{
    TDepthScope Scope(FParseDepth);
    if (!EnterParse(Text.size()))
        return;
    bool InQuotes = false;
    int Depth = 0;
    qsizetype Start = 0;
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I + 1 < N; ++I) {
        const QChar C = Text.at(I);
        if (C == QLatin1Char('\'')) {
            InQuotes = !InQuotes;
        } else if (!InQuotes) {
            if (C == QLatin1Char('('))
                ++Depth;
            else if (C == QLatin1Char(')'))
                --Depth;
            else if (C == QLatin1Char(',') && Depth == 0) {
                ParseComparison(Text.sliced(Start, I - Start));
                Start = I + 1;
            }
        }
    }
    const QStringView Last = Text.sliced(Start);
    // An empty last piece (a trailing blank, say) is no argument.
    bool Blank = true;
    for (QChar C : Last)
        Blank = Blank && IsBlank(C);
    if (!Blank)
        ParseComparison(Last);
}

void TQREvaluator::ResolveIdentifier(const QString& Name)
{
    if (FSourceDataSets) {
        const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
        const QString DataSetName = Dot < 0 ? QString() : UpperName(Name.first(Dot));
        const QString FieldName = UpperName(Dot < 0 ? Name : Name.sliced(Dot + 1));
        for (TDataSet* D : *FSourceDataSets) {
            if (!D)
                continue;
            if (!DataSetName.isEmpty()) {
                if (UpperName(D->Name()) != DataSetName)
                    continue;
            }
            if (TField* F = D->FindField(FieldName)) {
                Append(std::make_unique<TQREvElementDataField>(D, F->Index(), F));
                return;
            }
            if (!DataSetName.isEmpty())
                break; // only the first dataset of that name is asked
        }
    }
    std::unique_ptr<TQREvElement> Element;
    if (TQREvEnvironment* Local = LocalEnvironment()) {
        Element = Local->EntryElement(Name);
        if (Element->Tag == TQREvElement::TTag::Error)
            Element.reset();
    }
    if (!Element) {
        if (TQREvEnvironment* G = GlobalEnvironment())
            Element = G->EntryElement(Name);
        else
            Element = std::make_unique<TQREvElementError>(QRMessage(QRText::UnknownFunction, Name));
    }
    Append(std::move(Element));
}

} // namespace folio
