/*
 * Shows the victims of one case in a grid and lets the notification details of the current victim
 * be changed, while the person data stays read-only. OpenForCase fills the shared victims query;
 * after that a grid reset or a row change runs UpdateActions, which has showVictim refill the
 * panel and then sets what may be used. User input goes straight into the query's current row,
 * which is put in edit but not posted here, so the frame's holder has to post or cancel it. The
 * grid, the panel and the write path all use the same VictimMasked test for juvenile victims.
 */
#include "fraCaseVictims.h"
#include "VictimRows.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/GridCellColors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RefusedKeys.h"
#include "recordview/RecordViewDataSets.h"
#include "recordview/fraTvxGenericGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Compares after trimming and upper-casing, so " fa " counts as full access and an empty level
// does not.
bool full(const QString &level) {
    return level.trimmed().toUpper() == QLatin1String("FA");
}
// Shared by the grid's colour rule and the legend below it, so the two cannot drift apart.
const QColor kFemale(0, 128, 0), kMale(0, 0, 128), kUnknown(0, 0, 0);

} // namespace

TfraCaseVictims::TfraCaseVictims(QWidget *owner) : QFrame(owner) {
    setObjectName(QStringLiteral("fraCaseVictims"));
    TdtmTarvex *t = dtmTarvex;
    // A default that the holder may replace after construction. Only "DELETE_VICTIM" picks the
    // delete level; any other name is judged by the add level. On a released booking the right
    // alone is not enough: the user must also have the released-inmate right at "FA".
    EditableFor = [](const QString &right) {
        TdtmTarvex *m = dtmTarvex;
        const QString level = right == QLatin1String("DELETE_VICTIM") ? m->xsDeleteVictimAccessLevel
                                                                      : m->xsAddVictimAccessLevel;
        return full(level) && !m->xbViewMode && (!m->xbIsRelease || full(m->xsEditReleasedInmate));
    };
    auto *l = new QVBoxLayout(this);
    grdVictims =
        new TfraTvxGenericGrid(this, "grdVictims", t->qryVictims,
                               {{QStringLiteral("ENTRYDATE"), QStringLiteral("Entry Date"), 0},
                                {QStringLiteral("ENTRYTIME"), QStringLiteral("Entry Time"), 0},
                                {QStringLiteral("VICKORVID"), QStringLiteral("Victim MNI No."), 0},
                                {QStringLiteral("VICLNAME"), QStringLiteral("Last Name"), 0},
                                {QStringLiteral("VICFNAME"), QStringLiteral("First Name"), 0},
                                {QStringLiteral("VICMNAME"), QStringLiteral("Middle Name"), 0},
                                {QStringLiteral("RELATIONSHIP"), QStringLiteral("Relationship"), 0},
                                {QStringLiteral("SEX"), QStringLiteral("Sex"), 0},
                                {QStringLiteral("SSN"), QStringLiteral("SSN"), 0},
                                {QStringLiteral("NOTIFYOFREL"), QStringLiteral("Notify On Release"), 0}});
    // Bold, green for women, navy for men, black otherwise.
    grdVictims->SetRule([](const QString &, const TRowValue &value, bool) {
        TRecCellColors c;
        c.StyleSet = true;
        c.Bold = true;
        const QString sex = value(QStringLiteral("SEX")).toString().trimmed().toUpper();
        c.Font = sex == QLatin1String("F") ? kFemale : sex == QLatin1String("M") ? kMale : kUnknown;
        return c;
    });
    // Masking is decided for the row being painted, not for the query's current row, so one
    // juvenile among adults is hidden wherever the cursor stands. The replacement text depends on
    // the column name.
    grdVictims->Model()->setTextHook([](int row, const db::Field &field, const QVariant &v) -> QString {
        if (VictimMasked(*dtmTarvex, *field.dataSet(), row)) return JuvenileVictimText(field.name());
        return ui::fieldText(field, v);
    });
    l->addWidget(grdVictims, 1);
    auto *legend = new QHBoxLayout;
    for (const auto &[text, colour] :
         {std::pair{"Female", kFemale}, std::pair{"Male", kMale}, std::pair{"Unknown", kUnknown}}) {
        auto *lb = new QLabel(QLatin1String(text), this);
        lb->setStyleSheet(QStringLiteral("font-weight: bold; color: %1").arg(colour.name()));
        legend->addWidget(lb);
    }
    legend->addStretch();
    l->addLayout(legend);

    pnlVictim = new QWidget(this);
    pnlVictim->setObjectName(QStringLiteral("pnlVictim"));
    auto *g = new QGridLayout(pnlVictim);
    const struct {
        const char *field, *caption;
    } person[] = {{"VICLNAME", "Last Name"},
                  {"VICFNAME", "First Name"},
                  {"VICMNAME", "Middle Name"},
                  {"SSN", "SSN"},
                  {"DOB", "DOB"},
                  {"SEX", "Gender"},
                  {"RACE", "Race"},
                  {"HEIGHT", "Height"},
                  {"WEIGHT", "Weight"},
                  {"HAIR", "Hair"},
                  {"EYES", "Eyes"},
                  {"ADDRESS", "Address"},
                  {"CITY", "City"},
                  {"STATE", "State"},
                  {"ZIP", "Zip Code"},
                  {"PHONE", "Phone"},
                  {"PLACEOFBIRTH", "Place Of Birth"},
                  {"CITIZENSHIP", "Citizenship"},
                  {"DRIVERLICENSENO", "Driver License No"},
                  {"HENRY", "Henry"},
                  {"FBI_ID", "FBI"},
                  {"OCA_ID", "OCA"},
                  {"PRINTS", "Prints"},
                  {"SID", "SID"},
                  {"STATE", "State ID"}};
    int i = 0;
    for (const auto &p : person) {
        auto *e = new QLineEdit(pnlVictim);
        // The running index keeps object names distinct when a column appears twice: STATE is
        // entry 13 and entry 24, giving edtSTATE13 and edtSTATE24.
        e->setObjectName(QStringLiteral("edt%1%2").arg(QLatin1String(p.field)).arg(i));
        e->setReadOnly(true);
        // Four fields to a grid row, each taking a label column and a box column. Entry 13, for
        // example, lands in row 13 / 4 = 3 with its label in column (13 % 4) * 2 = 2 and its box
        // in column 3.
        g->addWidget(new QLabel(QLatin1String(p.caption), pnlVictim), i / 4, (i % 4) * 2);
        g->addWidget(e, i / 4, (i % 4) * 2 + 1);
        PersonFields << qMakePair(QLatin1String(p.field), e);
        ++i;
    }
    // First free row, the entry count divided by four and rounded up: 25 entries fill rows 0 to 6,
    // and (25 + 3) / 4 gives 7. Adding a person field moves the editors down without further
    // changes.
    int row = (i + 3) / 4;
    auto editor = [&](QWidget *w, const char *name, const char *caption, int col) {
        w->setObjectName(QLatin1String(name));
        g->addWidget(new QLabel(QLatin1String(caption), pnlVictim), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    cboPhoneType = new QComboBox(pnlVictim);
    cboPhoneType->addItems({QStringLiteral("Phone"), QStringLiteral("Pager")});
    editor(cboPhoneType, "cboPhoneType", "Phone Type", 0);
    edtEmail = new QLineEdit(pnlVictim);
    editor(edtEmail, "edtEmail", "E-Mail", 1);
    cboRelationship = new QComboBox(pnlVictim);
    editor(cboRelationship, "cboRelationship", "Relationship", 2);
    ++row;
    edtLanguage = new QLineEdit(pnlVictim);
    editor(edtLanguage, "edtLanguage", "Language", 0);
    edtPinCode = new QLineEdit(pnlVictim);
    // Up to nine digits; anything else is refused as it is typed, with a word.
    edtPinCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edtPinCode));
    // Nine digits also keep the number within an int: the largest entry, 999999999, is below
    // 2147483647, so the toInt in the edit handler cannot overflow.
    ui::setMaxLength(edtPinCode, 9);
    ui::sayRefusedKeys(edtPinCode, QStringLiteral("'%1' was not taken: the PIN code takes digits."));
    editor(edtPinCode, "edtPinCode", "Deactivate Pin Code", 1);
    chkNotifyOfRelease = new QCheckBox(QStringLiteral("Notify of Release"), pnlVictim);
    chkNotifyOfRelease->setObjectName(QStringLiteral("chkNotifyOfRelease"));
    g->addWidget(chkNotifyOfRelease, row, 4, 1, 2);
    ++row;
    memMessage = new QPlainTextEdit(pnlVictim);
    editor(memMessage, "memMessage", "Message", 0);
    // The helper above put the memo in a single cell; it is taken out and added again so that it
    // spans columns 1 to 7, the full width beside its label.
    g->removeWidget(memMessage);
    g->addWidget(memMessage, row, 1, 1, 7);
    l->addWidget(pnlVictim);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const char *caption) {
        return AddVictimButton(this, buttons, name, caption);
    };
    btnAddVictim = button("btnAddVictim", "&Add Victim From MNI");
    btnViewFromMNI = button("btnViewFromMNI", "&View From MNI");
    btnDeleteVictim = button("btnDeleteVictim", "&Delete Victim");
    buttons->addStretch();
    l->addLayout(buttons);
    connect(btnAddVictim, &QPushButton::clicked, this, [this] { btnAddVictimClick(); });
    connect(btnViewFromMNI, &QPushButton::clicked, this, [this] { btnViewFromMNIClick(); });
    connect(btnDeleteVictim, &QPushButton::clicked, this, [this] { btnDeleteVictimClick(); });

    // The editable details go into the victim as they are changed.
    auto write = [this](const char *field, const QVariant &value) {
        // The gate for every detail the user changes: nothing is written while the panel is shut,
        // without a current victim, or for a masked one. The last test matters because the boxes
        // then hold placeholder text, which must not reach the row.
        if (!m_panelEnabled || !haveVictim() || VictimMasked(*dtmTarvex, *victims())) return;
        try {
            if (!victims()->isEditing()) victims()->edit();
            victims()->fieldByName(QLatin1String(field))->setValue(value);
        } catch (const std::exception &e) {
            // The field name stands in for the handler name, so a failed e-mail write is reported
            // as "procedure: TfraCases.EMAIL_ADDRESS".
            fail(e, field);
        }
    };
    // The index itself is stored, 0 for Phone and 1 for Pager, which is what showVictim reads
    // back. The order of the two items must therefore stay as it is. The signal comes only from a
    // user's choice, not from setCurrentIndex.
    connect(cboPhoneType, &QComboBox::activated, this, [=, this](int i) { write("VICTIMPHONETYPE", i); });
    connect(cboRelationship, &QComboBox::activated, this,
            [=, this](int) { write("RELATIONSHIP", cboRelationship->currentText().trimmed().toUpper()); });
    connect(edtEmail, &QLineEdit::textEdited, this,
            [=, this](const QString &s) { write("EMAIL_ADDRESS", s.toUpper()); });
    connect(edtLanguage, &QLineEdit::textEdited, this,
            [=, this](const QString &s) { write("VICTIMLANGUAGE", s.toUpper()); });
    // An emptied box does not convert to a number, so it stores a null instead of 0. Leading zeros
    // are lost in the conversion: "0042" is stored as 42.
    connect(edtPinCode, &QLineEdit::textEdited, this, [=, this](const QString &s) {
        bool ok = false;
        const int pin = s.toInt(&ok);
        write("VICTIMPINCODE", ok ? QVariant(pin) : QVariant());
    });
    connect(chkNotifyOfRelease, &QCheckBox::clicked, this, [=, this](bool on) { write("NOTIFYOFREL", on); });
    // Unlike textEdited on the line edits, textChanged also fires when the program sets the text.
    // The focus and read-only tests keep such changes from being written back as if the user had
    // typed them.
    connect(memMessage, &QPlainTextEdit::textChanged, this, [=, this] {
        if (!memMessage->isReadOnly() && memMessage->hasFocus()) write("MESSAGE", memMessage->toPlainText());
    });
    // The panel follows the grid's row.
    QTableView *view = grdVictims->wwDBGrid1;
    connect(view->model(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateActions(); });
    // Runs UpdateActions once, so that the frame starts with its panel shut until the holder opens
    // it.
    SetPanelEnabled(false);
}

