#pragma once
// Lets a test act on the modal windows that the code under test opens, without ever blocking.
//
//   ui::ModalDriver driver;
//   driver.then("frmDateEntry", [](ui::ModalWindow &w) {
//       w.setDate("dtpDate", QDate(2024, 3, 1));
//       w.click("btnOK");
//   });
//   QDate d = EnterDate("Caption", "Pick a date", QDate::currentDate());
//
// Each step runs once, on the modal window that is on top when it runs (a window that stays open
// after a step receives the next step; while its step runs, the next step waits for a window that
// the step opens). A modal window that no step handles within the patience
// time, a step that names a missing widget, and steps that never ran are test failures; the window
// concerned is closed (rejected) so that the test goes on.
#include "TestFailure.h"
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <functional>
#include <stdexcept>

class QTimer;

namespace ui {

// Thrown by a ModalWindow helper after it has reported a failure, to end the step.
class ModalStepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ModalWindow {
public:
    ModalWindow(QWidget *window, FailureHandler fail);

    QWidget *widget() const { return m_window; }
    QString title() const;
    QString name() const;

    // The child of that object name (the window itself for its own name); a missing or differently
    // typed child fails the step.
    template <class T = QWidget> T *find(const QString &objectName) const {
        QObject *o = locate(objectName);
        T *t = qobject_cast<T *>(o);
        if (!t)
            failStep(QStringLiteral("%1 '%2' not found in window '%3'")
                         .arg(o ? QStringLiteral("Widget of the wanted type") : QStringLiteral("Widget"),
                              objectName, name()));
        return t;
    }
    bool has(const QString &objectName) const { return locate(objectName) != nullptr; }

    // Types the text as keystrokes after selecting what the editor holds (line edit, memo,
    // editable combo, spin box).
    void setText(const QString &objectName, const QString &text);
    QString text(const QString &objectName) const;
    void click(const QString &objectName);
    void setChecked(const QString &objectName, bool checked);
    void selectItem(const QString &objectName, const QString &itemText); // combo box, by shown text
    void setDate(const QString &objectName, const QDate &d);
    void setTime(const QString &objectName, const QTime &t);
    void setDateTime(const QString &objectName, const QDateTime &dt);
    void clearDate(const QString &objectName); // a nullable date/time editor becomes empty
    // Activates the window as the window manager does and answers the object name of the widget
    // with the keyboard focus then ("(nothing)" when none); a window that does not become active
    // fails the step.
    QString focusOnActivation();
    // A key press and release to the named child, or to the window's focus widget.
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &objectName = {});
    void accept();
    void reject();

private:
    QObject *locate(const QString &objectName) const;
    [[noreturn]] void failStep(const QString &message) const;
    void focus(QWidget *w) const;

    QPointer<QWidget> m_window;
    FailureHandler m_fail;
};

class ModalDriver : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void(ModalWindow &)>;

    explicit ModalDriver(FailureHandler onFailure = {}, QObject *parent = nullptr);
    ~ModalDriver() override;

    // A step for the next modal window, whatever its name.
    ModalDriver &then(Step step);
    // A step for the next modal window, which must carry this object name.
    ModalDriver &then(const QString &windowName, Step step);

    // How long a modal window may stay open with no step for it (milliseconds, default 3000).
    void setPatience(int ms) { m_patienceMs = ms; }
    int stepsLeft() const { return int(m_steps.size()); }
    // Object names of the windows the steps ran on, in order.
    QStringList handled() const { return m_handled; }
    // Reports the steps that never ran and drops them.
    void verify();

private:
    struct Pending {
        QString windowName;
        Step step;
    };
    void tick();
    void runStep(QPointer<QWidget> window, const Pending &p);
    void fail(const QString &message);
    static void closeWindow(QWidget *w);

    FailureHandler m_onFailure;
    QList<Pending> m_steps;
    QStringList m_handled;
    QTimer *m_timer = nullptr;
    QPointer<QWidget> m_current;
    QList<QPointer<QWidget>> m_running; // windows whose step is running, outermost first
    QPointer<QWidget> m_owner; // the modal window on top when the driver was made
    QElapsedTimer m_idle;
    int m_patienceMs = 3000;
    bool m_dispatching = false;
};

} // namespace ui
