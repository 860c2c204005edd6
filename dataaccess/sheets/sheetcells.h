#pragma once
// The cells and rows every kind of sheet file (.xls, .xlsx, CSV) is read into and written from,
// and the faults a reading or writing tells the person of.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One cell. Null is an empty cell; Text is Unicode text; Number is a plain number; Date is a
// number cell shown with a date or time format (date holds it as local wall-clock time, the
// number its day serial; format 0 is General, whatever a FORMAT record says); Boolean has
// number 0 or 1 and text "TRUE"/"FALSE"; Error has its text ("#DIV/0!", "#N/A", ...). A formula
// cell reads as its cached result.
struct XlsValue
{
    enum Kind { Null, Text, Number, Date, Boolean, Error };
    Kind kind = Null;
    QString text;
    double number = 0;
    QDateTime date;

    static XlsValue fromText(const QString &text);
    static XlsValue fromNumber(double number);
    static XlsValue fromDate(const QDateTime &date);
    bool isNull() const { return kind == Null; }
};

// The text a cell reads as when it is a column title: a number in up to 15 digits, a date as
// YYYY-MM-DD (with hh:mm:ss when it has a time of day), anything else its text.
QString titleText(const XlsValue &v);

// The type a written column gives its cells: text cells, number cells, or date cells (numbers
// shown as YYYY-MM-DD). A value of another kind is written as its own kind; Null leaves the
// cell empty. Dates are written as day serials of the workbook's own date system (1900, or 1904
// when an existing workbook uses it); a Number in a Date column is taken as a 1900-system serial
// (days since 1899-12-30). A Text value, also an empty one, is a text cell.
enum class XlsColumnType { Text, Number, Date };

// A written column: its title in the first row and the type of its cells.
struct XlsColumn
{
    QString title;
    XlsColumnType type = XlsColumnType::Text;
};

// Where a written sheet takes its rows from, one at a time: fills row (as wide as the columns)
// and answers Row; End when no rows are left; Stop when the writing must end with no file
// written (the source failed, or the person asked to stop).
enum class RowPull { Row, End, Stop };
using RowSource = std::function<RowPull(QList<XlsValue> &row)>;

// Where read rows go, one at a time; answering false stops the reading, which then fails.
using RowSink = std::function<bool(QList<XlsValue> &row)>;

// The most characters a cell of a read file may hold: Excel's own limit, and more than any
// column of the ledger takes. A longer cell fails the reading (SheetFault::LongCell).
constexpr qsizetype longestCellText = 32767;
// The most cells a row of a read file may hold, as in an Excel sheet.
constexpr qsizetype widestRow = 16384;

// What made this thread's last reading or writing of a sheet file fail, beyond its text for the
// log: the faults a person is told of in their own words. Every reading and writing starts with
// None.
struct SheetFault
{
    enum Kind { None, LongCell, LongLine, TooLarge, NoBytes };
    Kind kind = None;
    qint64 row = 0;     // LongCell, LongLine, NoBytes: the row of the file, from 1 (0 when no row can be told)
    qint64 column = -1; // LongCell, NoBytes: the column of the file, from 0, when it can be told
    qint64 limit = 0;   // LongCell: longestCellText; LongLine, TooLarge: the bytes a line or part may take
    qint64 ratio = 0;   // TooLarge: how many times its packed size a part may unpack to
    QList<XlsValue> cells; // LongCell, NoBytes while writing: the row that could not be written
};
SheetFault lastSheetFault();
void setSheetFault(const SheetFault &fault);
