/*
 * Shows the person data, message, relationship and release flag of the row victims() stands on,
 * and writes the last three back. ShowVictim copies the row into the controls and decides which of
 * them are open; the typed values reach the row when done() calls postEdits. m_editing ties this
 * together: btnEditClick sets it after putting the data set into edit mode, and postEdits clears
 * it once the row is posted. Exceptions in the handlers end in fail(), which names the handler in
 * a message. ViewVictimQuickRecord runs the window modally, and the detail host reaches it through
 * the registered entry.
 */
#include "frmTvxVictimsList.h"
#include "VictimRows.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include "recordview/RecordViewDataSets.h"
#include "recordview/frmDetails.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "(999) 999-9999" for ten digits, "999-9999" for seven; anything else as stored.
QString phoneText(const QString &stored) {
    // The digits alone decide the format, so stored punctuation does not matter: "850.555.0100"
    // gives ten digits and shows as "(850) 555-0100", "5550100" shows as "555-0100". A number with
    // a leading country digit has eleven and is left as stored.
    QString d;
    for (QChar c : stored)
        if (c.isDigit()) d += c;
    if (d.size() == 10) return QStringLiteral("(%1) %2-%3").arg(d.left(3), d.mid(3, 3), d.mid(6));
    if (d.size() == 7) return QStringLiteral("%1-%2").arg(d.left(3), d.mid(3));
    return stored;
}

// Person and case number are read from the current row at the moment of the call, so call it while
// the list still stands on the victim concerned.
void audit(const QString &action, const QString &table, TkvxTransEventType event) {
    TdtmTarvex *t = dtmTarvex;
    t->WriteTarvexTransLog(t->xsTvxNO, CurrentRowText(victims(), "VICKORVID"),
                           CurrentRowText(victims(), "CASENO"), action, table, event);
}

} // namespace

// Builds the widgets only; data is first read in showEvent, so constructing the window does not
// touch the victim list.
TfrmTvxVictimsList::TfrmTvxVictimsList(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxVictimsList"));
    setWindowTitle(QStringLiteral("All Victims On Inmate Cases"));
    auto *l = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // One table drives both layout and data: the column name becomes the object name
    // ("edtVICLNAME") and the key in m_fields that ShowVictimFields works from, and the order sets
    // the place in the grid.
    const struct {
        const char *field, *caption;
    } fields[] = {{"VICKORVID", "Victim MNI No."},
                  {"VICLNAME", "Last Name"},
                  {"VICFNAME", "First Name"},
                  {"VICMNAME", "Middle Name"},
                  {"ENTRYDATE", "Entry Date"},
                  {"ENTRYTIME", "Entry Time"},
                  {"SSN", "SSN"},
                  {"SEX", "Sex"},
                  {"RACE", "Race"},
                  {"EYES", "Eyes"},
                  {"HAIR", "Hair"},
                  {"HEIGHT", "Height"},
                  {"WEIGHT", "Weight"},
                  {"DOB", "DOB"},
                  {"AGE", "AGE"},
                  {"HENRY", "Henry"},
                  {"OCA_ID", "OCA ID"},
                  {"SID", "SID"},
                  {"STATE_ID", "ID State"},
                  {"PRINTS", "Prints"},
                  {"CITIZENSHIP", "Citizen Ship"},
                  {"PLACEOFBIRTH", "Place Of Birth"},
                  {"DRIVERLICENSENO", "Driver License No"},
                  {"ADDRESS", "Address"},
                  {"CITY", "City"},
                  {"STATE", "State"},
                  {"ZIP", "Zip"},
                  {"PHONE", "Phone"},
                  {"ARRESTNO", "Link To Arrest"},
                  {"CASENO", "Link To Case No"}};
    int i = 0;
    for (const auto &f : fields) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edt") + QLatin1String(f.field));
        edit->setReadOnly(true);
        // Five label and box pairs fill a row, which makes ten grid columns. Field i = 7 lands in
        // row 1 with its label in column 4 and its box in column 5.
        const int row = i / 5, col = (i % 5) * 2;
        grid->addWidget(new QLabel(QLatin1String(f.caption), this), row, col);
        grid->addWidget(edit, row, col + 1);
        m_fields << qMakePair(QLatin1String(f.field), edit);
        ++i;
    }
    // Gives null for a column that is not in the table. ShowVictim uses edtPhone without a test,
    // so "PHONE" has to stay listed.
    auto byField = [this](const char *name) {
        for (const auto &p : m_fields)
            if (p.first == QLatin1String(name)) return p.second;
        return static_cast<QLineEdit *>(nullptr);
    };
    edtVicMNINo = byField("VICKORVID");
    edtLastName = byField("VICLNAME");
    edtFirstName = byField("VICFNAME");
    edtPhone = byField("PHONE");
    edtArrestNo = byField("ARRESTNO");
    edtCaseNo = byField("CASENO");
    // Rounds up to the first free grid row: 30 fields fill rows 0 to 5, and (30 + 4) / 5 gives 6.
    const int next = (i + 4) / 5;
    chkNotifyOfRelease = new QCheckBox(QStringLiteral("Notify of Release"), this);
    chkNotifyOfRelease->setObjectName(QStringLiteral("chkNotifyOfRelease"));
    cboRelationship = new QComboBox(this);
    cboRelationship->setObjectName(QStringLiteral("cboRelationship"));
    grid->addWidget(chkNotifyOfRelease, next, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Relationship"), this), next, 2);
    grid->addWidget(cboRelationship, next, 3);
    l->addLayout(grid);
    l->addWidget(new QLabel(QStringLiteral("Message To Be Transmitted"), this));
    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    l->addWidget(memMessage, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const char *caption) {
        return AddVictimButton(this, buttons, name, caption);
    };
    btnEdit = button("btnEdit", "Edit");
    btnViewFromMNI = button("btnViewFromMNI", "View From MNI");
    btnSpellCheck = button("btnSpellCheck", "Spell Chec&k");
    buttons->addStretch();
    btnClose = button("btnClose", "&Close");
    l->addLayout(buttons);
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnViewFromMNI, &QPushButton::clicked, this, [this] { btnViewFromMNIClick(); });
    connect(btnSpellCheck, &QPushButton::clicked, this, [this] { btnSpellCheckClick(); });
    // Closing this way still saves, because done() posts a pending edit whatever the result code
    // is.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(3); }); // Abort
    resize(1000, 520);
}

