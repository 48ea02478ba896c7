/*
 * Lists a visitor's scheduled visits and lets an officer with the right access add, edit or delete
 * them. Everything works on one shared dataset, the booking module's qryScheduledVisits, and its
 * current row is how the functions pass a visit to each other. Add and Edit put a row into edit
 * state and call showEdit; the dialog checks the chosen moment and writes it to the row, then
 * showEdit posts or cancels. The list window must have opened the dataset for the visitor first.
 * The click handlers write the transaction log, not the add and edit functions.
 */
#include "frmScheduledVisits.h"
#include "booking/ScheduledVisits.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

db::DataSet *visits() {
    return dtmTarvex->qryScheduledVisits;
}

// Only the level "FA", compared without regard to case or surrounding blanks, counts as full.
// Without the access module the answer is no.
bool full(const char *section) {
    return dtmAccess && dtmAccess->GetAccessLevel(dtmTarvex->xsTvxUserName, QStringLiteral("JAIL"),
                                                  QStringLiteral("TARVEX"), QLatin1String(section))
                                .trimmed()
                                .toUpper() == QLatin1String("FA");
}

// Describes the dataset's current row, so it must run while the visit concerned is current: after
// a save has relocated it, but before a delete removes it.
void logVisit(const char *action, TkvxTransEventType event) {
    db::DataSet *v = visits();
    dtmTarvex->WriteTarvexTransLog(v->fieldByName(QStringLiteral("TvxVisitFKey"))->asString(), QString(), QString(),
                                   QLatin1String(action) +
                                       ScheduledVisitText(v->fieldByName(QStringLiteral("ScheduledDateTime"))->asDateTime()),
                                   QStringLiteral("TVXVISITSCHEDULED"), event);
}

// The dataset must be open before it is asked whether it is empty.
bool hasRows() {
    return visits()->isActive() && !visits()->isEmpty();
}

// Expects the current row to be in insert or edit state already. Returns true only after the row
// has been posted.
bool showEdit() {
    db::DataSet *v = visits();
    bool saved;
    {
        // The inner scope destroys the dialog before the row is posted or cancelled.
        TfrmScheduledVisitsEdit dlg;
        saved = dlg.exec() == QDialog::Accepted;
    }
    if (!saved) {
        // Drops a newly appended row or restores the old values of an edited one, leaving no
        // pending change in the shared dataset.
        if (v->isEditing()) v->cancel();
        return false;
    }
    // Read before the reopen, which fetches the rows afresh. The locate below then makes the saved
    // visit current, which the logging in the callers depends on.
    const QString key = v->fieldByName(QStringLiteral("UniqueKey"))->asString();
    v->post();
    ReopenKeepPosition(v);
    v->locate(QStringLiteral("UniqueKey"), key);
    return true;
}

} // namespace

// --- the list ------------------------------------------------------------------------------------

