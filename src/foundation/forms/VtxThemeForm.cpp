#include "foundation/forms/VtxThemeForm.h"
#include "platform/ui/DialogSize.h"
#include "platform/ui/OpeningFocus.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPointer>
#include <QTextEdit>
#include <QTreeView>

namespace {
std::function<QFont()> &fontProvider() {
    static std::function<QFont()> p;
    return p;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// fonts

QFont VtxThemeSupport::SystemMessageFont() {
    if (fontProvider()) return fontProvider()();
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (f.family().isEmpty()) f = QApplication::font();
    return f;
}

void VtxThemeSupport::SetSystemMessageFontProvider(std::function<QFont()> provider) {
    fontProvider() = std::move(provider);
}

double VtxThemeSupport::pointSizeOf(const QFont &f) {
    if (f.pointSizeF() > 0) return f.pointSizeF();
    if (f.pixelSize() > 0) return f.pixelSize() * 72.0 / 96.0;
    return 9.0;
}

QFont VtxThemeSupport::ClampFont(const QFont &font) {
    QFont f = font;
    f.setPointSizeF(qBound(8.0, pointSizeOf(font), 9.0));
    return f;
}

void VtxThemeSupport::shiftFont(QWidget *w, const QFont &oldFont, const QFont &newFont) {
    QFont f = w->font();
    if (f.family().compare(oldFont.family(), Qt::CaseInsensitive) != 0) return;
    const double size = pointSizeOf(f) + pointSizeOf(newFont) - pointSizeOf(oldFont);
    f.setFamily(newFont.family());
    f.setPointSizeF(qMax(1.0, size));
    w->setFont(f);
}

void VtxThemeSupport::ScaleChildFonts(QWidget *parent, const QFont &oldFont, const QFont &newFont) {
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow()) continue;
        // Rich-text editors keep the fonts of their text; a control that follows its parent's
        // font has moved with the window already.
        if (w->testAttribute(Qt::WA_SetFont) && !qobject_cast<QTextEdit *>(w)) shiftFont(w, oldFont, newFont);
        ScaleChildFonts(w, oldFont, newFont);
    }
}

void VtxThemeSupport::ApplySystemFont() {
    const QFont oldFont = m_form->font();
    const QFont newFont = ClampFont(SystemMessageFont());
    // Controls with fonts of their own shift from what they show now, so hold those fonts whole
    // before the window's font changes under them.
    QList<QPair<QPointer<QWidget>, QFont>> own;
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        if (!w->testAttribute(Qt::WA_SetFont) || w->isWindow()) continue;
        QFont f = w->font();
        f.setFamily(f.family());
        f.setPointSizeF(pointSizeOf(f));
        f.setBold(f.bold());
        f.setItalic(f.italic());
        own.append({w, f});
    }
    m_form->setFont(newFont);
    for (auto &p : own)
        if (p.first) p.first->setFont(p.second);
    ScaleChildFonts(m_form, oldFont, newFont);
}

// ---------------------------------------------------------------------------------------------
// theme, calendars, menus

void VtxThemeSupport::ApplyTreeViewTheme(QWidget *control) {
    for (QObject *o : control->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w) continue;
        if (auto *tree = qobject_cast<QTreeView *>(w)) {
            tree->setAnimated(true);
            tree->setAllColumnsShowFocus(true);
            tree->setMouseTracking(true);
        }
        ApplyTreeViewTheme(w);
    }
}

void VtxThemeSupport::ApplyTheme() {
    ApplyTreeViewTheme(m_form);
}

void VtxThemeSupport::ThemeChange() {
    ApplyTheme();
}

