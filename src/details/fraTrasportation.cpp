/*
 * Shows and edits one prisoner move inside the detail host, beside the inmate's identity, warning
 * lights and keep-away list. The host's Prepare step builds the frame, then either appends a new
 * TVXMOVE row or opens an existing one, and hands over the user's rights last. The widgets are
 * bound to qrySelectedInmateMoveRecord, so edits gather in that dataset until they are posted or
 * cancelled. Its editing state decides which buttons are open and whether the closing button
 * cancels or closes. UpdateActions applies those rules after user actions and on a timer.
 */
#include "fraTrasportation.h"
#include "DetailButtonColumn.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/fraJailButton.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/Cursor.h"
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
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The exception text is taken as UTF-8, so accented letters in a message survive into the message
// box.
QString what(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// The viewer sits in a function-local static, built on first use. It can therefore be registered
// from any start-up code without depending on the order in which global objects are constructed.
// It starts empty, which keeps the View Keep From button disabled.
TKeepFromViewer &keepFromViewer() {
    static TKeepFromViewer v;
    return v;
}

// Selects by unique key, so it yields the one move being shown, or no row while a new move's key
// is not yet in the table. M.* brings all the columns that the widgets and AddTransportationRecord
// address by name.
const char *const kMoveSql = "SELECT M.* FROM TVXMOVE M WHERE M.UniqueKey = :UniqueKey";

// The booking over current and released bookings, by booking number. The booking tables keep no
// medication flag, so "MEDICATION NEEDED" stays dark.
const char *const kInmateSql =
    "SELECT BookNo, KORVID, INSNumber, COALESCE(TRIM(LName), '') || ' ' || COALESCE(TRIM(FName), '') || ' ' "
    "|| "
    "COALESCE(TRIM(MName), '') AS FullName, LName, FName, MName, DOB, Sex, Title, Race, "
    "SSN, Juvenile, NameReleas AS RELEASED, Medication, EscapeRisk, SuicideW AS SUICIDERISK FROM (\n"
    "SELECT BookNo, KORVID, INSNumber, LName, FName, MName, DOB, Sex, Title, Race, SSN, Juvenile, "
    "NameReleas, "
    "0 AS Medication, EscapeRisk, SuicideW FROM TARVEX (READUNCOMMITTED)\n"
    "UNION ALL\n"
    "SELECT BookNo, KORVID, INSNumber, LName, FName, MName, DOB, Sex, Title, Race, SSN, Juvenile, "
    "NameReleas, "
    "0 AS Medication, EscapeRisk, SuicideW FROM TVXHISTO (READUNCOMMITTED)\n"
    ") J WHERE J.BookNo = :BookNo";

// The inmate's keep-away rows; a juvenile kept away from (by his own booking, else by the name
// index) comes masked to a user without the juvenile right, his facility empty.
QString keepFromSql() {
    using namespace juvenilepersons;
    // The column names must match those the grid, the comment memo and viewKeepFrom look up later:
    // UNIQUEKEY opens the viewer, and FACILITY is also named in the grid's juvenile masking.
    const TPersonColumns c{{QStringLiteral("BOOKNO"), QStringLiteral("KORVID"), QStringLiteral("VIC_UPDATE"),
                            QStringLiteral("UNIQUEKEY"), QStringLiteral("KEEPFROMTYPE")},
                           {QStringLiteral("FACILITY")},
                           {QStringLiteral("KPF_BOOKNO"), QStringLiteral("KPF_MNINO"),
                            QStringLiteral("LNAME"), QStringLiteral("FNAME"), QStringLiteral("MNAME"),
                            QStringLiteral("CELLNO")}};
    // A row for which the KS join finds no partner gets the mask text in place of its comments.
    // The three-argument arg() fills %1, %2 and %3 in one pass, so a percent sign inside an
    // inserted piece is not replaced again. %2 stands between SQL quotes, so kMaskText must not
    // contain an apostrophe.
    return QStringLiteral(
               "SELECT %1, CASE WHEN KS.UNIQUEKEY IS NULL THEN '%2' ELSE KS.COMMENTS END AS "
               "KPFROM_COMMENTS FROM TVXKPFROM K (READUNCOMMITTED) %3 WHERE K.KORVID = :KORVID ORDER BY "
               "K.LNAME, K.FNAME")
        .arg(SelectList(c, QStringLiteral("K"), QStringLiteral("KS")), QLatin1String(kMaskText),
             ShownJoin(QStringLiteral("TVXKPFROM"), QStringLiteral("K"), QStringLiteral("KS"),
                       QStringLiteral("K.KPF_BOOKNO"), QStringLiteral("K.KPF_MNINO")));
}

// Reads a yes/no column whatever type the driver delivers. A closed or empty dataset, a missing
// field and a null all count as false, so a warning light is lit only by a value that is really
// there.
bool flag(db::DataSet *d, const char *field) {
    if (!d->isActive() || d->isEmpty()) return false;
    const db::Field *f = d->findField(QLatin1String(field));
    if (!f || f->isNull()) return false;
    const QVariant v = f->value();
    // Text needs its own test because QVariant turns nearly any non-empty string into true, "N"
    // included. Here " y " is trimmed and raised to "Y" and gives true, while "N" gives false.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("1") ||
               s == QLatin1String("TRUE");
    }
    // Numbers and booleans convert directly: the constant 0 that kInmateSql selects as Medication
    // gives false, a 1 gives true.
    return v.toBool();
}

