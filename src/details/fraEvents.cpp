/*
 * Builds the editor for one jail event, with Record, Use of force and Comments pages, and carries
 * out its buttons. The editors are bound to the current row of the shared dtmTarvex->qryEvent and
 * the persons grid shows qryEvnPer, so the handlers mainly post, cancel or reopen those two
 * datasets. Access opens in steps: the constructor leaves the groups closed,
 * InitializeEventRecordSecurity enables buttons by right, and SetEventEdit opens the groups and
 * puts the event into edit mode. UpdateActions then works out the changing button states from the
 * dataset and the open tab. Printing, incident reports and disciplinary forms are reached through
 * function hooks that may be empty, and RegisterEventFrame ties the frame to the detail host.
 */
#include "fraEvents.h"
#include "booking/EventRecords.h"
#include "booking/dtmTarvex.h"
#include "booking/utImportSentencingDLLUnit.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/dtmAccess.h"
#include "frmEVNPerStatement.h"
#include "frmEvnPersonsSelection.h"
#include "frmTicketSelection.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "recordview/RecordViewRights.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/frmDetails.h"
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The set is built on first use, so SetEventPrintouts can be called during another module's static
// initialisation and still find it constructed.
TEventPrintouts &eventPrintouts() {
    static TEventPrintouts p;
    return p;
}

// The values are the tab indexes, given by the order of the addTab calls on pgEvents in the
// constructor. Moving a tab without changing these would make SetEventEdit, UpdateActions and
// SpellCheck act on the wrong page.
enum Page { pgRecord = 0, pgUseOfForce = 1, pgComments = 2 };

// One tab of the Use of force page: `page` is the tab's caption and `field` the column of the
// event row its memo is bound to.
struct EventQuestion {
    const char *page, *field;
};
// The position counts, not just the text: index i is the tab index and the index into memQuestion,
// and the constructor adds extra editors at 3 and 4. Index 3, for example, is question (4), the
// one with two memos.
const EventQuestion kEventQuestions[7] = {{"(1) Injuries suffered by staff", "STAFFINJURIES"},
                                {"(2)  Injuries sustained by the inmate during the incident", "INMATEINJURIES"},
                                {"(3) Injuries noted on inmate prior to use of force", "PRIORINMATEINJURIES"},
                                {"(4) Medical treatment offered to inmate", "MEDICALTREATMENTOFFERED"},
                                {"(5) List medical personnel administering medical treatment", "TREATMENTPERSONAL"},
                                {"(6) Narrative justification for the use of force", "USEOFFORCEJUSTIF"},
                                {"(7) Oral interview with inmate involved", "INMATEINTERVIEW"}};

// Reads whatever row of the event query is current. Callers that test for an empty value trim the
// result themselves, so that a column holding only blanks counts as empty.
QString eventText(const char *field) {
    return CurrentRowText(dtmTarvex->qryEvent, field);
}

// The persons grid's "Incident" column: on the incident report, copied, or neither.
QString eventPersonMark(const db::Field &field, int row) {
    // The grid paints any row while the dataset's cursor stands on another, so the flags are read
    // by row number through valueAt and not from the current row. A column the query lacks gives
    // an invalid value.
    db::DataSet *d = field.dataSet();
    auto at = [d, row](const char *name) {
        const db::Field *f = d->findField(QLatin1String(name));
        return f ? d->valueAt(row, f->index()) : QVariant();
    };
    // The order decides for a person with both flags set: the incident report wins, and "Event" is
    // given only to a person who is not on it.
    if (ui::gridFlag(at("INCDNT_GENERATED"))) return QStringLiteral("Incident");
    if (ui::gridFlag(at("EVNT_GENERATED"))) return QStringLiteral("Event");
    return QString();
}

// The persons grid's pictures: a red report sheet for the incident report, a blue linked sheet
// for a copy on another booking.
QPixmap eventPersonPicture(bool incident) {
    // The pictures are drawn once, on the first call. Being local statics they are made after the
    // application object exists, which QPixmap requires. Index 0 is the copied event and index 1
    // the incident report, matching the choice in the return line.
    static const QPixmap pictures[2] = {[] {
                                            QPixmap p(12, 12);
                                            p.fill(Qt::transparent);
                                            QPainter g(&p);
                                            g.setPen(QColor(20, 60, 140));
                                            g.setBrush(QColor(200, 220, 250));
                                            // An outline covers one pixel more than the given
                                            // width and height, so this sheet takes x 2 to 9 and y
                                            // 1 to 10 and stays inside the 12 by 12 picture.
                                            g.drawRect(2, 1, 7, 9);
                                            g.drawLine(4, 4, 7, 4);
                                            g.drawLine(4, 7, 7, 7);
                                            return p;
                                        }(),
                                        [] {
                                            QPixmap p(12, 12);
                                            p.fill(Qt::transparent);
                                            QPainter g(&p);
                                            g.setPen(QColor(150, 20, 20));
                                            g.setBrush(QColor(250, 200, 200));
                                            g.drawRect(2, 1, 7, 9);
                                            // The short stroke and the point below it make an
                                            // exclamation mark on the sheet, so the two pictures
                                            // differ in shape as well as in colour.
                                            g.drawLine(5, 3, 5, 6);
                                            g.drawPoint(5, 8);
                                            return p;
                                        }()};
    return pictures[incident ? 1 : 0];
}

} // namespace

// Replaces the whole set, so a caller changing one printout has to pass the others along too. A
// frame that is already open shows the change on its Print button at its next UpdateActions.
void SetEventPrintouts(TEventPrintouts p) {
    eventPrintouts() = std::move(p);
}

// The reference is to the one shared set, so a caller that keeps it sees what a later
// SetEventPrintouts puts there.
const TEventPrintouts &EventPrintouts() {
    return eventPrintouts();
}

