/*
 * Asks for the type of person, offers the matching search list and adds the chosen person to the
 * open incident. The lists are datasets of the shared incident module: the search leaves its
 * choice as the current row, and the checks and AddSelectedPerson read that row, so it must not
 * move in between. The key of the stored person row is the real result. The dialog code only tells
 * Ok from Cancel, and Ok with an empty key means nobody was added.
 */
#include "frmPersonsSelection.h"
#include "dtmTvxIncident.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Used only inside this window; the incident itself stores the letters "I", "O" and "V", mapped in
// btnOkClick.
enum { kInmate, kOfficer, kVisitor };
}

TfrmPersonsSelection::TfrmPersonsSelection(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmPersonsSelection"));
    setWindowTitle(QStringLiteral("Persons"));
    auto *l = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Type of Person"), this);
    group->setObjectName(QStringLiteral("rgPersonType"));
    auto *gl = new QHBoxLayout(group);
    auto radio = [group, gl](const char *name, const char *caption) {
        auto *r = new QRadioButton(QLatin1String(caption), group);
        r->setObjectName(QLatin1String(name));
        gl->addWidget(r);
        return r;
    };
    rbInmate = radio("rbInmate", "Inmate");
    rbOfficer = radio("rbOfficer", "Officer");
    rbVisitor = radio("rbVisitor", "Visitor");
    rbInmate->setChecked(true);
    l->addWidget(group);
    auto *row = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    l->addLayout(row);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPersonsSelection::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPersonsSelection::btnCancelClick);
    // Opens the employee list ahead of its use. A failure is only logged here, because btnOkClick
    // tries again for an officer and then shows the error.
    if (dtmTvxIncident && !dtmTvxIncident->tblEmpMast->isActive()) {
        try {
            dtmTvxIncident->tblEmpMast->open();
        } catch (const std::exception &e) {
            LogError(QString(), messageOf(e));
        }
    }
}

void TfrmPersonsSelection::btnCancelClick() {
    // A key already set means a person was stored, and then no cancelled addition is written to
    // the audit.
    if (FKeyOfAddedPerson.isEmpty())
        dtmTvxIncident->WriteJailIncidentTransLog(dtmTvxIncident->xsJINO, QString(), QString(),
                                                  QStringLiteral("Cancel Add Persons Involved"),
                                                  QStringLiteral("TVXINCIDE"), etCancel);
    reject();
}

// Every path ends in accept(), also after a cancelled search, a refusal or an error, so one click
// on Ok closes the window and adds at most one person.
void TfrmPersonsSelection::btnOkClick() {
    TdtmTvxIncident *m = dtmTvxIncident;
    const int type = rbOfficer->isChecked() ? kOfficer : rbVisitor->isChecked() ? kVisitor : kInmate;
    db::DataSet *list = nullptr;
    QString caption;
    // The column holding the person's number differs by list: KORVID for bookings, PERNO for
    // employees, VKORVID for visitors. It has to match the list, as the duplicate check below
    // depends on it.
    const char *numberField = "KORVID";
    QList<ui::LookupDialog::Column> columns;
    try {
        ui::WaitCursor wait;
        switch (type) {
        case kInmate:
            // Each inmate search starts without released bookings, whatever an earlier search had
            // switched to.
            m->SetTarvexTable(false);
            list = m->tblTarvex;
            caption = QStringLiteral("Search For Inmates");
            columns = {{QStringLiteral("BOOKNO"), QStringLiteral("Book No."), 17},
                       {QStringLiteral("KORVID"), QStringLiteral("MNI No."), 17},
                       {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15},
                       {QStringLiteral("FNAME"), QStringLiteral("First Name"), 15},
                       {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 15},
                       {QStringLiteral("STATUS"), QStringLiteral("Status"), 15}};
            break;
        case kOfficer:
            list = m->tblEmpMast;
            // An open list is refreshed to show current employees; it can still be closed here
            // when the attempt in the constructor failed.
            if (list->isActive())
                list->refresh();
            else
                list->open();
            caption = QStringLiteral("Search for Officers");
            numberField = "PERNO";
            columns = {{QStringLiteral("PERNO"), QStringLiteral("Personnel No."), 17},
                       {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15},
                       {QStringLiteral("FNAME"), QStringLiteral("First Name"), 15},
                       {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 15}};
            break;
        default:
            list = m->qrySelectVisitorNames;
            ReopenKeepPosition(list);
            // Covers a list that is still closed after the call above.
            if (!list->isActive()) list->open();
            caption = QStringLiteral("Search for Visitors");
            numberField = "VKORVID";
            columns = {{QStringLiteral("VKORVID"), QStringLiteral("MNI No"), 17},
                       {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15},
                       {QStringLiteral("FNAME"), QStringLiteral("First Name"), 15},
                       {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 15}};
            break;
        }
    } catch (const std::exception &e) {
        ui::MessageBox::message(messageOf(e) + QStringLiteral(" On TfrmPersonsSelection.btnOkClick"));
        // Without a list there is nothing to choose from, so the window closes with the key still
        // empty.
        accept();
        return;
    }
    ui::LookupDialog search(list, caption, columns, false, this);
    search.setObjectName(type == kInmate ? QStringLiteral("dlgInmateSearch")
                                         : QStringLiteral("dlgPersonSearch"));
    search.setChoiceRequired(true);
    if (type == kInmate) {
        // The inmate search can take released bookings in or out again.
        auto *row = new QHBoxLayout;
        // Adds one button that switches the bookings offered. The click handler runs after this
        // lambda has returned, so it copies the question pointer and the flag; the pointer stays
        // valid because the questions are string literals.
        auto button = [&](const char *name, const char *text, const char *question, bool released) {
            auto *b = new QPushButton(QLatin1String(text), &search);
            b->setObjectName(QLatin1String(name));
            b->setMinimumWidth(200);
            row->addWidget(b);
            connect(b, &QPushButton::clicked, &search, [m, question, released] {
                if (ui::MessageBox::ask(ui::BoxIcon::Information, QLatin1String(question),
                                        {ui::Yes, ui::No}) != ui::Yes)
                    return;
                try {
                    // Changes the module's tblTarvex, the same dataset the search was given, so
                    // the search need not be closed and made again. An error is shown and the
                    // search stays open.
                    m->SetTarvexTable(released);
                } catch (const std::exception &e) {
                    ui::MessageBox::message(messageOf(e));
                }
            });
        };
        button("btnShowActive", "Show Active Inmates",
               "Released Inmates will now be excluded. Remove Released Inmates? ", false);
        button("btnShowReleased", "Show Active/Released  Inmates",
               "Released Inmates will now be included. Add Released Inmates? ", true);
        row->addStretch();
        // Index 0 puts the two buttons above the search's own contents.
        if (auto *box = qobject_cast<QBoxLayout *>(search.layout())) box->insertLayout(0, row);
    }
    // An accepted search over an empty list has no current row to read, so it counts as no choice.
    const bool chosen = search.exec() == QDialog::Accepted && !list->isEmpty();
    if (chosen && juvenilepersons::RowMasked(*list)) {
        // Adding copies the person's name and numbers into the report: a masked person is not chosen.
        ui::MessageBox::information(
            QStringLiteral("Only users with appropriate security rights can view juvenile records."));
    } else if (chosen) {
        const QString number = CurrentRowText(list, numberField).trimmed();
        // The letter and the number together identify a listed person. With inmate 100 on the
        // report, another inmate 100 is refused, while visitor 100 passes as a different entry.
        const QString personType = type == kInmate    ? QStringLiteral("I")
                                   : type == kOfficer ? QStringLiteral("O")
                                                      : QStringLiteral("V");
        if (m->PersonAlreadyListed(personType, number)) {
            ui::MessageBox::warning(
                QStringLiteral("This person is already listed, please \r\nselect another one."));
        } else if (!number.isEmpty()) {
            ui::WaitCursor wait;
            AddSelectedPerson(type, list);
        }
    }
    accept();
}

