/*
 * Edits one special requirement of a booking, the current row of
 * dtmTarvex->qrySpecialRequirements, in a modal dialog. ShowSpecialRequirement runs the dialog and
 * afterwards posts or cancels the row. The constructor copies the row into the editors, and done()
 * checks them and copies them back when the dialog is accepted. The row is reached through row()
 * each time and no key is kept, so the cursor has to stay on the caller's row while the dialog is
 * open. m_active decides whether the dates are editable, checked and written.
 */
#include "frmSpecialRequirement.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

db::DataSet *row() {
    return dtmTarvex->qrySpecialRequirements;
}

// Drops the time of day, so 5 March 14:30 becomes 5 March 00:00. An invalid value stays invalid,
// which keeps an empty end date empty.
QDateTime dayOf(const QDateTime &v) {
    return v.isValid() ? QDateTime(v.date(), QTime(0, 0)) : QDateTime();
}

} // namespace

TfrmSpecialRequirement::TfrmSpecialRequirement(bool requirementEnabled, bool activeRequirement, QWidget *owner)
    : TVtxThemeForm(owner), m_active(activeRequirement) {
    setObjectName(QStringLiteral("frmSpecialRequirement"));
    setWindowTitle(QStringLiteral("Special Requirement"));
    TKvxMSTable *requirements = dtmJAILCFG->tblCfgSpecialRequirements;
    // The order is set before the table is opened. The table belongs to the shared configuration
    // module and may be open already, hence the test that follows.
    SetTableOrderFields(requirements, QStringLiteral("MealService, Description"));
    if (!requirements->isActive()) requirements->open();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Requirement"), this));
    dcbRequirement = new ui::LookupCombo(this);
    dcbRequirement->setObjectName(QStringLiteral("dcbRequirement"));
    // The list shows the description but yields UniqueKey, the value kept in the row's
    // FK_SRUniqueKey.
    dcbRequirement->setListSource(requirements, QStringLiteral("UniqueKey"), QStringLiteral("Description"));
    dcbRequirement->setListColumns({{QStringLiteral("Description"), QStringLiteral("Description"), 40},
                                    {QStringLiteral("MealService"), QStringLiteral("Meal Service"), 10}});
    dcbRequirement->setEnabled(requirementEnabled);
    layout->addWidget(dcbRequirement);
    auto *dates = new QHBoxLayout;
    // Builds both date editors alike. In inactive mode they are disabled, so the dates can be read
    // but not changed.
    auto picker = [this, dates](const char *name, const char *caption) {
        auto *d = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
        d->setObjectName(QLatin1String(name));
        d->setSiteFormat(QStringLiteral("mm/dd/yyyy"));
        d->setCalendarPopup(true);
        d->setEnabled(m_active);
        dates->addWidget(new QLabel(QLatin1String(caption), this));
        dates->addWidget(d);
        return d;
    };
    dtpStartDate = picker("dtpStartDate", "Start Date");
    dtpEndDate = picker("dtpEndDate", "End Date");
    layout->addLayout(dates);
    layout->addWidget(new QLabel(QStringLiteral("Comment: "), this));
    memComments = new QPlainTextEdit(this);
    memComments->setObjectName(QStringLiteral("memComments"));
    layout->addWidget(memComments, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    // Off until changed() reports an edit, so a row nobody touched cannot be saved with the
    // button.
    btnSave->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(460, 300);

    // The row as it stands; the editors are connected afterwards, so that showing it is no change.
    db::DataSet *r = row();
    dcbRequirement->setKeyValue(r->fieldByName(QStringLiteral("FK_SRUniqueKey"))->value());
    dtpStartDate->setValue(r->fieldByName(QStringLiteral("StartDate"))->asDateTime());
    dtpEndDate->setValue(r->fieldByName(QStringLiteral("EndDate"))->asDateTime());
    memComments->setPlainText(r->fieldByName(QStringLiteral("Comments"))->asString());
    connect(dcbRequirement, &ui::LookupCombo::choiceMade, this, &TfrmSpecialRequirement::changed);
    // QComboBox reports an empty selection as index -1. A later edit of a date or the comment
    // turns Save on again, which is why SaveRefusal still tests the key.
    connect(dcbRequirement, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied choice cannot be saved.
        if (index < 0) btnSave->setEnabled(false);
    });
    for (ui::DateTimeEdit *d : {dtpStartDate, dtpEndDate}) {
        // Save reacts while a date is being edited, but the order of the dates is put right only
        // once the editor is finished, so a half-typed end date is not pulled away.
        connect(d, &ui::DateTimeEdit::valueEdited, this, &TfrmSpecialRequirement::changed);
        connect(d, &QAbstractSpinBox::editingFinished, this, &TfrmSpecialRequirement::datesLeft);
    }
    connect(memComments, &QPlainTextEdit::textChanged, this, &TfrmSpecialRequirement::changed);
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dcbRequirement->isEnabled())
        dcbRequirement->setFocus();
    else if (dtpStartDate->isEnabled())
        dtpStartDate->setFocus();
}

