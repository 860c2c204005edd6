#include "lookups.h"

#include "common/sqltext.h"
#include "dataaccess/dbrecordset.h"
#include "ledger/schema.h"

namespace {

// Replaces the list with one column of a query and gives the box its first item or the default.
void fill(DbRecordset &recordset, const QString &query, const QString &column, const QString &fallback,
          QStringList &list, QString &box)
{
    recordset.Open(query);
    const qint64 n = recordset.RecordCount();
    list.clear();
    for (qint64 i = 0; i < n; ++i) {
        list.append(recordset.GetText(column));
        recordset.MoveNext();
    }
    box = list.isEmpty() ? fallback : list.first();
}

} // namespace

void loadItemTypes(DbRecordset &recordset, QStringList &types, QString &typeBox)
{
    fill(recordset, QStringLiteral("select * from xmlxsj order by xmlx"), RecordColumn::type, QStringLiteral("生活"),
         types, typeBox);
}

void loadItemNames(DbRecordset &recordset, const QString &type, QStringList &names, QString &nameBox)
{
    fill(recordset,
         QStringLiteral("select * from xmmcsj where xmlx=") + quoteText(type) + QStringLiteral(" order by xmmc"),
         RecordColumn::name, QStringLiteral("早餐"), names, nameBox);
}

void loadPersons(DbRecordset &recordset, const QString &currentUser, QStringList &persons, QString &personBox)
{
    fill(recordset, QStringLiteral("select * from rysj order by ry"), RecordColumn::person, currentUser, persons,
         personBox);
}

bool learnLookupsSince(DbConnection &connection, qint64 lastId)
{
    const QString since = QStringLiteral(" from lcsj as r where r.id>") + QString::number(lastId);
    // On a server another computer may store the same value between this statement's look and its
    // write, which the list's unique index then refuses: the statement, run again, sees it.
    const auto learn = [&connection](const QString &statement) {
        return connection.Execute(statement) || connection.Execute(statement);
    };
    return learn(QStringLiteral("insert into xmlxsj(xmlx) select distinct r.xmlx") + since
                 + QStringLiteral(" and r.xmlx<>'' and not exists (select * from xmlxsj as k where k.xmlx=r.xmlx)"))
        && learn(QStringLiteral("insert into xmmcsj(xmmc,xmlx) select distinct r.xmmc,r.xmlx") + since
                 + QStringLiteral(" and r.xmmc<>'' and r.xmlx<>''"
                                  " and not exists (select * from xmmcsj as k where k.xmmc=r.xmmc and k.xmlx=r.xmlx)"))
        && learn(QStringLiteral("insert into rysj(ry) select distinct r.ry") + since
                 + QStringLiteral(" and r.ry<>'' and not exists (select * from rysj as k where k.ry=r.ry)"));
}

bool deleteRecord(DbConnection &connection, qint64 id, Prompter &prompter, const std::function<void()> &afterDeletion)
{
    if (!prompter.askConfirm(QStringLiteral("是否真的要删除选中的记录！")))
        return false;
    // The record and the line naming its account go together.
    bool ok = connection.BeginTrans() != 0 && connection.Execute(QStringLiteral("delete from lcsj where id=") + QString::number(id));
    const bool wasThere = ok && connection.RowsChanged() != 0;
    ok = ok && connection.Execute(QStringLiteral("delete from lczh where lcid=") + QString::number(id)) && connection.CommitTrans();
    if (!ok) {
        const bool cutOff = connection.ConnectionCutOff();
        connection.RollbackTrans();
        prompter.showMessage(withCutOffReason(cutOff, QStringLiteral("删除记录失败！")));
        return false;
    }
    // Deleted meanwhile on another computer (wasThere false): it leaves the list all the same.
    if (afterDeletion)
        afterDeletion();
    prompter.showMessage(wasThere ? QStringLiteral("删除记录成功！") : QStringLiteral("这条记录已经在另一台电脑上删除了！"));
    return wasThere;
}

bool deleteItemName(DbConnection &connection, const QString &name, QStringList &names, QString &nameBox,
                    Prompter &prompter)
{
    if (!prompter.askConfirm(QStringLiteral("是否真的要删除项目名称？")))
        return false;
    if (!connection.Execute(QStringLiteral("delete from xmmcsj where xmmc=") + quoteText(name))) {
        prompter.showMessage(QStringLiteral("删除项目名称失败！"));
        return false;
    }
    if (names.removeOne(name))
        nameBox = names.isEmpty() ? QString() : names.first();
    return true;
}

bool deleteItemType(DbConnection &connection, DbRecordset &recordset, const QString &type, QStringList &types,
                    QString &typeBox, QStringList &names, QString &nameBox, Prompter &prompter)
{
    if (!prompter.askConfirm(QStringLiteral("删除项目类型后，与之相关的项目名称也会一起删除！是否继续？")))
        return false;
    if (!connection.Execute(QStringLiteral("delete from xmlxsj where xmlx=") + quoteText(type))) {
        prompter.showMessage(QStringLiteral("删除项目类型失败！"));
        return false;
    }
    if (!connection.Execute(QStringLiteral("delete from xmmcsj where xmlx=") + quoteText(type))) {
        prompter.showMessage(QStringLiteral("删除项目名称失败[01]！"));
        return false;
    }
    if (types.removeOne(type)) {
        typeBox = types.isEmpty() ? QString() : types.first();
        loadItemNames(recordset, typeBox, names, nameBox);
    }
    return true;
}
