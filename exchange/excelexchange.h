#pragma once
// The ledger into an Excel 97-2003 workbook, and a workbook's rows back into the ledger with the
// records it holds already skipped.
#include "common/prompter.h"
#include "dataaccess/dbrecordset.h"

#include <QString>

#include <functional>

// Asks for the file, proposing "理财数据(<today>)", and writes every record into it: into the
// worksheet lcsj of an Excel 97-2003 workbook (continued on lcsj2, lcsj3, … beyond 65,535
// records, in its seven columns), a new .xlsx workbook, or CSV text in UTF-8 or GBK, as the
// chosen filter or the name's extension says. An .xlsx or CSV record carries its trade number
// and its account's name too; an .xlsx workbook holds the transfers and the accounts in the
// worksheets 转账 and 账户, and the CSV files "<name>_转账.csv" and "<name>_账户.csv" beside a
// CSV file hold them when the ledger has any. The export reports its progress and stops when
// asked, leaving the files as they were.
void exportLedger(DbConnection &ledgerDb, DbRecordset &ledgerRows, Prompter &prompter);

// The path an export writes: a name whose extension names no kind of file the program writes
// gets the extension of the chosen filter (from 0), unless that is the Excel 97-2003 one.
QString chosenExchangePath(const QString &path, int filter);

// Asks twice and for the file (.xls, .xlsx or CSV), adds its new rows and tells how many came
// in; the view is refreshed after a successful import. The accounts an export wrote beside the
// records come in first, matched by name (the ledger's own stay as they are), then the records
// with their accounts, then the transfers the ledger does not hold yet; a cell none of these can
// take refuses the whole file, naming its row. The import reports its progress and stops when
// asked, leaving the ledger as it was.
void importLedger(DbConnection &ledgerDb, DbRecordset &ledgerRows, Prompter &prompter,
                  const std::function<void()> &refreshView);

// What a row of the file puts into each column of a record: an empty text cell is an empty
// text and an empty amount 0, as the entry page stores them, so that the row equals the record
// it makes. The day goes in as it is: a row without one is refused.
inline const QStringList importColumns{
    QStringLiteral("coalesce(ek.项目类型,'')"), QStringLiteral("coalesce(ek.项目名称,'')"),
    QStringLiteral("coalesce(ek.支出金额,0)"),  QStringLiteral("coalesce(ek.收入金额,0)"),
    QStringLiteral("coalesce(ek.人员,'')"),     QStringLiteral("日期"),
    QStringLiteral("coalesce(ek.备注,'')")};

// What makes a row of the file the same as a record already kept: the day, both amounts, the
// person, the type and the name all equal, the row read as importColumns reads it; an empty
// field of a record imported before empty cells were stored as such equals an empty cell. The
// amounts come first after the day: records of one day mostly differ in their amounts, and
// numbers compare far faster than Chinese texts do.
inline const QString importDuplicateFilter = QStringLiteral(
    "where rq=jetdate(ek.日期)"
    " and (zcje=coalesce(ek.支出金额,0) or zcje is null and ek.支出金额 is null)"
    " and (srje=coalesce(ek.收入金额,0) or srje is null and ek.收入金额 is null)"
    " and (ry=coalesce(ek.人员,'') or ry is null and ek.人员 is null)"
    " and (xmlx=coalesce(ek.项目类型,'') or xmlx is null and ek.项目类型 is null)"
    " and (xmmc=coalesce(ek.项目名称,'') or xmmc is null and ek.项目名称 is null)");
