#pragma once
// The harnesses that import into a real ledger: a prompter that answers yes and keeps what it is
// told, and the ledger of a freshly registered user, made once and put back before every input.
#include "fuzzsupport.h"

#include "common/clock.h"
#include "dataaccess/instances.h"
#include "users/administration.h"
#include "users/session.h"
#include "users/userdirectory.h"

namespace fuzz {

inline const QString ledgerUser = QStringLiteral("张三");
inline const QString ledgerPassword = QStringLiteral("secret");

class QuietPrompter : public Prompter
{
public:
    QStringList messages;
    QString file; // what the file dialogs answer
    int filter = -1;
    void showMessage(const QString &text) override { messages.append(text); }
    bool askConfirm(const QString &) override { return true; }
    QString pickOpenFile(const QString &, const QString &) override { return file; }
    QString pickSaveFile(const QString &, const QString &, const QString &) override { return file; }
    int chosenFilter() const override { return filter; }
};

inline QString ledgerPath()
{
    return programFolder() + QStringLiteral("/data/") + ledgerUser + QStringLiteral("_lc.dat");
}

// The user registered at the clock's moment, the first time it is asked for; the ledger's bytes.
inline QByteArray registeredLedger(const QDateTime &registered)
{
    static const QByteArray bytes = [&] {
        programFolder();
        Clock::setFixed(registered);
        QuietPrompter prompter;
        QStringList users;
        FUZZ_CHECK(openUserDirectory(directoryConnection, directoryRecordset, prompter, users) == DirectoryOpen::Opened,
                   prompter.messages.join(u'|'));
        FUZZ_CHECK(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, ledgerUser, ledgerPassword,
                                ledgerPassword, prompter)
                       == AdminOutcome::Done,
                   prompter.messages.join(u'|'));
        userRecordset.Close();
        userConnection.Close();
        directoryRecordset.Close();
        directoryConnection.Close();
        return readBytes(ledgerPath());
    }();
    return bytes;
}

// The registered user's ledger put back as it was made, and the user logged in to it.
inline void logInToRegisteredLedger(const QDateTime &registered, Session &session)
{
    const QByteArray bytes = registeredLedger(registered);
    userRecordset.Close();
    userConnection.Close();
    QFile::remove(ledgerPath());
    QFile::remove(ledgerPath() + QStringLiteral("-journal"));
    FUZZ_CHECK(writeBytes(ledgerPath(), bytes), ledgerPath());
    QuietPrompter prompter;
    FUZZ_CHECK(logIn(userConnection, userRecordset, session, ledgerUser, ledgerPassword, prompter) == LoginOutcome::LoggedIn,
               prompter.messages.join(u'|'));
}

} // namespace fuzz
