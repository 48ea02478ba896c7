/*
 * Builds the six pages of the booking search and the filters that turn their controls into
 * conditions on the dataset. The constructor creates the controls page by page, then the lookup
 * queries, the handlers and the dataset events, and last calls InitializeFilters, which ties each
 * filter to its control and to a page by index. From then on a control that is left, clicked or
 * given a value has the filter list read the controls again. The event filter adds number prefixes
 * on entry, tidies them on exit and empties lookups and times on Backspace or Delete. FacilityID
 * feeds the dorm and pod lists and the cell number prefix.
 */
#include "fraTvxSearch.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/SealedCases.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/InputMask.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/RefusedKeys.h"
#include "platform/ui/UpperCaseValidator.h"
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Returns the widget in its own type, so that creating, naming and assigning it fit in one
// expression.
template <class W> W *named(W *w, const char *name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The validator's parent is the edit, so it is freed together with it.
QLineEdit *upperEdit(const char *name) {
    auto *e = named(new QLineEdit, name);
    e->setValidator(new ui::UpperCaseValidator(e));
    return e;
}

// Starts at null rather than at a date or time, so that an untouched picker sets no limit.
ui::DateTimeEdit *picker(const char *name, ui::DateTimeEdit::Kind kind) {
    auto *p = named(new ui::DateTimeEdit(kind), name);
    p->setNull();
    return p;
}

// Label and control pairs, two pairs to a row.
class PageGrid {
public:
    // The layout belongs to the page, so this helper can go out of scope once the page is filled.
    explicit PageGrid(QWidget *page) : m_grid(new QGridLayout(page)) {
        m_grid->setContentsMargins(6, 4, 6, 4);
    }
    // Each pair has three grid columns to itself: the label in 0 or 3, the control in 1 or 4. The
    // third add of a page therefore lands in row 1, columns 0 and 1.
    void add(const QString &label, QWidget *w, int span = 1) {
        // Without a label its cell stays empty, and a check box still lines up with the controls
        // above it.
        if (!label.isEmpty()) {
            auto *l = new QLabel(label);
            l->setBuddy(w);
            m_grid->addWidget(l, m_row, m_col * 3);
        }
        m_grid->addWidget(w, m_row, m_col * 3 + 1, 1, span);
        next();
    }
    void next() {
        if (++m_col == 2) {
            m_col = 0;
            ++m_row;
        }
    }
    // Call it after the last add. The row below the content takes the spare height: after three
    // pairs m_row is 1 and still in use, so row 2 stretches. After an even number m_row is already
    // an empty row, and the one after it stretches. Columns 1 and 4, which hold the controls,
    // share the spare width.
    void finish() {
        m_grid->setRowStretch(m_row + 1, 1);
        m_grid->setColumnStretch(1, 1);
        m_grid->setColumnStretch(4, 1);
    }

private:
    QGridLayout *m_grid;
    int m_row = 0, m_col = 0;
};

// A lookup combo that tells its owner before its list drops down.
class DropDownCombo : public ui::LookupCombo {
public:
    std::function<void()> beforeDropDown;
    void showPopup() override {
        // Runs before the base class shows the list, so that the hook can still change what the
        // list offers.
        if (beforeDropDown) beforeDropDown();
        ui::LookupCombo::showPopup();
    }
};

// A null key and an empty string both count as no choice.
bool chosen(const QVariant &key) {
    return key.isValid() && !key.toString().isEmpty();
}

// Puts the two ends of a range into one widget, so that PageGrid can treat them as a single
// control. The layout makes that widget the parent of both.
QWidget *pair(QWidget *a, QWidget *b) {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    l->addWidget(new QLabel(QStringLiteral("to")));
    l->addWidget(b, 1);
    return w;
}

} // namespace