// Needs dtmTarvex with its event and person queries in place, since the editors are bound to them
// at once and the event's location is read here. The frame is not ready for use when this returns:
// the creator still has to call CaptionWarningsButton and InitializeEventRecordSecurity, as
// RegisterEventFrame does.
TfraEvents::TfraEvents(QWidget *owner) : QFrame(owner) {
    setObjectName(QStringLiteral("fraEvents"));
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *ev = t->qryEvent;
    auto *outer = new QHBoxLayout(this);
    pgEvents = new QTabWidget(this);
    pgEvents->setObjectName(QStringLiteral("pgEvents"));
    outer->addWidget(pgEvents, 1);

    // --- Record page -------------------------------------------------------------------------
    auto *record = new QWidget;
    record->setObjectName(QStringLiteral("tsRecord"));
    auto *rl = new QVBoxLayout(record);
    gbInfo = new QGroupBox(QStringLiteral("Info"), record);
    gbInfo->setObjectName(QStringLiteral("gbInfo"));
    auto *g = new QGridLayout(gbInfo);
    // Everything made by this and the next helpers is a child of gbInfo, so enabling or disabling
    // that one group switches all of them together.
    auto dateEdit = [this, ev](const char *name, ui::DateTimeEdit::Kind kind, const char *field) {
        auto *e = new ui::DateTimeEdit(kind, gbInfo);
        e->setObjectName(QLatin1String(name));
        ui::bindDateTime(e, ev, QLatin1String(field));
        return e;
    };
    auto label = [this](const char *text) { return new QLabel(QLatin1String(text), gbInfo); };
    dtpReportDate = dateEdit("dtpReportDate", ui::DateTimeEdit::Kind::Date, "REPORTDATE");
    dtpReportTime = dateEdit("dtpReportTime", ui::DateTimeEdit::Kind::Time, "REPORTTIME");
    // The report's date and time are shown from the event row but cannot be typed over, even after
    // "Edit Record" opens the group.
    dtpReportDate->setReadOnly(true);
    dtpReportTime->setReadOnly(true);
    dtpOccurFromDate = dateEdit("dtpOccurFromDate", ui::DateTimeEdit::Kind::Date, "OCCURFROMD");
    dtpOccurFromTime = dateEdit("dtpOccurFromTime", ui::DateTimeEdit::Kind::Time, "OCCURFROMT");
    dtpOccurToDate = dateEdit("dtpOccurToDate", ui::DateTimeEdit::Kind::Date, "OCCURTOD");
    dtpOccurToTime = dateEdit("dtpOccurToTime", ui::DateTimeEdit::Kind::Time, "OCCURTOT");
    // The list is keyed by the officer's name and the name itself is what the event row stores.
    // The officer's number lives in a second column that the binding does not touch; officerChosen
    // fills it after a choice.
    auto officer = [this, ev](const char *name, const char *field) {
        auto *c = new ui::LookupCombo(gbInfo);
        c->setObjectName(QLatin1String(name));
        // Without the employee table the combo is left with no list, a case officerChosen allows
        // for by testing the list source.
        if (dtmMastCfg) c->setListSource(dtmMastCfg->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
        c->setListColumns({{QStringLiteral("NAME"), QStringLiteral("Name"), 26},
                           {QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 10}});
        ui::bindLookupCombo(c, ev, QLatin1String(field));
        return c;
    };
    // These show columns that the user does not type into: the officer numbers, which
    // officerChosen sets, and the old location text, which locationChosen clears.
    auto readOnlyEdit = [this, ev](const char *name, const char *field) {
        auto *e = new QLineEdit(gbInfo);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        ui::bindLineEdit(e, ev, QLatin1String(field));
        return e;
    };
    cbRepOffName = officer("cbRepOffName", "REPOFFNAME");
    edtRepOffNo = readOnlyEdit("edtRepOffNo", "REPOFFNO");
    cbSupOffName = officer("cbSupOffName", "SUPOFFNAME");
    edtSupOffNo = readOnlyEdit("edtSupOffNo", "SUPOFFNO");
    cbLocation = new ui::LookupCombo(gbInfo);
    cbLocation->setObjectName(QStringLiteral("cbLocation"));
    // The query belongs to the frame, so it lives as long as the combo that lists from it and goes
    // away with the window.
    auto *locations = new TKvxMSQuery(this, t->dbJAIL);
    locations->setObjectName(QStringLiteral("qryEventLocations"));
    locations->setSql(QLatin1String(kCfgLocationsSql));
    // The event's own location key is handed to the list query once, while the frame is being
    // built. The event row must therefore be current by now, and the list is not read again for
    // another event.
    locations->setParam(QStringLiteral("KEEP"), eventText("FK_CFGMOVE"));
    locations->readOnly = true;
    locations->open();
    // Unlike the officer lists, this one stores a key and shows a text: UNIQUEKEY goes into
    // FK_CFGMOVE while the user sees DESCRIPT.
    cbLocation->setListSource(locations, QStringLiteral("UNIQUEKEY"), QStringLiteral("DESCRIPT"));
    ui::bindLookupCombo(cbLocation, ev, QStringLiteral("FK_CFGMOVE"));
    edtOldLocation = readOnlyEdit("edtOldLocation", "LOCATION");
    // Takes the parent as an argument because the boxes are spread over the Info group, the
    // treatment group and the page of question 5.
    auto check = [ev](QWidget *parent, const char *name, const char *caption, const char *field) {
        auto *b = new QCheckBox(QLatin1String(caption), parent);
        b->setObjectName(QLatin1String(name));
        ui::bindCheckBox(b, ev, QLatin1String(field));
        return b;
    };
    chkIncident = check(gbInfo, "chkIncident", "Incident", "INCIDENT");
    chkDiscipline = check(gbInfo, "chkDiscipline", "Discipline", "DISCIPLINE");
    chkUseOfForce = check(gbInfo, "chkUseOfForce", "Use of Force Involved", "USEOFFORCE");
    btnAdjustGain = new QPushButton(QStringLiteral("Adjust Gain Or Loss Days"), gbInfo);
    btnAdjustGain->setObjectName(QStringLiteral("btnAdjustGain"));
    int row = 0;
    // Lays out two caption and editor pairs in grid columns 0 to 3 and moves on to the next row.
    // It shares `row` with the lines after it, so the order of calls is the order on the screen.
    auto pairRow = [&](const char *a, QWidget *wa, const char *b, QWidget *wb) {
        g->addWidget(label(a), row, 0);
        g->addWidget(wa, row, 1);
        g->addWidget(label(b), row, 2);
        g->addWidget(wb, row, 3);
        ++row;
    };
    pairRow("Report Date", dtpReportDate, "Report Time", dtpReportTime);
    pairRow("Occur From Date", dtpOccurFromDate, "Occur From Time", dtpOccurFromTime);
    pairRow("Occur To Date", dtpOccurToDate, "Occur To Time", dtpOccurToTime);
    pairRow("Report Officer Name", cbRepOffName, "Report Officer No", edtRepOffNo);
    pairRow("Supervisor Name", cbSupOffName, "Supervisor No", edtSupOffNo);
    g->addWidget(label("Location of Incident "), row, 0);
    // Five pairs have taken rows 0 to 4, so this editor stands in row 5, the old location in row 6
    // and the check boxes in row 7. Both location editors span columns 1 to 3.
    g->addWidget(cbLocation, row++, 1, 1, 3);
    g->addWidget(label("Location of Incident (Backward Compatibility)"), row, 0);
    g->addWidget(edtOldLocation, row++, 1, 1, 3);
    auto *flags = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{chkIncident, chkDiscipline, chkUseOfForce})
        flags->addWidget(w);
    flags->addStretch();
    flags->addWidget(btnAdjustGain);
    g->addLayout(flags, row++, 0, 1, 4);
    // The editors take the width; the captions keep theirs.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    rl->addWidget(gbInfo);

    gbPersons = new QGroupBox(QStringLiteral("Persons Involved"), record);
    gbPersons->setObjectName(QStringLiteral("gbPersons"));
    auto *pl = new QVBoxLayout(gbPersons);
    // Column widths are given in characters and turned into pixels by the font's average width, so
    // they follow the font. With a width of 7 pixels the "Incident" column gets 8 * 7 = 56.
    const int ch = fontMetrics().averageCharWidth();
    fraPersons = new TfraTvxGenericGrid(gbPersons, "fraPersons", t->qryEvnPer,
                                        {{QStringLiteral("INCDNT_GENERATED"), QStringLiteral("Incident"), 8 * ch},
                                         {QStringLiteral("ST_DATE"), QStringLiteral("Entry Date"), 10 * ch},
                                         {QStringLiteral("ST_TIME"), QStringLiteral("Entry Time"), 9 * ch},
                                         {QStringLiteral("PERKORVID"), QStringLiteral("MNI No."), 12 * ch},
                                         {QStringLiteral("PERSONTYPE"), QStringLiteral("Type"), 5 * ch},
                                         {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15 * ch},
                                         {QStringLiteral("FNAME"), QStringLiteral("First Name"), 12 * ch},
                                         {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 12 * ch},
                                         {QStringLiteral("SSN"), QStringLiteral("SSN"), 11 * ch}});
    // A juvenile person reaches a user without the juvenile right only as "[JUVENILE]".
    fraPersons->MaskJuvenileRows();
    // Only the incident column has its text replaced, because its raw flag would tell the user
    // nothing and the "Event" mark comes from a different column. Every other column keeps its
    // ordinary text.
    fraPersons->Model()->setTextHook([](int r, const db::Field &field, const QVariant &v) -> QString {
        if (ui::sameField(field.name(), "INCDNT_GENERATED")) return eventPersonMark(field, r);
        return ui::fieldText(field, v);
    });
    // The column's picture: a person on the incident report, or one copied from another booking.
    fraPersons->Model()->setDecorationHook([](int r, const db::Field &field) -> QVariant {
        // An invalid QVariant means no picture, which is the answer for every other column and for
        // a person with neither mark.
        if (!ui::sameField(field.name(), "INCDNT_GENERATED")) return {};
        const QString mark = eventPersonMark(field, r);
        return mark.isEmpty() ? QVariant() : QVariant(eventPersonPicture(mark == QLatin1String("Incident")));
    });
    // The owning inmate's entry date is gray; the text tells the kind of person; a person with a
    // statement is in italics. The owner is read once per refresh of the persons.
    auto ownerPerson = std::make_shared<QString>();
    // The string is shared by two closures that outlive the constructor: this one rewrites it and
    // the colour rule reads it. That way the rule needs no query of its own for each cell it
    // paints.
    auto readOwner = [ownerPerson] {
        *ownerPerson = dtmTarvex->dbJAIL
                     ->scalar(QStringLiteral("SELECT KORVID FROM TVXEVENT WHERE UNIQUEKEY = :UNIQUEKEY"),
                              {{QStringLiteral("UNIQUEKEY"), dtmTarvex->xsEVNT_UNIQUEKEY}})
                     .toString()
                     .trimmed();
    };
    // The persons may already be open, and their `opened` signal would then not come until the
    // next reopen, so the owner is read once by hand before connecting to it.
    readOwner();
    connect(t->qryEvnPer, &db::DataSet::opened, this, readOwner);
    // The rule is asked for a cell at a time with its row's values. The letters I, O and V choose
    // the font colour for the whole row, and a person of another type keeps the default colours.
    fraPersons->SetRule([ownerPerson](const QString &column, const TRowValue &value, bool) {
        TRecCellColors c;
        const QString type = value(QStringLiteral("PERSONTYPE")).toString().trimmed();
        if (type == QLatin1String("I"))
            c.Font = ui::gridcolor::Red;
        else if (type == QLatin1String("O"))
            c.Font = ui::gridcolor::Green;
        else if (type == QLatin1String("V"))
            c.Font = ui::gridcolor::Navy;
        // Gray marks the entry date cell alone. The test for an empty owner is needed because a
        // person without a number would otherwise match an event whose owner was not found. Both
        // sides are trimmed, so padding in the column does not matter.
        if (ui::sameField(column, "ST_DATE") && type == QLatin1String("I") && !ownerPerson->isEmpty() &&
            value(QStringLiteral("PERKORVID")).toString().trimmed() == *ownerPerson)
            c.Brush = QColor(128, 128, 128);
        // A statement of nothing but blanks does not count as one, so clearing the text to spaces
        // takes the italics away.
        if (!value(QStringLiteral("STATEMENT")).toString().trimmed().isEmpty()) {
            c.StyleSet = true;
            c.Italic = true;
        }
        return c;
    });
    pl->addWidget(fraPersons, 1);
    auto *pb = new QHBoxLayout;
    auto button = [this](QWidget *parent, const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnAddPerson = button(gbPersons, "btnAddPerson", "&Add Person");
    btnDeletePerson = button(gbPersons, "btnDeletePerson", "&Delete");
    btnStatement = button(gbPersons, "btnStatement", "&Statement");
    for (QPushButton *b : {btnAddPerson, btnDeletePerson, btnStatement})
        pb->addWidget(b);
    pb->addStretch();
    auto *legend = new QLabel(QStringLiteral("Type of Person:"), gbPersons);
    legend->setObjectName(QStringLiteral("lblPersonLegend"));
    pb->addWidget(legend);
    // The legend's colours are written out here, apart from the rule that paints the grid. Gray,
    // for instance, is 128,128,128 in both places; changing a colour in the rule means changing it
    // here as well.
    const struct {
        const char *name, *text, *style;
    } legends[] = {{"lblLegendInmate", "Inmate", "color: rgb(255,0,0);"},
                   {"lblLegendOfficer", "Officer", "color: rgb(0,128,0);"},
                   {"lblLegendVisitor", "Visitor", "color: rgb(0,0,128);"},
                   {"lblLegendOriginal", "Original Inmate", "background: rgb(128,128,128); color: white;"}};
    for (const auto &l : legends) {
        auto *lb = new QLabel(QLatin1String(l.text), gbPersons);
        lb->setObjectName(QLatin1String(l.name));
        lb->setStyleSheet(QLatin1String(l.style));
        pb->addWidget(lb);
    }
    pl->addLayout(pb);
    rl->addWidget(gbPersons, 1);
    // The page was made without a parent; addTab hands it to the tab widget, which owns it from
    // then on. The same holds for the other pages.
    pgEvents->addTab(record, QStringLiteral("Record"));

    // --- Use of force page ---------------------------------------------------------------------
    auto *force = new QWidget;
    force->setObjectName(QStringLiteral("tsUseOfForce"));
    auto *fl = new QVBoxLayout(force);
    pgQuestions = new QTabWidget(force);
    pgQuestions->setObjectName(QStringLiteral("pgQuestions"));
    // Tab i holds question i + 1, and the names follow the question: i = 3 makes tsQuestion4 with
    // memQuestion4 in it, stored at memQuestion[3].
    for (int i = 0; i < 7; ++i) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tsQuestion%1").arg(i + 1));
        auto *ql = new QVBoxLayout(page);
        // Question 4 has extra editors on both sides of its memo: the places of treatment go above
        // it here, and the type of treatment goes below it further down. The layout shows them in
        // the order they are added.
        if (i == 3) {
            gbTreatmentPlace = new QGroupBox(QStringLiteral("Where was treatment received?"), page);
            gbTreatmentPlace->setObjectName(QStringLiteral("gbTreatmentPlace"));
            auto *tl = new QHBoxLayout(gbTreatmentPlace);
            chkEMS = check(gbTreatmentPlace, "chkEMS", "E.M.S", "EMS");
            chkHospitalER = check(gbTreatmentPlace, "chkHospitalER", "Hospital E.R.", "HOSPITAL_ER");
            chkMedicalClinic = check(gbTreatmentPlace, "chkMedicalClinic", "Medical Clinic", "MEDICALCLINIC");
            chkJailHospital = check(gbTreatmentPlace, "chkJailHospital", "Jail Hospital", "JAILHOSPITAL");
            for (QCheckBox *b : {chkEMS, chkHospitalER, chkMedicalClinic, chkJailHospital})
                tl->addWidget(b);
            ql->addWidget(gbTreatmentPlace);
        }
        ql->addWidget(new QLabel(QStringLiteral("Question (%1) Comments").arg(i + 1), page));
        // The array index equals the tab index, which lets SetFocusOnUseOfForcetab and SpellCheck
        // go from the open tab straight to its memo.
        memQuestion[i] = new QPlainTextEdit(page);
        memQuestion[i]->setObjectName(QStringLiteral("memQuestion%1").arg(i + 1));
        ui::bindMemo(memQuestion[i], ev, QLatin1String(kEventQuestions[i].field));
        ql->addWidget(memQuestion[i], 1);
        if (i == 3) {
            ql->addWidget(new QLabel(QStringLiteral("What type of treatment inmate received (X-ray, cast, etc.)"), page));
            memTreatmentType = new QPlainTextEdit(page);
            memTreatmentType->setObjectName(QStringLiteral("memTreatmentType"));
            ui::bindMemo(memTreatmentType, ev, QStringLiteral("MEDICALTREATMENTTYPE"));
            ql->addWidget(memTreatmentType, 1);
        }
        // Question 5 alone carries the check box about the picture, placed under its memo.
        if (i == 4) {
            chkInjuriesPicture =
                check(page, "chkInjuriesPicture", "Was a Picture Taken Prior To Medical Treatment", "INJURIESPICTURE");
            ql->addWidget(chkInjuriesPicture);
        }
        pgQuestions->addTab(page, QLatin1String(kEventQuestions[i].page));
    }
    fl->addWidget(pgQuestions);
    pgEvents->addTab(force, QStringLiteral("Use of force"));

    // --- Comments page -------------------------------------------------------------------------
    auto *comments = new QWidget;
    comments->setObjectName(QStringLiteral("tsComments"));
    auto *cl = new QVBoxLayout(comments);
    gbComments = new QGroupBox(QStringLiteral("Comments"), comments);
    gbComments->setObjectName(QStringLiteral("gbComments"));
    auto *gl = new QVBoxLayout(gbComments);
    memComments = new QPlainTextEdit(gbComments);
    memComments->setObjectName(QStringLiteral("memComments"));
    ui::bindMemo(memComments, ev, QStringLiteral("COMMENTS"));
    gl->addWidget(memComments);
    cl->addWidget(gbComments);
    pgEvents->addTab(comments, QStringLiteral("Comments"));

    // --- the buttons on the right --------------------------------------------------------------
    auto *bl = new QVBoxLayout;
    btnEditRecord = button(this, "btnEditRecord", "&Edit Record");
    btnSaveSoFar = button(this, "btnSaveSoFar", "&Save So Far");
    btnViewIncident = button(this, "btnViewIncident", "View Linked Incident Report");
    btnAddIncident = button(this, "btnAddIncident", "&Add Incident Report");
    // The zero stands only until CaptionWarningsButton puts the counted number of warnings into
    // the caption.
    btnWarnings = button(this, "btnWarnings", "[0] Infraction &Warnings");
    btnDisciplinary = button(this, "btnDisciplinary", "&Disciplinary Forms");
    btnSaveAndExit = button(this, "btnSaveAndExit", "Save And E&xit");
    btnPrintEvent = button(this, "btnPrintEvent", "&Print Event");
    btnSpellCheck = button(this, "btnSpellCheck", "Spell Chec&k");
    btnCancel = button(this, "btnCancel", "Cancel");
    for (QPushButton *b : {btnEditRecord, btnSaveSoFar, btnViewIncident, btnAddIncident, btnWarnings,
                           btnDisciplinary, btnSaveAndExit, btnPrintEvent, btnSpellCheck, btnCancel})
        bl->addWidget(b);
    bl->addStretch();
    outer->addLayout(bl);

    // Everything starts closed; the rights open it (InitializeEventRecordSecurity, SetEventEdit).
    for (QWidget *w : std::initializer_list<QWidget *>{gbInfo, gbPersons, gbComments, pgQuestions})
        w->setEnabled(false);
    // Cancel is left out on purpose of use: it must work for a user with no rights at all. Print,
    // Spell Check and the adjustment button are left out too, because UpdateActions at the end of
    // the constructor sets them.
    for (QPushButton *b : {btnEditRecord, btnSaveSoFar, btnViewIncident, btnAddIncident, btnWarnings,
                           btnDisciplinary, btnSaveAndExit, btnAddPerson, btnDeletePerson, btnStatement})
        b->setEnabled(false);
    // The persons grid stays readable and scrollable while its group waits for "&Edit Record".
    fraPersons->setEnabled(true);

    // The persons are read again after the event has gone into edit mode, and the audit row is
    // written last, so an edit or reopen that fails shows its message and leaves no "Edit
    // Incidents" row.
    connect(btnEditRecord, &QPushButton::clicked, this, [this] {
        try {
            SetEventEdit();
            ReopenKeepPosition(dtmTarvex->qryEvnPer);
            writeLog(QStringLiteral("TVXINCIDE"), QStringLiteral("Edit Incidents"), etUpdate);
        } catch (const std::exception &e) {
            fail(e, "btnEditRecordClick");
        }
        UpdateActions();
    });
    connect(btnSaveSoFar, &QPushButton::clicked, this, &TfraEvents::SaveSoFar);
    connect(btnSaveAndExit, &QPushButton::clicked, this, [this] {
        // The window closes only when SaveAndExit reports success, so a missing field or a failed
        // post keeps the user's entries on the screen. In a host that is not a dialog the cast
        // gives null and nothing is closed.
        if (SaveAndExit())
            if (auto *host = qobject_cast<QDialog *>(window())) host->accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &TfraEvents::CancelEvent);
    connect(btnAddPerson, &QPushButton::clicked, this, &TfraEvents::AddPerson);
    connect(btnDeletePerson, &QPushButton::clicked, this, &TfraEvents::DeletePerson);
    connect(btnStatement, &QPushButton::clicked, this, &TfraEvents::OpenStatement);
    connect(btnViewIncident, &QPushButton::clicked, this, &TfraEvents::ViewIncidentReport);
    connect(btnAddIncident, &QPushButton::clicked, this, &TfraEvents::AddIncidentReport);
    connect(btnDisciplinary, &QPushButton::clicked, this, &TfraEvents::DisciplinaryForms);
    connect(btnAdjustGain, &QPushButton::clicked, this, &TfraEvents::AdjustGainDays);
    connect(btnWarnings, &QPushButton::clicked, this, &TfraEvents::ViewWarnings);
    connect(btnPrintEvent, &QPushButton::clicked, this, &TfraEvents::PrintEvent);
    connect(btnSpellCheck, &QPushButton::clicked, this, &TfraEvents::SpellCheck);
    // A choice made in the combo changes the name column through the binding; this adds the
    // matching number, so that the pair in the event row stays together.
    connect(cbRepOffName, &ui::LookupCombo::choiceMade, this, [this] { officerChosen(cbRepOffName, "REPOFFNO"); });
    connect(cbSupOffName, &ui::LookupCombo::choiceMade, this, [this] { officerChosen(cbSupOffName, "SUPOFFNO"); });
    connect(cbLocation, &ui::LookupCombo::choiceMade, this, &TfraEvents::locationChosen);
    // Coming to the Use of force page starts at question 1, whichever question was open when the
    // user left it.
    connect(pgEvents, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == pgUseOfForce) pgQuestions->setCurrentIndex(0);
        UpdateActions();
    });
    connect(pgQuestions, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
    // The button states depend on the event dataset and not just on clicks here, so they are
    // worked out again when its row changes.
    connect(ev, &db::DataSet::rowChanged, this, [this] { UpdateActions(); });
    // A double click stands for the Statement button and obeys its state, so it cannot open a
    // statement while the button is disabled.
    fraPersons->OnDblClick = [this] {
        if (btnStatement->isEnabled()) OpenStatement();
    };
    // The filter goes on the inner grid because that is the widget with the keyboard focus, and so
    // the one that receives the Delete key.
    fraPersons->wwDBGrid1->installEventFilter(this);
    // Escape cancels the window except inside a memo, where it belongs to the text.
    for (QPlainTextEdit *m : memQuestion)
        m->installEventFilter(this);
    memTreatmentType->installEventFilter(this);
    memComments->installEventFilter(this);
    UpdateActions();
}

