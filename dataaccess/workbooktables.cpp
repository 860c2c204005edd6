#include "workbooktables.h"

QString quotedIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

XlsColumnType sheetColumnType(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.startsWith(QLatin1String("DATETIME")))
        return XlsColumnType::Date;
    if (type.startsWith(QLatin1String("DOUBLE")) || type.startsWith(QLatin1String("INTEGER"))
        || type.startsWith(QLatin1String("BOOLEAN")))
        return XlsColumnType::Number;
    return XlsColumnType::Text;
}

CsvLayout::Encoding sheetEncoding(const WorkbookStatement &w)
{
    return w.characterSet == QLatin1String("936") ? CsvLayout::Gb18030 : CsvLayout::Utf8;
}

QString stoppedWorkText()
{
    return QStringLiteral("the work was stopped");
}