TfraTvxSearch::TfraTvxSearch(QWidget *AOwner, db::DataSet *dataSet, db::Connection *jail)
    : TfraRMSSearch(AOwner) {
    setObjectName(QStringLiteral("fraTvxSearch"));
    using K = ui::DateTimeEdit::Kind;

    // The order of the AddSearchPage calls fixes the page indexes, and InitializeFilters names its
    // groups by those numbers, 0 to 5. Moving or inserting a page means changing the group numbers
    // there as well.
    tsNameSearch = AddSearchPage(QStringLiteral("tsNameSearch"), QStringLiteral("Name (&1)"));
    edtLastName = upperEdit("edtLastName");
    edtFirstName = upperEdit("edtFirstName");
    edtMiddleName = upperEdit("edtMiddleName");
    edtNickname = upperEdit("edtNickname");
    ui::setMaxLength(edtNickname, 20);
    ckSoundex = named(new QCheckBox(QStringLiteral("Soundex")), "ckSoundex");
    ckIncludeAKAs = named(new QCheckBox(QStringLiteral("Include AKAs")), "ckIncludeAKAs");
    {
        PageGrid g(tsNameSearch);
        g.add(QStringLiteral("Last Name"), edtLastName);
        g.add(QStringLiteral("First Name"), edtFirstName);
        g.add(QStringLiteral("Middle Name"), edtMiddleName);
        g.add(QStringLiteral("Nickname"), edtNickname);
        g.add({}, ckSoundex);
        g.add({}, ckIncludeAKAs);
        g.finish();
    }

    tsIDNumbersSearch = AddSearchPage(QStringLiteral("tsIDNumbersSearch"), QStringLiteral("ID Numbers (&2)"));
    edtTarvexNo = upperEdit("edtTarvexNo");
    edtMNINo = upperEdit("edtMNINo");
    edtSSN = named(new QLineEdit, "edtSSN");
    ui::setInputMask(edtSSN, QStringLiteral("999-99-9999; "));
    // The SSN filter reads this hidden edit instead of the visible one, whose mask can leave
    // separators behind the last digit. It is in no layout, so it gets its parent here.
    edtSSNInvisible = named(new QLineEdit(tsIDNumbersSearch), "edtSSNInvisible");
    edtSSNInvisible->hide();
    edtOCANo = upperEdit("edtOCANo");
    edtICENo = upperEdit("edtICENo");
    ckDisableIDNoFormatting =
        named(new QCheckBox(QStringLiteral("Disable Formatting")), "ckDisableIDNoFormatting");
    {
        PageGrid g(tsIDNumbersSearch);
        g.add(QStringLiteral("Tarvex No."), edtTarvexNo);
        g.add(QStringLiteral("MNI No."), edtMNINo);
        g.add(QStringLiteral("SSN"), edtSSN);
        g.add(QStringLiteral("OCA/Agency ID"), edtOCANo);
        g.add(QStringLiteral("ICE No."), edtICENo);
        g.add({}, ckDisableIDNoFormatting);
        g.finish();
    }

    tsDemographicsSearch =
        AddSearchPage(QStringLiteral("tsDemographicsSearch"), QStringLiteral("Demographics (&3)"));
    dtpDOBFrom = picker("dtpDOBFrom", K::Date);
    dtpDOBTo = picker("dtpDOBTo", K::Date);
    // A birth date lies in the past, so a year typed with two digits is read that way.
    for (ui::DateTimeEdit *p : {dtpDOBFrom, dtpDOBTo})
        p->setTwoDigitYears(db::TwoDigitYears::Past);
    wdlcSex = named(new ui::LookupCombo, "wdlcSex");
    wdlcRace = named(new ui::LookupCombo, "wdlcRace");
    {
        PageGrid g(tsDemographicsSearch);
        g.add(QStringLiteral("Date of Birth"), pair(dtpDOBFrom, dtpDOBTo));
        g.add(QStringLiteral("Sex"), wdlcSex);
        g.add(QStringLiteral("Race"), wdlcRace);
        g.finish();
    }

    tsLocationSearch = AddSearchPage(QStringLiteral("tsLocationSearch"), QStringLiteral("Location (&4)"));
    edtCellNo = upperEdit("edtCellNo");
    ckDisableCellNoFormatting =
        named(new QCheckBox(QStringLiteral("Disable Formatting")), "ckDisableCellNoFormatting");
    wdlcDorm = named(new ui::LookupCombo, "wdlcDorm");
    // Held as DropDownCombo until the hook is set, because beforeDropDown is a member of that
    // class; the frame's own members take over the pointers below.
    auto *pods = named(new DropDownCombo, "wdlcPod");
    auto *reasons = named(new DropDownCombo, "wdlcCheckOutReason");
    // Both lists share the hook, so opening the reasons also empties a pod list that has lost its
    // dorm.
    pods->beforeDropDown = reasons->beforeDropDown = [this] { wdlcPodBeforeDropDown(); };
    wdlcPod = pods;
    wdlcCheckOutReason = reasons;
    dtpCheckedOutDateStart = picker("dtpCheckedOutDateStart", K::Date);
    dtpCheckedOutDateEnd = picker("dtpCheckedOutDateEnd", K::Date);
    {
        PageGrid g(tsLocationSearch);
        g.add(QStringLiteral("Cell Number"), edtCellNo);
        g.add({}, ckDisableCellNoFormatting);
        g.add(QStringLiteral("Dorm"), wdlcDorm);
        g.add(QStringLiteral("Pod"), wdlcPod);
        g.add(QStringLiteral("Checked Out Location"), wdlcCheckOutReason);
        g.add(QStringLiteral("Checked Out Date"), pair(dtpCheckedOutDateStart, dtpCheckedOutDateEnd));
        g.finish();
    }

    tsBookingSearch = AddSearchPage(QStringLiteral("tsBookingSearch"), QStringLiteral("Booking (&5)"));
    dtpBookFromDate = picker("dtpBookFromDate", K::Date);
    dtpBookToDate = picker("dtpBookToDate", K::Date);
    dtpBookFromTime = picker("dtpBookFromTime", K::Time);
    dtpBookToTime = picker("dtpBookToTime", K::Time);
    dtpReleaseFromDate = picker("dtpReleaseFromDate", K::Date);
    dtpReleaseToDate = picker("dtpReleaseToDate", K::Date);
    dtpReleaseFromTime = picker("dtpReleaseFromTime", K::Time);
    dtpReleaseToTime = picker("dtpReleaseToTime", K::Time);
    wdlcJuris = named(new ui::LookupCombo, "wdlcJuris");
    txtCourtCaseNumber = upperEdit("txtCourtCaseNumber");
    {
        PageGrid g(tsBookingSearch);
        g.add(QStringLiteral("Booking Date"), pair(dtpBookFromDate, dtpBookToDate));
        g.add(QStringLiteral("Booking Time"), pair(dtpBookFromTime, dtpBookToTime));
        g.add(QStringLiteral("Release Date"), pair(dtpReleaseFromDate, dtpReleaseToDate));
        g.add(QStringLiteral("Release Time"), pair(dtpReleaseFromTime, dtpReleaseToTime));
        g.add(QStringLiteral("Jurisdiction"), wdlcJuris);
        g.add(QStringLiteral("Court Case Number"), txtCourtCaseNumber);
        g.finish();
    }

    // The doubled ampersand shows one in the caption; the single one marks the shortcut key.
    tsStatusEventsDueSearch =
        AddSearchPage(QStringLiteral("tsStatusEventsDueSearch"), QStringLiteral("Status && Events Due (&6)"));
    ckMedScreeningDue = named(new QCheckBox(QStringLiteral("Medical Screening Due")), "ckMedScreeningDue");
    ckReclassificationDue =
        named(new QCheckBox(QStringLiteral("Reclassification Due")), "ckReclassificationDue");
    ckWorkRelease = named(new QCheckBox(QStringLiteral("Work Release")), "ckWorkRelease");
    ckICE = named(new QCheckBox(QStringLiteral("ICE")), "ckICE");
    ckCheckedIn = named(new QCheckBox(QStringLiteral("Checked In")), "ckCheckedIn");
    ckCheckedOut = named(new QCheckBox(QStringLiteral("Checked Out")), "ckCheckedOut");
    ckDoc = named(new QCheckBox(QStringLiteral("DOC")), "ckDoc");
    ckVisitorWaiting = named(new QCheckBox(QStringLiteral("Visitor On Waiting List")), "ckVisitorWaiting");
    ckFingerprintsDue =
        named(new QCheckBox(QStringLiteral("Fingerprint Cases Not Submitted")), "ckFingerprintsDue");
    // Reclassification, visitor waiting lists and fingerprint cases are not kept yet: their server
    // functions do not exist, so a search on them could only fail.
    for (QCheckBox *b : {ckReclassificationDue, ckVisitorWaiting, ckFingerprintsDue}) {
        // Disabling the box stops clicks alone; InitializeFilters also marks the three filters as
        // not available.
        b->setEnabled(false);
        b->setToolTip(QStringLiteral("Not available yet: these records are not kept by this version."));
    }
    {
        auto *g = new QGridLayout(tsStatusEventsDueSearch);
        g->setContentsMargins(6, 4, 6, 4);
        const QList<QCheckBox *> boxes{
            ckMedScreeningDue, ckReclassificationDue, ckWorkRelease, ckICE, ckCheckedIn, ckCheckedOut, ckDoc,
            ckVisitorWaiting,  ckFingerprintsDue};
        // Fills the grid column by column, three boxes to each: box 4, Checked In, goes to row 1
        // of column 1.
        for (int i = 0; i < boxes.size(); ++i)
            g->addWidget(boxes[i], i % 3, i / 3);
        g->setRowStretch(3, 1);
    }

    // Dorms of the facility, and the pods of the chosen dorm.
    qryDorms = new TKvxMSQuery(this, jail);
    // Left closed here, because its statement needs a facility; UpdateFACIChange sets the
    // parameter and opens it.
    qryDorms->setObjectName(QStringLiteral("qryDorms"));
    qryDorms->readOnly = true;
    qryDorms->setSql(
        QStringLiteral("SELECT DISTINCT DORMCODE FROM CFGCELL (READUNCOMMITTED) WHERE FACILITYID = "
                       ":FACILITYID ORDER BY DORMCODE"));
    qryPods = new TKvxMSQuery(this, jail);
    qryPods->setObjectName(QStringLiteral("qryPods"));
    qryPods->readOnly = true;
    // Finds no rows but still has the table's columns, POD among them, so the combo has a valid
    // and empty list before a dorm is chosen.
    qryPods->setSql(QStringLiteral("SELECT *  FROM CFGCELL (READUNCOMMITTED) WHERE 1 = 2 "));
    wdlcDorm->setListSource(qryDorms, QStringLiteral("DORMCODE"), QStringLiteral("DORMCODE"));
    wdlcPod->setListSource(qryPods, QStringLiteral("POD"), QStringLiteral("POD"));

    // The code lists, opened once: they show descriptions and answer codes.
    auto codeList = [&](const char *name, const char *sql, ui::LookupCombo *combo, const char *key,
                        const char *display) {
        // Creates the query of one code list, opens it if there is a connection and gives it to
        // its combo. The key is the column the filter compares with, the display column is what
        // the officer sees: for Sex these are CODE and DESCRIPT.
        TKvxMSQuery *q = NewModuleQuery(this, name, jail, QString::fromLatin1(sql));
        q->readOnly = true;
        if (q->connection()) q->open();
        combo->setListSource(q, QString::fromLatin1(key), QString::fromLatin1(display));
        return q;
    };
    qryGenders =
        codeList("qryGenders", "SELECT CODE, DESCRIPT FROM Cfg.dbo.CFGGEND (READUNCOMMITTED) ORDER BY CODE",
                 wdlcSex, "CODE", "DESCRIPT");
    qryRaces =
        codeList("qryRaces", "SELECT CODE, DESCRIPT FROM Cfg.dbo.CFGRACE (READUNCOMMITTED) ORDER BY CODE",
                 wdlcRace, "CODE", "DESCRIPT");
    // Here the abbreviation is the key and ORG the text on show, so the jurisdiction filter
    // compares abbreviations.
    qryAgencies =
        codeList("qryAgencies", "SELECT ORG, ORG_ABBREV FROM Cfg.dbo.CFGAGNCY (READUNCOMMITTED) ORDER BY ORG",
                 wdlcJuris, "ORG_ABBREV", "ORG");
    // The condition leaves out the check-in reasons, which the same table holds.
    qryCheckOutReasons = codeList(
        "qryCheckOutReasons",
        "SELECT CheckInOutReasonCode, CheckInOutReasonString FROM CFGCHECKINOUTREASONS (READUNCOMMITTED) "
        "WHERE ReasonIsForCheckIn = 0 ORDER BY CheckInOutReasonString",
        wdlcCheckOutReason, "CheckInOutReasonCode", "CheckInOutReasonString");

    // Handlers.
    for (QLineEdit *e : {edtLastName, edtFirstName, edtMiddleName, edtNickname, edtTarvexNo, edtMNINo, edtSSN,
                         edtOCANo, edtICENo, edtCellNo, txtCourtCaseNumber})
        WireEdit(e);
    // Lookup combos are wired like edits: their choice is read when they are left.
    for (ui::LookupCombo *c : {wdlcSex, wdlcRace, wdlcDorm, wdlcPod, wdlcCheckOutReason, wdlcJuris})
        WireEdit(c);
    // The pickers report through valueTaken and so reach the filters as soon as a value is taken.
    for (ui::DateTimeEdit *p : {dtpDOBFrom, dtpDOBTo, dtpCheckedOutDateStart, dtpCheckedOutDateEnd,
                                dtpBookFromDate, dtpBookToDate, dtpBookFromTime, dtpBookToTime,
                                dtpReleaseFromDate, dtpReleaseToDate, dtpReleaseFromTime, dtpReleaseToTime})
        connect(p, &ui::DateTimeEdit::valueTaken, this, &TfraRMSSearch::CheckBoxClick);
    // These controls need more than a signal: eventFilter acts when the number edits are entered
    // or left, and when Backspace or Delete is released in the time pickers.
    for (QWidget *w : {static_cast<QWidget *>(edtTarvexNo), static_cast<QWidget *>(edtMNINo),
                       static_cast<QWidget *>(edtCellNo), static_cast<QWidget *>(dtpBookFromTime),
                       static_cast<QWidget *>(dtpBookToTime), static_cast<QWidget *>(dtpReleaseFromTime),
                       static_cast<QWidget *>(dtpReleaseToTime)})
        w->installEventFilter(this);
    // Lets eventFilter clear a lookup on Backspace or Delete.
    for (ui::LookupCombo *c : {wdlcSex, wdlcRace, wdlcDorm, wdlcPod, wdlcCheckOutReason, wdlcJuris})
        c->installEventFilter(this);
    // textEdited fires for typing alone, while textChanged on the hidden edit also fires when code
    // sets its text. With this pairing the two edits can update each other without an endless
    // loop.
    connect(edtSSN, &QLineEdit::textEdited, this, &TfraTvxSearch::edtSSNChange);
    connect(edtSSNInvisible, &QLineEdit::textChanged, this, &TfraTvxSearch::edtSSNInvisibleChange);
    // In addition to the reading on exit, a new dorm has to reload the pods at once.
    connect(wdlcDorm, &ui::LookupCombo::choiceMade, this, &TfraTvxSearch::wdlcDormChange);
    // For these two boxes a click does no more than read the controls into the filters.
    WireCheckBox(ckSoundex, &TfraRMSSearch::EditExit);
    WireCheckBox(ckMedScreeningDue, &TfraRMSSearch::EditExit);
    for (QCheckBox *b :
         {ckIncludeAKAs, ckReclassificationDue, ckWorkRelease, ckICE, ckVisitorWaiting, ckFingerprintsDue})
        WireCheckBox(b, &TfraRMSSearch::CheckBoxClick);
    // clicked is not emitted by setChecked, so one handler unticking the other box does not start
    // that box's handler.
    connect(ckCheckedIn, &QCheckBox::clicked, this, &TfraTvxSearch::ckCheckedInClick);
    connect(ckCheckedOut, &QCheckBox::clicked, this, &TfraTvxSearch::ckCheckedOutClick);
    // DOC can share this handler: it unticks Checked In just when Checked Out is ticked, and
    // otherwise only reads the controls.
    connect(ckDoc, &QCheckBox::clicked, this, &TfraTvxSearch::ckCheckedOutClick);

    WireEnterKey();
    WireTabOrder();

    // The frame's open event as it stands now (still none) joins the dataset's after-open event,
    // after the handlers of the module that owns the dataset (its display texts among them).
    SetDataSet(dataSet);
    if (dataSet) db::chainEvent(dataSet->afterOpen, OnOpenSearch);
    // The sealed right of a court number search, read afresh whenever the list opens with one.
    if (dataSet)
        db::chainEvent(dataSet->beforeOpen, [](db::DataSet &q) {
            // The parameter is missing from statements without the court number condition, and
            // then there is nothing to bind.
            if (q.params().find(QLatin1String(sealedcases::kParam)))
                sealedcases::Bind(q, sealedcases::UserSees());
        });
    // Has to be called from this class, since the base constructor cannot reach an override, and
    // after the controls exist, since each filter takes a pointer to its control.
    InitializeFilters(FilterList());
    pcSearch->setCurrentWidget(tsNameSearch);
    // The search starts with the Name group alone; the controls are then brought into line with
    // the filters.
    FilterList()->SetGroupsEnabledToDefault({0});
    FilterList()->UpdateAllControls();
    SetCheckedSilently(ckIncludeAKAs, false);
}