TfraEvents::~TfraEvents() = default;

// Returning true swallows the key. Delete on the persons grid goes through the button's click, so
// it follows the same rights and questions, and it is swallowed even when the button is disabled.
bool TfraEvents::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == fraPersons->wwDBGrid1 && k->key() == Qt::Key_Delete) {
            if (btnDeletePerson->isEnabled()) btnDeletePerson->click();
            return true;
        }
        // Left to pass, Escape would travel up to the surrounding dialog, whose default is to
        // reject, and one keystroke while writing a long text would close the window.
        if (k->key() == Qt::Key_Escape && qobject_cast<QPlainTextEdit *>(watched)) return true;
    }
    return QFrame::eventFilter(watched, event);
}

// All four conditions must hold: full access at both levels, an inmate who is not released, and no
// view mode. It speaks of the user's right only; whether the event is being edited at the moment
// is a question for the dataset.
bool TfraEvents::editRights() const {
    TdtmTarvex *t = dtmTarvex;
    return IsFull(t->xsTvxINSIDAccessLevel) && IsFull(t->xsTvxAccessLevel) && !t->xbIsRelease && !t->xbViewMode;
}

// The common end of the handlers' catch blocks. The arrow cursor comes back first, so the box does
// not appear under an hourglass, and the error is logged before the user is asked to read it.
// `procedure` is a fixed label that need not match the method: AddPerson, for one, reports
// "btnAddPersonClick".
void TfraEvents::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    LogError(QString(), messageOf(e));
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfraEvents.") + QLatin1String(procedure));
}