// The arrow cursor comes back first, so the message box does not appear under a wait cursor.
void TfrmTvxVictimsList::fail(const std::exception &e, const char *handler) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxVictimsList.") +
                            QLatin1String(handler));
}

void TfrmTvxVictimsList::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // A window can get further show events, for instance after being minimised. Loading again
    // would refill the picker and overwrite what the user has typed.
    if (m_shown) return;
    m_shown = true;
    try {
        // The relationship picker lists the jail's relationship codes.
        TKvxMSTable *codes = dtmJAILCFG->tblCfgRelationship;
        if (!codes->isActive()) codes->open();
        cboRelationship->clear();
        // The blank entry stands for "no relationship" and is the one ShowVictim selects when the
        // column is empty.
        cboRelationship->addItem(QString());
        // Codes are trimmed and upper-cased just as ShowVictim and postEdits treat the stored
        // value, since findText compares exactly.
        for (codes->first(); !codes->eof(); codes->next())
            cboRelationship->addItem(CurrentRowText(codes, "Relationship").trimmed().toUpper());
        if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(dtmTarvex->xsTvxUserName, memMessage);
        ShowVictim();
    } catch (const std::exception &ex) {
        fail(ex, "FormShow");
    }
}

void TfrmTvxVictimsList::ShowVictim() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *v = victims();
    const bool any = haveVictim();
    // The test of any comes first, so VictimMasked is asked only about an existing row. Without a
    // victim masked is false and own() yields empty texts.
    const bool masked = any && VictimMasked(*t, *v);
    ShowVictimFields(m_fields, masked);
    // Works on the text ShowVictimFields has just put into the box, so it must follow that call.
    if (!masked) edtPhone->setText(phoneText(edtPhone->text()));
    auto own = [&](const char *field) { return any && !masked ? CurrentRowText(v, field) : QString(); };
    memMessage->setPlainText(masked ? QStringLiteral("[JUVENILE]") : own("MESSAGE"));
    const QString rel = masked ? QStringLiteral("[JUVENILE]") : own("RELATIONSHIP").trimmed().toUpper();
    // A value outside the code list, or the mask text, is added first: setCurrentText on a picker
    // without free typing ignores unknown texts, and the previous selection would stay and could
    // be posted.
    if (cboRelationship->findText(rel) < 0) cboRelationship->addItem(rel);
    cboRelationship->setCurrentText(rel);
    chkNotifyOfRelease->setChecked(any && !masked &&
                                   v->fieldByName(QStringLiteral("NOTIFYOFREL"))->asBoolean());
    // Read-only until "Edit"; a masked juvenile stays shut.
    for (QWidget *w : {static_cast<QWidget *>(cboRelationship), static_cast<QWidget *>(chkNotifyOfRelease)})
        w->setEnabled(m_editing);
    // Read-only rather than disabled, so a long message can still be scrolled and selected.
    memMessage->setReadOnly(!m_editing);
    btnSpellCheck->setEnabled(m_editing);
    btnEdit->setEnabled(any && !masked && !m_editing && !t->xbViewMode);
    btnViewFromMNI->setEnabled(any && !masked &&
                               t->xsViewVictimAccessLevel.trimmed().toUpper() != QLatin1String("XX"));
}