TfrmScheduledVisits::TfrmScheduledVisits(const QString &visitorKey, bool readOnly, QWidget *owner)
    : TVtxThemeForm(owner), m_visitorKey(visitorKey) {
    setObjectName(QStringLiteral("frmScheduledVisits"));
    setWindowTitle(QStringLiteral("Scheduled Visits"));
    const int ch = fontMetrics().averageCharWidth();
    auto *layout = new QVBoxLayout(this);
    // Column widths are in average character widths, so they follow the form's font.
    fraScheduledVisits = new TfraTvxGenericGrid(this, "fraScheduledVisits", visits(),
                                                {{QStringLiteral("ScheduledDateTime"),
                                                  QStringLiteral("Scheduled Date/Time"), 30 * ch},
                                                 {QStringLiteral("VisitComplete"), QStringLiteral("Visit Completed"),
                                                  10 * ch}});
    fraScheduledVisits->Model()->setTextHook([](int row, const db::Field &f, const QVariant &v) {
        // Shows the completion flag as a word; a null value converts to 0 and reads "No". Other
        // columns keep their normal display text.
        if (f.name().compare(QLatin1String("VisitComplete"), Qt::CaseInsensitive) == 0)
            return v.toInt() ? QStringLiteral("Yes") : QStringLiteral("No");
        return f.dataSet()->displayTextAt(row, f.index());
    });
    layout->addWidget(fraScheduledVisits, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter from triggering whichever of these buttons has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnAddVisitation = button("btnAddVisitation", "&Add Visitation");
    btnEditVisitation = button("btnEditVisitation", "&Edit Visitation");
    btnDeleteVisitation = button("btnDeleteVisitation", "&Delete Visitation");
    buttons->addStretch();
    btnClose = button("btnClose", "&Close");
    layout->addLayout(buttons);
    setFixedSize(520, 360);

    // Adding and editing share one access section while deleting has its own, so an officer may
    // hold either right without the other. Read-only overrides both.
    const bool change = !readOnly && full("SCHED_VISIT");
    btnAddVisitation->setEnabled(change);
    btnEditVisitation->setEnabled(change);
    btnDeleteVisitation->setEnabled(!readOnly && full("SCHED_VISIT_DEL"));
    connect(btnAddVisitation, &QPushButton::clicked, this, &TfrmScheduledVisits::AddVisitationClick);
    connect(btnEditVisitation, &QPushButton::clicked, this, &TfrmScheduledVisits::EditVisitationClick);
    connect(btnDeleteVisitation, &QPushButton::clicked, this, &TfrmScheduledVisits::DeleteVisitationClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    db::DataSet *v = visits();
    // The dataset is shared and may still hold another visitor's rows. Closing it first makes the
    // new key take effect when it is opened again.
    v->close();
    v->setParam(QStringLiteral("TvxVisitFKey"), visitorKey);
    v->open();
    if (db::Field *f = v->findField(QStringLiteral("ScheduledDateTime")))
        f->displayFormat = db::displayFormats().shortDateFormat + QLatin1Char(' ') + db::displayFormats().shortTimeFormat;
}

TfrmScheduledVisits::~TfrmScheduledVisits() {
    // Closes the shared dataset with the window, unless the module has already gone.
    if (dtmTarvex) visits()->close();
}

void TfrmScheduledVisits::AddVisitationClick() {
    // The new visit is the current row after a successful save, so the log text carries its final
    // time, not the one proposed at first.
    if (AddScheduledVisit(m_visitorKey)) logVisit("Add Scheduled Visit Record for: ", etAdd);
}

void TfrmScheduledVisits::EditVisitationClick() {
    if (!hasRows()) {
        ui::MessageBox::information(QStringLiteral("There are no records to edit."));
        return;
    }
    if (EditScheduledVisit()) logVisit("Edit Scheduled Visit Record for: ", etUpdate);
}

void TfrmScheduledVisits::DeleteVisitationClick() {
    // Checked before any field is read, since the tests below need a current row.
    if (!hasRows()) {
        ui::MessageBox::information(QStringLiteral("There are no records to delete."));
        return;
    }
    db::DataSet *v = visits();
    // Compares dates without times: on 10 June at 15:00 a visit from 09:00 that day can still be
    // deleted, one from 9 June cannot.
    if (v->fieldByName(QStringLiteral("ScheduledDate"))->asDate() < TdtmTarvex::Now().date()) {
        ui::MessageBox::information(QStringLiteral("The date has already passed and cannot be deleted."));
        return;
    }
    if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to delete the scheduled visitation?")))
        return;
    // Logged ahead of the removal because the log text and visitor key come from the row being
    // deleted.
    logVisit("Delete Scheduled Visit Record for: ", etDelete);
    v->remove();
    ReopenKeepPosition(v);
}

// --- one visit -----------------------------------------------------------------------------------

TfrmScheduledVisitsEdit::TfrmScheduledVisitsEdit(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmScheduledVisitsEdit"));
    setWindowTitle(QStringLiteral("Scheduled Visit"));
    const ui::DateTimePrompt prompt =
        ui::buildDateTimePrompt(this, QStringLiteral("Select Visit Date:"), QStringLiteral("Select Visit Time:"));
    dtpVisitDate = prompt.date;
    dtpVisitTime = prompt.time;
    btnSave = prompt.save;
    btnCancel = prompt.cancel;
    setFixedSize(300, 170);
    // Both pickers start from the current row, so a new visit opens with its proposed time and an
    // existing one with its stored time.
    const QDateTime at = visits()->fieldByName(QStringLiteral("ScheduledDateTime"))->asDateTime();
    dtpVisitDate->setValue(at);
    dtpVisitTime->setValue(at);
    dtpVisitDate->setFocus();
}

// Every way of closing passes through here. An accepted close is checked first, and a refusal
// returns without calling the base method, which keeps the window open with the entries intact.
void TfrmScheduledVisitsEdit::done(int r) {
    if (r == QDialog::Accepted) {
        db::DataSet *v = visits();
        // A cleared picker becomes an invalid date or time, which is left to ScheduledVisitRefusal
        // to judge.
        const QDate date = dtpVisitDate->isNull() ? QDate() : dtpVisitDate->dateValue();
        const QTime time = dtpVisitTime->isNull() ? QTime() : dtpVisitTime->timeValue();
        QString refusal = ScheduledVisitRefusal(date, time, TdtmTarvex::Now());
        const QDateTime at = ScheduledVisitMoment(date, time);
        // The database is asked only when the basic check has passed. The row's own key goes along
        // with the visitor's, so the visit being edited can be told apart from the others.
        if (refusal.isEmpty() &&
            ScheduledVisitClashes(*dtmTarvex->dbJAIL, v->fieldByName(QStringLiteral("TvxVisitFKey"))->asString(),
                                  v->fieldByName(QStringLiteral("UniqueKey"))->asString(), at,
                                  ScheduleMultipleVisitsOption()) > 0)
            refusal = QStringLiteral("The visitor already has a visitation scheduled for the selected time frame.");
        if (!refusal.isEmpty()) {
            ui::MessageBox::information(refusal);
            return;
        }
        // Add and Edit have already put the row into an editing state; this covers a dialog opened
        // without them. The value is only set here, and posting is left to showEdit.
        if (!v->isEditing()) v->edit();
        v->fieldByName(QStringLiteral("ScheduledDateTime"))->setValue(at);
    }
    TVtxThemeForm::done(r);
}

void ShowScheduledVisits(const QString &visitorKey, bool readOnly) {
    TfrmScheduledVisits window(visitorKey, readOnly);
    window.exec();
}

// Needs the dataset open. The defaults must be in place before showEdit, since the dialog reads
// its starting time from the row; cancelling discards the appended row.
bool AddScheduledVisit(const QString &visitorKey) {
    db::DataSet *v = visits();
    v->append();
    v->fieldByName(QStringLiteral("TvxVisitFKey"))->setValue(visitorKey);
    v->fieldByName(QStringLiteral("ScheduledDateTime"))->setValue(ProposedVisitTime(TdtmTarvex::Now()));
    v->fieldByName(QStringLiteral("ConfirmedNoShow"))->setValue(false);
    return showEdit();
}

// Works on the current row, so the caller must make sure there is one, as the Edit button's
// handler does.
bool EditScheduledVisit() {
    visits()->edit();
    return showEdit();
}