QLineEdit *readOnlyEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// The light starts hidden, so nothing is flagged before the inmate has been read; SetWarningFlags
// then shows or hides it.
QLabel *warningLight(QWidget *parent, const char *name, const char *text) {
    auto *l = new QLabel(QLatin1String(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #c00000; font-weight: bold; padding: 3px 8px; }"));
    l->setAlignment(Qt::AlignCenter);
    l->hide();
    return l;
}

} // namespace

// A later registration replaces the earlier one. UpdateActions asks for the viewer on each pass,
// so a frame already on screen picks up the change by itself.
void RegisterKeepFromViewer(TKeepFromViewer viewer) {
    keepFromViewer() = std::move(viewer);
}

// The datasets are created before the widgets because the binders and the grid take them as
// arguments. No query is opened here; that waits for AddTransportationRecord or
// InitializeMoveRecordForViewing.
TfraTrasportation::TfraTrasportation(QWidget *owner) : QFrame(owner) {
    setObjectName(QStringLiteral("fraTrasportation"));
    db::Connection *jail = dtmTarvex->dbJAIL;
    qrySelectedInmateMoveRecord =
        NewModuleQuery(this, "qrySelectedInmateMoveRecord", jail, QLatin1String(kMoveSql));
    qrySelectedInmateMoveRecord->setUpdateTable(QStringLiteral("TVXMOVE"));
    NumberNewRows(*qrySelectedInmateMoveRecord, TvxNumberKind::Move);
    qryInmate = NewModuleQuery(this, "qryInmate", jail, QLatin1String(kInmateSql));
    qryInmate->readOnly = true;
    qryKeepFrom = NewModuleQuery(this, "qryKeepFrom", jail, keepFromSql());
    qryKeepFrom->readOnly = true;
    // The juvenile right is asked for inside the event, not once at construction, so each opening
    // of the list, including the one after the viewer returns, binds the answer valid at that
    // moment.
    db::chainEvent(qryKeepFrom->beforeOpen,
                   [](db::DataSet &d) { juvenilepersons::Bind(d, juvenilepersons::UserSees()); });
    TKvxMSQuery *m = qrySelectedInmateMoveRecord;

    auto *outer = new QHBoxLayout(this);
    pgMove = new QTabWidget(this);
    pgMove->setObjectName(QStringLiteral("pgMove"));
    outer->addWidget(pgMove, 1);

    // A page with its group, which stays disabled until editing begins.
    auto page = [this](const char *name, const char *caption, const char *groupName, const char *groupCaption,
                       QVBoxLayout *&layout) {
        // The new layout goes back through the reference parameter and the group is returned
        // without being placed in it. The caller adds the group itself and can put further widgets
        // below it, as the Record page does.
        auto *p = new QWidget;
        p->setObjectName(QLatin1String(name));
        pgMove->addTab(p, QLatin1String(caption));
        layout = new QVBoxLayout(p);
        auto *g = new QGroupBox(QLatin1String(groupCaption), p);
        g->setObjectName(QLatin1String(groupName));
        // editTransportation enables the group and a successful SaveMoveRecord disables it again.
        // A disabled group also blocks its children, whatever their own enabled state.
        g->setEnabled(false);
        return g;
    };

    // Page "Record".
    QVBoxLayout *recordLayout = nullptr;
    gbInfo = page("tsRecord", "Record", "gbInfo", "Info", recordLayout);
    // Relies on "Record" being the first page added. The same order makes "Comments" index 1,
    // which editTransportation and UpdateActions test for, so a page inserted before it would
    // break both.
    QWidget *record = pgMove->widget(0);
    auto *infoRow = new QHBoxLayout(gbInfo);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    infoRow->addLayout(left, 3);
    infoRow->addLayout(right, 2);

    auto dateEdit = [this](const char *name, ui::DateTimeEdit::Kind kind, const char *field) {
        auto *e = new ui::DateTimeEdit(kind, gbInfo);
        e->setObjectName(QLatin1String(name));
        ui::bindDateTime(e, qrySelectedInmateMoveRecord, QLatin1String(field));
        return e;
    };
    // The entry stamp is written once by AddTransportationRecord. Both editors are therefore
    // read-only even while the rest of the group is open.
    dtpEntryDate = dateEdit("dtpEntryDate", ui::DateTimeEdit::Kind::Date, "DATE");
    dtpEntryTime = dateEdit("dtpEntryTime", ui::DateTimeEdit::Kind::Time, "TIME");
    for (ui::DateTimeEdit *e : {dtpEntryDate, dtpEntryTime})
        e->setReadOnly(true);
    dtpSchDate = dateEdit("dtpSchDate", ui::DateTimeEdit::Kind::Date, "SCHMOVDATE");
    dtpSchTime = dateEdit("dtpSchTime", ui::DateTimeEdit::Kind::Time, "SCHMOVTIME");
    auto lookup = [this, m](const char *name, db::DataSet *list, const char *key, const char *shown,
                            const char *field) {
        auto *c = new ui::LookupCombo(gbInfo);
        c->setObjectName(QLatin1String(name));
        c->setListSource(list, QLatin1String(key), QLatin1String(shown));
        ui::bindLookupCombo(c, m, QLatin1String(field));
        return c;
    };
    TdtmJAILCFG *cfg = dtmJAILCFG;
    // This list comes from tblCFGMOVE, which the host's Prepare step narrows and opens; the judge,
    // vehicle and court tables are opened in openLookups instead.
    cbDestination = lookup("cbDestination", cfg->tblCFGMOVE, "MOVEMENT", "MOVEMENT", "DEST");
    cbJudge = lookup("cbJudge", cfg->tblCFGJUDGE, "JUDGE", "JUDGE", "JUDGE");
    cbVehicle = lookup("cbVehicle", cfg->tblCFGVEH, "VEHICLE", "VEHICLE", "VEHICLE");
    // The open lists say what each code means; the boxes keep the code.
    cbDestination->setListColumns({{QStringLiteral("MOVEMENT"), QStringLiteral("Code"), 8},
                                   {QStringLiteral("DESCRIPT"), QStringLiteral("Description"), 30}});
    cbVehicle->setListColumns({{QStringLiteral("VEHICLE"), QStringLiteral("Vehicle"), 10},
                               {QStringLiteral("DESCRIPT"), QStringLiteral("Description"), 30}});
    cbCourt = lookup("cbCourt", cfg->tblCFGCOURT, "COURT", "COURT", "COURT");
    // City and state cannot be typed: courtChosen copies them from the chosen court's row into the
    // move record, and the binding shows them here.
    edtCity = readOnlyEdit(gbInfo, "edtCity");
    edtState = readOnlyEdit(gbInfo, "edtState");
    ui::bindLineEdit(edtCity, m, QStringLiteral("CITY"));
    ui::bindLineEdit(edtState, m, QStringLiteral("STATE"));
    auto box = [this, m](const char *name, const char *caption, const char *field) {
        auto *b = new QCheckBox(QLatin1String(caption), gbInfo);
        b->setObjectName(QLatin1String(name));
        ui::bindCheckBox(b, m, QLatin1String(field));
        return b;
    };
    chkFirstAppear = box("chkFirstAppear", "First Appearance ", "FIRSTAPPEAR");
    chkTransReq = box("chkTransReq", "Transportation Required?", "TRANSREQ");
    chkCompleted = box("chkCompleted", "Completed", "COMPLETE");
    chkCanceled = box("chkCanceled", "Canceled", "CANCELED");

    auto pair = [](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a, 1);
        h->addWidget(b, 1);
        return h;
    };
    left->addRow(QStringLiteral("Entry Date"), pair(dtpEntryDate, dtpEntryTime));
    left->addRow(QStringLiteral("Scheduled Date"), pair(dtpSchDate, dtpSchTime));
    left->addRow(QStringLiteral("Destination"), cbDestination);
    left->addRow(QStringLiteral("Judge To Be Seen"), cbJudge);
    left->addRow(QStringLiteral("Vehicle Used"), cbVehicle);
    left->addRow(QStringLiteral("Court"), cbCourt);
    left->addRow(QStringLiteral("City"), pair(edtCity, edtState));
    auto *flags = new QHBoxLayout;
    for (QCheckBox *b : {chkFirstAppear, chkTransReq, chkCompleted, chkCanceled})
        flags->addWidget(b);
    flags->addStretch();
    left->addRow(flags);

    // The inmate, read-only.
    const struct {
        const char *name, *caption, *field;
    } identity[] = {{"edtBookNo", "Book No.", "BookNo"},
                    {"edtMNINo", "MNI No.", "KORVID"},
                    {"edtFirstName", "First Name", "FName"},
                    {"edtLastName", "Last Name", "LName"},
                    {"edtMiddleName", "Middle Name", "MName"},
                    {"edtTitle", "Title", "Title"},
                    {"edtRace", "Race", "Race"},
                    {"edtSex", "Sex", "Sex"},
                    {"edtDOB", "DOB", "DOB"},
                    {"edtSSN", "SSN", "SSN"}};
    // These fields are bound to qryInmate, not to the move, so they follow the booking number
    // given to openLookups and never become part of what is posted.
    for (const auto &i : identity) {
        QLineEdit *e = readOnlyEdit(gbInfo, i.name);
        ui::bindLineEdit(e, qryInmate, QLatin1String(i.field));
        right->addRow(QLatin1String(i.caption), e);
    }
    recordLayout->addWidget(gbInfo);

    auto *lights = new QHBoxLayout;
    // The lights and the keep-away list are children of the page rather than of gbInfo. They
    // therefore stay active while the group is disabled, and a user who may only look can still
    // scroll the list and open an entry.
    lblEscapeRisk = warningLight(record, "lblEscapeRisk", "ESCAPE RISK");
    lblMedication = warningLight(record, "lblMedication", "MEDICATION NEEDED");
    lblSuicideRisk = warningLight(record, "lblSuicideRisk", "SUICIDE RISK");
    for (QLabel *l : {lblEscapeRisk, lblMedication, lblSuicideRisk})
        lights->addWidget(l);
    lights->addStretch();
    recordLayout->addLayout(lights);

    auto *keepCaption = new QLabel(QStringLiteral("Keep From:"), record);
    keepCaption->setObjectName(QStringLiteral("lblKeepFrom"));
    recordLayout->addWidget(keepCaption);
    // Column widths are given in average character widths so that they grow with the font: at 7
    // pixels a character, the 10-character number columns are 70 pixels wide.
    const int ch = fontMetrics().averageCharWidth();
    fraKeepFrom = new TfraTvxGenericGrid(record, "fraKeepFrom", qryKeepFrom,
                                         {{"KPF_BOOKNO", "Book No.", 10 * ch},
                                          {"KPF_MNINO", "MNI No.", 10 * ch},
                                          {"LNAME", "Last Name", 16 * ch},
                                          {"FNAME", "First Name", 14 * ch},
                                          {"MNAME", "Middle Name", 12 * ch},
                                          {"FACILITY", "Facility", 16 * ch},
                                          {"CELLNO", "Cell No.", 12 * ch}});
    fraKeepFrom->setToolTip(QStringLiteral(
        "Inmate Numbers: Book No., MNI No. / Name: Last, First, Middle / Location: Facility, Cell No."));
    // A juvenile kept-away person comes masked to a user without the juvenile right.
    fraKeepFrom->MaskJuvenileRows({QStringLiteral("FACILITY")});
    // A double click bypasses the button, so it has to ask the button's state; otherwise it would
    // open a masked row. The button is created further down, which is fine because the lambda runs
    // only on a later click.
    fraKeepFrom->OnDblClick = [this] {
        if (btnViewKeepFrom->isEnabled()) viewKeepFrom();
    };
    recordLayout->addWidget(fraKeepFrom, 1);
    memKeepFromComments = new QPlainTextEdit(record);
    memKeepFromComments->setObjectName(QStringLiteral("memKeepFromComments"));
    memKeepFromComments->setReadOnly(true);
    // Room for about four lines of text plus 12 pixels for the frame and margins, so that the grid
    // above, which has the stretch, gets the remaining height.
    memKeepFromComments->setMaximumHeight(4 * fontMetrics().lineSpacing() + 12);
    ui::bindMemo(memKeepFromComments, qryKeepFrom, QStringLiteral("KPFROM_COMMENTS"));
    recordLayout->addWidget(memKeepFromComments);

    // Page "Comments".
    QVBoxLayout *commentsLayout = nullptr;
    gbComments = page("tsComments", "Comments", "gbComments", "Comments", commentsLayout);
    auto *gl = new QVBoxLayout(gbComments);
    memComments = new QPlainTextEdit(gbComments);
    memComments->setObjectName(QStringLiteral("memComments"));
    ui::bindMemo(memComments, m, QStringLiteral("COMMENTS"));
    gl->addWidget(memComments);
    commentsLayout->addWidget(gbComments);

    // The buttons at the right; the frame closes the host itself, after cancel or post.
    auto *side = new TDetailButtonColumn(this, outer);
    btnEditTransportation = side->Button("btnEditTransportation", "&Edit Transportation");
    btnSaveSoFar = side->Button("btnSaveSoFar", "&Save So Far");
    btnViewKeepFrom = side->Button("btnViewKeepFrom", "&View Keep From");
    btnSaveAndExit = side->Button("btnSaveAndExit", "Save And E&xit");
    btnSpellCheck = side->Button("btnSpellCheck", "Spell Chec&k");
    fraJailButton1 = side->CloseButton();

    connect(btnEditTransportation, &QPushButton::clicked, this, &TfraTrasportation::editTransportation);
    // SaveMoveRecord returns false when the user declines the past-date question; the warning
    // lights are then left alone. UpdateActions runs in each case, so the buttons match the
    // dataset after a refusal or an error too.
    connect(btnSaveSoFar, &QPushButton::clicked, this, [this] {
        try {
            if (SaveMoveRecord()) warningFlagsFromInmate();
        } catch (const std::exception &e) {
            fail(e, "btnSaveSoFarClick");
        }
        UpdateActions();
    });
    connect(btnSaveAndExit, &QPushButton::clicked, this, [this] {
        try {
            SaveMoveRecord();
        } catch (const std::exception &e) {
            fail(e, "btnSaveAndExitClick");
        }
        if (auto *dlg = qobject_cast<QDialog *>(window())) dlg->done(QDialog::Accepted);
    });
    connect(fraJailButton1->bbButton, &QToolButton::clicked, this, &TfraTrasportation::closeButton);
    connect(btnViewKeepFrom, &QPushButton::clicked, this, &TfraTrasportation::viewKeepFrom);
    connect(btnSpellCheck, &QPushButton::clicked, this, &TfraTrasportation::spellCheck);
    connect(cbCourt, &ui::LookupCombo::choiceMade, this, &TfraTrasportation::courtChosen);
    // The mouse toggles first and the handler follows; the space key's handler acts on the state
    // the box is about to take, so both come to the same.
    connect(chkCompleted, &QCheckBox::clicked, this,
            [this] { exclusiveBox(chkCompleted, chkCanceled, "CANCELED"); });
    connect(chkCanceled, &QCheckBox::clicked, this,
            [this] { exclusiveBox(chkCanceled, chkCompleted, "COMPLETE"); });
    // The spell check is open only on the Comments page, so changing the page has to re-run the
    // rules.
    connect(pgMove, &QTabWidget::currentChanged, this, &TfraTrasportation::UpdateActions);
    // The rules follow the dataset's state; an idle pass catches what no signal reports.
    auto *idle = new QTimer(this);
    // Four passes a second. The timer belongs to the frame and ends with it, but it also fires
    // while a message box is open, so UpdateActions must stay cheap and must not show messages.
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfraTrasportation::UpdateActions);
    idle->start();
    UpdateActions();
}