void TfraCaseVictims::fail(const std::exception &e, const char *handler) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfraCases.") +
                            QLatin1String(handler));
}

// Must run after the holder has set the user's victim rights, because it ends in UpdateActions,
// which reads them. The query is closed before its condition is changed, and the booking and case
// numbers travel as bound parameters, not as part of the SQL text.
void TfraCaseVictims::OpenForCase(const QString &bookNo, const QString &caseNo) {
    TdtmTarvex *t = dtmTarvex;
    PrepareRecordViewDataSets(*t);
    TKvxMSTable *codes = dtmJAILCFG->tblCfgRelationship;
    if (!codes->isActive()) codes->open();
    // Also drops any values showVictim added for earlier victims. Entries are trimmed and
    // upper-cased because stored relationships are compared and written in that form.
    cboRelationship->clear();
    for (codes->first(); !codes->eof(); codes->next())
        cboRelationship->addItem(CurrentRowText(codes, "Relationship").trimmed().toUpper());
    t->qryVictims->close();
    t->qryVictims->setMacro(QStringLiteral("Where"),
                            QStringLiteral("v.BOOKNO = :VICTIMBOOKNO AND v.CASENO = :VICTIMCASENO"));
    t->qryVictims->setParam(QStringLiteral("VICTIMBOOKNO"), bookNo);
    t->qryVictims->setParam(QStringLiteral("VICTIMCASENO"), caseNo);
    t->qryVictims->open();
    grdVictims->SetColumns(grdVictims->Columns());
    UpdateActions();
}

