#include "entry.h"

#include "accounts/accounts.h"

#include "common/clock.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "common/sqltext.h"
#include "dataaccess/dbrecordset.h"
#include "ledger/schema.h"

#include <cmath>
#include <tuple>

bool checkEntry(const EntryForm &form, Prompter &prompter, CheckedEntry *checked)
{
    // Each text in turn: given, and no longer than its column.
    for (const auto &[text, longest, missing, what] :
         {std::tuple{&form.type, typeLongest, QStringLiteral("请输入项目类型！"), QStringLiteral("项目类型")},
          std::tuple{&form.name, nameLongest, QStringLiteral("请输入项目名称！"), QStringLiteral("项目名称")},
          std::tuple{&form.person, personLongest, QStringLiteral("请输入人员名称！"), QStringLiteral("人员名称")}}) {
        if (text->isEmpty()) {
            prompter.showMessage(missing);
            return false;
        }
        if (text->size() > longest) {
            prompter.showMessage(what + QStringLiteral("太长，不能超过%1个字符！").arg(longest));
            return false;
        }
    }
    if (form.remark.size() > remarkLongest) {
        prompter.showMessage(QStringLiteral("备注太长，不能超过%1个字符！").arg(remarkLongest));
        return false;
    }
    double amount = 0;
    if (!textToAmount(form.amount, &amount)) {
        prompter.showMessage(QStringLiteral("收支金额超出范围，金额不能大于") + amountLimitText + QStringLiteral("！"));
        return false;
    }
    if (isZeroAmount(amount) && !prompter.askConfirm(QStringLiteral("收支金额等于0，是否继续？")))
        return false;
    *checked = CheckedEntry();
    if (form.kind == expenseKind) {
        checked->expense = amountText(std::fabs(amount));
    } else if (form.kind == incomeKind && isNegativeAmount(amount)) {
        checked->expense = amountText(std::fabs(amount));
        checked->becameExpense = true;
    } else if (form.kind == incomeKind) {
        checked->income = amountText(amount);
    } else {
        prompter.showMessage(QStringLiteral("请先选择收支类型！"));
        return false;
    }
    return true;
}

bool amountKeyAccepted(const QString &boxText, int selectionStart, int selectionLength, int cursor, const QString &typed)
{
    if (typed.contains(u'-'))
        return false;
    if (!typed.contains(u'.'))
        return true;
    QString after = boxText;
    if (selectionLength > 0)
        after.replace(selectionStart, selectionLength, typed);
    else
        after.insert(qBound(0, cursor, int(after.size())), typed);
    return after.count(u'.') <= 1;
}

namespace {

// Stores one lookup value (its columns and texts) unless the list holds it already: another
// computer may have stored it since the list was read, and on the server the list refuses a
// second copy.
bool storeLookup(DbConnection &connection, const QString &table, const QList<std::pair<QString, QString>> &values)
{
    QStringList columns, texts, alike;
    for (const auto &[column, value] : values) {
        columns.append(column);
        texts.append(quoteText(value));
        alike.append(column + u'=' + quoteText(value));
    }
    DbRecordset recordset;
    const auto stored = [&] {
        return recordset.SetConnection(connection)
            && recordset.Open(QStringLiteral("select count(*) as n from ") + table + QStringLiteral(" where ")
                              + alike.join(QStringLiteral(" and ")))
            && recordset.GetText(0).toLongLong() > 0;
    };
    return stored()
        || connection.Execute(QStringLiteral("insert into ") + table + u'(' + columns.join(u',') + QStringLiteral(") values (")
                              + texts.join(u',') + u')')
        || stored();
}

} // namespace

