#pragma once
// The two item lists of the release and container-switch dialogs: the items that may not go (each
// item line grey with its reason red beneath) and those that will.
#include "PropertyItemCommon.h"

class QLabel;
class QListWidget;
class QWidget;

// A bold heading of these dialogs.
QLabel *PropertyHeading(QWidget *parent, const char *name, const QString &text);

// Fills both lists; an empty refusal list is hidden with its heading, so that the rest moves up.
// Answers the number of items that will go.
int FillPropertyItemLists(const QList<TItemForRelease> &items, QLabel *refusedHeading, QListWidget *refused,
                          QListWidget *going);