void TfraCaseVictims::SetPanelEnabled(bool enabled) {
    m_panelEnabled = enabled;
    UpdateActions();
}

// Copies the current victim into the panel without causing writes. With no victim the text boxes
// are emptied; with a masked one they show "[JUVENILE]", the phone type falls back to Phone and
// the notify box is cleared, so none of them gives away a stored value.
void TfraCaseVictims::showVictim() {
    db::DataSet *v = victims();
    const bool any = haveVictim();
    const bool masked = any && VictimMasked(*dtmTarvex, *v);
    ShowVictimFields(PersonFields, masked);
    auto own = [&](const char *field) {
        if (masked) return QStringLiteral("[JUVENILE]");
        return any ? CurrentRowText(v, field) : QString();
    };
    // These hold back the change signals until the method returns, so that filling the boxes is
    // not taken for user input.
    const QSignalBlocker b1(cboRelationship), b2(edtEmail), b3(edtLanguage), b4(edtPinCode), b5(memMessage),
        b6(cboPhoneType), b7(chkNotifyOfRelease);
    edtEmail->setText(own("EMAIL_ADDRESS"));
    edtLanguage->setText(own("VICTIMLANGUAGE"));
    edtPinCode->setText(own("VICTIMPINCODE"));
    memMessage->setPlainText(own("MESSAGE"));
    const QString rel = own("RELATIONSHIP").trimmed().toUpper();
    // A relationship no longer in the code table is added to the list, since a combo that is not
    // editable can only select text it contains.
    if (!rel.isEmpty() && cboRelationship->findText(rel) < 0) cboRelationship->addItem(rel);
    cboRelationship->setCurrentText(rel);
    // The comparison turns into an index: a stored "1" gives true, which is item 1, Pager. Any
    // other value, a masked row or no row gives item 0, Phone.
    cboPhoneType->setCurrentIndex(any && !masked &&
                                  CurrentRowText(v, "VICTIMPHONETYPE") == QLatin1String("1"));
    chkNotifyOfRelease->setChecked(any && !masked &&
                                   v->fieldByName(QStringLiteral("NOTIFYOFREL"))->asBoolean());
}