void VtxThemeSupport::SetCalendarColors(QObject *component) {
    QCalendarWidget *cal = qobject_cast<QCalendarWidget *>(component);
    if (!cal) {
        auto *edit = qobject_cast<QDateTimeEdit *>(component);
        if (!edit || !edit->calendarPopup()) return;
        // A calendar not made yet would be a popup window with the application's colours, which
        // need no mending: only one made already is looked at (making each one cost every form).
        cal = edit->findChild<QCalendarWidget *>();
    }
    if (!cal) return;
    const QPalette system = QApplication::palette();
    QPalette p = cal->palette();
    bool changed = false;
    // White set on a calendar ignores the desktop's colours: use the window and caption colours.
    if (p.color(QPalette::Base) == QColor(Qt::white) && system.color(QPalette::Base) != QColor(Qt::white)) {
        p.setColor(QPalette::Base, system.color(QPalette::Base));
        changed = true;
    }
    if (p.color(QPalette::HighlightedText) == QColor(Qt::white) &&
        system.color(QPalette::HighlightedText) != QColor(Qt::white)) {
        p.setColor(QPalette::HighlightedText, system.color(QPalette::HighlightedText));
        changed = true;
    }
    if (changed) cal->setPalette(p);
}

void VtxThemeSupport::HookComponents(QObject *component) {
    for (QObject *o : component->children()) {
        if (qobject_cast<QDateTimeEdit *>(o) || qobject_cast<QCalendarWidget *>(o)) SetCalendarColors(o);
        HookComponents(o);
    }
}

void VtxThemeSupport::RefreshMenuImages(QMenuBar *menu) {
    if (!menu || menu->actions().isEmpty()) return;
    menu->update();
}

void VtxThemeSupport::AfterConstruction() {
    if (m_constructed) return;
    m_constructed = true;
    HookComponents(m_form);
    ApplyTheme();
    ApplySystemFont();
}

void VtxThemeSupport::HandleThemeEvent(QEvent *e) {
    switch (e->type()) {
    case QEvent::Polish:
        AfterConstruction();
        break;
    case QEvent::ApplicationFontChange:
        if (m_constructed) ApplySystemFont();
        break;
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        if (m_constructed) ThemeChange();
        break;
    case QEvent::Show:
        if (auto *mw = qobject_cast<QMainWindow *>(m_form); mw && mw->menuWidget())
            RefreshMenuImages(qobject_cast<QMenuBar *>(mw->menuWidget()));
        // Before the window reaches the screen: a window narrower than its title has it cut.
        ui::keepTitleWhole(m_form);
        // After the window's own showing, which may have chosen a box itself.
        ui::focusFirstBox(m_form);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// the bases

TVtxThemeForm::TVtxThemeForm(QWidget *owner, Qt::WindowFlags flags)
    : QDialog(owner, flags), VtxThemeSupport(this) {}

void TVtxThemeForm::reject() {
    done(2);
}

bool TVtxThemeForm::event(QEvent *e) {
    const bool r = QDialog::event(e);
    HandleThemeEvent(e);
    return r;
}

TVtxMainThemeForm::TVtxMainThemeForm(QWidget *owner, Qt::WindowFlags flags)
    : QMainWindow(owner, flags), VtxThemeSupport(this) {}

bool TVtxMainThemeForm::event(QEvent *e) {
    const bool r = QMainWindow::event(e);
    HandleThemeEvent(e);
    return r;
}

TVtxStartupForm::TVtxStartupForm(QWidget *owner, Qt::WindowFlags flags) : TVtxThemeForm(owner, flags) {
    // While no main window is active a start-up window stands on its own on the taskbar.
    QWidget *active = QApplication::activeWindow();
    if (!active || !qobject_cast<QMainWindow *>(active)) {
        setWindowFlag(Qt::Tool, false);
        setWindowFlag(Qt::Window, true);
    }
}

void TVtxStartupForm::showEvent(QShowEvent *e) {
    if (FSetAppWindowText) QApplication::setApplicationDisplayName(QApplication::applicationDisplayName());
    TVtxThemeForm::showEvent(e);
}

void TVtxStartupForm::hideEvent(QHideEvent *e) {
    TVtxThemeForm::hideEvent(e);
}