bool addLookupValues(DbConnection &connection, const EntryForm &form, LookupLists &lists, bool clearNamesOnNewType,
                     Prompter &prompter)
{
    if (!lists.types.contains(form.type)) {
        if (!storeLookup(connection, QStringLiteral("xmlxsj"), {{QStringLiteral("xmlx"), form.type}})) {
            prompter.showMessage(withCutOffReason(connection.ConnectionCutOff(), QStringLiteral("保存项目类型失败！")));
            return false;
        }
        if (clearNamesOnNewType)
            lists.names.clear();
        lists.types.append(form.type);
    }
    if (!lists.names.contains(form.name)) {
        if (!storeLookup(connection, QStringLiteral("xmmcsj"), {{QStringLiteral("xmmc"), form.name}, {QStringLiteral("xmlx"), form.type}})) {
            prompter.showMessage(withCutOffReason(connection.ConnectionCutOff(), QStringLiteral("保存项目名称失败！")));
            return false;
        }
        lists.names.append(form.name);
    }
    if (!lists.persons.contains(form.person)) {
        if (!storeLookup(connection, QStringLiteral("rysj"), {{QStringLiteral("ry"), form.person}})) {
            prompter.showMessage(withCutOffReason(connection.ConnectionCutOff(), QStringLiteral("保存人员名称失败！")));
            return false;
        }
        lists.persons.append(form.person);
    }
    return true;
}

bool saveNewRecords(DbConnection &connection, const QList<PendingRow> &rows, Prompter &prompter)
{
    if (rows.isEmpty()) {
        prompter.showMessage(QStringLiteral("请先添加记录！"));
        return false;
    }
    if (connection.BeginTrans() == 0) {
        prompter.showMessage(withCutOffReason(connection.ConnectionCutOff(), QStringLiteral("保存记录失败!")));
        return false;
    }
    for (const PendingRow &row : rows) {
        const QString now = quoteText(dateText(Clock::now(), 0));
        QString statement;
        statement.reserve(160 + row.remark.size());
        statement += QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz,tjrq,gxrq) values (");
        for (const QString &part : {quoteText(row.type), quoteText(row.name), amountText(textToNumber(row.expense)),
                                    amountText(textToNumber(row.income)), quoteText(row.person), quoteText(row.day),
                                    quoteText(row.remark), now}) {
            statement += part;
            statement += u',';
        }
        statement += now;
        statement += u')';
        bool written = false;
        if (row.account > 0) {
            // The record's id names it in the table of accounts.
            DbRecordset made;
            made.SetConnection(connection);
            written = made.Open(statement + QStringLiteral(" returning id")) && made.RecordCount() > 0
                && setRecordAccount(connection, made.GetInteger(0), row.account, true);
        } else {
            written = connection.Execute(statement);
        }
        if (!written) {
            prompter.showMessage(withCutOffReason(connection.ConnectionCutOff(), QStringLiteral("保存记录失败!")));
            connection.RollbackTrans();
            return false;
        }
    }
    if (!connection.CommitTrans()) {
        // A commit the engine refused leaves nothing half-written: the transaction goes back.
        connection.RollbackTrans();
        prompter.showMessage(withCutOffReason(connection.ConnectionCutOff(), QStringLiteral("保存记录失败!")));
        return false;
    }
    return true;
}

namespace {

// The record's version with its account: an account moved on another computer is a change too,
// also when the record's own row reads as it did (written again within the same second).
bool recordVersion(DbConnection &connection, DbRecordset &recordset, qint64 id, std::optional<QString> *version)
{
    if (!connection.RowVersion(QStringLiteral("lcsj"), id, version))
        return false;
    if (*version)
        **version += u'/' + QString::number(recordAccount(recordset, id));
    return true;
}

} // namespace

bool loadRecord(DbConnection &connection, DbRecordset &recordset, qint64 id, RecordForm *record)
{
    // The version first: a change that lands between the two reads is then seen as a change.
    std::optional<QString> version;
    if (!recordVersion(connection, recordset, id, &version) || !version)
        return false;
    recordset.Open(QStringLiteral("select * from lcsj where id=") + QString::number(id));
    if (recordset.RecordCount() <= 0)
        return false;
    record->day = recordset.GetDateTime(RecordColumn::day).date();
    record->type = recordset.GetText(RecordColumn::type);
    record->name = recordset.GetText(RecordColumn::name);
    record->person = recordset.GetText(RecordColumn::person);
    record->remark = recordset.GetText(RecordColumn::remark);
    const double income = recordset.GetNumber(RecordColumn::income);
    record->income = isPositiveAmount(income);
    record->amount = amountText(record->income ? income : recordset.GetNumber(RecordColumn::expense));
    record->account = recordAccount(recordset, id);
    record->version = *version;
    return true;
}

