/*
 * Splits items into refused and accepted by whether their error message is empty, and makes the
 * headings above such lists.
 */
#include "PropertyItemLists.h"
#include <QLabel>
#include <QListWidget>

QLabel *PropertyHeading(QWidget *parent, const char *name, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

int FillPropertyItemLists(const QList<TItemForRelease> &items, QLabel *refusedHeading, QListWidget *refused,
                          QListWidget *going) {
    // Both lists are emptied first, so the function can be called again with new items.
    refused->clear();
    going->clear();
    for (const TItemForRelease &item : items) {
        if (item.ErrorMessage.isEmpty()) {
            going->addItem(item.ItemDescription);
            continue;
        }
        auto *line = new QListWidgetItem(item.ItemDescription, refused);
        line->setForeground(Qt::darkGray);
        auto *reason = new QListWidgetItem(QStringLiteral("      ") + item.ErrorMessage, refused);
        reason->setForeground(Qt::red);
    }
    // Each refused item takes two rows, so this count tells only whether there are refusals;
    // accepted items take one row each, which makes the returned count exact.
    const bool any = refused->count() > 0;
    refusedHeading->setVisible(any);
    refused->setVisible(any);
    return going->count();
}
