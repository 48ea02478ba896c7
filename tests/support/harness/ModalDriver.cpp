/*
 * Plays queued steps against modal windows while the tested code sits in their nested event loops.
 * A 5 ms timer polls for the modal window on top, takes the oldest step for it and hands that step
 * to a zero-delay timer, which wraps the window in a ModalWindow and runs the step. The helpers
 * act through key events, clicks and setters; one that fails reports first and then throws, which
 * ends the step and gets the window closed. Both timers need a running event loop, so steps are
 * queued before the call that blocks.
 */
#include "ModalDriver.h"
#include "platform/ui/DateTimeEdit.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace ui {

// ---------------------------------------------------------------------------------------------
// ModalWindow

ModalWindow::ModalWindow(QWidget *window, FailureHandler fail) : m_window(window), m_fail(std::move(fail)) {}

QString ModalWindow::title() const {
    return m_window ? m_window->windowTitle() : QString();
}
QString ModalWindow::name() const {
    return m_window ? m_window->objectName() : QString();
}

QObject *ModalWindow::locate(const QString &objectName) const {
    if (!m_window) return nullptr;
    if (m_window->objectName() == objectName) return m_window;
    return m_window->findChild<QObject *>(objectName);
}

// The report comes before the throw because runStep() swallows ModalStepError without a word. As
// control never returns, callers use a pointer from find() without a null check.
void ModalWindow::failStep(const QString &message) const {
    if (m_fail)
        m_fail(message);
    else
        reportTestFailure(message);
    throw ModalStepError(message.toStdString());
}