namespace {

// What another computer changed in a record, a line per field: "金额：12.50 → 20.00". Accounts
// are named from the ledger's list, closed ones too.
QString changedFields(DbRecordset &recordset, const RecordForm &before, const RecordForm &after)
{
    QStringList lines;
    const auto field = [&lines](const char *title, const QString &was, const QString &is) {
        if (was != is)
            lines.append(QString::fromUtf8(title) + u'：' + (was.isEmpty() ? QStringLiteral("（空）") : was)
                         + QStringLiteral(" → ") + (is.isEmpty() ? QStringLiteral("（空）") : is));
    };
    const auto kind = [](bool income) { return income ? QStringLiteral("收入") : QStringLiteral("支出"); };
    field("日期", dateText(before.day, 1), dateText(after.day, 1));
    field("项目类型", before.type, after.type);
    field("项目名称", before.name, after.name);
    field("收支", kind(before.income), kind(after.income));
    field("金额", before.amount, after.amount);
    field("人员", before.person, after.person);
    field("备注", before.remark, after.remark);
    if (before.account != after.account) {
        QHash<qint64, QString> names;
        for (const Account &account : listAccounts(recordset, true))
            names.insert(account.id, account.name);
        field("账户", names.value(before.account), names.value(after.account));
    }
    return lines.isEmpty() ? QStringLiteral("（内容没有变化）") : lines.join(u'\n');
}

} // namespace

ModifyOutcome saveModifiedRecord(DbConnection &connection, DbRecordset &recordset, qint64 id, const RecordForm &loaded,
                                 const EntryForm &form, const CheckedEntry &checked, Prompter &prompter,
                                 RecordForm *theirs)
{
    const auto failed = [&] {
        prompter.showMessage(withCutOffReason(connection.ConnectionCutOff(), QStringLiteral("保存记录失败！")));
        return ModifyOutcome::Failed;
    };
    RecordForm seen = loaded;
    for (;;) {
        if (connection.BeginTrans() == 0)
            return failed();
        std::optional<QString> version;
        if (!recordVersion(connection, recordset, id, &version)) {
            connection.RollbackTrans();
            return failed();
        }
        if (version && *version == seen.version) {
            const QString now = dateText(Clock::now(), 0);
            const QString statement = QStringLiteral("update lcsj set xmlx=") + quoteText(form.type)
                + QStringLiteral(",xmmc=") + quoteText(form.name) + QStringLiteral(",zcje=") + checked.expense
                + QStringLiteral(",srje=") + checked.income + QStringLiteral(",ry=") + quoteText(form.person)
                + QStringLiteral(",rq=") + quoteText(dateText(form.day, 1)) + QStringLiteral(",bz=")
                + quoteText(form.remark) + QStringLiteral(",gxrq=") + quoteText(now) + QStringLiteral(" where id=")
                + QString::number(id);
            if (!connection.Execute(statement) || !setRecordAccount(connection, id, form.account) || !connection.CommitTrans()) {
                const bool cutOff = connection.ConnectionCutOff();
                connection.RollbackTrans();
                prompter.showMessage(withCutOffReason(cutOff, QStringLiteral("保存记录失败！")));
                return ModifyOutcome::Failed;
            }
            return ModifyOutcome::Saved;
        }
        // Written or deleted by someone else since it was read: nothing is held while the person
        // decides.
        connection.RollbackTrans();
        if (!version) {
            if (!prompter.askConfirm(QStringLiteral("这条记录已经在另一台电脑上删除了！\n是否把您修改后的内容保存为一条新记录？")))
                return ModifyOutcome::Dropped;
            const PendingRow row{form.type, form.name, checked.expense, checked.income, form.person, dateText(form.day, 1), form.remark,
                                 form.account};
            return saveNewRecords(connection, {row}, prompter) ? ModifyOutcome::Saved : ModifyOutcome::Failed;
        }
        RecordForm current;
        if (!loadRecord(connection, recordset, id, &current)) {
            // Gone between the two reads: the next round asks about the deletion.
            seen.version = QStringLiteral("-");
            continue;
        }
        if (!prompter.askConfirm(QStringLiteral("这条记录已经在另一台电脑上修改过：\n") + changedFields(recordset, seen, current)
                                 + QStringLiteral("\n是否用您的修改替换它？\n点击“取消”将放弃您的修改，显示另一台电脑保存的内容。"))) {
            *theirs = current;
            return ModifyOutcome::TookTheirs;
        }
        seen = current;
    }
}