// Builds the person from the current row of the list and stores him. The key is set only after
// AddIncidentPerson returns, so it stays empty when storing throws or the primary inmate is
// refused.
void TfrmPersonsSelection::AddSelectedPerson(int type, db::DataSet *list) {
    TdtmTvxIncident *m = dtmTvxIncident;
    try {
        // The right is read again for each addition. Without the access module it becomes "XX",
        // the value refused below.
        m->xsAddPrimaryInmate = dtmAccess ? dtmAccess->GetAccessLevel(m->xsJIUserName, QStringLiteral("JAIL"),
                                                                      QStringLiteral("JAILINSID"),
                                                                      QStringLiteral("ADD_PRIMARY_INM"))
                                          : QStringLiteral("XX");
        TIncidentPerson person;
        bool primary = false;
        if (type == kOfficer) {
            person = IncidentPersonFromEmployee(list);
        } else if (type == kVisitor) {
            // The visitor list supplies only the number; the person's details are read from the
            // name index by it.
            person = IncidentPersonFromNameIndex(CurrentRowText(list, "VKORVID"));
        } else {
            person = IncidentPersonFromBooking(list);
            // An incident raised from an event keeps the event's inmate as its primary person.
            if (m->IncidentText("EVNT_UNIQUEKEY").isEmpty() &&
                ui::MessageBox::confirm(
                    QStringLiteral("Is this the primary inmate for this Incident Report?"))) {
                // Answering yes without the right adds nobody: the return comes before anything is
                // stored, and the inmate is not taken as an ordinary person instead. Answering no
                // adds him as one, with no need of the right.
                if (m->xsAddPrimaryInmate == QLatin1String("XX")) {
                    ui::MessageBox::warning(
                        QStringLiteral("No Rights To Add Primary Inmate To Incident Report"));
                    return;
                }
                primary = true;
            }
        }
        FKeyOfAddedPerson = m->AddIncidentPerson(person, primary);
        // The persons are read again to show the new row, and the incident because a primary
        // inmate changes it as well. If either reopening fails, the error is shown but the key
        // stays set, since the person is already stored.
        ReopenKeepPosition(m->qryIncPer);
        ReopenKeepPosition(m->tblIncide);
    } catch (const std::exception &e) {
        ui::MessageBox::message(messageOf(e) + QStringLiteral(" On TfrmPersonsSelection.AddSelectedPerson"));
    }
}

// The key is cleared first, so a caller's old value cannot pass for a new person. Callers should
// test the key and not only the result: choosing someone already listed answers Accepted with an
// empty key.
int SelectPersonInvolved(QString &key) {
    key.clear();
    TfrmPersonsSelection dlg;
    const int result = dlg.exec();
    if (result == QDialog::Accepted) key = dlg.FKeyOfAddedPerson;
    return result;
}