// The audit row takes its booking and person numbers from the current row of the jail table in
// use, not from the event or the persons grid. An action on an involved person therefore has to
// name that person in `key3`.
void TfraEvents::writeLog(const QString &table, const QString &action, int event, const QString &key3) {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *b = t->xsJailTableInUse;
    t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), key3, action, table,
                           TkvxTransEventType(event));
}

// True means the action is refused and the caller has to stop; the audit row and the message are
// already done by then. It looks at the current row of qryEvnPer, so call it before anything that
// could move to another person.
bool TfraEvents::juvenileRefused(const QString &action, int event) {
    // A person who came masked is neither read nor changed by this user.
    if (!juvenilepersons::RowMasked(*dtmTarvex->qryEvnPer)) return false;
    writeLog(QStringLiteral("TVXEVNPER"), NotDoneText(action, TransAttempt::Refused), event);
    ui::MessageBox::information(
        QStringLiteral("Only users with appropriate security rights can view juvenile records."));
    return true;
}

// Opens the buttons the constructor closed, according to the user's rights. The adjustment right
// is looked up first and kept in a field, because UpdateActions, called at the end here and often
// later, reads it from there. With no access module it stays an empty text.
void TfraEvents::InitializeEventRecordSecurity() {
    TdtmTarvex *t = dtmTarvex;
    sAddSentenceAdjustmentAccess =
        dtmAccess ? dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"), QStringLiteral("SENTENCING"),
                                              QStringLiteral("ADJUST_SENTENCE"))
                  : QString();
    // Whether the report can be viewed or added depends on what is stored, so the database is
    // asked before the two incident buttons are set.
    SetIncidentForThisEvent(IncidentReportLinked());
    const bool edit = editRights();
    // These buttons open with the right to edit, while the groups of editors stay closed until
    // SetEventEdit runs from "Edit Record".
    for (QPushButton *b : {btnEditRecord, btnSaveSoFar, btnSaveAndExit})
        b->setEnabled(edit);
    // Reading the warnings does not depend on the right to edit, so the button is also open in
    // view mode and for a released inmate.
    btnWarnings->setEnabled(true);
    btnDisciplinary->setEnabled(bool(EventDisciplinaryForms()));
    UpdateActions();
}