TfraTvxSearch::~TfraTvxSearch() {
    // Done while filters and controls both still exist: the base class frees the filter list next,
    // and Qt deletes the child widgets after that.
    DetachControls();
}

// Creates the filters, each tied to its controls. Group numbers are page indexes: 0 Name, 1 ID
// Numbers, 2 Demographics, 3 Location, 4 Booking, 5 Status. The subquery filters carry a filter
// list of their own, whose conditions belong to the inner statement and not to the main one.
void TfraTvxSearch::InitializeFilters(TFilterList *L) {
    // Text filter on one field. The exact flag asks for a full match, and the lookup flag is
    // passed for combos, whose key differs from the text on show or comes from a list.
    auto str = [](TBaseFilterList *list, const QString &field, const QString &title, QWidget *edit, int group,
                  bool exact = false, bool lookup = false) {
        auto *f = list->Add(new TStringFilter(field, QString()));
        f->SetFieldTitle(title);
        f->GroupIndex = group;
        f->ExactMatch = exact;
        f->UseLookupValue = lookup;
        f->SetCustomEdit(edit);
        return f;
    };
    // Filter on a field by an inner SELECT. &Where in the SQL marks the place for the conditions
    // of the nested filters, so each statement passed in must contain it.
    auto sub = [](TBaseFilterList *list, const QString &field, int group, const QString &sql) {
        auto *f = list->Add(new TSubQueryFilter(field));
        f->GroupIndex = group;
        f->SubQueryFilterList()->SQL = QStringList{sql};
        return f;
    };
    // One filter serves both pickers, the first for the start and the second for the end of the
    // range.
    auto dates = [](TBaseFilterList *list, const QString &field, const QString &title, ui::DateTimeEdit *from,
                    ui::DateTimeEdit *to, int group) {
        auto *f = list->Add(new TDateRangeFilter(field, TDateRange{}));
        f->SetFieldTitle(title);
        f->GroupIndex = group;
        f->SetDatePickers(from, to);
        return f;
    };
    auto times = [](TBaseFilterList *list, const QString &field, const QString &title, ui::DateTimeEdit *from,
                    ui::DateTimeEdit *to, int group) {
        auto *f = list->Add(new TTimeRangeFilter(field, TTimeRange{}));
        f->SetFieldTitle(title);
        f->GroupIndex = group;
        f->SetTimePickers(from, to);
        return f;
    };
    // The value is fixed and the box decides whether the condition takes part. An unticked Work
    // Release box therefore does not exclude anyone; it just adds no condition.
    auto flag = [](TBaseFilterList *list, const QString &field, bool value, const QString &title,
                   QCheckBox *box) {
        auto *f = list->Add(new TBooleanFilter(field, value));
        f->SetFieldTitle(title);
        f->GroupIndex = 5;
        f->DefaultEnabled = false;
        f->SetEnabledCheckBox(box);
        return f;
    };
    // An alias or nickname filter: only while "Include AKAs" is checked.
    auto akaFilter = [&](TBaseFilterList *list, const QString &field, const QString &title, QLineEdit *edit,
                         bool setsControl) {
        auto *f = list->Add(new TStringFilter(field, QString()));
        f->SetFieldTitle(title);
        f->ExactMatch = false;
        // False for the alias names, because they share their edits with the main name filters,
        // which set those up. The nickname passes true, as no other filter uses its edit.
        f->CanSetControlProperties = setsControl;
        f->DefaultEnabled = false;
        f->SetEnabled(false);
        f->SetCustomEdit(edit);
        f->SetEnabledCheckBox(ckIncludeAKAs);
        // The same Soundex box drives these filters and the main name filters, so names and
        // aliases are compared in the same way.
        f->SetSoundexCheckBox(ckSoundex);
        return f;
    };

    LNameFilter = str(L, QStringLiteral("LName"), QStringLiteral("Last Name"), edtLastName, 0);
    LNameFilter->SetSoundexCheckBox(ckSoundex);
    FNameFilter = str(L, QStringLiteral("FName"), QStringLiteral("First Name"), edtFirstName, 0);
    FNameFilter->SetSoundexCheckBox(ckSoundex);
    MNameFilter = str(L, QStringLiteral("MName"), QStringLiteral("Middle Name"), edtMiddleName, 0);
    MNameFilter->SetSoundexCheckBox(ckSoundex);

    AliasSubQueryFilter =
        sub(L, QStringLiteral("/*MNI_AKA*/KORVID"), 0,
            QStringLiteral("SELECT KORVID FROM MNI.DBO.MNI_AKA (READUNCOMMITTED) WHERE &Where"));
    // Joined with OR, so that a booking is found by its own name or by an alias. With AND, ticking
    // Include AKAs would narrow the search instead of widening it.
    AliasSubQueryFilter->Conjunction = fcOr;
    AliasSubQueryFilter->SetEnabledCheckBox(ckIncludeAKAs);
    AliasSubQueryFilter->DefaultEnabled = false;
    // The three alias names share one inner statement, so they are tested against the same alias
    // row: a first name from one alias does not combine with a last name from another.
    TBaseFilterList *aka = AliasSubQueryFilter->SubQueryFilterList();
    AliasLNameFilter = akaFilter(aka, QStringLiteral("/*MNI_AKA*/LName"), QStringLiteral("Last Name Alias"),
                                 edtLastName, false);
    AliasFNameFilter = akaFilter(aka, QStringLiteral("/*MNI_AKA*/FName"), QStringLiteral("First Name Alias"),
                                 edtFirstName, false);
    AliasMNameFilter = akaFilter(aka, QStringLiteral("/*MNI_AKA*/MName"), QStringLiteral("Middle Name Alias"),
                                 edtMiddleName, false);
    AliasSubQueryFilter->SetEnabled(false);

    NicknameSubQueryFilter =
        sub(L, QStringLiteral("/*MNI_SNAM*/KORVID"), 0,
            QStringLiteral("SELECT KORVID FROM MNI.DBO.MNI_SNAM (READUNCOMMITTED) WHERE &Where"));
    // OR again, for the same reason as with the aliases.
    NicknameSubQueryFilter->Conjunction = fcOr;
    NicknameSubQueryFilter->SetEnabledCheckBox(ckIncludeAKAs);
    NicknameSubQueryFilter->DefaultEnabled = false;
    NicknameFilter = akaFilter(NicknameSubQueryFilter->SubQueryFilterList(), QStringLiteral("STREETNAME"),
                               QStringLiteral("Nickname"), edtNickname, true);
    NicknameSubQueryFilter->SetEnabled(false);

    BookNoFilter = str(L, QStringLiteral("BookNo"), QStringLiteral("Tarvex Number"), edtTarvexNo, 1);
    MniNoFilter = str(L, QStringLiteral("/*TARVEX*/KORVID"), QStringLiteral("MNI Number"), edtMNINo, 1);
    // Tied to the hidden edit, which edtSSNChange keeps free of trailing mask characters.
    SSNFilter = str(L, QStringLiteral("SSN"), QStringLiteral("Social Security Number"), edtSSNInvisible, 1);
    OCAFilter = str(L, QStringLiteral("OCA_ID"), QStringLiteral("OCA/Agency ID"), edtOCANo, 1);
    ICENoFilter = str(L, QStringLiteral("INSNUMBER"), QStringLiteral("ICE Number"), edtICENo, 1);

    DOBFilter = dates(L, QStringLiteral("DOB"), QStringLiteral("Date of Birth"), dtpDOBFrom, dtpDOBTo, 2);
    SexFilter = str(L, QStringLiteral("Sex"), QStringLiteral("Sex"), wdlcSex, 2, false, true);
    RaceFilter = str(L, QStringLiteral("Race"), QStringLiteral("Race"), wdlcRace, 2, false, true);

    CellNoFilter = str(L, QStringLiteral("CellNo"), QStringLiteral("Cell Number"), edtCellNo, 3);
    // Dorm and pod sit in one inner statement, so both conditions must hold for the same cell.
    DormPodSubQueryFilter = sub(L, QStringLiteral("CellKey"), 3,
                                QStringLiteral("SELECT CellKey FROM CfgCell (READUNCOMMITTED) WHERE &Where"));
    DormFilter = str(DormPodSubQueryFilter->SubQueryFilterList(), QStringLiteral("DormCode"),
                     QStringLiteral("Dorm Code"), wdlcDorm, 3, true, true);
    PodFilter = str(DormPodSubQueryFilter->SubQueryFilterList(), QStringLiteral("Pod"), QStringLiteral("Pod"),
                    wdlcPod, 3, true, true);
    // CheckInTime is null limits this to people who have not come back. Reason and date are nested
    // together and so describe the same check-out.
    CheckedOutLocationSubqueryFilter =
        sub(L, QStringLiteral("sBookNo"), 3,
            QStringLiteral(
                "SELECT BookNo FROM CheckOutIn co (READUNCOMMITTED) WHERE (CheckInTime is null) and &Where"));
    TBaseFilterList *co = CheckedOutLocationSubqueryFilter->SubQueryFilterList();
    CheckedOutLocationFilter = str(co, QStringLiteral("[CheckOutReasonCode]"),
                                   QStringLiteral("Checked Out Location"), wdlcCheckOutReason, 3, true, true);
    CheckedOutDateFilter = dates(co, QStringLiteral("CheckOutTime"), QStringLiteral("Checked Out Date"),
                                 dtpCheckedOutDateStart, dtpCheckedOutDateEnd, 3);

    BookDateFilter = dates(L, QStringLiteral("BookDate"), QStringLiteral("Booking Date"), dtpBookFromDate,
                           dtpBookToDate, 4);
    BookTimeFilter = times(L, QStringLiteral("BookTime"), QStringLiteral("Booking Time"), dtpBookFromTime,
                           dtpBookToTime, 4);
    ReleaseDateFilter = dates(L, QStringLiteral("RelDate"), QStringLiteral("Release Date"),
                              dtpReleaseFromDate, dtpReleaseToDate, 4);
    ReleaseTimeFilter = times(L, QStringLiteral("RelTime"), QStringLiteral("Release Time"),
                              dtpReleaseFromTime, dtpReleaseToTime, 4);
    JurisFilter =
        str(L, QStringLiteral("JurisdictionCode"), QStringLiteral("Jurisdiction"), wdlcJuris, 4, true, true);

    // The field is an SQL expression: the server function is evaluated for each booking, with the
    // server's own clock.
    MedScreenDue = flag(L, QStringLiteral("jail.dbo.fnkvx_MedScreeningDue (bookno, GETDATE())"), true,
                        QStringLiteral("Medical Screening Due"), ckMedScreeningDue);
    ReClassDue = flag(L, QStringLiteral("jail.dbo.fnkvx_ReClassificationDue (bookno, GETDATE())"), true,
                      QStringLiteral("Reclassification Due"), ckReclassificationDue);
    WorkRelease = flag(L, QStringLiteral("WorkRelease"), true, QStringLiteral("Work Release"), ckWorkRelease);
    ICE = flag(L, QStringLiteral("INS"), true, QStringLiteral("ICE"), ckICE);
    // Checked In and Checked Out test one column for opposite values; the differing SQL comments
    // keep their field names apart. Both together would match no booking, which is why the click
    // handlers allow just one.
    CheckedIn =
        flag(L, QStringLiteral("/*Checked In*/CheckedIn"), true, QStringLiteral("Checked In"), ckCheckedIn);
    CheckedOut = flag(L, QStringLiteral("/*Checked out*/CheckedIn"), false, QStringLiteral("Checked Out"),
                      ckCheckedOut);
    DOC = flag(L, QStringLiteral("DOC"), true, QStringLiteral("DOC"), ckDoc);
    VisitorWaiting = flag(L, QStringLiteral("jail.dbo.fnkvx_VisitorOnWaitingList (bookno)"), true,
                          QStringLiteral("Visitor On Waiting List"), ckVisitorWaiting);
    FingerprintCaseReady = flag(L, QStringLiteral("jail.dbo.fnkvx_FingerPrintCasesReady (bookno)"), true,
                                QStringLiteral("Fingerprint Cases Not Submitted"), ckFingerprintsDue);
    // DefaultEnabled covers a later return to the defaults; this switches the filters off for the
    // start.
    for (TFilter *f :
         {static_cast<TFilter *>(MedScreenDue), static_cast<TFilter *>(ReClassDue),
          static_cast<TFilter *>(WorkRelease), static_cast<TFilter *>(ICE), static_cast<TFilter *>(CheckedIn),
          static_cast<TFilter *>(CheckedOut), static_cast<TFilter *>(DOC),
          static_cast<TFilter *>(VisitorWaiting), static_cast<TFilter *>(FingerprintCaseReady)})
        f->SetEnabled(false);
    // Their boxes are greyed out (see the constructor): not even a saved search switches them on.
    for (TBooleanFilter *f : {ReClassDue, VisitorWaiting, FingerprintCaseReady})
        f->Available = false;

    // In group 0, it follows the Booking page through its one sub-filter.
    // A sealed case's court number finds its booking only for a user who may see sealed cases:
    // the condition is part of the statement, whichever way the search is run (typed, saved, on a
    // page change or a refresh), and the right is bound each time it runs.
    CourtCaseNumberSubQueryFilter =
        sub(L, QStringLiteral("caseBookNo"), 0,
            QStringLiteral("SELECT CC.BookNo FROM TvxCase CC (READUNCOMMITTED) WHERE ") +
                sealedcases::CaseVisible(QStringLiteral("CC")) + QStringLiteral(" AND &Where"));
    CourtCaseNumberFilter =
        str(CourtCaseNumberSubQueryFilter->SubQueryFilterList(), QStringLiteral("CourtCaseNum"),
            QStringLiteral("Court Case Number"), txtCourtCaseNumber, 4);
    // Brings the controls into line with the filters just created.
    L->UpdateAllControls();
}