// Refills the panel first and then sets the enabling, testing the masked state afresh on each run.
// Changing details depends on the add right, so there is no separate right for editing an existing
// victim.
void TfraCaseVictims::UpdateActions() {
    TdtmTarvex *t = dtmTarvex;
    const bool any = haveVictim();
    const bool masked = any && VictimMasked(*t, *victims());
    showVictim();
    pnlVictim->setEnabled(m_panelEnabled);
    // Open to every level except "XX", and independent of the panel, so a victim can be looked up
    // without first choosing to edit the case.
    btnViewFromMNI->setEnabled(t->xsViewVictimAccessLevel.trimmed().toUpper() != QLatin1String("XX") &&
                               !masked);
    const bool canAdd = EditableFor(QStringLiteral("ADD_VICTIM")) && m_panelEnabled;
    btnAddVictim->setEnabled(canAdd);
    // The details are changed only with a victim to change, and never those of a masked one.
    const bool editable = canAdd && any && !masked;
    for (QWidget *w : {static_cast<QWidget *>(cboPhoneType), static_cast<QWidget *>(edtEmail),
                       static_cast<QWidget *>(chkNotifyOfRelease), static_cast<QWidget *>(cboRelationship),
                       static_cast<QWidget *>(edtLanguage), static_cast<QWidget *>(edtPinCode)}) {
        w->setEnabled(editable);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, editable ? palette().color(QPalette::Base) : QColor(192, 192, 192));
        w->setPalette(p);
    }
    // Read-only instead of disabled, so a long message can still be scrolled while the panel is
    // open. The memo's change handler also tests this flag before it writes.
    memMessage->setReadOnly(!editable);
    // Deleting needs the juvenile right at "FA" for any victim, not just for a juvenile one, on
    // top of the delete right and an open panel.
    btnDeleteVictim->setEnabled(EditableFor(QStringLiteral("DELETE_VICTIM")) && m_panelEnabled && any &&
                                full(t->xsTvxViewJuvenileInfoAccessLevel));
}