TfraTrasportation::~TfraTrasportation() = default;

// Also true for a new row that has been appended but not posted, which is why Save and Cancel are
// available at once in add mode.
bool TfraTrasportation::editing() const {
    return qrySelectedInmateMoveRecord->isEditing();
}

// The common end of the button handlers' catch blocks: it puts the arrow cursor back before the
// message appears and swallows the error. The text ends with the handler's name, for example "...
// / procedure: TfraTrasportation.btnSpellCheckClick".
void TfraTrasportation::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfraTrasportation.") +
                            QLatin1String(procedure));
}

// Shared by the add and view paths. The inmate is found by booking number but the keep-away rows
// by person number, so the two arguments must not be swapped. Errors pass to the caller, whose
// catch block reports them.
void TfraTrasportation::openLookups(const QString &bookNo, const QString &personNo) {
    ReopenWithParam(qryInmate, QStringLiteral("BookNo"), bookNo);
    ReopenWithParam(qryKeepFrom, QStringLiteral("KORVID"), personNo);
    TdtmJAILCFG *cfg = dtmJAILCFG;
    // These tables belong to the shared configuration module and may already be open for another
    // user of it, so they are opened only when closed. tblCFGMOVE is not in the list because it
    // needs its filter set first.
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(cfg->tblCFGJUDGE), static_cast<db::DataSet *>(cfg->tblCFGVEH),
          static_cast<db::DataSet *>(cfg->tblCFGCOURT)})
        if (!d->isActive()) d->open();
    showWarningFlags();
    UpdateActions();
}