// Looks for reports that carry both this booking and this event's number, since the event number
// alone is not taken as enough. The ReadUncommitted hint lets the count go ahead without waiting
// for another user's locks, so it may include a report whose transaction is still open.
bool TfraEvents::IncidentReportLinked() const {
    TdtmTarvex *t = dtmTarvex;
    return t->dbJAIL
               ->scalar(QStringLiteral("Select COUNT(BOOKNO) from TVXINCIDE (ReadUncommitted) WHERE BOOKNO = :BOOKNO "
                                       "AND LINK_EVNTNO = :LINK_EVNTNO"),
                        {{QStringLiteral("BOOKNO"), t->xsTvxNO}, {QStringLiteral("LINK_EVNTNO"), eventText("EVENTNO")}})
               .toLongLong() > 0;
}

// Keeps the two incident buttons opposite: with a report only viewing can be enabled, without one
// only adding. Each also needs its hook, and adding needs the right to edit. With a report in
// place the disabled Add button's caption tells why.
void TfraEvents::SetIncidentForThisEvent(bool value) {
    FIncidentForThisEvent = value;
    const TEventIncidentLinks &links = EventIncidentLinks();
    btnViewIncident->setEnabled(value && bool(links.ViewIncidentFromOutside));
    btnAddIncident->setEnabled(!value && editRights() && bool(links.AddIncidentFromOutside));
    btnAddIncident->setText(value ? QStringLiteral("Incident Report Exist") : QStringLiteral("&Add Incident Report"));
}