// A case still being edited is posted before the victim is added, so its changes are stored even
// if the user then chooses nobody.
void TfraCaseVictims::btnAddVictimClick() {
    try {
        ui::WaitCursor wait;
        TdtmTarvex *t = dtmTarvex;
        if (t->qryCases->isEditing()) t->qryCases->post();
        t->AddVictimFromMNI();
        UpdateActions();
    } catch (const std::exception &e) {
        fail(e, "btnAddVictimClick");
    }
}

void TfraCaseVictims::btnViewFromMNIClick() {
    try {
        ui::WaitCursor wait;
        dtmTarvex->ViewVictimMNIRecord();
        UpdateActions();
    } catch (const std::exception &e) {
        fail(e, "btnViewFromMNIClick");
    }
}

// Asks twice, and any answer other than Yes to either question leaves the list as it is. The name
// in the question comes from the query's current row, which is the row that remove() then deletes.
void TfraCaseVictims::btnDeleteVictimClick() {
    try {
        if (!haveVictim()) return;
        db::DataSet *v = victims();
        const QString text = QStringLiteral("Delete victim: ") + CurrentRowText(v, "VICLNAME") +
                             QStringLiteral(", ") + CurrentRowText(v, "VICFNAME") + QStringLiteral(" ") +
                             CurrentRowText(v, "VICMNAME") + QStringLiteral(" from the list?");
        if (ui::MessageBox::ask(ui::BoxIcon::Warning, text, {ui::Yes, ui::No}) != ui::Yes) return;
        if (ui::MessageBox::ask(ui::BoxIcon::Warning, QStringLiteral("Are you sure?"), {ui::Yes, ui::No}) !=
            ui::Yes)
            return;
        v->remove();
        UpdateActions();
    } catch (const std::exception &e) {
        fail(e, "btnDeleteVictimClick");
    }
}