// Reads the inmate again before setting the lights, so a risk flag changed elsewhere since the
// frame was opened shows after Save So Far.
void TfraTrasportation::warningFlagsFromInmate() {
    qryInmate->refresh();
    showWarningFlags();
}

// The field names are those of kInmateSql, where the column SuicideW is renamed SUICIDERISK. A
// booking number that finds no inmate leaves all three lights dark.
void TfraTrasportation::showWarningFlags() {
    SetWarningFlags(flag(qryInmate, "EscapeRisk"), flag(qryInmate, "Medication"),
                    flag(qryInmate, "SUICIDERISK"));
}
// On success the new row is appended but not yet posted: it reaches the table only through a save,
// and cancelling drops it. moveNo and uniqueKey are meaningful only when true is returned; false
// means the user declined or an error was already reported.
bool TfraTrasportation::AddTransportationRecord(const QString &bookNo, const QString &personNo,
                                                const QString &faciCode, const QString &facility,
                                                QString &moveNo, QString &uniqueKey) {
    // The placeholder is filled before the question is shown, so the user reads "Add new MOVE
    // record?".
    if (!ui::MessageBox::confirm(QStringLiteral("Add new $ record?").replace('$', QStringLiteral("MOVE"))))
        return false;
    TKvxMSQuery *m = qrySelectedInmateMoveRecord;
    try {
        uniqueKey = NewUniqueKey();
        int moveInt = 0;
        moveNo = dtmJailGetNextNumber->TvxGetNextMoveNo(bookNo, moveInt);
        // The key has just been made, so the query finds no row. It is opened all the same because
        // append needs an active dataset with its fields known.
        ReopenWithParam(m, QStringLiteral("UniqueKey"), uniqueKey);
        m->append();
        // DATE and TIME are separate columns, each holding a full date-time of which one half
        // counts. At 14:30, DATE gets today at 00:00 and TIME gets 1899-12-30 14:30, so code
        // reading TIME must ignore its date.
        auto set = [m](const char *field, const QVariant &v) {
            m->fieldByName(QLatin1String(field))->setValue(v);
        };
        set("UNIQUEKEY", uniqueKey);
        set("MOVENO", moveNo);
        set("MOVEINT", moveInt);
        set("BOOKNO", bookNo);
        set("KORVID", personNo);
        set("DATE", QDateTime(QDate::currentDate(), QTime(0, 0)));
        set("TIME", QDateTime(QDate(1899, 12, 30), QTime::currentTime()));
        set("MOVETYPE", QStringLiteral("O"));
        set("FIRSTAPPEAR", false);
        set("MOVEUPDATE", false);
        set("CANCELED", false);
        // The other flags start unticked too, not undecided.
        set("COMPLETE", false);
        set("TRANSREQ", false);
        set("FACICODE", faciCode);
        set("FACILITY", facility);
        // Without the employee module the creator's key is simply left unset; the record can still
        // be added.
        if (dtmJailEmpMast)
            set("CreatedByFKey",
                dtmJailEmpMast->GetEmployeeUniqueKey(AccessGetLoginPERNO(dtmTarvex->xsTvxUserName)));
        openLookups(bookNo, personNo);
        return true;
    } catch (const std::exception &e) {
        // The failure may come after append, for instance while the lookups open. Cancelling then
        // removes the half-filled row, so it cannot be posted later by the closing button.
        if (m->isEditing()) m->cancel();
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(what(e) +
                                QStringLiteral(" / Procedure : TfraTrasportation.AddTransportationRecord"));
        return false;
    }
}