void TfraEvents::SetEventEdit() {
    if (editRights()) {
        for (QWidget *w : std::initializer_list<QWidget *>{gbInfo, gbPersons, gbComments, pgQuestions})
            w->setEnabled(true);
        for (QPushButton *b : {btnAddPerson, btnDeletePerson, btnStatement})
            b->setEnabled(true);
        // The focus is set after the groups are enabled, because a disabled widget cannot take it.
        // It stays on the page the user is looking at instead of jumping to the first one.
        switch (pgEvents->currentIndex()) {
        case pgRecord:
            dtpOccurFromDate->setFocus();
            break;
        case pgUseOfForce:
            SetFocusOnUseOfForcetab();
            break;
        default:
            memComments->setFocus();
            break;
        }
    }
    db::DataSet *ev = dtmTarvex->qryEvent;
    // An event already in edit mode is left alone, so pressing "Edit Record" again does not
    // disturb what has been typed.
    if (!ev->isEditing()) ev->edit();
}

// currentIndex is -1 when no tab is chosen, so the index is checked before it goes into the seven
// memos.
void TfraEvents::SetFocusOnUseOfForcetab() {
    const int page = pgQuestions->currentIndex();
    if (page >= 0 && page < 7) memQuestion[page]->setFocus();
}

// An event needs a starting date, a reporting officer with both name and number, and a location.
// The first one missing, in that order, gets the cursor. With the date filled in and a name
// without a number, for example, it lands on the officer's combo. An error also returns false, so
// callers stop.
bool TfraEvents::EventHasMinimalInfo() {
    try {
        db::DataSet *ev = dtmTarvex->qryEvent;
        const db::Field *from = ev->fieldByName(QStringLiteral("OCCURFROMD"));
        // Either form of location will do: an older event with only the free text passes without a
        // configured location.
        const bool location = !eventText("FK_CFGMOVE").trimmed().isEmpty() || !eventText("LOCATION").trimmed().isEmpty();
        QWidget *missing = nullptr;
        if (from->isNull())
            missing = dtpOccurFromDate;
        else if (eventText("REPOFFNO").trimmed().isEmpty() || eventText("REPOFFNAME").trimmed().isEmpty())
            missing = cbRepOffName;
        else if (!location)
            missing = cbLocation;
        if (!missing) return true;
        ui::MessageBox::information(QStringLiteral("Not all info has been entered."));
        // The box names nothing: the cursor goes to the first field still wanted, opened for
        // editing as "Edit Record" opens it when the officer may edit.
        pgEvents->setCurrentIndex(pgRecord);
        // The page is switched first because the click runs SetEventEdit, which sets the focus by
        // the open page. That puts the cursor on the starting date, and the next line then moves
        // it to the field actually missing.
        if (!gbInfo->isEnabled() && btnEditRecord->isEnabled()) btnEditRecord->click();
        // A user who may not edit finds the field still disabled and gets just the message.
        if (missing->isEnabled()) missing->setFocus(Qt::OtherFocusReason);
        return false;
    } catch (const std::exception &e) {
        fail(e, "EventHasMinimalInfo");
        return false;
    }
}

// Counts the tickets of this booking and event afresh at each call; three of them give "[3]
// Infraction Warnings". Call it again after anything that can add or remove a ticket.
void TfraEvents::CaptionWarningsButton() {
    TdtmTarvex *t = dtmTarvex;
    btnWarnings->setText(QStringLiteral("[") + QString::number(t->GetAmountOfTickets(t->xsTvxNO, t->xsTvxEVNNO)) +
                         QStringLiteral("] Infraction Warnings"));
}

// Works out the three states that change while the window is open: spell check, adjustment and
// print. It reads everything anew, so it can be called after any action, in any order. The other
// buttons belong to InitializeEventRecordSecurity, SetIncidentForThisEvent and SetEventEdit.
void TfraEvents::UpdateActions() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *ev = t->qryEvent;
    const bool editing = ev->isEditing();
    const int page = pgEvents->currentIndex();
    // Spell checking can change the text, so it needs an event in edit mode, and a page that has
    // memos; the Record page has none.
    btnSpellCheck->setEnabled(editing && (page == pgUseOfForce || page == pgComments));
    bool gain = false;
    if (!t->xbViewMode) {
        // A released inmate asks for one right more: besides full adjustment and full general
        // access, the user must be allowed to edit released inmates. View mode rules the
        // adjustment out in both cases.
        if (t->xbIsRelease)
            gain = IsFull(t->xsEditReleasedInmate) && IsFull(t->xsTvxAccessLevel) && IsFull(sAddSentenceAdjustmentAccess);
        else
            gain = IsFull(sAddSentenceAdjustmentAccess) && IsFull(t->xsTvxAccessLevel);
    }
    btnAdjustGain->setEnabled(gain);
    btnPrintEvent->setEnabled(bool(eventPrintouts().EventReport));
}

// Copies the number of the chosen employee beside the name. `numberField` tells which pair is
// meant: REPOFFNO for the reporting officer, SUPOFFNO for the supervisor.
void TfraEvents::officerChosen(ui::LookupCombo *combo, const char *numberField) {
    try {
        db::DataSet *ev = dtmTarvex->qryEvent;
        if (!ev->isEditing()) ev->edit();
        db::DataSet *employees = combo->listSource();
        const QVariant name = combo->keyValue();
        QVariant number;
        // locate moves the employee list to the chosen name, and PERNO is then read from that
        // current row. The tests before it keep an empty name or a combo without a list away from
        // the search.
        if (name.isValid() && !name.toString().isEmpty() && employees &&
            employees->locate(QStringLiteral("NAME"), name))
            number = employees->fieldByName(QStringLiteral("PERNO"))->value();
        // Written even when no employee was found: the still empty value then replaces the former
        // officer's number, which would otherwise stay beside a different name.
        ev->fieldByName(QLatin1String(numberField))->setValue(number);
    } catch (const std::exception &e) {
        fail(e, "cbOfficerCloseUp");
    }
}

void TfraEvents::locationChosen() {
    try {
        // With nothing chosen the old text has to stay, as it may be the only location the event
        // has.
        if (!cbLocation->keyValue().isValid()) return;
        db::DataSet *ev = dtmTarvex->qryEvent;
        if (!ev->isEditing()) ev->edit();
        // A row carries either a configured location or the old free text.
        ev->fieldByName(QStringLiteral("LOCATION"))->setValue(QString());
    } catch (const std::exception &e) {
        fail(e, "cbLocationCloseUp");
    }
}

// Posts the event first and then the persons, each only if it is being edited, so calling it with
// nothing to save does no harm to either. It does not ask for the minimal info. Errors are shown
// here and not passed on, so the callers carry on after it.
void TfraEvents::SaveSoFar() {
    try {
        TdtmTarvex *t = dtmTarvex;
        if (t->qryEvent->isEditing()) {
            writeLog(QStringLiteral("TVXEVENT"), QStringLiteral("Save So Far"), etUpdate);
            t->qryEvent->post();
        }
        if (t->qryEvnPer->isEditing()) {
            writeLog(QStringLiteral("TVXEVNPER"), QStringLiteral("Save So Far"), etUpdate);
            t->qryEvnPer->post();
        }
    } catch (const std::exception &e) {
        fail(e, "btnSaveSoFarClick");
    }
    UpdateActions();
}

