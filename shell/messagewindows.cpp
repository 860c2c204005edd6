#include "messagewindows.h"

#include "pageunits.h"
#include "progresswindow.h"
#include "shelldressing.h"
#include "common/log.h"
#include "ui/filedialog.h"
#include "ui/layoutwindow.h"
#include "ui/units.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>

namespace {

// The keyboard answers as the mouse does: Tab moves between the window's buttons, Enter presses
// the one that has the focus (确定 when the window opens), Space presses it too, and Esc closes
// the window, which answers no.
void answerKeys(LayoutWindow *window, const PromptUnits &units)
{
    for (GraphicButton *button : {units.yes, units.no})
        if (button)
            button->setFocusPolicy(Qt::TabFocus);
    if (units.no)
        QWidget::setTabOrder(units.yes, units.no);
    units.yes->setFocus();
    const auto pressFocused = [window, yes = units.yes] {
        auto *focused = qobject_cast<GraphicButton *>(window->focusWidget());
        (focused && focused->focusPolicy() != Qt::NoFocus ? focused : yes)->click();
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, window, pressFocused);
    QObject::connect(new QShortcut(Qt::Key_Escape, window), &QShortcut::activated, units.close, &GraphicButton::click);
}

// Builds the window, gives it its texts and lets it be moved by its background.
LayoutWindow *openPromptWindow(const QString &layout, const QString &text, const QString &title, PromptUnits &units)
{
    auto *window = new LayoutWindow(layout);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->placeAtCreation();
    units = PromptUnits::bind(*window, layout == QStringLiteral("confirm"));
    units.title->setText(title);
    units.text->setText(text);
    // A text longer than the window's few lines makes the window taller, the buttons below it.
    const int needed = units.text->heightForWidth(units.text->width());
    if (needed > units.text->height()) {
        const int more = needed - units.text->height();
        units.text->resize(units.text->width(), needed);
        for (GraphicButton *button : {units.yes, units.no})
            if (button)
                button->move(button->x(), button->y() + more);
        window->setFixedHeight(window->height() + more);
    }
    dressDialogWindow(window);
    // The window system shows the window's own title, as the window shows it.
    window->setWindowTitle(title);
    window->moveOnBarePress();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    answerKeys(window, units);
    return window;
}

void closeOn(LayoutWindow *window, GraphicButton *button, const std::function<void()> &before = {})
{
    QObject::connect(button, &GraphicButton::clicked, window, [window, before] {
        if (before)
            before();
        window->close();
    });
}

} // namespace

void showMessage(const QString &text, const QString &title)
{
    qCInfo(logShell).noquote() << "shown:" << loggableMessage(text);
    PromptUnits units;
    LayoutWindow *window = openPromptWindow(QStringLiteral("message"), text, title, units);
    closeOn(window, units.yes);
    closeOn(window, units.close);
    window->execModal();
    resetDressing(window);
    delete window;
}

bool askConfirm(const QString &text, const QString &title)
{
    qCInfo(logShell).noquote() << "asked:" << loggableMessage(text);
    bool confirmAnswer = false;
    PromptUnits units;
    LayoutWindow *window = openPromptWindow(QStringLiteral("confirm"), text, title, units);
    closeOn(window, units.yes, [&confirmAnswer] { confirmAnswer = true; });
    closeOn(window, units.no, [&confirmAnswer] { confirmAnswer = false; });
    closeOn(window, units.close, [&confirmAnswer] { confirmAnswer = false; });
    window->execModal();
    resetDressing(window);
    delete window;
    return confirmAnswer;
}

void WindowPrompter::showMessage(const QString &text)
{
    progressReport().stepAside();
    ::showMessage(text);
}

bool WindowPrompter::askConfirm(const QString &text)
{
    progressReport().stepAside();
    return ::askConfirm(text);
}

void WindowPrompter::beginProgress(const QString &what, qint64 total, bool cancellable)
{
    progressReport().begin(what, total, cancellable);
}

bool WindowPrompter::stepProgress(qint64 done)
{
    return progressReport().step(done);
}

void WindowPrompter::endProgress()
{
    progressReport().end();
}

QString WindowPrompter::pickOpenFile(const QString &filter, const QString &defaultExtension)
{
    progressReport().stepAside();
    FileDialog dialog;
    dialog.setFilter(filter);
    dialog.setDefaultExtension(QString(defaultExtension).remove(QStringLiteral("*.")));
    const bool chosen = dialog.showOpen(QApplication::activeWindow());
    filterChosen = dialog.chosenFilter();
    return chosen ? dialog.fileName() : QString();
}

QString WindowPrompter::pickSaveFile(const QString &filter, const QString &defaultExtension, const QString &proposedName)
{
    return pickSaveFile(filter, defaultExtension, proposedName, true);
}

QString WindowPrompter::pickFileToAddTo(const QString &filter, const QString &defaultExtension, const QString &proposedName)
{
    return pickSaveFile(filter, defaultExtension, proposedName, false);
}

QString WindowPrompter::pickSaveFile(const QString &filter, const QString &defaultExtension, const QString &proposedName,
                                     bool confirmOverwrite)
{
    progressReport().stepAside();
    FileDialog dialog;
    dialog.setFilter(filter);
    dialog.setDefaultExtension(QString(defaultExtension).remove(QStringLiteral("*.")));
    dialog.setFileName(proposedName);
    dialog.setConfirmOverwrite(confirmOverwrite);
    const bool chosen = dialog.showSave(QApplication::activeWindow());
    filterChosen = dialog.chosenFilter();
    return chosen ? dialog.fileName() : QString();
}

WindowPrompter &windowPrompter()
{
    static WindowPrompter prompter;
    return prompter;
}