void TfrmSpecialRequirement::changed() {
    btnSave->setEnabled(true);
}

void TfrmSpecialRequirement::datesLeft() {
    // An end before the start is moved up to the start.
    if (!dtpEndDate->isNull() && !dtpStartDate->isNull() && dtpEndDate->dateValue() < dtpStartDate->dateValue())
        dtpEndDate->setValue(dtpStartDate->value());
}

// Returns the text of the first check that fails. The requirement and start date come from the
// editors, the booking and own key from the row.
QString TfrmSpecialRequirement::SaveRefusal() const {
    const QVariant requirement = dcbRequirement->keyValue();
    if (!requirement.isValid()) return QStringLiteral("A requirement must be selected to save the record.");
    if (dtpStartDate->isNull()) return QStringLiteral("A start date must be selected to save the record.");
    // Another row of the booking with the same requirement that is active today.
    const QDateTime today(TdtmTarvex::Now().date(), QTime(0, 0));
    // A missing start or end counts as today, which makes that side open. On 5 March a row running
    // from 1 March without an end counts, and one that ended on 4 March does not. Today is taken
    // at midnight because dayOf stores dates that way; with the time included, a row ending today
    // would drop out. The row's own key is excluded so that editing it does not meet itself.
    const QVariant n = dtmTarvex->dbJAIL->scalar(
        QStringLiteral("SELECT COUNT(*) FROM TvxSpecialRequirements (READUNCOMMITTED) WHERE FK_TvxUniqueKey = "
                       ":Booking AND FK_SRUniqueKey = :Requirement AND UniqueKey <> :Own AND "
                       "COALESCE(StartDate, :T1) <= :T2 AND COALESCE(EndDate, :T3) >= :T4"),
        {{QStringLiteral("Booking"), row()->fieldByName(QStringLiteral("FK_TvxUniqueKey"))->asString()},
         {QStringLiteral("Requirement"), requirement.toString()},
         {QStringLiteral("Own"), row()->fieldByName(QStringLiteral("UniqueKey"))->asString()},
         {QStringLiteral("T1"), today},
         {QStringLiteral("T2"), today},
         {QStringLiteral("T3"), today},
         {QStringLiteral("T4"), today}});
    if (n.toInt() > 0)
        return QStringLiteral("Duplicate active requirements are not allowed.  Please select another requirement.");
    return {};
}

// Accepting, cancelling and closing come through here. A refused save returns before the base
// class is called, so the dialog stays open with what was typed. The row is left in edit state for
// ShowSpecialRequirement to post.
void TfrmSpecialRequirement::done(int r) {
    if (r == QDialog::Accepted) {
        datesLeft();
        if (m_active) {
            const QString refusal = SaveRefusal();
            if (!refusal.isEmpty()) {
                ui::MessageBox::information(refusal);
                return;
            }
        }
        db::DataSet *d = row();
        if (!d->isEditing()) d->edit();
        // A requirement that could not be chosen is not written back, so the row keeps the one it
        // has.
        if (dcbRequirement->isEnabled())
            d->fieldByName(QStringLiteral("FK_SRUniqueKey"))->setValue(dcbRequirement->keyValue());
        if (m_active) {
            d->fieldByName(QStringLiteral("StartDate"))->setValue(dayOf(dtpStartDate->value()));
            d->fieldByName(QStringLiteral("EndDate"))->setValue(dayOf(dtpEndDate->value()));
        }
        // Text beyond 600 characters is cut without a message: of 750 typed, the first 600 are
        // stored.
        d->fieldByName(QStringLiteral("Comments"))->setValue(memComments->toPlainText().left(600));
    }
    TVtxThemeForm::done(r);
}

bool ShowSpecialRequirement(bool requirementEnabled, bool activeRequirement) {
    db::DataSet *d = row();
    bool saved = false;
    {
        // The inner block destroys the dialog and its editors before the row is posted or
        // cancelled below.
        TfrmSpecialRequirement dlg(requirementEnabled, activeRequirement);
        saved = dlg.exec() == QDialog::Accepted;
    }
    if (!saved) {
        if (d->isEditing()) d->cancel();
        return false;
    }
    if (d->isEditing()) d->post();
    return true;
}
