#include "sheetcells.h"

#include "numberformats.h"

namespace {

thread_local SheetFault lastFault;

} // namespace

XlsValue XlsValue::fromText(const QString &text)
{
    XlsValue v;
    v.kind = Text;
    v.text = text;
    return v;
}

XlsValue XlsValue::fromNumber(double number)
{
    XlsValue v;
    v.kind = Number;
    v.number = number;
    return v;
}

XlsValue XlsValue::fromDate(const QDateTime &date)
{
    XlsValue v;
    if (!date.isValid())
        return v;
    v.kind = Date;
    v.date = date;
    v.number = serialFromDate(date);
    return v;
}

QString titleText(const XlsValue &v)
{
    switch (v.kind) {
    case XlsValue::Number:
        return QString::number(v.number, 'g', 15);
    case XlsValue::Date:
        return v.date.time().msecsSinceStartOfDay() == 0
                   ? v.date.toString(QStringLiteral("yyyy-MM-dd"))
                   : v.date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v.text;
    }
}

SheetFault lastSheetFault()
{
    return lastFault;
}

void setSheetFault(const SheetFault &fault)
{
    lastFault = fault;
}