// Opens the move without starting an edit; the groups stay disabled until Edit Transportation is
// pressed. True means that the queries opened, not that a row with this key was found.
bool TfraTrasportation::InitializeMoveRecordForViewing(const QString &uniqueKey, const QString &bookNo,
                                                       const QString &personNo) {
    try {
        ReopenWithParam(qrySelectedInmateMoveRecord, QStringLiteral("UniqueKey"), uniqueKey);
        openLookups(bookNo, personNo);
        return true;
    } catch (const std::exception &e) {
        fail(e, "InitializeMoveRecordForViewing");
        return false;
    }
}

// Must follow the opening of the record, as in the Prepare step. The rights are read once and kept
// as strings, so the timer can test them without asking again; a right changed meanwhile counts
// only after another call.
void TfraTrasportation::InitializeMoveRecordSecurity(const QString &userName, bool released, bool readOnly,
                                                     bool callerIsTarvex) {
    pgMove->setCurrentIndex(0);
    FCallerUserName = userName;
    FReleased = released;
    FReadOnly = readOnly;
    FCallerIsTarvex = callerIsTarvex;
    // Without the access module each level is an empty string, and UpdateActions goes on working
    // with that.
    auto level = [&userName](const char *module, const char *section) {
        return dtmAccess ? dtmAccess->GetAccessLevel(userName, QStringLiteral("JAIL"), QLatin1String(module),
                                                     QLatin1String(section))
                         : QString();
    };
    FRunLevel = level("JAILTRANS", "RUN");
    FEditLevel = level("JAILTRANS", "EDIT");
    FMarkCancelLevel = level("JAILTRANS", "MARK_CANCEL");
    FMarkCompleteLevel = level("JAILTRANS", "MARK_COMPLETE");
    FTarvexRunLevel = level("TARVEX", "RUN");
    UpdateActions();
}

