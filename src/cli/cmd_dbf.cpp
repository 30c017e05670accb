// folio dbf: shows a dBase table's header, its fields with the field classes they map to, and its records.
#include "cli/command.h"
#include "platform/data/fields.h"
#include "platform/data/table.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace folio::cli {

namespace {

// yyyy-MM-dd, years beyond four digits as they are.
QString IsoDate(const QDate& D)
{
    // The year is zero-padded to at least four digits, so year 987 gives "0987", while 12345 is
    // kept as it is.
    return QStringLiteral("%1-%2-%3")
        .arg(D.year(), 4, 10, QLatin1Char('0'))
        .arg(D.month(), 2, 10, QLatin1Char('0'))
        .arg(D.day(), 2, 10, QLatin1Char('0'));
}

// Backslashes are escaped first. Text that already holds a backslash followed by n then becomes
// "\\n", which stays distinct from an escaped newline. Tabs and line breaks are escaped because a
// record is one tab-separated line.
QString OneLine(QString S)
{
    S.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    S.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    S.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    S.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return S;
}

// A value as typed JSON: numbers, true/false, ISO 8601 dates and date-times, text, binary data in base64,
// null for an empty (null) value.
QJsonValue JsonValue(const QVariant& V)
{
    // A null or invalid value becomes JSON null.
    if (V.isNull() || !V.isValid())
        return QJsonValue::Null;
    switch (V.typeId()) {
    case QMetaType::Bool:
        return V.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return V.toLongLong();
    case QMetaType::Double: {
        const double D = V.toDouble();
        // JSON has no NaN or infinity, so a non-finite double becomes null.
        return std::isfinite(D) ? QJsonValue(D) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::QDate:
        return IsoDate(V.toDate());
    case QMetaType::QDateTime: {
        // From the date and the clock time as stored: no time zone takes part.
        const QDateTime T = V.toDateTime();
        const QTime Clock = T.time();
        // Milliseconds are written only when they are not zero.
        return IsoDate(T.date()) + QLatin1Char('T') +
               Clock.toString(Clock.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        // Binary data is written as base64 text.
        return QString::fromLatin1(V.toByteArray().toBase64());
    default:
        return V.toString();
    }
}

// The JSON text of one string.
QString JsonText(const QString& S)
{
    // The string is serialised as a one-element array and the brackets are cut off. For example,
    // a"b becomes ["a\"b"], which yields "a\"b" with its quotes and escapes.
    const QByteArray A = QJsonDocument(QJsonArray{S}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(A.mid(1, A.size() - 2));
}

int RunDbf(const QStringList& Args)
{
    const TArguments A(Args, {{{QStringLiteral("--codepage")}, QStringLiteral("N")},
                              {{QStringLiteral("--limit")}, QStringLiteral("N")},
                              {{QStringLiteral("--json")}, QString()}});
    const QString File = A.Words({QStringLiteral("FILE.DBF")}).first();
    const bool Json = A.Has(QStringLiteral("--json"));
    int CodePage = 0;
    qint64 Limit = -1;
    for (const QString& Name : {QStringLiteral("--codepage"), QStringLiteral("--limit")}) {
        if (!A.Has(Name))
            continue;
        const QString Text = A.Value(Name);
        bool Ok = false;
        const qint64 V = Text.toLongLong(&Ok);
        // Digits too many for even a 64-bit number are out of range too, not "no number".
        static const QRegularExpression Digits(QStringLiteral("^[0-9]+$"));
        // A string of digits that toLongLong rejects is too large for 64 bits, so it is reported
        // as out of range rather than as no number. A negative number such as -5 parses and fails
        // the range test below.
        if (!Ok && !Digits.match(Text).hasMatch())
            throw EUsage(QStringLiteral("%1 needs a number, not '%2'").arg(Name, Text));
        // Both options share the range 0 to the largest int.
        if (!Ok || V < 0 || V > std::numeric_limits<int>::max())
            throw EUsage(QStringLiteral("%1 %2 is out of range (0 to %3)")
                             .arg(Name, Text)
                             .arg(std::numeric_limits<int>::max()));
        // Limit stays -1, meaning no limit, unless --limit is given. --limit 0 writes no records.
        if (Name == QLatin1String("--limit"))
            Limit = V;
        else
            CodePage = int(V);
    }

    const QFileInfo Info(File);
    TTable Table;
    Table.SetName(QStringLiteral("Table"));
    // The table is opened from its folder and file name.
    Table.SetDatabaseName(Info.path());
    Table.SetTableName(Info.fileName());
    Table.SetCodePage(CodePage);
    Table.Open();
    const TDbfFile& F = Table.File();

    if (Json) {
        // Written record by record as read, so memory stays that of one record whatever the table holds.
        QJsonArray Fields;
        for (int I = 0; I < Table.FieldCount(); ++I) {
            const TDbfColumn& C = F.Columns()[I];
            Fields.append(QJsonObject{{QStringLiteral("name"), C.Name},
                                      {QStringLiteral("type"), QString(QLatin1Char(C.Type))},
                                      {QStringLiteral("size"), C.Length},
                                      {QStringLiteral("decimals"), C.Decimals},
                                      {QStringLiteral("class"), FieldClassName(C.FieldType)}});
        }
        // Concatenated, not arg()-formatted: the file name may itself contain "%1".
        Out(QStringLiteral("{\"file\":") + JsonText(F.FileName()) + QStringLiteral(",\"version\":") +
            QString::number(F.Version()) + QStringLiteral(",\"codepage\":") + QString::number(F.CodePage()) +
            QStringLiteral(",\"fields\":") +
            QString::fromUtf8(QJsonDocument(Fields).toJson(QJsonDocument::Compact)) +
            QStringLiteral(",\"records\":["));
        // N counts the records written. The loop stops at the end of the table or when the limit
        // is reached.
        for (qint64 N = 0; !Table.Eof() && (Limit < 0 || N < Limit); Table.Next(), ++N) {
            QJsonArray Row;
            for (int I = 0; I < Table.FieldCount(); ++I)
                Row.append(JsonValue(Table.GetFieldData(Table.Fields(I))));
            // A comma goes before every record except the first, so the array stays valid JSON.
            Out((N ? QStringLiteral(",") : QString()) +
                QString::fromUtf8(QJsonDocument(Row).toJson(QJsonDocument::Compact)));
        }
        // The records array and the whole document are closed even when no record was written.
        Out(QStringLiteral("]}\n"));
        return 0;
    }

    const int Live = F.LiveRecordCount();
    QString T;
    T += QStringLiteral("File:        %1\n").arg(F.FileName());
    T += QStringLiteral("Version:     0x%1 (%2)\n")
             .arg(F.Version(), 2, 16, QLatin1Char('0'))
             .arg(F.VersionText());
    T += QStringLiteral("Code page:   %1 (language driver 0x%2%3)\n")
             .arg(F.CodePage())
             .arg(F.LanguageDriver(), 2, 16, QLatin1Char('0'))
             .arg(CodePage ? QStringLiteral(", overridden") : QString());
    T += QStringLiteral("Last update: %1\n")
             .arg(F.LastUpdate().isValid() ? F.LastUpdate().toString(Qt::ISODate) : QStringLiteral("-"));
    // The deleted count is the physical record count minus the live record count.
    T += QStringLiteral("Records:     %1 (%2 deleted)\n").arg(Live).arg(F.PhysicalRecordCount() - Live);
    if (F.HasMemoFile())
        T += QStringLiteral("Memo file:   %1\n").arg(F.MemoFileName());
    T += QStringLiteral("Fields:\n");
    // Names and types are padded to fixed widths so the columns line up.
    for (const TDbfColumn& C : F.Columns())
        T += QStringLiteral("  %1 %2 %3\n")
                 .arg(C.Name.leftJustified(11), C.TypeText().leftJustified(9), FieldClassName(C.FieldType));
    T += QLatin1Char('\n');
    QStringList Names;
    for (int I = 0; I < Table.FieldCount(); ++I)
        Names.append(Table.Fields(I)->FieldName());
    T += Names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    Out(T);
    // The records follow the same limit as the JSON path, one tab-separated line per record under
    // the header line of field names.
    for (qint64 N = 0; !Table.Eof() && (Limit < 0 || N < Limit); Table.Next(), ++N) {
        QStringList Row;
        for (int I = 0; I < Table.FieldCount(); ++I)
            Row.append(OneLine(Table.Fields(I)->DisplayText()));
        Out(Row.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    return 0;
}

const TCommandRegistration
    Registration({QStringLiteral("dbf"), QStringLiteral("dbf FILE.DBF [--codepage N] [--limit N] [--json]"),
                  QStringLiteral("show a dBase table's header, fields and records"), RunDbf,
                  QStringLiteral("Options:\n"
                                 "  --codepage N  read the texts in code page N instead of the one the\n"
                                 "                table names\n"
                                 "  --limit N     show at most N records\n"
                                 "  --json        write header, fields and records as one JSON document\n")});

} // namespace

} // namespace folio::cli
