/*
 * Runs a search bar: tab pages of fields feed a TFilterList, which builds and runs the query. Data
 * moves from controls to filters with UpdateAllFromControls and back with UpdateAllControls, so a
 * method that changes filters must read the controls first and write them back after. A page's tab
 * index is also the number of its filter group. In simple mode a change of page clears the other
 * pages' values; in advanced mode they add up, and the last tab shows the summary. Searches can be
 * turned into a string and loaded again. FChangingPage mutes the page handler while code changes
 * the tabs.
 */
#include "fraRMSSearch.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Line ends are unified first so that a carriage return is not counted: "AB", a line break and
// "CDE" give 3. An empty text gives 0.
int MaxLineLength(const QString &text) {
    int m = 0;
    for (const QString &l : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split('\n'))
        m = qMax(m, int(l.size()));
    return m;
}

TfraRMSSearch::TfraRMSSearch(QWidget *AOwner) : QFrame(AOwner), FFilterList(std::make_unique<TFilterList>()) {
    setObjectName(QStringLiteral("fraRMSSearch"));
    resize(778, 134);
    pcSearch = new QTabWidget(this);
    pcSearch->setObjectName(QStringLiteral("pcSearch"));
    tsAdvancedSearch = new QWidget;
    tsAdvancedSearch->setObjectName(QStringLiteral("tsAdvancedSearch"));
    mmSummary = new QPlainTextEdit(tsAdvancedSearch);
    mmSummary->setObjectName(QStringLiteral("mmSummary"));
    mmSummary->setReadOnly(true);
    mmSummary->setFont(QFont(QStringLiteral("Courier New")));
    mmSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(tsAdvancedSearch))->addWidget(mmSummary);
    pcSearch->addTab(tsAdvancedSearch, QStringLiteral("Advanced (&9)"));
    // Index 0 is right only here, while this is the sole tab. Pages added later go in front of it,
    // and SetAdvancedSearchEnabled finds it by its widget.
    pcSearch->setTabVisible(0, false);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(115); // wide enough for "Save Search (F9)" in the workstation font
    auto *pl = new QVBoxLayout(Panel2);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->setSpacing(2);
    ckAdvancedSearchEnabled = new QCheckBox(QStringLiteral("Adv Search"), Panel2);
    ckAdvancedSearchEnabled->setObjectName(QStringLiteral("ckAdvancedSearchEnabled"));
    ckAdvancedSearchEnabled->setToolTip(QStringLiteral("Advanced Search"));
    auto *countRow = new QHBoxLayout;
    lblCount = new QLabel(QStringLiteral("Count:"), Panel2);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblResultCount = new QLabel(QStringLiteral("0"), Panel2);
    lblResultCount->setObjectName(QStringLiteral("lblResultCount"));
    lblResultCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    countRow->addWidget(lblCount);
    countRow->addWidget(lblResultCount, 1);
    // Makes an action and a button that triggers it, so key and click take the same path. The
    // action is returned through the reference act, the button as the result.
    auto button = [&](const char *name, const QString &caption, QAction *&act, const char *actName,
                      const QString &actCaption, Qt::Key key, void (TfraRMSSearch::*handler)()) {
        act = new QAction(actCaption, this);
        act->setObjectName(QString::fromLatin1(actName));
        act->setShortcut(QKeySequence(key));
        // The keys work wherever the focus is in the window (the list under the bar included), as
        // the button captions promise.
        act->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only once its action belongs to a widget; creating it with a parent is
        // not enough.
        addAction(act);
        connect(act, &QAction::triggered, this, handler);
        auto *b = new QPushButton(caption, Panel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, act, &QAction::trigger);
        return b;
    };
    btnApply = button("btnApply", QStringLiteral("Search (F8)"), actApply, "actApply",
                      QStringLiteral("&Search"), Qt::Key_F8, &TfraRMSSearch::actApplyExecute);
    btnSave = button("btnSave", QStringLiteral("Save Search (F9)"), actSave, "actSave",
                     QStringLiteral("Save Sea&rch"), Qt::Key_F9, &TfraRMSSearch::actSaveExecute);
    btnClearAll = button("btnClearAll", QStringLiteral("Clear (F10)"), actClearAll, "actClearAll",
                         QStringLiteral("&Clear"), Qt::Key_F10, &TfraRMSSearch::actClearAllExecute);
    pl->addWidget(ckAdvancedSearchEnabled);
    pl->addLayout(countRow);
    pl->addWidget(btnApply);
    pl->addWidget(btnSave);
    pl->addWidget(btnClearAll);
    pl->addStretch();

    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pcSearch, 1);
    l->addWidget(Panel2);

    // Search shows as the default button while the bar has the focus, as in a dialog (Enter: see
    // WireEnterKey).
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { btnApply->setDefault(now && isAncestorOf(now)); });

    // Connected after the first tab was added, so building the bar does not run pcSearchChange.
    connect(pcSearch, &QTabWidget::currentChanged, this, [this] {
        if (!FChangingPage) pcSearchChange();
    });
    connect(ckAdvancedSearchEnabled, &QCheckBox::clicked, this, &TfraRMSSearch::ckAdvancedSearchEnabledClick);
}