void TfrmTvxVictimsList::btnEditClick() {
    try {
        // Tested again because the method is public and can be called without the button, whose
        // enabled state would otherwise be the only guard.
        if (!haveVictim() || VictimMasked(*dtmTarvex, *victims())) return;
        // Edit mode comes before the flag and the log entry: if edit() throws, the window stays
        // read-only and no edit is logged.
        if (!victims()->isEditing()) victims()->edit();
        m_editing = true;
        audit(QStringLiteral("Edit Victim Record"), QStringLiteral("Victims"), etUpdate);
        ShowVictim();
        memMessage->setFocus();
    } catch (const std::exception &e) {
        fail(e, "btnEditClick");
    }
}

void TfrmTvxVictimsList::btnViewFromMNIClick() {
    try {
        if (!haveVictim()) {
            ui::MessageBox::warning(QStringLiteral("There are no records available to view."));
            return;
        }
        const QString person = CurrentRowText(victims(), "VICKORVID").trimmed();
        if (person.isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There is no MNI No on the record you want to view."));
            return;
        }
        // Logged before the index is opened, so the attempt is on record even if the call fails.
        audit(QStringLiteral("View From MNI Victim"), QStringLiteral("MNI"), etView);
        {
            // The inner block ends the wait cursor before the list is read again and shown.
            ui::WaitCursor wait;
            QString answer;
            CallMasterNameIndexLinked(person, dtmTarvex->xsTvxUserName, QStringLiteral("Tarvex"), false,
                                      answer);
        }
        // Picks up changes made to the list meanwhile. A row in edit mode is not reopened, as that
        // would put the pending edit at risk.
        if (!victims()->isEditing()) ReopenKeepPosition(victims());
        ShowVictim();
    } catch (const std::exception &e) {
        fail(e, "btnViewFromMNIClick");
    }
}

void TfrmTvxVictimsList::btnSpellCheckClick() {
    try {
        if (memMessage->toPlainText().trimmed().isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no comments to spell check."));
            return;
        }
        if (dtmSpellCheck) dtmSpellCheck->CheckWinControl(memMessage);
    } catch (const std::exception &e) {
        fail(e, "btnSpellCheckClick");
    }
}

void TfrmTvxVictimsList::postEdits() {
    db::DataSet *v = victims();
    // Both tests are needed: m_editing says this window began the edit, isEditing() that the row
    // is still open for it. Closing without "Edit" therefore writes nothing.
    if (!m_editing || !v->isEditing()) return;
    v->fieldByName(QStringLiteral("MESSAGE"))->setValue(memMessage->toPlainText());
    v->fieldByName(QStringLiteral("RELATIONSHIP"))
        ->setValue(cboRelationship->currentText().trimmed().toUpper());
    v->fieldByName(QStringLiteral("NOTIFYOFREL"))->setValue(chkNotifyOfRelease->isChecked());
    v->post();
    // Reached only when post() succeeds; after an exception the flag stays set and the next close
    // tries again.
    m_editing = false;
}

void TfrmTvxVictimsList::done(int r) {
    try {
        postEdits();
    } catch (const std::exception &e) {
        fail(e, "FormClose");
        return; // the edit stays open for another try
    }
    TVtxThemeForm::done(r);
}

int ViewVictimQuickRecord() {
    try {
        TfrmTvxVictimsList w;
        const int result = w.exec();
        // Reads the list again so that its rows show what was posted; a list that is not open
        // stays closed.
        if (victims()->isActive()) ReopenKeepPosition(victims());
        return result;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / procedure: TfrmTvxVictimsList.ViewVictimQuickRecord"));
        return 3;
    }
}

void RegisterVictimsListFrame() {
    TDetailFrameEntry e;
    // Neither argument is needed, because the window finds its row through victims(). It is modal,
    // so Prepare returns only after it has been closed.
    e.Prepare = [](TfrmDetails &, bool) {
        ViewVictimQuickRecord();
        return true;
    };
    RegisterDetailFrame(12, std::move(e));
}