// Call it after FacilityID has changed. It reloads the dorms alone; OpenPodList picks up the new
// facility when it next runs.
void TfraTvxSearch::UpdateFACIChange() {
    qryDorms->close();
    qryDorms->setParam(QStringLiteral("FACILITYID"), FacilityID);
    if (qryDorms->connection()) qryDorms->open();
}

void TfraTvxSearch::wdlcDormChange() {
    // The pods are reloaded before the controls are read, so that the filters see the combos after
    // the change.
    OpenPodList(wdlcDorm->keyValue());
    EditExit();
}

// Keeps the pod list when it is open and a dorm is chosen. In all other cases, the first drop-down
// included, it opens the empty one.
void TfraTvxSearch::wdlcPodBeforeDropDown() {
    // After a cleared search the pods of the last dorm would still be offered.
    if (!(qryPods->isActive() && chosen(wdlcDorm->keyValue()))) OpenPodList({});
}

// Switches qryPods between two statements: the pods of one dorm in this facility, or one without
// rows when no dorm is chosen.
void TfraTvxSearch::OpenPodList(const QVariant &dorm) {
    qryPods->close();
    if (chosen(dorm)) {
        qryPods->setSql(
            QStringLiteral("SELECT DISTINCT (Pod)  FROM CFGCELL (READUNCOMMITTED) WHERE FACILITYID = "
                           ":FACILITYID AND DORMCODE = :DORMCODE ORDER BY POD"));
        // The parameters are set after setSql, because they belong to the new statement; the empty
        // one has none.
        qryPods->setParam(QStringLiteral("FACILITYID"), FacilityID);
        qryPods->setParam(QStringLiteral("DORMCODE"), dorm);
    } else {
        qryPods->setSql(QStringLiteral("SELECT *  FROM CFGCELL (READUNCOMMITTED) WHERE 1 = 2 "));
    }
    if (qryPods->connection()) qryPods->open();
}