void TfraTrasportation::SetWarningFlags(bool escapeRisk, bool medication, bool suicideRisk) {
    lblEscapeRisk->setVisible(escapeRisk);
    lblMedication->setVisible(medication);
    lblSuicideRisk->setVisible(suicideRisk);
}

bool TfraTrasportation::keepFromRowMasked() const {
    return juvenilepersons::RowMasked(*qryKeepFrom);
}

// Each state is computed afresh from the rights, the dataset and the current page, with nothing
// carried over from the previous pass, so it may be called at any time and any number of times.
void TfraTrasportation::UpdateActions() {
    try {
        // Editing needs the full EDIT level on a booking neither released nor read-only, plus the
        // full RUN level of the module it was opened from. Opened from booking, a user with full
        // JAILTRANS EDIT still needs TARVEX RUN; JAILTRANS RUN is not looked at.
        bool mayEdit = false;
        if (IsFull(FEditLevel) && !FReleased && !FReadOnly)
            mayEdit = FCallerIsTarvex ? IsFull(FTarvexRunLevel) : IsFull(FRunLevel);
        btnEditTransportation->setEnabled(mayEdit);
        // Completed and Canceled have rights of their own, apart from editing. Enabling them here
        // does not open them early: they sit in gbInfo, and Qt keeps a child disabled as long as
        // its parent is.
        chkCompleted->setEnabled(IsFull(FMarkCompleteLevel));
        chkCanceled->setEnabled(IsFull(FMarkCancelLevel));
        const bool pending = editing();
        btnSaveSoFar->setEnabled(pending);
        btnSaveAndExit->setEnabled(pending);
        // The one button serves two roles, and closeButton reads the role back to choose between
        // cancelling and posting.
        fraJailButton1->SetButtonType(pending ? btCancel : btClose);
        // The order of the tests matters: the masked check looks at the current row and so comes
        // last, after the query is known to be open and not empty.
        btnViewKeepFrom->setEnabled(keepFromViewer() && qryKeepFrom->isActive() && !qryKeepFrom->isEmpty() &&
                                    !keepFromRowMasked());
        btnSpellCheck->setEnabled(pending && pgMove->currentIndex() == 1);
    } catch (const std::exception &) {
        // An idle rule that cannot be evaluated leaves the buttons as they were.
    }
}