// FFilterList is destroyed before the base class deletes the child widgets, so the handlers that
// use it are cut off first.
TfraRMSSearch::~TfraRMSSearch() {
    DetachControls();
}

void TfraRMSSearch::DetachControls() {
    // The controls outlive the filters while the frame is torn down: their last focus changes must
    // not reach the handlers.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject *child : findChildren<QObject *>()) {
        // Cuts only what leads from the child to this frame; connections among the children stay.
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

// Puts the page in front of the advanced tab, which therefore stays last. The first page added
// gets index 0, the next 1, and filters must use that number as their group. The guard keeps the
// insertion from being taken for the officer changing pages.
QWidget *TfraRMSSearch::AddSearchPage(const QString &objectName, const QString &caption) {
    auto *page = new QWidget;
    page->setObjectName(objectName);
    FChangingPage = true;
    pcSearch->insertTab(pcSearch->indexOf(tsAdvancedSearch), page, caption);
    FChangingPage = false;
    return page;
}

int TfraRMSSearch::SearchPageCount() const {
    return pcSearch->count();
}

// Line edits report when editing is finished, combo boxes when the officer picks an entry. The
// activated signal is not sent for changes made by code, so filling the combos does not come back
// here. Widgets of other kinds are ignored.
void TfraRMSSearch::WireEdit(QWidget *edit) {
    if (auto *le = qobject_cast<QLineEdit *>(edit)) {
        connect(le, &QLineEdit::editingFinished, this, &TfraRMSSearch::EditExit);
    } else if (auto *cb = qobject_cast<QComboBox *>(edit)) {
        connect(cb, qOverload<int>(&QComboBox::activated), this, &TfraRMSSearch::EditExit);
    }
}

void TfraRMSSearch::WireCheckBox(QCheckBox *box, void (TfraRMSSearch::*handler)()) {
    // The clicked signal comes from the officer, not from setChecked, so writing filters back to
    // the boxes does not call the handler.
    connect(box, &QCheckBox::clicked, this, handler);
}

// Reaches only the widgets that exist now, so call it after the pages are filled. Buttons are left
// out and keep their own key handling.
void TfraRMSSearch::WireEnterKey() {
    // Not the lists of the combos: they are windows of their own, where Enter picks the entry.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && w->window() == window() && !qobject_cast<QPushButton *>(w))
            w->installEventFilter(this);
}

void TfraRMSSearch::WireTabOrder() {
    // The pages are filled after the buttons were made: Tab walks a page's fields, then the switch
    // and the buttons, then leaves the bar.
    QWidget *last = nullptr;
    // The focus chain is a ring, so the walk ends when it is back at the frame. What remains in
    // last is the final Tab stop inside the pages; without one the order is left alone.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (pcSearch->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) last = w;
    if (!last) return;
    for (QWidget *w : {static_cast<QWidget *>(ckAdvancedSearchEnabled), static_cast<QWidget *>(btnApply),
                       static_cast<QWidget *>(btnSave), static_cast<QWidget *>(btnClearAll)}) {
        setTabOrder(last, w);
        last = w;
    }
}

bool TfraRMSSearch::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // A date typed into a picker is read first, or refused with its word and no search.
            if (auto *date = qobject_cast<ui::DateTimeEdit *>(watched); date && !date->settleTyping())
                return true;
            // Goes through the action, so Enter does the same as F8, including the move of focus
            // that finishes the field being typed in.
            actApply->trigger();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The controls are read and then written back, so what the filters make of the click shows in the
// fields.
void TfraRMSSearch::CheckBoxClick() {
    FFilterList->UpdateAllFromControls();
    FFilterList->UpdateAllControls();
}

void TfraRMSSearch::RefreshSummary() {
    const QString s = FFilterList->Summary();
    mmSummary->setPlainText(QString(s).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    mmSummary->setToolTip(mmSummary->toPlainText());
}

// Reads the controls, runs the filter and, on success, writes the accepted values back and shows
// the count. A refused search keeps what was typed, shows its message and skips DoSearchComplete.
// An empty refusal is the sign of success.
void TfraRMSSearch::ExecuteSearch() {
    FFilterList->UpdateAllFromControls();
    if (FAdvancedSearchEnabled) {
        pcSearch->setCurrentWidget(tsAdvancedSearch);
        RefreshSummary();
        // Lets the summary be painted before the query holds up the window.
        QApplication::processEvents();
    }
    // A value the search cannot take is refused in the officer's words; a failure of the database
    // says only that the search failed: its text holds the statement, which is not for the screen.
    QString refusal;
    {
        ui::WaitCursor wait;
        try {
            FFilterList->ApplyFilter();
        } catch (const ESearchValueError &e) {
            refusal = e.message();
        } catch (const db::Error &e) {
            qWarning("The search failed: %s", e.what());
            refusal = QStringLiteral("The search could not be run. Please check the values you entered; if "
                                     "this happens again, tell your system administrator.");
        }
        if (refusal.isEmpty()) {
            FFilterList->UpdateAllControls();
            FFilterList->SetModified(false);
            lblResultCount->clear();
            UpdateResultCountDisplay(true);
        }
    }
    if (!refusal.isEmpty()) {
        UpdateResultCountDisplay(false);
        ui::MessageBox::warning(refusal);
        return;
    }
    DoSearchComplete();
}

void TfraRMSSearch::DoSearchComplete() {
    if (OnSearchComplete) OnSearchComplete(this);
}

void TfraRMSSearch::ClearSearchResults() {
    FFilterList->OpenEmptyDataSet();
    UpdateResultCountDisplay(false);
}

// A limit of 0 or less means no limit. With a limit of 500, 500 rows turn the count red, since
// more may have been cut off, while 499 do not. ShowWarning is false where a message about the
// count would be out of place, as after clearing or a refusal.
void TfraRMSSearch::UpdateResultCountDisplay(bool ShowWarning) {
    const int n = DataSet() && DataSet()->isActive() ? DataSet()->recordCount() : 0;
    lblResultCount->setText(QString::number(n));
    QPalette p = lblResultCount->palette();
    const int limit = FFilterList->ResultsLimit;
    const bool limited = limit > 0 && n >= limit;
    // The normal colour is taken from the application, because the label's own palette may still
    // hold the red of the last search.
    p.setColor(QPalette::WindowText,
               limited ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
    lblResultCount->setPalette(p);
    if (limited && ShowWarning)
        ui::MessageBox::warning(QStringLiteral("Requested search was limited to the first %1 matches.\r\n\t"
                                               "     Please be more specific.")
                                    .arg(limit));
}

// Follows the focus chain from the page until it leaves the page, and stops at the first field
// that is enabled, shown and can take the focus. If there is none, the focus stays where it was.
void TfraRMSSearch::FocusFirstSearchField() {
    QWidget *page = pcSearch->currentWidget();
    if (!page) return;
    for (QWidget *w = page->nextInFocusChain(); w && w != page && page->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        // isVisibleTo asks whether the field would show if the page did, so it also works before
        // the window is on screen.
        if (w->isEnabled() && w->isVisibleTo(page) && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            return;
        }
    }
}

// Resets the filters and then shows them; the open results and the chosen tab are not touched.
// UpdateAllControls comes last among the filter calls, or the fields would keep showing the old
// values.
void TfraRMSSearch::ClearAll() {
    FFilterList->ResetAllValues({ftFilter});
    FFilterList->SetAllEnabledCheckBoxToDefault(true);
    for (int i = 0; i < SearchPageCount(); ++i)
        FFilterList->SetGroupsEnabledToDefault({i});
    FFilterList->UpdateAllControls();
    RefreshSummary();
    FocusFirstSearchField();
}

void TfraRMSSearch::pcSearchChange() {
    // The fields are read before anything is reset, so in advanced mode what was typed on the page
    // just left is kept.
    FFilterList->UpdateAllFromControls();
    if (!FAdvancedSearchEnabled) {
        // In simple mode everything is switched off and emptied, and the new page's group is
        // switched on below. Going from page 0 to page 1 thus leaves only group 1 searching.
        FFilterList->SetEnabled(false);
        FFilterList->SetAllEnabledCheckBoxToDefault(true);
        FFilterList->ResetAllValues({ftFilter});
    }
    const int page = pcSearch->currentIndex();
    if (!FFilterList->GetGroupsEnabled({page})) FFilterList->SetGroupsEnabledToDefault({page});
    FFilterList->UpdateAllControls();
    if (pcSearch->currentWidget() == tsAdvancedSearch) RefreshSummary();
    FocusFirstSearchField();
}

// Builds the text to be saved: one digit for the page, "1" or "0" for advanced, then the filters'
// state. Page 2 in simple mode starts with "20". It also fills sSearchSummary, which
// actSaveExecute hands on, and only one digit is read back for the page.
QString TfraRMSSearch::SearchString() {
    BeforeSearch();
    FFilterList->UpdateAllFromControls();
    const QString summary = FFilterList->Summary();
    QString title = pcSearch->tabText(pcSearch->currentIndex()).remove('&');
    // Removes the key hint, four characters once the ampersand is gone: "Advanced (9)" becomes
    // "Advanced". Page captions have to end in such a hint, or part of the name is cut.
    title.chop(4);
    sSearchSummary =
        title.toUpper() + " SEARCH" + "\r\n" + QString(MaxLineLength(summary), '=') + "\r\n" + summary;
    return QString::number(pcSearch->currentIndex()) + (FAdvancedSearchEnabled ? "1" : "0") +
           FFilterList->StateStr();
}

// Loads and runs in one go; a text that cannot be loaded has been reported already and runs
// nothing.
void TfraRMSSearch::SetSearchString(const QString &Value) {
    if (!LoadSearchString(Value)) return;
    QApplication::processEvents();
    ExecuteSearch();
}

// Restores a saved search without running it. The page, the mode and the resets of pcSearchChange
// come before SetStateStr, because afterwards they would wipe or overwrite the values just loaded.
// "21" followed by the state means page 2, advanced; an empty text gives page 0, simple.
bool TfraRMSSearch::LoadSearchString(const QString &Value) {
    ClearAll();
    const int page = Value.isEmpty() ? 0 : Value.left(1).toInt();
    const bool advanced = Value.size() > 1 && Value.mid(1, 1).toInt() != 0;
    FChangingPage = true;
    // A page number beyond the present tabs is pulled to the last one: 9 with four tabs becomes 3.
    // A character that is not a digit reads as 0.
    pcSearch->setCurrentIndex(qBound(0, page, pcSearch->count() - 1));
    FChangingPage = false;
    SetAdvancedSearchEnabled(advanced);
    pcSearchChange();
    FFilterList->SetAllEnabledCheckBoxToDefault(false);
    try {
        FFilterList->SetStateStr(Value);
    } catch (const ESearchValueError &e) {
        // Nothing of it stays, and nothing runs.
        ClearAll();
        ui::MessageBox::warning(QStringLiteral("The saved search cannot be opened. ") + e.message());
        return false;
    }
    FFilterList->UpdateAllControls();
    RefreshSummary();
    return true;
}

void TfraRMSSearch::actApplyExecute() {
    // Taking the focus from the field being edited makes it report its value, and the events are
    // worked off before the filters are read.
    btnApply->setFocus();
    QApplication::processEvents();
    BeforeSearch();
    ExecuteSearch();
}

void TfraRMSSearch::actSaveExecute() {
    if (FAdvancedSearchEnabled) {
        pcSearch->setCurrentWidget(tsAdvancedSearch);
        RefreshSummary();
    }
    // Comes before the check below because it brings the filters up to date with the controls.
    const QString s = SearchString();
    try {
        // The values are checked as a search checks them: what could not run is not kept.
        db::Params bound;
        // The statement and its parameters are built only to see whether a value is refused; both
        // are dropped, and nothing is run.
        TFilterSqlWriter w(&bound);
        FFilterList->FilterStr(w);
    } catch (const ESearchValueError &e) {
        ui::MessageBox::warning(QStringLiteral("The search cannot be saved. ") + e.message());
        return;
    }
    if (OnSaveSearch) OnSaveSearch(s, sSearchSummary);
}

// Used by the check box and by loading, so the box is set silently to keep it from calling back.
// Switching off also empties the filters.
void TfraRMSSearch::SetAdvancedSearchEnabled(bool Value) {
    FAdvancedSearchEnabled = Value;
    SetCheckedSilently(ckAdvancedSearchEnabled, Value);
    if (!Value) FFilterList->ResetAllValues({ftFilter});
    FChangingPage = true;
    // Hiding the tab that is showing makes the tab widget choose another; the guard keeps that
    // from counting as a page change.
    pcSearch->setTabVisible(pcSearch->indexOf(tsAdvancedSearch), Value);
    FChangingPage = false;
    RefreshSummary();
}

void TfraRMSSearch::ckAdvancedSearchEnabledClick() {
    SetAdvancedSearchEnabled(ckAdvancedSearchEnabled->isChecked());
}
