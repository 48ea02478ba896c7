/*
 * Adds one person to an event: the user picks inmate, officer or visitor, searches the matching
 * list, and the chosen row is handed to the booking module. Button1Click() drives the whole path,
 * from opening the list and running the search dialog to the masking check, the duplicate check
 * and the adding. Where one of these steps stops it, the window stays open for another try; it is
 * accepted once the person has been added. xsEvent_UniqueKey names the event and has to be set
 * before the window runs, as ViewEventPersonsSelection() does.
 */
#include "frmEvnPersonsSelection.h"
#include "booking/MaskedPersonLists.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The three radio buttons share the group box as parent, which makes Qt treat them as mutually
// exclusive. Inmate is checked from the start, so OK has a type to work with.
TfrmEvnPersonsSelection::TfrmEvnPersonsSelection(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmEvnPersonsSelection"));
    setWindowTitle(QStringLiteral("Persons"));
    auto *l = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Type of Person"), this);
    group->setObjectName(QStringLiteral("rgPersonType"));
    auto *gl = new QVBoxLayout(group);
    auto radio = [group, gl](const char *name, const char *text) {
        auto *r = new QRadioButton(QLatin1String(text), group);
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
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(btnCancel);
    l->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TfrmEvnPersonsSelection::Button1Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Inmate is the fallback as well as the initial choice, so a further radio button would count as
// Inmate until it is tested here.
TEventPersonType TfrmEvnPersonsSelection::ChosenType() const {
    if (rbOfficer->isChecked()) return TEventPersonType::Officer;
    if (rbVisitor->isChecked()) return TEventPersonType::Visitor;
    return TEventPersonType::Inmate;
}

void TfrmEvnPersonsSelection::fail(const std::exception &e, const char *procedure) {
    LogError(QString(), messageOf(e));
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmEvnPersonsSelection.") +
                            QLatin1String(procedure));
}

// Looks for the person's own number under the event, not for a booking number. False also covers a
// check that failed, after the error has been shown.
bool TfrmEvnPersonsSelection::PersonAlreadyOnList(const QString &personNo) {
    try {
        return dtmTarvex->EventPersonListed(xsEvent_UniqueKey, personNo);
    } catch (const std::exception &e) {
        fail(e, "PersonAlreadyOnList");
        return false;
    }
}

// Two dataset pointers are kept apart: select is the reusable query that this method closes at the
// end, while list is whatever the search shows. They are the same for inmates and visitors; for
// officers list is the employee table. numberField names the column that identifies the person in
// the chosen list.
void TfrmEvnPersonsSelection::Button1Click() {
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *select = t->qryEvntPersonSelect;
    db::DataSet *list = select;
    QString caption, numberField;
    QList<ui::LookupDialog::Column> columns;
    const TEventPersonType type = ChosenType();
    try {
        // The search of the chosen kind (SetDatasetOnDlg).
        switch (type) {
        case TEventPersonType::Inmate:
            // The inmates in jail at the facility in use.
            select->close();
            // The booking query is wrapped as a derived table L so that the sort can be added
            // outside it. The statement is set first, then its parameters, then it is opened,
            // because the parameters belong to the new statement.
            select->setSql(QStringLiteral("SELECT * FROM (%1) L ORDER BY L.LNAME, L.FNAME")
                               .arg(BookingChoiceSql(
                                   QStringLiteral("TARVEX"),
                                   QStringLiteral("B.NAMERELEAS = 0 AND B.FACICODE = :FACICODE"), false)));
            select->setParam(QStringLiteral("FACICODE"), t->xsFacilityID.trimmed());
            juvenilepersons::Bind(*select, juvenilepersons::UserSees());
            select->open();
            caption = QStringLiteral("Search for Inmates");
            numberField = QStringLiteral("KORVID");
            columns = {{QStringLiteral("BOOKNO"), QStringLiteral("Book No."), 20},
                       {QStringLiteral("KORVID"), QStringLiteral("MNI No."), 20},
                       {QStringLiteral("FNAME"), QStringLiteral("First Name"), 15},
                       {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15},
                       {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 15}};
            break;
        case TEventPersonType::Officer:
            list = dtmMastCfg ? static_cast<db::DataSet *>(dtmMastCfg->tblEmpMast) : nullptr;
            // Without the configuration module there is no officer list; the method then leaves
            // quietly and the window stays open.
            if (!list) return;
            // A table that is already open is refreshed, so officers entered since it was opened
            // can be found.
            if (list->isActive())
                list->refresh();
            else
                list->open();
            caption = QStringLiteral("Search for Officers");
            numberField = QStringLiteral("PERNO");
            columns = {{QStringLiteral("PERNO"), QStringLiteral("Personnel No."), 20},
                       {QStringLiteral("FNAME"), QStringLiteral("First Name"), 15},
                       {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15},
                       {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 15}};
            break;
        case TEventPersonType::Visitor:
            // Everybody who ever was a visitor.
            select->close();
            select->setSql(VisitorChoiceSql());
            juvenilepersons::Bind(*select, juvenilepersons::UserSees());
            select->open();
            caption = QStringLiteral("Search for Visitors");
            numberField = QStringLiteral("VKORVID");
            columns = {{QStringLiteral("VKORVID"), QStringLiteral("MNI No."), 20},
                       {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15},
                       {QStringLiteral("FNAME"), QStringLiteral("First Name"), 15},
                       {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 15}};
            break;
        }
    } catch (const std::exception &e) {
        fail(e, "SetDatasetOnDlg");
        return;
    }
    // Closes the query on each way out from here on, including the early returns. It is declared
    // before the search dialog and so destroyed after it, which means the dialog is gone before
    // its rows are. The officer table is not touched by it and stays open.
    struct CloseSearch {
        TKvxMSQuery *q;
        ~CloseSearch() { q->close(); }
    } closeSearch{select};
    ui::LookupDialog search(list, caption, columns, false, this);
    search.setObjectName(QStringLiteral("dlgPersonSearch"));
    search.setChoiceRequired(true);
    // Officers look people up by name: typing searches the last name, as each list is ordered.
    search.setSearchField(QStringLiteral("LNAME"));
    // The empty test guards the case of an accepted search without rows, where there would be no
    // current row to read from.
    if (search.exec() != QDialog::Accepted || list->isEmpty()) return; // choose again or cancel
    // Adding copies the person's name and numbers into the event: a masked person is not chosen.
    if (juvenilepersons::RowMasked(*list)) {
        ui::MessageBox::information(
            QStringLiteral("Only users with appropriate security rights can view juvenile records."));
        return;
    }
    // The row the search left current is the chosen one. The Latin-1 temporary lives until the end
    // of this statement, long enough for the field name to be used.
    const QString personNo = CurrentRowText(list, numberField.toLatin1().constData()).trimmed();
    if (PersonAlreadyOnList(personNo)) {
        ui::MessageBox::warning(QStringLiteral("This person is already on the list.  Please select another. \r\nONE"));
        return;
    }
    try {
        // Inmates are added by booking number although the duplicate check used the person number:
        // with KORVID 5001 and BOOKNO 2200, 5001 is checked and 2200 is passed on. For an officer
        // with PERNO 77 both steps use 77. BOOKNO is read here while the query is still open.
        const QString key = type == TEventPersonType::Inmate ? CurrentRowText(list, "BOOKNO") : personNo;
        t->AddEventPerson(type, key, xsEvent_UniqueKey);
    } catch (const std::exception &e) {
        fail(e, "AddSelectedPerson");
        return;
    }
    accept();
}

// The event key goes in before exec() because both the duplicate check and the adding use it. An
// Accepted result means that a person was added; a caller can use it to decide whether to reload
// its list.
int ViewEventPersonsSelection(const QString &eventKey) {
    TfrmEvnPersonsSelection dlg;
    dlg.xsEvent_UniqueKey = eventKey;
    return dlg.exec();
}
