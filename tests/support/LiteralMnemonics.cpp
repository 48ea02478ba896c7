/*
 * Looks through a window's title, labels, view headings and combo box items for mnemonic marks
 * that would show there as a plain '&'. literalMnemonics() returns the findings for one window,
 * and failOnLiteralMnemonics() has it run on windows as they are shown, turning each finding into
 * a non-fatal failure of the running test.
 */
#include "LiteralMnemonics.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace tvxtest {

namespace {

// An '&' before a letter or digit marks a mnemonic ("&&" is one '&', "R & D" none).
bool hasMnemonic(const QString &text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            // Steps over the pair, so "A&&B" has no mnemonic, while in "&&&F" the third '&' still
            // counts.
            ++i;
            continue;
        }
        if (text[i + 1].isLetterOrNumber()) return true;
    }
    return false;
}

QString nameOf(const QObject *o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// Sees the Show event before the window does, so texts set in its showEvent() are missed on that
// showing.
class ShowWatch : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            // Child widgets get Show events too; they are left to the search from their window.
            if (w->isWindow())
                for (const QString &fault : literalMnemonics(w))
                    ADD_FAILURE() << "A mnemonic shown as a literal '&': " << fault.toStdString();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QStringList literalMnemonics(QWidget *window) {
    QStringList out;
    const QString where = nameOf(window) + QLatin1Char('/');
    if (hasMnemonic(window->windowTitle())) out << where + QStringLiteral("title: ") + window->windowTitle();
    for (QLabel *l : window->findChildren<QLabel *>()) {
        // A label with a buddy draws the mnemonic as an underline, so its '&' is right.
        if (l->buddy() || !hasMnemonic(l->text())) continue;
        // In rich text an '&' can begin an entity such as "&amp;", so such labels are left out.
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (!rich) out << where + nameOf(l) + QStringLiteral(": ") + l->text();
    }
    for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *m = v->model();
        if (!m) continue;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString h = m->headerData(c, Qt::Horizontal).toString();
            if (hasMnemonic(h)) out << where + nameOf(v) + QStringLiteral(" heading: ") + h;
        }
    }
    for (QComboBox *cb : window->findChildren<QComboBox *>())
        for (int i = 0; i < cb->count(); ++i)
            if (hasMnemonic(cb->itemText(i)))
                out << where + nameOf(cb) + QStringLiteral(" item: ") + cb->itemText(i);
    return out;
}

void failOnLiteralMnemonics() {
    // Static, as the application keeps using the filter after this returns. The QApplication must
    // exist by now; calling again doesn't double the reports, since Qt keeps one entry per filter
    // object.
    static ShowWatch watch;
    qApp->installEventFilter(&watch);
}

} // namespace tvxtest