// Runs when a number edit is entered. An empty edit gets everything up to the sequence, so the
// officer types the last part alone: prefix A, agency XYZ, year 2024 and type T give AXYZ24T. With
// Disable Formatting ticked the edit is left alone.
void TfraTvxSearch::PrepareReportNumberEdit(QLineEdit *edit, const QString &numberType) {
    if (ckDisableIDNoFormatting->isChecked()) return;
    if (edit->text().isEmpty())
        edit->setText(ReportNumberPrefix + GetAgencyInfo(QStringLiteral("ABBREV")).trimmed() +
                      QDate::currentDate().toString(QStringLiteral("yy")) + numberType);
    // The position counts from 1 and setSelection from 0: for position 8, six characters from
    // index 7 are selected and the next key replaces them. With no sequence found, the cursor goes
    // to the end.
    const int pos = GetCaseNumberSequencePos(edit->text());
    if (pos > 0)
        edit->setSelection(pos - 1, 6);
    else
        edit->setCursorPosition(int(edit->text().size()));
}

// The counterpart of PrepareReportNumberEdit, run when the edit is left: it completes the number,
// or takes away a prefix to which nothing was added.
void TfraTvxSearch::NormalizeReportNumberEdit(QLineEdit *edit) {
    if (ckDisableIDNoFormatting->isChecked() || edit->text().isEmpty()) return;
    const QString n = NormalizeCaseNumber(edit->text());
    // An untouched prefix normalises to the sequence 000000 and goes; a sequence with letters
    // (A00123) does not read as a number and stays.
    bool isNumber = false;
    const qint64 sequence = GetCaseNumberSequence(n).toLongLong(&isNumber);
    // A sequence of 000123 reads as 123 and the number stays. The text must be final before
    // EditExit, which hands it to the filters.
    edit->setText(isNumber && sequence == 0 ? QString() : n);
    EditExit();
}