// True when the required fields are there and no post failed, which includes the case where
// nothing was being edited. Closing the window is left to the caller.
bool TfraEvents::SaveAndExit() {
    try {
        if (!EventHasMinimalInfo()) return false;
        TdtmTarvex *t = dtmTarvex;
        if (t->qryEvent->isEditing()) {
            writeLog(QStringLiteral("TVXEVENT"), QStringLiteral("Save and Exit"), etUpdate);
            t->qryEvent->post();
        }
        if (t->qryEvnPer->isEditing()) {
            writeLog(QStringLiteral("TVXEVNPER"), QStringLiteral("Save and Exit"), etUpdate);
            t->qryEvnPer->post();
        }
        return true;
    } catch (const std::exception &e) {
        fail(e, "btnSaveAndExitEnter");
        return false;
    }
}

// The datasets are shared and outlive this window, so pending edits are cancelled before it
// closes; otherwise the next user of the queries would find them in edit mode. What "Save So Far"
// has already posted stays stored.
void TfraEvents::CancelEvent() {
    TdtmTarvex *t = dtmTarvex;
    for (db::DataSet *d : {static_cast<db::DataSet *>(t->qryEvent), static_cast<db::DataSet *>(t->qryEvnPer)})
        if (d->isEditing()) d->cancel();
    if (auto *host = qobject_cast<QDialog *>(window())) host->reject();
}

// Runs in a fixed order: check the event, store it, let the user pick persons, then copy the event
// to them.
void TfraEvents::AddPerson() {
    TdtmTarvex *t = dtmTarvex;
    try {
        if (!t->qryEvent->isActive() || t->qryEvent->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        if (!EventHasMinimalInfo()) return;
        // The selection and the copying below are given just the event's key, so what was typed is
        // stored before either of them starts.
        SaveSoFar();
        ViewEventPersonsSelection(t->xsEVNT_UNIQUEKEY);
        writeLog(QStringLiteral("TVXEVNPER"), QStringLiteral("View Event Persons Involved"), etView,
                 CurrentRowText(t->qryEvnPer, "PERKORVID"));
        // Each new person gets his copy of the event and a place on its incident report.
        SaveSoFar();
        t->CopyEventToPersons(t->xsEVNT_UNIQUEKEY);
    } catch (const std::exception &e) {
        fail(e, "btnAddPersonClick");
    }
    // The persons are read again in a block of their own, so the grid also shows those added
    // before an error in the steps above.
    try {
        ReopenKeepPosition(t->qryEvnPer);
    } catch (const std::exception &) {
        // Shown as it was.
    }
    UpdateActions();
}

void TfraEvents::DeletePerson() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The right to delete is looked up at each click and is separate from the right to edit
        // that enabled the button. Without an access module the level is empty.
        const QString level = dtmAccess ? dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"),
                                                                    QStringLiteral("TARVEX"),
                                                                    QStringLiteral("TVXDELETEEVENTS"))
                                        : QString();
        if (!IsFull(level)) {
            ui::MessageBox::information(QStringLiteral("You do not have access to delete events."));
            return;
        }
        if (juvenileRefused(QStringLiteral("Delete Event Person Involved"), etDelete)) return;
        // The person's number and the owner test are taken before the deletion, because afterwards
        // the current row is gone or is somebody else's.
        const QString person = CurrentRowText(t->qryEvnPer, "PERKORVID");
        // True when the row's link is filled in and equals its own booking, for example both
        // "1001", which marks the event's own inmate. The test for an empty link keeps two blank
        // columns from counting as a match.
        const bool ownerGone = !CurrentRowText(t->qryEvnPer, "LINKTOTVX").trimmed().isEmpty() &&
                               CurrentRowText(t->qryEvnPer, "LINKTOTVX").trimmed() ==
                                   CurrentRowText(t->qryEvnPer, "INVOVLED_BOOKNO").trimmed();
        // The row says what became of the attempt: done, declined or refused.
        const QString action = QStringLiteral("Delete Event Person Involved");
        std::optional<TransAttempt> notDone;
        // Three outcomes are possible. A removal is logged under the plain action, an attempt that
        // was stopped is logged with its reason from `notDone`, and when neither is reported no
        // audit row is written.
        const bool removed = t->DeleteIncPerson(&notDone);
        if (removed || notDone)
            writeLog(QStringLiteral("TVXEVNPER"), removed ? action : NotDoneText(action, *notDone), etDelete,
                     person);
        if (removed) {
            // The event is read again so that the search for its key below sees the stored state.
            // The owner's removal alone does not close the window; the event must really be
            // missing.
            ReopenKeepPosition(t->qryEvent);
            // The event itself went with its own inmate: nothing is left to edit here.
            if (ownerGone && !t->qryEvent->locate(QStringLiteral("UNIQUEKEY"), t->xsEVNT_UNIQUEKEY))
                if (auto *host = qobject_cast<QDialog *>(window())) host->reject();
        }
    } catch (const std::exception &e) {
        fail(e, "btnDeletePersonClick");
    }
    UpdateActions();
}

