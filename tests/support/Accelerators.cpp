/*
 * Gathers the key sequences of one window into a map from portable key text to the owners that
 * claim it, then reports the keys whose owners can be on screen at the same moment. An owner
 * carries the stack pages it lies on, and that path decides whether two claims can meet. A
 * separate check searches menu captions for their own shortcut. The watch at the end swaps in a Qt
 * message handler that collects into file-level state.
 */
#include "Accelerators.h"
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>
#include <optional>

namespace tvxtest {

namespace {

// The stack pages a widget lies on, or nothing when it is hidden for another reason.
using PagePath = QList<QPair<const QStackedWidget *, int>>;

// Climbs from the widget to the window. A page of a stack is noted and not tested for being
// hidden, because a stack hides the pages that are not current. A null widget gives an empty path,
// as does one outside any stack.
std::optional<PagePath> pagePath(const QWidget *w, const QWidget *window) {
    PagePath path;
    for (const QWidget *x = w; x && x != window; x = x->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(x->parentWidget());
        if (stack && stack->indexOf(const_cast<QWidget *>(x)) >= 0) {
            path << qMakePair(stack, stack->indexOf(const_cast<QWidget *>(x)));
            continue;
        }
        if (x->isHidden()) return std::nullopt;
    }
    return path;
}

// One differing page is enough to part two owners: (S,0) and (S,1) exclude each other, (S,0) and
// (T,1) do not. An empty path goes together with every other.
bool shownTogether(const PagePath &a, const PagePath &b) {
    for (const auto &[stack, page] : a)
        for (const auto &[other, otherPage] : b)
            if (stack == other && page != otherPage) return false;
    return true;
}

struct Owner {
    QString name;
    PagePath path;
};

QString ownerName(const QObject *o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

} // namespace

QStringList acceleratorClashes(QWidget *window) {
    QMap<QString, QList<Owner>> keys;
    // Portable text lets a mnemonic and a shortcut meet under one entry: "&New" and a shortcut
    // Alt+N both claim "Alt+N". A caption without a mnemonic gives an empty sequence and claims
    // nothing.
    auto claim = [&keys](const QKeySequence &key, const QString &name, const PagePath &path) {
        if (!key.isEmpty()) keys[key.toString(QKeySequence::PortableText)].append({name, path});
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    // A set, because one action may sit on several widgets and turn up again among the window's
    // children; claimed twice, it would clash with itself.
    QSet<QAction *> actions;
    for (QWidget *w : widgets) {
        if (w != window && w->window() != window) continue; // a window of its own
        // Taken before the visibility test below, so the actions of a hidden widget count too.
        for (QAction *a : w->actions())
            actions.insert(a);
        const std::optional<PagePath> path = pagePath(w, window);
        if (!path) continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            claim(b->shortcut(), ownerName(b), *path);
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->buddy()) claim(QKeySequence::mnemonic(l->text()), ownerName(l), *path);
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (g->isCheckable()) claim(QKeySequence::mnemonic(g->title()), ownerName(g), *path);
        } else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    claim(QKeySequence::mnemonic(t->tabText(i)),
                          ownerName(t) + QLatin1Char('/') + t->tabText(i), *path);
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *a : bar->actions())
                if (a->isVisible())
                    claim(QKeySequence::mnemonic(a->text()), ownerName(bar) + QLatin1Char('/') + a->text(),
                          *path);
        }
    }
    for (QAction *a : window->findChildren<QAction *>())
        actions.insert(a);
    for (QAction *a : std::as_const(actions)) {
        // Shortcuts bound to a widget's focus act only there.
        if (a->shortcutContext() == Qt::WidgetShortcut ||
            a->shortcutContext() == Qt::WidgetWithChildrenShortcut)
            continue;
        if (a->associatedObjects().isEmpty()) continue; // on no menu or widget: never fires
        // The empty path makes an action's shortcut clash with an equal key on any stack page.
        for (const QKeySequence &k : a->shortcuts())
            claim(k, ownerName(a), {});
    }
    for (QShortcut *s : window->findChildren<QShortcut *>()) {
        if (s->context() == Qt::WidgetShortcut || s->context() == Qt::WidgetWithChildrenShortcut) continue;
        // A shortcut whose parent is not a widget passes null here and gets the empty path.
        const std::optional<PagePath> path = pagePath(qobject_cast<QWidget *>(s->parent()), window);
        if (!s->isEnabled() || !path) continue;
        for (const QKeySequence &k : s->keys())
            claim(k, ownerName(s), *path);
    }
    QStringList clashes;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QList<Owner> &owners = it.value();
        QStringList names;
        // Pairs are compared, not the whole list. With A on page 0, B on page 1 of the same stack
        // and C on no stack, A-C and B-C clash, giving "A, C, B".
        for (int i = 0; i < owners.size(); ++i)
            for (int j = i + 1; j < owners.size(); ++j)
                if (shownTogether(owners[i].path, owners[j].path)) {
                    if (!names.contains(owners[i].name)) names << owners[i].name;
                    if (!names.contains(owners[j].name)) names << owners[j].name;
                }
        if (!names.isEmpty()) clashes << it.key() + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return clashes;
}

QStringList keysShownTwice(QWidget *window) {
    QStringList twice;
    // An action that appears in several menus is reported once.
    QSet<const QAction *> seen;
    for (const QMenu *menu : window->findChildren<QMenu *>())
        for (const QAction *a : menu->actions()) {
            if (a->isSeparator() || a->menu() || seen.contains(a)) continue;
            seen.insert(a);
            const QString key = a->shortcut().toString(QKeySequence::NativeText);
            // The key as a word of the caption: "(Ctrl+C)" names Ctrl+C, "Delete" does not name Del.
            const QRegularExpression named(
                QStringLiteral("(^|\\W)%1($|\\W)").arg(QRegularExpression::escape(key)));
            // The '&' goes first, since a mnemonic mark inside the key's text would hide the
            // match.
            if (!key.isEmpty() && QString(a->text()).remove(QLatin1Char('&')).contains(named))
                twice << ownerName(a) + QStringLiteral(": ") + a->text() + QStringLiteral("   ") + key;
        }
    return twice;
}

namespace {
// A Qt message handler is a plain function without a context argument, so list and previous
// handler are shared here; only one watch may live at a time.
QStringList g_ambiguous;
QtMessageHandler g_previous = nullptr;
void catchAmbiguous(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String("Ambiguous shortcut overload"))) g_ambiguous << message;
    if (g_previous) g_previous(type, context, message);
}
} // namespace

AmbiguousShortcutWatch::AmbiguousShortcutWatch() {
    g_ambiguous.clear();
    g_previous = qInstallMessageHandler(catchAmbiguous);
}

AmbiguousShortcutWatch::~AmbiguousShortcutWatch() {
    qInstallMessageHandler(g_previous);
}

QStringList AmbiguousShortcutWatch::warnings() const {
    return g_ambiguous;
}

} // namespace tvxtest
