// The message and confirmation windows answered from the keyboard: Enter and Space press the button
// that has the focus (确定 when the window opens), Esc closes the window and answers no, Tab moves
// between the buttons.
#include "shellfixture.h"

#include "appearance/skinfile.h"
#include "shell/messagewindows.h"

namespace {

struct KeyAnswer
{
    bool shown = false;        // the window opened and took the keys
    bool focusOnYes = false;   // 确定 had the focus when the window opened
    bool closedByKeys = false; // the keys closed it; otherwise the test closed it
};

// Opens the window, types the keys into it once it is active, and closes it itself when the keys
// did not, so a window deaf to the keyboard fails the test instead of hanging it.
KeyAnswer typeInto(const QList<QKeySequence> &keys, const std::function<void()> &open)
{
    KeyAnswer answer;
    // Should a check below fail before the window is answered, the window still closes.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(15000);
    QTimer::singleShot(0, [&answer, keys] {
        QWidget *modal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((modal = QApplication::activeModalWidget()) && modal->isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowActive(modal));
        answer.shown = true;
        auto *window = qobject_cast<LayoutWindow *>(modal);
        QVERIFY(window);
        answer.focusOnYes = window->unit<GraphicButton>(QStringLiteral("图形按钮1"))->hasFocus();
        const QPointer<QWidget> watched = modal;
        for (const QKeySequence &key : keys) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : modal;
            QTest::keySequence(target, key);
            QCoreApplication::processEvents();
            if (!watched || !watched->isVisible())
                break;
        }
        answer.closedByKeys = !watched || !watched->isVisible();
        if (!answer.closedByKeys)
            watched->close();
    });
    open();
    return answer;
}

} // namespace

class TestMessageWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void confirmationByKeys_data();
    void confirmationByKeys();
    void messageClosedByKeys_data();
    void messageClosedByKeys();

private:
    std::unique_ptr<ProgramFolder> folder;
};

void TestMessageWindows::initTestCase()
{
    folder = std::make_unique<ProgramFolder>();
    QVERIFY(loadSkinFile(programPath("Skin/Green.cskn"), applicationTitle));
}

void TestMessageWindows::confirmationByKeys_data()
{
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter") << QList<QKeySequence>{Qt::Key_Return} << true;
    QTest::newRow("Enter of the number pad") << QList<QKeySequence>{Qt::Key_Enter} << true;
    QTest::newRow("Space") << QList<QKeySequence>{Qt::Key_Space} << true;
    QTest::newRow("Esc") << QList<QKeySequence>{Qt::Key_Escape} << false;
    QTest::newRow("Tab, Enter") << QList<QKeySequence>{Qt::Key_Tab, Qt::Key_Return} << false;
    QTest::newRow("Tab, Space") << QList<QKeySequence>{Qt::Key_Tab, Qt::Key_Space} << false;
    QTest::newRow("Tab twice comes back") << QList<QKeySequence>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << true;
    QTest::newRow("Shift+Tab, Enter") << QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_Backtab), Qt::Key_Return}
                                      << false;
}

void TestMessageWindows::confirmationByKeys()
{
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(bool, yes);
    bool answered = !yes;
    const KeyAnswer answer = typeInto(keys, [&answered] { answered = askConfirm(QStringLiteral("是否继续？")); });
    QVERIFY(answer.shown);
    QVERIFY2(answer.closedByKeys, "the keys left the window open");
    QCOMPARE(answered, yes);
    QVERIFY(answer.focusOnYes);
}

void TestMessageWindows::messageClosedByKeys_data()
{
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::newRow("Enter") << QList<QKeySequence>{Qt::Key_Return};
    QTest::newRow("Space") << QList<QKeySequence>{Qt::Key_Space};
    QTest::newRow("Esc") << QList<QKeySequence>{Qt::Key_Escape};
    // The window has one button: Tab stays on it.
    QTest::newRow("Tab, Enter") << QList<QKeySequence>{Qt::Key_Tab, Qt::Key_Return};
}

void TestMessageWindows::messageClosedByKeys()
{
    QFETCH(QList<QKeySequence>, keys);
    const KeyAnswer answer = typeInto(keys, [] { showMessage(QStringLiteral("备份数据成功！")); });
    QVERIFY(answer.shown);
    QVERIFY2(answer.closedByKeys, "the keys left the window open");
    QVERIFY(answer.focusOnYes);
}

QTEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
