#include "common/files.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int modeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

void setMode(const QString &path, int mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void copyReplaces();
    void failedCopyKeepsDestination();
    void deleteAndMove();
    void temporaryNamesAreFree();
    void limitingToTheOwnerStaysInsideTheFolder();

private:
    QTemporaryDir dir;
};

void TestFiles::copyReplaces()
{
    const QString from = dir.filePath("a.dat");
    const QString to = dir.filePath("b.dat");
    const QByteArray big(300000, 'x');
    writeFile(from, big + "end");
    writeFile(to, "old");
    QVERIFY(copyFileReplacing(from, to));
    QCOMPARE(readFile(to), big + "end");
    QVERIFY(fileExists(from));
    // Nothing is left beside the destination.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestFiles::failedCopyKeepsDestination()
{
    const QString to = dir.filePath("keep.dat");
    writeFile(to, "precious");
    QVERIFY(!copyFileReplacing(dir.filePath("missing.dat"), to));
    QVERIFY(!copyFileReplacing(dir.path(), to));
    QCOMPARE(readFile(to), QByteArray("precious"));
    // Into a folder that does not exist.
    QVERIFY(!copyFileReplacing(to, dir.filePath("no/such/folder/x.dat")));
}

void TestFiles::deleteAndMove()
{
    const QString a = dir.filePath("m1.dat");
    const QString b = dir.filePath("m2.dat");
    writeFile(a, "one");
    writeFile(b, "two");
    QVERIFY(moveFile(a, b));
    QVERIFY(!fileExists(a));
    QCOMPARE(readFile(b), QByteArray("one"));
    QVERIFY(!moveFile(a, b));
    QVERIFY(deleteFile(b));
    QVERIFY(!fileExists(b));
    QVERIFY(!deleteFile(b));
    QVERIFY(!deleteFile(dir.path()));
    QVERIFY(!fileExists(QString()));
}

void TestFiles::temporaryNamesAreFree()
{
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        const QString name = temporaryFileName();
        QVERIFY(name.endsWith(".tmp"));
        QVERIFY(name.startsWith(QDir::tempPath()));
        QVERIFY(!QFile::exists(name));
        names.insert(name);
    }
    QCOMPARE(names.size(), 50);
}

void TestFiles::limitingToTheOwnerStaysInsideTheFolder()
{
    // A data folder of an older install, open to everyone, holding links to files of the person's
    // elsewhere: those are theirs and keep their modes.
    const QString data = dir.filePath("data");
    const QString outside = dir.filePath("outside");
    QVERIFY(QDir().mkpath(data + "/backups/张三"));
    QVERIFY(QDir().mkpath(outside + "/photos"));
    writeFile(data + "/yhlb.dat", "users");
    writeFile(data + "/.张三_lc.dat.new", "ledger");
    writeFile(data + "/backups/张三/copy.lcabak", "copy");
    writeFile(outside + "/notes.txt", "mine");
    writeFile(outside + "/photos/a.png", "mine");
    QVERIFY(QFile::link(outside + "/notes.txt", data + "/notes.txt"));
    QVERIFY(QFile::link(outside + "/photos", data + "/photos"));
    for (const char *folder : {"data", "data/backups", "data/backups/张三", "outside", "outside/photos"})
        setMode(dir.filePath(folder), 0755);
    for (const char *file : {"data/yhlb.dat", "data/.张三_lc.dat.new", "outside/notes.txt", "outside/photos/a.png"})
        setMode(dir.filePath(file), 0644);
    setMode(data + "/backups/张三/copy.lcabak", 0660);

    limitToOwner(data);
    const QList<std::pair<const char *, int>> expected{
        {"data", 0700}, {"data/backups", 0700}, {"data/backups/张三", 0700}, {"data/yhlb.dat", 0600},
        {"data/.张三_lc.dat.new", 0600}, {"data/backups/张三/copy.lcabak", 0600}, {"outside", 0755},
        {"outside/photos", 0755}, {"outside/notes.txt", 0644}, {"outside/photos/a.png", 0644}};
    for (const auto &[path, mode] : expected)
        QVERIFY2(modeOf(dir.filePath(QString::fromUtf8(path))) == mode,
                 qPrintable(QStringLiteral("%1 is %2").arg(QString::fromUtf8(path)).arg(modeOf(dir.filePath(QString::fromUtf8(path))), 0, 8)));
}

QTEST_APPLESS_MAIN(TestFiles)
#include "tst_files.moc"
