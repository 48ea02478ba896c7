/*
 * Shows and edits the STATEMENT column of the current qryIncPer row in a modal window. The memo is
 * bound to that shared dataset, so the caller has to stand on the right person before the window
 * is made and the row must not move while it is open. Edit puts the row in edit and unlocks the
 * memo; closing posts it with an audit row. The dataset's state changes and the user's rights
 * decide which buttons are usable.
 */
#include "frmIncStatement.h"
#include "dtmTvxIncident.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "platform/db/Connection.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmIncStatement *frmIncStatement = nullptr;

TfrmIncStatement::TfrmIncStatement(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmIncStatement"));
    setWindowTitle(QStringLiteral("Statement"));
    // With no close button in the title bar, the window is left by btnClose or by Esc. Both reach
    // actCloseExecute, because reject is overridden to call it.
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowCloseButtonHint);
    resize(1024, 740);
    auto *l = new QVBoxLayout(this);
    memStatement = new QPlainTextEdit(this);
    memStatement->setObjectName(QStringLiteral("memStatement"));
    memStatement->setReadOnly(true);
    memStatement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::bindMemo(memStatement, dtmTvxIncident->qryIncPer, QStringLiteral("STATEMENT"));
    l->addWidget(memStatement, 1);
    auto *row = new QHBoxLayout;
    auto button = [this, row](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    row->addStretch();
    btnEdit = button("btnEdit", "&Edit");
    btnEdit->setDefault(true);
    btnSpell = button("btnSpell", "Spell Chec&k");
    btnClose = button("btnClose", "&Close");
    l->addLayout(row);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmIncStatement::actEditExecute);
    connect(btnSpell, &QPushButton::clicked, this, &TfrmIncStatement::actSpellExecute);
    connect(btnClose, &QPushButton::clicked, this, &TfrmIncStatement::actCloseExecute);
    // qryIncPer belongs to the incident module, so its state can change from outside this window;
    // the buttons follow the dataset and not only the clicks made here.
    connect(dtmTvxIncident->qryIncPer, &db::DataSet::stateChanged, this, &TfrmIncStatement::UpdateActions);
    // Drops a selection left after a text change, keeping the cursor where it is. Setting the
    // cursor does not change the text, so this handler does not call itself again.
    connect(memStatement, &QPlainTextEdit::textChanged, this, [this] {
        QTextCursor c = memStatement->textCursor();
        if (c.hasSelection()) {
            c.clearSelection();
            memStatement->setTextCursor(c);
        }
    });
}

void TfrmIncStatement::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    db::DataSet *p = dtmTvxIncident->qryIncPer;
    setWindowTitle(QStringLiteral("STATEMENT FROM [ ") + CurrentRowText(p, "LNAME") + QStringLiteral(", ") +
                   CurrentRowText(p, "FNAME") + QStringLiteral(" ") + CurrentRowText(p, "MNAME") +
                   QStringLiteral(" ") + QStringLiteral("  ON INCIDENT NUMBER [") +
                   CurrentRowText(p, "INCIDENTNO") + QStringLiteral(" ]"));
    // A row in Insert is not stored yet, so there is nothing to read back for it. A failed refresh
    // is only logged, and the window opens with the values already loaded.
    try {
        if (p->state() != db::DataSetState::Insert) p->refresh();
    } catch (const std::exception &ex) {
        LogError(QString(), messageOf(ex));
    }
    UpdateActions();
}

// Editing needs access level "FA" and an incident not yet approved. With both, a row in Browse
// gives Edit on, Spell Check off and "Close"; once in edit it gives Edit off, Spell Check on and
// "Save & Exit". The doubled ampersand in that caption shows as one, and the single one makes X
// the shortcut.
void TfrmIncStatement::UpdateActions() {
    TdtmTvxIncident *m = dtmTvxIncident;
    db::DataSet *p = m->qryIncPer;
    const bool may = m->xsJIAccessLevel == QLatin1String("FA") && !m->IncidentApproved();
    btnEdit->setEnabled(may && p->isActive() && !p->isEmpty() && p->state() == db::DataSetState::Browse);
    btnSpell->setEnabled(may && p->isEditing() && !memStatement->isReadOnly());
    const QString caption =
        may && p->isEditing() ? QStringLiteral("Save && E&xit") : QStringLiteral("&Close");
    if (btnClose->text() != caption) btnClose->setText(caption);
}

void TfrmIncStatement::actEditExecute() {
    try {
        // The row goes into edit before the memo is unlocked, so when edit() throws nothing can be
        // typed. A state change raised by edit() still finds the memo read-only; the UpdateActions
        // call at the end is what enables Spell Check.
        dtmTvxIncident->qryIncPer->edit();
        memStatement->setReadOnly(false);
        memStatement->setFocus();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    UpdateActions();
}

void TfrmIncStatement::actSpellExecute() {
    try {
        if (!memStatement->isReadOnly()) SpellCheckMemo(memStatement, dtmTvxIncident->xsJIUserName);
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
}

void TfrmIncStatement::actCloseExecute() {
    TdtmTvxIncident *m = dtmTvxIncident;
    db::DataSet *p = m->qryIncPer;
    if (p->isEditing()) {
        try {
            // Both keys are read before the post, so the audit row names the person who was edited
            // whatever the post does to the current row.
            const QString no = CurrentRowText(p, "INCIDENTNO"), person = CurrentRowText(p, "PERKORVID");
            db::inTransaction(*m->dbJail, [&] {
                p->post();
                m->WriteJailIncidentTransLog(no, person, QString(),
                                             QStringLiteral("Edit Statement Person Involved"),
                                             QStringLiteral("TvxIncident"), etUpdate);
            });
        } catch (const std::exception &e) {
            // The row stays in edit: the statement is not lost.
            ui::MessageBox::error(messageOf(e));
            // Leaving before accept() keeps the window open for another try.
            return;
        }
    }
    accept();
}

// Answers 0 for a refused juvenile person too; JuvenilePersonRefused has told the user by then, so
// no message is added here.
int ViewIncidentStatement() {
    try {
        if (dtmTvxIncident->JuvenilePersonRefused(QStringLiteral("View Statement Person Involved"),
                                                  QStringLiteral("TvxIncident"), etView))
            return 0;
        TfrmIncStatement dlg;
        // The global points to a local object, so it is reset on the normal path and again in the
        // handler; otherwise it would outlive the window.
        frmIncStatement = &dlg;
        const int r = dlg.exec();
        frmIncStatement = nullptr;
        return r;
    } catch (const std::exception &e) {
        frmIncStatement = nullptr;
        ui::MessageBox::error(messageOf(e));
        return 0;
    }
}