// Offers the facility with four stars for the cell and selects the stars: facility 01 gives 01****
// with the selection from index 2, so typing replaces the stars and keeps the facility.
void TfraTvxSearch::edtCellNoEnter() {
    if (ckDisableCellNoFormatting->isChecked() || !edtCellNo->text().isEmpty()) return;
    edtCellNo->setText(FacilityID.trimmed() + "****");
    edtCellNo->setSelection(int(FacilityID.trimmed().size()), 4);
}

void TfraTvxSearch::edtCellNoExit() {
    if (ckDisableCellNoFormatting->isChecked()) return;
    // The offered text was not changed, so it is removed; otherwise just passing through the field
    // would add a cell condition.
    if (edtCellNo->text() == FacilityID.trimmed() + "****") edtCellNo->clear();
    EditExit();
}

// Copies the visible SSN up to its last digit: 123-45- becomes 123-45. Without any digit last
// stays -1, left(0) is empty and the filter gets no value.
void TfraTvxSearch::edtSSNChange() {
    const QString t = edtSSN->text();
    int last = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t[i].isDigit()) last = i;
    // Signals between the two edits are delivered at once, so the flag covers the whole copy.
    // Without it the shortened text would be written back into the edit while the officer is
    // typing.
    FCopyingSSN = true;
    edtSSNInvisible->setText(t.left(last + 1));
    FCopyingSSN = false;
}