// A newly added move is already pending, so edit() is called only when no edit is under way. The
// focus goes to the first useful field of the page in view: the comments, or else the scheduled
// date.
void TfraTrasportation::editTransportation() {
    try {
        gbInfo->setEnabled(true);
        gbComments->setEnabled(true);
        TKvxMSQuery *m = qrySelectedInmateMoveRecord;
        if (!m->isEditing()) m->edit();
        if (pgMove->currentIndex() == 1)
            memComments->setFocus();
        else
            dtpSchDate->setFocus();
    } catch (const std::exception &e) {
        fail(e, "btnEditTransportationClick");
    }
    UpdateActions();
}

// Returns false only when the user declines the question; the row then stays pending and the
// groups stay open for correction. An error from post passes to the caller and likewise leaves the
// groups enabled.
bool TfraTrasportation::SaveMoveRecord() {
    QDateTime scheduled;
    // A missing time counts as midnight and a missing date leaves the value invalid. A move
    // scheduled for today without a time is thus already past at 00:01 and brings up the question,
    // as does a move without a date.
    if (!dtpSchDate->isNull())
        scheduled =
            QDateTime(dtpSchDate->dateValue(), dtpSchTime->isNull() ? QTime(0, 0) : dtpSchTime->timeValue());
    if ((!scheduled.isValid() || QDateTime::currentDateTime() > scheduled) &&
        !ui::MessageBox::confirm(
            QStringLiteral("Move date is in the past, are you sure you want to continue?")))
        return false;
    TKvxMSQuery *m = qrySelectedInmateMoveRecord;
    if (m->isEditing()) m->post();
    gbInfo->setEnabled(false);
    gbComments->setEnabled(false);
    return true;
}

// Called after a click on either box. The other box is cleared only when both are ticked: ticking
// Completed on a canceled move sets CANCELED to false, whereas unticking Completed leaves Canceled
// as it was, so neither may be set.
void TfraTrasportation::exclusiveBox(QCheckBox *clicked, QCheckBox *other, const char *otherField) {
    try {
        TKvxMSQuery *m = qrySelectedInmateMoveRecord;
        if (!m->isEditing()) m->edit();
        if (clicked->isChecked() && other->isChecked()) {
            // The field is written as well as the box, so the record does not depend on the
            // binding noticing the change. setChecked from code does not emit clicked, so the
            // other box's handler is not set off in turn.
            m->fieldByName(QLatin1String(otherField))->setValue(false);
            other->setChecked(false);
        }
    } catch (const std::exception &e) {
        fail(e, clicked == chkCompleted ? "chkCompletedClick" : "chkCanceledClick");
    }
    UpdateActions();
}

// Copies the court's city and state into the move. With no court chosen, or a code missing from
// the table, it returns before starting an edit, and the earlier city and state remain.
void TfraTrasportation::courtChosen() {
    try {
        db::DataSet *courts = dtmJAILCFG->tblCFGCOURT;
        const QVariant court = cbCourt->keyValue();
        // locate moves the cursor of the court table, and the two reads below depend on it
        // standing on the chosen row.
        if (!court.isValid() || !courts->locate(QStringLiteral("COURT"), court)) return;
        TKvxMSQuery *m = qrySelectedInmateMoveRecord;
        if (!m->isEditing()) m->edit();
        m->fieldByName(QStringLiteral("CITY"))
            ->setValue(courts->fieldByName(QStringLiteral("CITY"))->value());
        m->fieldByName(QStringLiteral("STATE"))
            ->setValue(courts->fieldByName(QStringLiteral("STATE"))->value());
    } catch (const std::exception &e) {
        fail(e, "cbCourtCloseUp");
    }
}

