// The database server settings of 数据库服务器. The input is the fields of the window, separated by
// the byte 0x1F: host, port, database, login, password, household.
//
// - The fields make a connection text that gives back the same fields (a port of 0 or less means
//   the server's own, as an empty port box; libpq reads the text as a C string, so a field holding
//   a NUL, which no box takes, is left out).
// - The whole input read as a connection text gives fields that make a text giving the same fields.
// - Saving the server writes config.ini readable by its owner only (mode 0600), whether the file
//   was there before (as 0644, from an older version) or not, with the usual umask 022; the server
//   reads back as saved and every other setting stays. A save fails only for texts the settings
//   file cannot keep: a line break or NUL, blanks or a pair of quotes around the value, more than
//   10,239 bytes, a character its GB18030 does not give back. A save that fails writes nothing:
//   the server saved before stays, and the file may at most lose the rights of others.
#include "fuzzsupport.h"

#include "common/gbk.h"
#include "common/settings.h"
#include "dataaccess/pg/serversettings.h"

#include <sys/stat.h>

namespace {

QString describe(const ServerFields &f)
{
    return QStringLiteral("host [%1] port %2 database [%3] user [%4] password [%5]")
        .arg(f.host)
        .arg(f.port)
        .arg(f.database, f.user, f.password);
}

bool sameFields(const ServerFields &a, const ServerFields &b)
{
    return a.host == b.host && std::max(a.port, 0) == std::max(b.port, 0) && a.database == b.database && a.user == b.user
        && a.password == b.password;
}

bool keptBySettings(const QString &value)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    if (value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar(0)))
        return false;
    if (!value.isEmpty() && (blank(value.front()) || blank(value.back())))
        return false;
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return false;
    return toGbk(value).size() < 10240 && fromGbk(toGbk(value)) == value;
}

int fileMode(const QString &path)
{
    struct stat s;
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? int(s.st_mode & 07777) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::programFolder();
    ::umask(022);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\x1f');
    ServerFields fields;
    fields.host = QString::fromUtf8(parts.value(0));
    fields.port = QString::fromUtf8(parts.value(1)).trimmed().toInt();
    fields.database = QString::fromUtf8(parts.value(2));
    fields.user = QString::fromUtf8(parts.value(3));
    fields.password = QString::fromUtf8(parts.value(4));
    const QString household = QString::fromUtf8(parts.value(5));

    const QString connection = serverConnectionText(fields);
    const bool nul = connection.contains(QChar(0));
    if (!nul) {
        const ServerFields back = serverFieldsOf(connection);
        FUZZ_CHECK(sameFields(fields, back), describe(fields) + QStringLiteral(" came back as ") + describe(back)
                                                 + QStringLiteral(" through ") + connection);
    }
    const ServerFields parsed = serverFieldsOf(QString::fromUtf8(input));
    const ServerFields reparsed = serverFieldsOf(serverConnectionText(parsed));
    FUZZ_CHECK(sameFields(parsed, reparsed), describe(parsed) + QStringLiteral(" came back as ") + describe(reparsed));

    // The settings file as an older version left it: another setting, a server saved, mode 0644;
    // or no file at all.
    const QString path = settingsFilePath();
    QFile::remove(path);
    const DatabaseServer before{QStringLiteral("host='nas' dbname='kelm' user='u' password='old'"), QStringLiteral("我的家庭")};
    const bool fileBefore = size % 2 == 0;
    if (fileBefore) {
        FUZZ_CHECK(fuzz::writeBytes(path, toGbk(QStringLiteral("[pf]\r\nbjtp=3\r\n[fwq]\r\nljwb=") + before.connection
                                                + QStringLiteral("\r\njtmc=") + before.household + QStringLiteral("\r\n"))),
                   path);
        FUZZ_CHECK(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther), path);
    }
    const QByteArray bytesBefore = fuzz::readBytes(path);
    const int modeBefore = fileMode(path);
    const DatabaseServer server{connection, household};
    const bool saved = saveDatabaseServer(server);
    const bool keepable = keptBySettings(connection) && keptBySettings(household);
    FUZZ_CHECK(saved == keepable, QStringLiteral("saving %1 / %2 answered %3").arg(connection, household).arg(saved));
    const std::optional<DatabaseServer> now = savedDatabaseServer();
    if (saved) {
        FUZZ_CHECK(fileMode(path) == 0600, QStringLiteral("config.ini has mode %1 after a save").arg(fileMode(path), 0, 8));
        FUZZ_CHECK(now && now->connection == connection && now->household == household, QStringLiteral("saved, but read back otherwise"));
        if (!nul) {
            const ServerFields back = serverFieldsOf(now->connection);
            FUZZ_CHECK(sameFields(fields, back), describe(fields) + QStringLiteral(" saved, read back as ") + describe(back));
        }
        if (fileBefore)
            FUZZ_CHECK(readSetting(QStringLiteral("pf"), QStringLiteral("bjtp")) == QStringLiteral("3"), QStringLiteral("another setting was lost"));
    } else {
        // Nothing written: the server saved before (or none) stays, and the file may only have lost
        // the rights of others.
        FUZZ_CHECK(fuzz::readBytes(path) == bytesBefore && QFile::exists(path) == fileBefore,
                   QStringLiteral("a failed save changed config.ini, which now names: ")
                       + (now ? now->connection + QStringLiteral(" / ") + now->household : QStringLiteral("no server")));
        FUZZ_CHECK(fileMode(path) == modeBefore || fileMode(path) == 0600,
                   QStringLiteral("config.ini has mode %1 after a failed save").arg(fileMode(path), 0, 8));
    }

    // Clearing the choice: no server, the file still the owner's only.
    FUZZ_CHECK(saveDatabaseServer(std::nullopt), QStringLiteral("clearing the server failed"));
    FUZZ_CHECK(!savedDatabaseServer(), QStringLiteral("a cleared server still saved"));
    if (QFile::exists(path))
        FUZZ_CHECK(fileMode(path) == 0600, QStringLiteral("config.ini has mode %1 after clearing").arg(fileMode(path), 0, 8));
    return 0;
}