void TfraEvents::OpenStatement() {
    TdtmTarvex *t = dtmTarvex;
    // Pending edits are stored before the statement window opens on the same person row. It stands
    // outside the try because SaveSoFar deals with its own errors.
    SaveSoFar();
    try {
        if (!t->qryEvent->isActive() || t->qryEvent->isEmpty() || !t->qryEvnPer->isActive() ||
            t->qryEvnPer->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        // Asked before the statement opens, so a masked person's text does not reach the screen.
        // The refusal writes its own audit row, and the ordinary one below is skipped.
        if (juvenileRefused(QStringLiteral("View Event Person Statement"), etView)) return;
        ViewPersonStatement();
        writeLog(QStringLiteral("TVXEVNPER"), QStringLiteral("View Event Person Statement"), etView,
                 CurrentRowText(t->qryEvnPer, "PERKORVID"));
    } catch (const std::exception &e) {
        // The attempt is written to the audit log here as well, so a statement window that fails
        // still leaves a trace.
        writeLog(QStringLiteral("TVXEVNPER"), QStringLiteral("View Event Person Statement"), etView,
                 CurrentRowText(t->qryEvnPer, "PERKORVID"));
        fail(e, "btnStatementClick");
    }
}

// Hands the user, booking, facility and access level to the incident viewer along with the event's
// key.
void TfraEvents::ViewIncidentReport() {
    TdtmTarvex *t = dtmTarvex;
    const TEventIncidentLinks &links = EventIncidentLinks();
    try {
        ui::WaitCursor wait;
        // The hook is tested first, so without a viewer the user is not asked to fill in missing
        // fields. The wait cursor belongs to the try block and is gone before a failure box opens.
        if (links.ViewIncidentFromOutside && EventHasMinimalInfo())
            links.ViewIncidentFromOutside(t->xsTvxUserName, t->xsTvxNO, t->xsTvxMNINO, t->xsFacilityID,
                                          t->xsTvxINSIDAccessLevel, eventText("UNIQUEKEY"), QString());
        writeLog(QString(), QStringLiteral("View Incident Reports"), etView);
    } catch (const std::exception &e) {
        writeLog(QString(), QStringLiteral("View Incident Reports"), etView);
        fail(e, "btnViewIncidentClick");
    }
}

// Checks the hook, the required fields and the user's consent before changing anything. The three
// blocks after that have separate error handling, so a failed add still leads to a fresh look at
// the stored report and the persons.
void TfraEvents::AddIncidentReport() {
    TdtmTarvex *t = dtmTarvex;
    const TEventIncidentLinks &links = EventIncidentLinks();
    if (!links.AddIncidentFromOutside) return;
    if (!EventHasMinimalInfo() ||
        !ui::MessageBox::confirm(QStringLiteral("Add New Incident Report To Global Incidents?"), ui::Yes,
                                 ui::BoxIcon::Information))
        return;
    // The hook for the last incident number is optional; without it the audit row simply has an
    // empty third key.
    auto lastIncident = [&links] { return links.LastIncidentNo ? links.LastIncidentNo() : QString(); };
    try {
        ui::WaitCursor wait;
        db::DataSet *ev = t->qryEvent;
        // The event is posted first, so the new report refers to an event that is stored as the
        // narrative describes it.
        if (ev->isEditing()) ev->post();
        // The narrative is put together from a function that looks up columns by name, not from
        // the dataset itself. A column the event query lacks gives an invalid value in place of an
        // error.
        const QString narrative = EventIncidentNarrative([ev](const QString &column) {
            const db::Field *f = ev->findField(column);
            return f ? f->value() : QVariant();
        });
        links.AddIncidentFromOutside(narrative);
    } catch (const std::exception &e) {
        fail(e, "btnAddIncidentClick");
    }
    // The button and the audit row follow what is stored: a refused or failed add leaves the
    // event without a report.
    try {
        const bool linked = IncidentReportLinked();
        SetIncidentForThisEvent(linked);
        if (linked) writeLog(QStringLiteral("TVXINCIDE"), QStringLiteral("Add Incident Report"), etAdd, lastIncident());
    } catch (const std::exception &e) {
        fail(e, "btnAddIncidentClick");
    }
    try {
        ReopenKeepPosition(t->qryEvnPer);
    } catch (const std::exception &) {
        // Shown as it was.
    }
}

// The hook is tested again at the click, since the button's state was set when the frame was
// opened.
void TfraEvents::DisciplinaryForms() {
    const std::function<void()> &view = EventDisciplinaryForms();
    try {
        if (view) view();
        writeLog(QStringLiteral("TARVEX"), QStringLiteral("View Disciplinary Forms"), etView);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TARVEX"), QStringLiteral("View Disciplinary Forms"), etView);
        fail(e, "btnDisciplinaryFormsClick");
    }
}

// Passes the adjustment to the sentencing library, which works on the booking in the jail table in
// use and not on the event.
void TfraEvents::AdjustGainDays() {
    TdtmTarvex *t = dtmTarvex;
    try {
        if (!EventHasMinimalInfo()) return;
        ui::WaitCursor wait;
        db::DataSet *b = t->xsJailTableInUse;
        // The booking number comes from this table's current row, so there must be a table, open
        // and with at least one row.
        if (!b || !b->isActive() || b->isEmpty()) {
            ui::MessageBox::information(
                QStringLiteral("In order to make an Adjustment, you must first select an Inmate."));
            return;
        }
        // The library's name comes from the shared settings. The built-in name serves both as the
        // fallback passed to the settings and as the answer when there are no settings.
        const QString library =
            dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("Sentencing"), QStringLiteral("DLLName"),
                                                        QLatin1String(kDefaultSentencingDLLName))
                         : QString::fromLatin1(kDefaultSentencingDLLName);
        // The call into the library needs it loaded, so it is made only when loading succeeded.
        if (LoadSentencingDLL(library)) {
            SentencingAddAdjustment(CurrentRowText(b, "BOOKNO"), t->xsTvxUserName);
            UnloadSentencingDLL();
        }
    } catch (const std::exception &e) {
        fail(e, "actAdjustGainDaysExecute");
    }
}

void TfraEvents::ViewWarnings() {
    try {
        {
            // The inner block ends the wait cursor as soon as the selection window closes, before
            // the caption is counted again.
            ui::WaitCursor wait;
            ViewTicketSelection();
        }
        // Tickets may have changed in that window, so the number on the button is read again.
        CaptionWarningsButton();
        writeLog(QStringLiteral("TARVEX"), QStringLiteral("View Infraction Warnings"), etView);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TARVEX"), QStringLiteral("View Infraction Warnings"), etView);
        fail(e, "btnWarningsClick");
    }
}

// Tests the hook at the click, as the set can be replaced while the frame is open. It handles its
// own errors: the cursor is restored and the box shown, without the log entry that `fail` makes.
void TfraEvents::PrintEvent() {
    try {
        if (eventPrintouts().EventReport) eventPrintouts().EventReport();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfraEvents.actPrintEventExecute"));
    }
}

// Picks the memo from what is on the screen: the open question on the Use of force page, otherwise
// the comments.
void TfraEvents::SpellCheck() {
    try {
        QPlainTextEdit *memo = memComments;
        if (pgEvents->currentIndex() == pgUseOfForce) {
            const int page = pgQuestions->currentIndex();
            // Keeps the index inside the seven memos: -1, the value for no tab, becomes 0, and
            // anything above 6 becomes 6.
            memo = memQuestion[qBound(0, page, 6)];
            // Index 3 is question 4, the one page with two memos, so the user has to say which is
            // meant.
            if (page == 3) {
                const int choice = ui::MessageBox::buttonRow(
                    QStringLiteral("Spell Check Options"),
                    QStringLiteral("Do you want to spell check Question 4 Comments or Type of Treatment notes?"),
                    {QStringLiteral(" Question 4 Comments "), QStringLiteral(" Type of Treatment Notes "),
                     QStringLiteral(" Cancel ")});
                // The choices are counted from 1 in the order of the captions. Choice 1 keeps the
                // memo already picked, 2 takes the treatment notes, and anything else, such as
                // Cancel, leaves without checking.
                if (choice == 2)
                    memo = memTreatmentType;
                else if (choice != 1)
                    return;
            }
        }
        SpellCheckMemo(memo, dtmTarvex->xsTvxUserName);
    } catch (const std::exception &e) {
        fail(e, "btnSpellCheckClick");
    }
}

// --- the detail host's road for kind 7 ----------------------------------------------------------

void RegisterEventFrame() {
    TDetailFrameEntry e;
    // Builds a frame for each detail window that asks for one. The closure captures nothing, so it
    // can be kept after this function returns.
    e.Create = [](TfrmDetails &host, bool, IDetailFrameControl *&) -> QWidget * {
        // The host is the frame's Qt parent and deletes it with the window. The calls after it
        // finish what the constructor leaves open: placing the frame, counting the warnings and
        // applying the user's rights.
        auto *frame = new TfraEvents(&host);
        host.ParentFrame(frame);
        frame->CaptionWarningsButton();
        frame->InitializeEventRecordSecurity();
        return frame;
    };
    RegisterDetailFrame(7, std::move(e));
}