void TfraTrasportation::closeButton() {
    // The role is taken before the dataset changes. Cancel or post ends the editing state, and a
    // timer pass during an error message could then turn the button to Close and alter the result
    // returned below.
    const bool cancelRole = fraJailButton1->ButtonType() == btCancel;
    try {
        TKvxMSQuery *m = qrySelectedInmateMoveRecord;
        if (m->isEditing()) {
            if (cancelRole)
                m->cancel();
            else
                m->post();
        }
    } catch (const std::exception &e) {
        fail(e, "fraJailButton1bbButtonClick");
    }
    // The two roles give different dialog results, Rejected for Cancel and 3 for Close, so whoever
    // opened the host can tell them apart.
    if (auto *dlg = qobject_cast<QDialog *>(window())) dlg->done(cancelRole ? QDialog::Rejected : 3);
}

// Hands the viewer the row's unique key, the user's name and whether it may change anything. The
// list is reopened afterwards so that changes made in the viewer appear, with the position kept.
void TfraTrasportation::viewKeepFrom() {
    try {
        const TKeepFromViewer &view = keepFromViewer();
        if (!view || qryKeepFrom->isEmpty()) return;
        // Full JAILTRANS RUN is what counts here, even when the frame was opened from booking; a
        // released or read-only booking makes the viewer read-only regardless of rights.
        const bool readOnly = !IsFull(FRunLevel) || FReleased || FReadOnly;
        view(qryKeepFrom->fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), FCallerUserName, readOnly);
        ReopenKeepPosition(qryKeepFrom);
    } catch (const std::exception &e) {
        fail(e, "btnViewKeepFromClick");
    }
}

void TfraTrasportation::spellCheck() {
    try {
        SpellCheckMemo(memComments, FCallerUserName);
    } catch (const std::exception &e) {
        fail(e, "btnSpellCheckClick");
    }
}

// --- the detail host's road for kind 8 ----------------------------------------------------------

void RegisterTransportationFrame() {
    // Prepare does the whole set-up and may refuse by returning false; Create only hands over the
    // frame that Prepare placed in the host, so Prepare has to run first.
    TDetailFrameEntry e;
    e.Prepare = [](TfrmDetails &host, bool inAddMode) {
        TdtmTarvex *t = dtmTarvex;
        // The table is closed before its macro changes and reopened so that the new condition
        // takes effect. The text begins with AND because it extends a condition already in the
        // query; Destination then offers only rows with IsMovement = 1.
        dtmJAILCFG->tblCFGMOVE->close();
        dtmJAILCFG->tblCFGMOVE->setMacro(QStringLiteral("Where"), QStringLiteral(" AND IsMovement = 1"));
        dtmJAILCFG->tblCFGMOVE->open();
        auto *frame = new TfraTrasportation(&host);
        host.ParentFrame(frame);
        QString moveNo;
        if (inAddMode) {
            QString key;
            // A declined question or a failed insert ends the preparation here, before rights and
            // caption are set. The frame needs no deletion, since it was created with the host as
            // its parent.
            if (!frame->AddTransportationRecord(t->xsTvxNO, t->xsTvxMNINO, t->xsFacilityID, t->xsFacilityDesc,
                                                moveNo, key))
                return false;
        } else {
            // For an existing move, the key and number come from the row on which the booking
            // module's move list currently stands, so that list must be open on the wanted move.
            db::DataSet *moves = t->qryTvxMove;
            moveNo = moves->fieldByName(QStringLiteral("MOVENO"))->asString();
            frame->InitializeMoveRecordForViewing(moves->fieldByName(QStringLiteral("UNIQUEKEY"))->asString(),
                                                  t->xsTvxNO, t->xsTvxMNINO);
        }
        // The final true says that the booking module is the caller, which makes UpdateActions
        // test the TARVEX run level.
        frame->InitializeMoveRecordSecurity(t->xsTvxUserName, t->xbIsRelease, t->xbViewMode, true);
        host.setWindowTitle(DetailCaption(QStringLiteral("Transportation Record # ["), moveNo));
        CaptionFollowsNumber(&host, frame->qrySelectedInmateMoveRecord,
                             QStringLiteral("Transportation Record # ["), QStringLiteral("MOVENO"));
        return true;
    };
    // The frame sets no control interface, so the last parameter is left as it came; the frame's
    // own buttons do the saving, cancelling and closing.
    e.Create = [](TfrmDetails &host, bool, IDetailFrameControl *&) { return host.HostedFrame; };
    RegisterDetailFrame(8, std::move(e));
}
