/*
 * Shows the statement of the current qryEvnPer row in a memo bound to its STATEMENT field and lets
 * the user change it. The window opens locked, btnEditClick() unlocks the memo, and
 * btnSaveExitClick() posts the row if it is in edit. The edit state of that shared dataset, not a
 * flag of the window, decides what the buttons offer and whether anything is stored. The caller
 * must have placed qryEvnPer on the right person beforehand.
 */
#include "frmEVNPerStatement.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The signals that run UpdateActions() are connected last because it touches all three buttons.
// The window is the receiver in these connections, so Qt drops them when it is destroyed while the
// dataset lives on.
TfrmEVNPerStatement::TfrmEVNPerStatement(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmEVNPerStatement"));
    setWindowTitle(QStringLiteral("Statement"));
    resize(1024, 740);
    auto *l = new QVBoxLayout(this);
    pnlStatement = new QWidget(this);
    pnlStatement->setObjectName(QStringLiteral("pnlStatement"));
    auto *pl = new QVBoxLayout(pnlStatement);
    pl->setContentsMargins(0, 0, 0, 0);
    memStatement = new QPlainTextEdit(pnlStatement);
    memStatement->setObjectName(QStringLiteral("memStatement"));
    memStatement->setReadOnly(true);
    ui::bindMemo(memStatement, dtmTarvex->qryEvnPer, QStringLiteral("STATEMENT"));
    pl->addWidget(memStatement);
    l->addWidget(pnlStatement, 1);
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
    btnSaveExit = button("btnSaveExit", "&Close");
    l->addLayout(row);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmEVNPerStatement::btnEditClick);
    connect(btnSaveExit, &QPushButton::clicked, this, &TfrmEVNPerStatement::btnSaveExitClick);
    connect(btnSpell, &QPushButton::clicked, this, [this] {
        try {
            // The button is enabled by the presence of text alone, so this test keeps the spell
            // check off a statement that has not been unlocked with Edit.
            if (!memStatement->isReadOnly()) SpellCheckMemo(memStatement, dtmTarvex->xsTvxUserName);
        } catch (const std::exception &e) {
            fail(e, "btnSpellClick");
        }
    });
    connect(memStatement, &QPlainTextEdit::textChanged, this, &TfrmEVNPerStatement::UpdateActions);
    connect(dtmTarvex->qryEvnPer, &db::DataSet::rowChanged, this, &TfrmEVNPerStatement::UpdateActions);
}

void TfrmEVNPerStatement::fail(const std::exception &e, const char *procedure) {
    LogError(QString(), messageOf(e));
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmEVNPerStatement.") +
                            QLatin1String(procedure));
}

void TfrmEVNPerStatement::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    try {
        db::DataSet *p = dtmTarvex->qryEvnPer;
        // For DOE, JANE A and event 17 the title reads "STATEMENT FROM DOE, JANE A . EVENT NUMBER
        // [17 ]".
        setWindowTitle(QStringLiteral("STATEMENT FROM ") + CurrentRowText(p, "LNAME").trimmed() +
                       QStringLiteral(", ") + CurrentRowText(p, "FNAME").trimmed() + QStringLiteral(" ") +
                       CurrentRowText(p, "MNAME").trimmed() + QStringLiteral(" ") + QStringLiteral(". EVENT NUMBER [") +
                       CurrentRowText(p, "LINKTOEVN").trimmed() + QStringLiteral(" ]"));
        pnlStatement->setEnabled(false);
        UpdateActions();
    } catch (const std::exception &ex) {
        fail(ex, "FormShow");
    }
}

// Runs on each text change and each rowChanged of the dataset, so it must stay cheap and must not
// alter the memo or the row itself.
void TfrmEVNPerStatement::UpdateActions() {
    const bool editing = dtmTarvex->qryEvnPer->isEditing();
    btnEdit->setEnabled(!editing);
    btnSpell->setEnabled(!memStatement->toPlainText().isEmpty());
    // The doubled ampersand prints as one "&", while the single one makes X the shortcut key. The
    // caption is set just when it differs, which spares a repaint per keystroke.
    const QString caption = editing ? QStringLiteral("Save && E&xit") : QStringLiteral("&Close");
    if (btnSaveExit->text() != caption) btnSaveExit->setText(caption);
}

void TfrmEVNPerStatement::btnEditClick() {
    try {
        // The panel is enabled before the focus is set because Qt gives no focus to a disabled
        // widget. The dataset is not put into edit here, so the closing button keeps its caption
        // until the dataset reports editing.
        pnlStatement->setEnabled(true);
        memStatement->setReadOnly(false);
        memStatement->setFocus();
    } catch (const std::exception &e) {
        fail(e, "btnEditClick");
    }
}

void TfrmEVNPerStatement::btnSaveExitClick() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryEvnPer;
    try {
        if (p->isEditing()) {
            db::DataSet *b = t->xsJailTableInUse;
            // The audit row is written before the post; if writing it throws, the post is not
            // reached. It takes the booking and person numbers from the jail table in use and the
            // event person's number from the row being saved.
            t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"),
                                   CurrentRowText(p, "PERKORVID"), QStringLiteral("Update Event Person Statement"),
                                   QStringLiteral("TVXEVNPER"), etUpdate);
            p->post();
        }
    } catch (const std::exception &e) {
        // The window closes all the same; the row stays in edit for the event to save or cancel.
        fail(e, "btnSaveExitClick");
    }
    accept();
}

// A normal close ends through accept() and returns 1, so 3 cannot be mistaken for a dialog result.
// The handlers catch their own errors, which leaves construction and exec() as sources of a 3. The
// window is already destroyed in the catch, so the message is built here instead of by fail().
int ViewPersonStatement() {
    try {
        TfrmEVNPerStatement dlg;
        return dlg.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmEVNPerStatement.ViewPersonStatement"));
        return 3;
    }
}