// Handles changes that do not come from typing, such as a filter putting its value into the hidden
// edit, and shows them in the visible one.
void TfraTvxSearch::edtSSNInvisibleChange() {
    if (!FCopyingSSN) edtSSN->setText(edtSSNInvisible->text());
}

// The box clicked last wins: the opposite one is unticked before the filters read both, so they do
// not see the two ticked together.
void TfraTvxSearch::ckCheckedInClick() {
    if (ckCheckedIn->isChecked() && ckCheckedOut->isChecked()) SetCheckedSilently(ckCheckedOut, false);
    FilterList()->UpdateAllFromControls();
}

void TfraTvxSearch::ckCheckedOutClick() {
    if (ckCheckedOut->isChecked() && ckCheckedIn->isChecked()) SetCheckedSilently(ckCheckedIn, false);
    FilterList()->UpdateAllFromControls();
}

// Handles entering, leaving and the deleting keys for the controls it is installed on. Focus
// events are passed on afterwards, because the controls need them too.
bool TfraTvxSearch::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == edtTarvexNo)
            edtTarvexNoEnter();
        else if (watched == edtMNINo)
            edtMNINoEnter();
        else if (watched == edtCellNo)
            edtCellNoEnter();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == edtTarvexNo || watched == edtMNINo)
            ReportNumberEditExit(static_cast<QLineEdit *>(watched));
        else if (watched == edtCellNo)
            edtCellNoExit();
    } else if (event->type() == QEvent::KeyPress) {
        // Backspace or Delete empties a lookup combo, so that its value no longer counts.
        const int k = static_cast<QKeyEvent *>(event)->key();
        // Null for anything but a lookup combo, so Backspace and Delete work as usual in the text
        // edits.
        auto *combo = qobject_cast<ui::LookupCombo *>(watched);
        if (combo && (k == Qt::Key_Backspace || k == Qt::Key_Delete)) {
            combo->clearChoice();
            // An emptied dorm must also empty the pod list; wdlcDormChange does that and reads the
            // controls as well.
            if (combo == wdlcDorm)
                wdlcDormChange();
            else
                EditExit();
            // The key ends here, so the combo does not act on it again.
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
            // Done on release, when the picker has already handled the key press. Just the end of
            // the range being edited is reset: clearing the start time leaves the end time in
            // place.
            if (watched == dtpBookFromTime)
                BookTimeFilter->ResetFromValue();
            else if (watched == dtpBookToTime)
                BookTimeFilter->ResetToValue();
            else if (watched == dtpReleaseFromTime)
                ReleaseTimeFilter->ResetFromValue();
            else if (watched == dtpReleaseToTime)
                ReleaseTimeFilter->ResetToValue();
        }
    }
    // The base class has its own work on these events, such as starting the search on Enter, so
    // whatever was not consumed above must reach it.
    return TfraRMSSearch::eventFilter(watched, event);
}
