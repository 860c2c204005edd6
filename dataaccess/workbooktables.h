#pragma once
// What every engine's workbook statements share: a name quoted for a statement, the cells a
// sheet gets for a column of a declared type, and the encoding a CSV file is written in.
#include "jetdialect.h"
#include "sheets/csvfile.h"
#include "sheets/sheetcells.h"

// The name in double quotes, each double quote doubled.
QString quotedIdentifier(const QString &name);
// Days, numbers, or else texts, for a column of the declared type (either engine's name for it).
XlsColumnType sheetColumnType(const QString &declared);
// The encoding of a CSV file the statement writes: GBK when its character set says 936.
CsvLayout::Encoding sheetEncoding(const WorkbookStatement &w);
// The text of a stopped piece of work.
QString stoppedWorkText();