// The window is activated first: a widget in an inactive window does not hold the keyboard focus,
// so hasFocus() would stay false after setFocus().
void ModalWindow::focus(QWidget *w) const {
    if (!w || w->hasFocus()) return;
    if (w->window() && !w->window()->isActiveWindow()) w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

QString ModalWindow::focusOnActivation() {
    m_window->activateWindow();
    // Activation arrives as an event, so events are processed in slices of up to 10 ms until the
    // window is active or 5 seconds are over.
    for (QDeadlineTimer wait(5000); !m_window->isActiveWindow() && !wait.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!m_window->isActiveWindow())
        failStep(QStringLiteral("Window '%1' did not become active").arg(name()));
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(nothing)");
}

namespace {
// sendEvent() delivers directly and returns after the widget has handled the event, so the effect
// of a key is there when this returns.
void sendKey(QWidget *target, int key, Qt::KeyboardModifiers mods, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// Each character goes out as its own press and release. The key code is derived for ASCII letters
// and digits: 'c' becomes 'C', two past 'A', hence Key_A + 2 = Key_C. The editor inserts the
// event's text, so a character with an unknown key code still arrives.
void typeText(QWidget *target, const QString &text) {
    for (const QChar ch : text) {
        int key = Qt::Key_unknown;
        if (ch.isLetter())
            key = Qt::Key_A + (ch.toUpper().unicode() - 'A');
        else if (ch.isDigit())
            key = Qt::Key_0 + (ch.unicode() - '0');
        else if (ch == ' ')
            key = Qt::Key_Space;
        // The letter and digit sums above hold for ASCII alone; a character such as 'é' goes out
        // with no key code, just its text.
        if (ch.unicode() > 'z') key = Qt::Key_unknown;
        sendKey(target, key, Qt::NoModifier, QString(ch));
    }
}
} // namespace

void ModalWindow::setText(const QString &objectName, const QString &text) {
    QWidget *w = find<QWidget>(objectName);
    if (!w->isEnabled()) failStep(QStringLiteral("Widget '%1' is disabled").arg(objectName));
    QWidget *target = w;
    if (auto *cb = qobject_cast<QComboBox *>(w)) {
        if (!cb->isEditable()) failStep(QStringLiteral("Combo box '%1' is not editable").arg(objectName));
        // Keystrokes must reach the inner line edit, since that is the widget that holds the text
        // and the selection.
        target = cb->lineEdit();
    } else if (auto *sb = qobject_cast<QAbstractSpinBox *>(w)) {
        if (qobject_cast<DateTimeEdit *>(w))
            failStep(QStringLiteral("Use setDate/setTime/setDateTime for '%1'").arg(objectName));
        target = sb->findChild<QLineEdit *>();
    }
    focus(target);
    if (auto *le = qobject_cast<QLineEdit *>(target)) {
        le->selectAll();
        // The delete goes out before typing, so an empty new text clears the editor; an editor
        // that is already empty gets no extra key.
        if (!le->text().isEmpty()) sendKey(le, Qt::Key_Delete, Qt::NoModifier);
        typeText(le, text);
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(target)) {
        pe->selectAll();
        if (!pe->toPlainText().isEmpty()) sendKey(pe, Qt::Key_Delete, Qt::NoModifier);
        typeText(pe, text);
    } else if (auto *te = qobject_cast<QTextEdit *>(target)) {
        te->selectAll();
        if (!te->toPlainText().isEmpty()) sendKey(te, Qt::Key_Delete, Qt::NoModifier);
        typeText(te, text);
    } else {
        failStep(QStringLiteral("Widget '%1' takes no text").arg(objectName));
    }
}

// The casts run from text editors to buttons, and the "text" property then serves widgets such as
// labels. A null object passes through all the casts to failStep(), which does not return, so no
// value is needed at the end.
QString ModalWindow::text(const QString &objectName) const {
    QObject *o = locate(objectName);
    if (auto *le = qobject_cast<QLineEdit *>(o)) return le->text();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(o)) return pe->toPlainText();
    if (auto *te = qobject_cast<QTextEdit *>(o)) return te->toPlainText();
    if (auto *cb = qobject_cast<QComboBox *>(o)) return cb->currentText();
    if (auto *sb = qobject_cast<QAbstractSpinBox *>(o)) return sb->text();
    if (auto *b = qobject_cast<QAbstractButton *>(o)) return b->text();
    if (o && o->property("text").isValid()) return o->property("text").toString();
    failStep(QStringLiteral("Widget '%1' not found or shows no text").arg(objectName));
}

void ModalWindow::click(const QString &objectName) {
    auto *b = find<QAbstractButton>(objectName);
    if (!b->isEnabled()) failStep(QStringLiteral("Button '%1' is disabled").arg(objectName));
    // Visibility is judged relative to the window, so a button on a hidden page fails the step
    // even though the button itself was never hidden.
    if (!b->isVisibleTo(m_window)) failStep(QStringLiteral("Button '%1' is hidden").arg(objectName));
    // A click takes the focus first, as a mouse click would, so that editors finish their edit.
    if (b->focusPolicy() & Qt::ClickFocus) focus(b);
    // The connected slots run inside this call. If one opens a modal window, the step waits here
    // while the driver gives that window the next step.
    b->click();
}

void ModalWindow::setChecked(const QString &objectName, bool checked) {
    auto *b = find<QAbstractButton>(objectName);
    if (!b->isEnabled()) failStep(QStringLiteral("Button '%1' is disabled").arg(objectName));
    // A click toggles, so it is sent just when the state differs; asking twice for the same state
    // leaves it alone. Clicking instead of setting the state makes clicked() fire too.
    if (b->isChecked() != checked) {
        focus(b);
        b->click();
    }
}

void ModalWindow::selectItem(const QString &objectName, const QString &itemText) {
    auto *cb = find<QComboBox>(objectName);
    if (!cb->isEnabled()) failStep(QStringLiteral("Combo box '%1' is disabled").arg(objectName));
    const int i = cb->findText(itemText, Qt::MatchExactly);
    if (i < 0) failStep(QStringLiteral("Combo box '%1' has no item '%2'").arg(objectName, itemText));
    focus(cb);
    // As a user's choice: activated and currentIndexChanged both fire.
    cb->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated, and for the item already current it emits
    // nothing, so this is then the one signal the form gets.
    emit cb->activated(i);
}

void ModalWindow::setDate(const QString &objectName, const QDate &d) {
    setDateTime(objectName, QDateTime(d, QTime(0, 0)));
}

// The date 1 January 2000 goes along, so in an editor that also holds a date it replaces that
// date.
void ModalWindow::setTime(const QString &objectName, const QTime &t) {
    setDateTime(objectName, QDateTime(QDate(2000, 1, 1), t));
}

void ModalWindow::setDateTime(const QString &objectName, const QDateTime &dt) {
    auto *e = find<QDateTimeEdit>(objectName);
    if (!e->isEnabled()) failStep(QStringLiteral("Editor '%1' is disabled").arg(objectName));
    // Moving the focus first lets the editor that had it finish its edit before this value
    // changes.
    focus(e);
    if (auto *ne = qobject_cast<DateTimeEdit *>(e)) {
        // Through the base setter, so that the editor reports it as the user's change.
        ne->setDateTime(ne->kind() == DateTimeEdit::Kind::Time   ? QDateTime(QDate(2000, 1, 1), dt.time())
                        : ne->kind() == DateTimeEdit::Kind::Date ? QDateTime(dt.date(), QTime(0, 0))
                                                                 : dt);
    } else {
        e->setDateTime(dt);
    }
}

void ModalWindow::clearDate(const QString &objectName) {
    auto *e = find<DateTimeEdit>(objectName);
    if (!e->isEnabled()) failStep(QStringLiteral("Editor '%1' is disabled").arg(objectName));
    focus(e);
    // The minimum date-time is the value that stands for empty in this editor.
    e->setDateTime(e->minimumDateTime());
}

// The target is the named child, else the window's focus widget, else the window itself. Escape,
// Return, Enter and Backspace carry the control character a keyboard would send; other keys carry
// no text, so a letter key sent here types nothing into an editor and setText() is the way to
// type.
void ModalWindow::key(int key, Qt::KeyboardModifiers mods, const QString &objectName) {
    QWidget *target = objectName.isEmpty() ? nullptr : find<QWidget>(objectName);
    if (target) focus(target);
    if (!target) target = m_window ? m_window->focusWidget() : nullptr;
    if (!target) target = m_window;
    if (!target) failStep(QStringLiteral("No window for a key press"));
    QString text;
    if (key == Qt::Key_Escape)
        text = QString(QChar(27));
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (key == Qt::Key_Backspace)
        text = QString(QChar(8));
    sendKey(target, key, mods, text);
}

// Does nothing on a window that is not a QDialog, whereas reject() falls back to close().
void ModalWindow::accept() {
    if (auto *d = qobject_cast<QDialog *>(m_window.data())) d->accept();
}

void ModalWindow::reject() {
    if (auto *d = qobject_cast<QDialog *>(m_window.data()))
        d->reject();
    else if (m_window)
        m_window->close();
}

// ---------------------------------------------------------------------------------------------
// ModalDriver

ModalDriver::ModalDriver(FailureHandler onFailure, QObject *parent)
    : QObject(parent), m_onFailure(std::move(onFailure)) {
    // A driver made inside a step drives what that step opens, never the window the step runs on:
    // between two windows it opens one after the other, that window is on top for a moment.
    m_owner = QApplication::activeModalWidget();
    m_timer = new QTimer(this);
    m_timer->setInterval(5);
    connect(m_timer, &QTimer::timeout, this, &ModalDriver::tick);
    m_timer->start();
    m_idle.start();
}

// The timer stops before the leftover steps are reported, so no poll can start a step on a driver
// that is going away.
ModalDriver::~ModalDriver() {
    m_timer->stop();
    verify();
}

ModalDriver &ModalDriver::then(Step step) {
    return then(QString(), std::move(step));
}

ModalDriver &ModalDriver::then(const QString &windowName, Step step) {
    m_steps.append({windowName, std::move(step)});
    return *this;
}

// The list is copied and emptied before reporting, so the destructor does not report again what an
// earlier call already did.
void ModalDriver::verify() {
    const QList<Pending> left = m_steps;
    m_steps.clear();
    for (const Pending &p : left)
        fail(QStringLiteral("Expected modal window %1 never appeared")
                 .arg(p.windowName.isEmpty() ? QStringLiteral("(any)")
                                             : QLatin1Char('\'') + p.windowName + QLatin1Char('\'')));
}

void ModalDriver::fail(const QString &message) {
    if (m_onFailure)
        m_onFailure(message);
    else
        reportTestFailure(message);
}

void ModalDriver::closeWindow(QWidget *w) {
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else if (w)
        w->close();
}

// One poll: it ends early while a step is waiting to start, while no foreign modal window is on
// top, or while the top window's own step is running. Otherwise it takes the next step, or with
// none left it measures how long the window has been waiting.
void ModalDriver::tick() {
    // A step already taken has not started yet; without this check the next poll could take a
    // second step for the same window.
    if (m_dispatching) return;
    QWidget *m = QApplication::activeModalWidget();
    if (!m || !m->isVisible() || (m_owner && m == m_owner)) {
        m_current = nullptr;
        m_idle.restart();
        return;
    }
    if (m != m_current) {
        m_current = m;
        m_idle.restart();
    }
    // A window whose step is still running is between the windows that step opens: the next
    // step is for one of those.
    if (m_running.contains(m)) {
        m_idle.restart();
        return;
    }
    if (!m_steps.isEmpty()) {
        // The step is used up even when the name does not match. With steps for A and B queued and
        // X appearing, A's step is dropped with a failure, X is closed, and B's step waits for the
        // next window.
        const Pending p = m_steps.takeFirst();
        m_idle.restart();
        if (!p.windowName.isEmpty() && m->objectName() != p.windowName) {
            fail(QStringLiteral("Expected modal window '%1', found '%2' (\"%3\")")
                     .arg(p.windowName, m->objectName(), m->windowTitle()));
            closeWindow(m);
            return;
        }
        // The step runs from its own timer: a timer never fires again while its handler runs, and
        // a step may open another modal window that the poll must still see.
        m_dispatching = true;
        // The window may be deleted before the zero-delay timer fires; the guard is then null and
        // runStep() reports it.
        QPointer<QWidget> guard = m;
        QTimer::singleShot(0, this, [this, guard, p] { runStep(guard, p); });
        return;
    }
    if (m_idle.elapsed() > m_patienceMs) {
        fail(QStringLiteral("Unexpected modal window '%1' (\"%2\") left open")
                 .arg(m->objectName(), m->windowTitle()));
        closeWindow(m);
        // A window that refuses to close is reported again after another full wait, not at the
        // next poll 5 ms later.
        m_idle.restart();
    }
}

void ModalDriver::runStep(QPointer<QWidget> window, const Pending &p) {
    // Cleared before the step runs, so that polling goes on for the windows the step itself opens.
    m_dispatching = false;
    if (!window || !window->isVisible()) {
        fail(QStringLiteral("Modal window '%1' closed before its step ran").arg(p.windowName));
        return;
    }
    m_handled << window->objectName();
    // Copied because the step may destroy the window, and the failure message below still needs
    // its name.
    const QString name = window->objectName();
    ModalWindow w(window, m_onFailure);
    m_running.append(window);
    // Removes the window on every way out, exceptions included. A nested step ends before the one
    // that opened its window goes on, so the last entry is this call's own.
    struct Done {
        QList<QPointer<QWidget>> &running;
        ~Done() { running.removeLast(); }
    } done{m_running};
    try {
        p.step(w);
    } catch (const ModalStepError &) {
        // Already reported by failStep(), so the window is just closed. This handler has to come
        // before the std::exception one, which would match too and report the failure twice.
        if (window && window->isVisible()) closeWindow(window);
    } catch (const std::exception &e) {
        // An exception must not travel through Qt's event loop, so it ends here as a test failure.
        fail(QStringLiteral("A step on window '%1' threw: %2").arg(name, QString::fromUtf8(e.what())));
        if (window && window->isVisible()) closeWindow(window);
    }
    m_idle.restart();
}

} // namespace ui
