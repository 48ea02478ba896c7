/*
 * Edits or shows one disciplinary report as a long scrolling form whose controls are bound to the
 * current row of qryTvxDispln. The constructor builds the page through Page, which also records
 * each bound control by column in m_controls; showEvent then applies ReadOnly and the two site
 * questions, which the caller sets between the two. Changes put the row into edit mode, and the
 * ways out decide its fate: saving posts it with an audit row, Cancel drops it, and reject asks
 * first. done closes the charge table but does not look at pending edits, so its callers must
 * settle them beforehand.
 */
#include "frmTvxDISPLNedit.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "platform/db/Connection.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/FocusedTyping.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "reports/frmJailForms.h"
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <tuple>

namespace {

// The same dataset the report list uses. Its current row must not move while this window is open,
// because the bound controls and the audit rows follow it.
db::DataSet *disciplinaryRow() {
    return dtmTarvex->qryTvxDispln;
}

// The hearing checklist: each item a caption and its Yes, No (and N/A) columns.
struct ChecklistItem {
    // Besides being printed in the caption, the number picks the labels for items 3 and 6 and
    // triggers the extra rows after items 10, 12 and 13.
    int number;
    const char *text; // nullptr: the site's own text (items 3 and 6)
    // A null `na` leaves out the N/A box. Yes and No are separate columns, so an item can be
    // stored with neither ticked.
    const char *yes, *no, *na;
};

// Shown in the order of this table. Adding or renumbering an item means checking the tests on
// item.number in the constructor too.
const ChecklistItem kChecklist[] = {
    {1,
     "Is any member of the disciplinary committee a witness to, or was involved in the disciplinary action? "
     " ",
     "MEMBER_COMM_INVOLVED", "MEMBER_COMM_INVOLVED_NO", nullptr},
    {2,
     "Has 24 hours expired since the inmate received, and signed for, their copy of the disciplinary report?",
     "EXPIRED_24HRS", "EXPIRED_24HRS_NO", nullptr},
    {3, nullptr, "HEARING_WITHIN5", "HEARING_WITHIN5_NO", nullptr},
    {4, "Has the inmate signed for their copy of the disciplinary report? ", "SIGNED_COPY", "SIGNED_COPY_NO",
     nullptr},
    {5, "If refused, was their refusal witnessed by a staff member?", "REFUSAL_WITNESSED",
     "REFUSAL_WITNESSED_NO", nullptr},
    {6, nullptr, "INVESTIGATE_WITHIN24HRS", "INVESTIGATE_WITHIN24HRS_NO", nullptr},
    {7, "Is there only one charge per disciplinary report?", "ONECHARGE_PERRPT", "ONECHARGE_PERRPT_NO",
     nullptr},
    {8,
     "If the inmate is not present, was their presence waived in writing, or did the inmate refuse to "
     "attend, or "
     "was their behavior such that they were restricted?",
     "INMATE_PRESENT", "INMATE_PRESENT_NO", "INMATE_PRESENT_NA"},
    {9, "Has the charge and statement of facts been read to the inmate?", "CHARGE_READ_INMATE",
     "CHARGE_READ_INMATE_NO", nullptr},
    {10, "Does the inmate need, or request staff assistance to understand the process?", "INMATE_ASSISTANCE",
     "INMATE_ASSISTANCE_NO", nullptr},
    {11, "Are witnesses being requested? ", "WITNESS_REQUESTED", "WITNESS_REQUESTED_NO", nullptr},
    {12, "Is any information being restricted?", "INFO_RESTRICTED", "INFO_RESTRICTED_NO", nullptr},
    {13, "Is the hearing being postponed?", "HEARING_POSTPONED", "HEARING_POSTPONED_NO", nullptr},
    {14, "Has the inmate been informed of the decision to postpone?", "HEARING_POSTPONED_INMATE",
     "HEARING_POSTPONED_INMATE_NO", "HEARING_POSTPONED_INMATE_NA"},
    {15, "Has the inmate signed for a completed copy of the disciplinary report? ", "INMATE_SIGNED_COMPCOPY",
     "INMATE_SIGNED_COMPCOPY_NO", nullptr},
};

// The memos "Spell Check" offers: its button captions and columns.
const struct {
    // The choice comes back as a position, so the order here must match the order in which the
    // constructor fills SpellMemos. The second button, Other Facts, leads to SpellMemos[1].
    const char *caption, *column;
} kSpellMemos[] = {{" Inmate Statement and Attitude ", "INMATE_STATEMENT"},
                   {" Other Facts ", "OTHER_FACTS"},
                   {" Inmate Comments to Committee ", "INMATE_CMTS_TOCOMM"},
                   {" Committee Findings ", "COMMITTEE_FINDINGS"},
                   {" Shift Commander Comments ", "SHIFTCOMMREVIEW_CMTS"}};

// Builds the page top to bottom: headings, captioned rows, bound controls.
class Page {
public:
    // `controls` is the form's own map, kept by reference. The Page object is a local of the
    // constructor and may go away afterwards, as the widgets and layouts belong to the page
    // widget.
    Page(QWidget *page, QMap<QString, QWidget *> &controls) : m_page(page), m_controls(controls) {
        m_layout = new QVBoxLayout(page);
        m_layout->setSpacing(4);
    }
    QWidget *page() const { return m_page; }
    // Size 0 keeps the font's own size. The gap above is left out when nothing has been added yet.
    void heading(const QString &text, int size = 0) {
        auto *l = label(text);
        QFont f = l->font();
        f.setBold(true);
        if (size) f.setPointSize(size);
        l->setFont(f);
        if (m_layout->count()) m_layout->addSpacing(8);
        m_layout->addWidget(l);
    }
    // Captions keep to one line; running text (`text`, checklist items) wraps.
    QLabel *label(const QString &text, bool wrap = false) {
        // The label gets its parent here but no place in the layout; the caller adds it to a row,
        // a grid or the page.
        auto *l = new QLabel(text, m_page);
        l->setWordWrap(wrap);
        return l;
    }
    void text(const QString &text) { m_layout->addWidget(label(text, true)); }
    // The new row already sits at the bottom of the page, so it must be asked for at the moment
    // its place in the order is right.
    QHBoxLayout *row() {
        auto *r = new QHBoxLayout;
        m_layout->addLayout(r);
        return r;
    }
    void add(QWidget *w) { m_layout->addWidget(w); }
    void line() {
        auto *f = new QFrame(m_page);
        f->setFrameShape(QFrame::HLine);
        m_layout->addWidget(f);
    }
    // Bound controls.
    QLineEdit *edit(const char *column, bool readOnly = false) {
        // Binds the edit to its column but does not place it; that is left to the caller. check,
        // date and employee work the same way, while memo adds itself to the page.
        auto *e = new QLineEdit(m_page);
        name(e, "dbedt", column);
        e->setReadOnly(readOnly);
        ui::bindLineEdit(e, disciplinaryRow(), QLatin1String(column));
        return e;
    }
    // A tick box stands for one column of its own; related boxes such as the plea are made by
    // separate calls.
    QCheckBox *check(const char *column, const QString &caption) {
        auto *b = new QCheckBox(caption, m_page);
        name(b, "dbchk", column);
        ui::bindCheckBox(b, disciplinaryRow(), QLatin1String(column));
        return b;
    }
    QPlainTextEdit *memo(const char *column, int height = 70) {
        auto *m = new QPlainTextEdit(m_page);
        name(m, "dbmem", column);
        // Equal minimum and maximum fix the height, so longer text scrolls inside the memo instead
        // of stretching the page.
        m->setMinimumHeight(height);
        m->setMaximumHeight(height);
        ui::bindMemo(m, disciplinaryRow(), QLatin1String(column));
        m_layout->addWidget(m);
        return m;
    }
    // Date and time are separate columns, so a moment such as the delivery takes two of these
    // controls, one of each kind.
    ui::DateTimeEdit *date(const char *column, ui::DateTimeEdit::Kind kind) {
        auto *e = new ui::DateTimeEdit(kind, m_page);
        name(e, "dtp", column);
        ui::bindDateTime(e, disciplinaryRow(), QLatin1String(column));
        return e;
    }
    // The list shows name and personnel number, but the bound column takes the name. Without
    // dtmMastCfg the combo has no list, which is why dbedtReportedByCloseUp tests listSource for
    // null.
    ui::LookupCombo *employee(const char *column) {
        auto *c = new ui::LookupCombo(m_page);
        name(c, "dblkp", column);
        if (dtmMastCfg)
            c->setListSource(dtmMastCfg->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
        c->setListColumns({{QStringLiteral("NAME"), QStringLiteral("NAME"), 40},
                           {QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 15}});
        c->setMinimumWidth(220);
        ui::bindLookupCombo(c, disciplinaryRow(), QLatin1String(column));
        return c;
    }
    // A caption and its controls on one row, the rest of the row empty.
    void captioned(const QString &caption, std::initializer_list<QWidget *> widgets) {
        // An empty caption adds no label, so the first control starts at the left edge. The
        // stretch at the end keeps the controls together on the left.
        QHBoxLayout *r = row();
        if (!caption.isEmpty()) r->addWidget(label(caption));
        for (QWidget *w : widgets)
            r->addWidget(w);
        r->addStretch();
    }

private:
    // RULE_NUM made by edit becomes the object "dbedtRULE_NUM" and is filed under "RULE_NUM". Each
    // column has room for one control: a second insert under the same name would replace the first
    // and hide it from applyReadOnly.
    void name(QWidget *w, const char *prefix, const char *column) {
        w->setObjectName(QLatin1String(prefix) + QLatin1String(column));
        m_controls.insert(QString::fromLatin1(column).toUpper(), w);
    }
    QWidget *m_page;
    QVBoxLayout *m_layout;
    // A reference, so what is recorded here stays available to the form after the page is built.
    QMap<QString, QWidget *> &m_controls;
};

} // namespace

// Item 3 gives "3." and eight blanks, item 12 gives "12." and six, then the text. The shorter gap
// makes up for the second digit.
QString DisciplinaryChecklistCaption(int item, const QString &text) {
    return QString::number(item) + QLatin1Char('.') + QString(item < 10 ? 8 : 6, QLatin1Char(' ')) + text;
}

// Builds and binds everything, but cannot know ReadOnly, sQuestion3 or sQuestion6, as
// ViewOrEditDisReport sets them after construction. Whatever depends on them belongs in showEvent.
TfrmTvxDISPLNedit::TfrmTvxDISPLNedit(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxDISPLNedit"));
    setWindowTitle(QStringLiteral("Disciplinary Report"));
    resize(800, 768);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    outer->setMenuBar(mnuMain);
    // Takes either a menu or the menu bar itself, as both are widgets that accept actions. An
    // action put straight on the bar runs on a click without opening a menu.
    auto action = [this](QWidget *menu, const char *name, const char *caption) {
        auto *a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    QMenu *print = mnuMain->addMenu(QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("PRINT1"));
    PRINTCOMPLETEDFORM1 = action(print, "PRINTCOMPLETEDFORM1", "Print Completed Form");
    PRINTCOMPLETEDFORM1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    PRINTBLANKFORM1 = action(print, "PRINTBLANKFORM1", "Print Blank Form");
    // The bar's separators are items of their own that do nothing.
    action(mnuMain, "N1", " |");
    SAVESOFAR1 = action(mnuMain, "SAVESOFAR1", "Save so Far");
    action(mnuMain, "N2", "| ");
    SaveAndExit1 = action(mnuMain, "SaveAndExit1", "Save and Exit");
    action(mnuMain, "N3", " |");
    SpellCheck1 = action(mnuMain, "SpellCheck1", "Spell Chec&k");
    action(mnuMain, "N4", "| ");
    EXIT1 = action(mnuMain, "EXIT1", "Cancel");
    connect(PRINTCOMPLETEDFORM1, &QAction::triggered, this, &TfrmTvxDISPLNedit::PRINTCOMPLETEDFORM1Click);
    connect(PRINTBLANKFORM1, &QAction::triggered, this, &TfrmTvxDISPLNedit::PRINTBLANKFORM1Click);
    connect(SAVESOFAR1, &QAction::triggered, this, &TfrmTvxDISPLNedit::SAVESOFAR1Click);
    connect(SaveAndExit1, &QAction::triggered, this, &TfrmTvxDISPLNedit::SaveAndExit1Click);
    connect(SpellCheck1, &QAction::triggered, this, &TfrmTvxDISPLNedit::SpellCheck1Click);
    connect(EXIT1, &QAction::triggered, this, &TfrmTvxDISPLNedit::EXIT1Click);

    sbxReport = new QScrollArea(this);
    sbxReport->setObjectName(QStringLiteral("sbxReport"));
    // The content follows the width of the view. With the horizontal bar switched off, the
    // checklist texts wrap to that width instead of running out of reach.
    sbxReport->setWidgetResizable(true);
    sbxReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(sbxReport, 1);
    // Has no parent until setWidget hands it to the scroll area at the end of the page building.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pnlReport"));
    Page p(content, m_controls);
    using Kind = ui::DateTimeEdit::Kind;

    // 1. Who and when.
    {
        auto *title = p.label(QStringLiteral("INMATE DISCIPLINARY REPORT"));
        QFont f = title->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        title->setFont(f);
        title->setAlignment(Qt::AlignCenter);
        p.add(title);
        auto *g = new QGridLayout;
        // A caption goes into `col` and its control into the next column, so the two halves of the
        // grid start at 0 and 2.
        const auto pair = [&](int row, int col, const QString &caption, QWidget *w) {
            g->addWidget(p.label(caption), row, col);
            g->addWidget(w, row, col + 1);
        };
        pair(0, 0, QStringLiteral("INMATE NAME"), p.edit("INMATE_NAME", true));
        // Two pickers share one grid cell here, so this entry is laid out by hand instead of
        // through pair.
        auto *when = new QHBoxLayout;
        when->addWidget(p.date("INCIDENT_DATE", Kind::Date));
        when->addWidget(p.date("INCIDENT_TIME", Kind::Time));
        g->addWidget(p.label(QStringLiteral("INCIDENT DATE AND TIME")), 0, 2);
        g->addLayout(when, 0, 3);
        pair(1, 0, QStringLiteral("REPORT #"), p.edit("DISPLNNO", true));
        pair(1, 2, QStringLiteral("EVENT #"), p.edit("EVENTNO", true));
        pair(2, 0, QStringLiteral("BOOKING NO"), p.edit("BOOKNO", true));
        pair(2, 2, QStringLiteral("MNINO"), p.edit("MNINO", true));
        pair(3, 0, QStringLiteral("HOUSING ASSIGNMENT"), p.edit("CELLNO", true));
        // Page::add takes a widget, not a layout, so the grid is wrapped in one.
        auto *box = new QWidget(content);
        box->setLayout(g);
        p.add(box);
    }
    // 2. The charge.
    p.heading(QStringLiteral(
        "Charge and Category - from the Current Edition of Inmate Rules and Regulations Booklet"));
    // The charge code and description below are read-only; this button fills them from the table
    // of institutional charges.
    BitBtn1 = new QPushButton(QStringLiteral("&Charges"), content);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmTvxDISPLNedit::BitBtn1Click);
    {
        QLineEdit *code = p.edit("RULE_NUM", true);
        code->setMaximumWidth(140);
        p.captioned(QString(), {BitBtn1, p.label(QStringLiteral("Charge Code:")), code});
        p.captioned(QStringLiteral("Charge Description:"), {p.edit("RULE_CHARGE", true)});
    }
    // 3. The facts.
    p.heading(QStringLiteral("Statement of Facts"));
    p.memo("STMT_OF_FACTS", 110);
    // 4. Reporting and delivering officers.
    p.heading(QStringLiteral("REPORTING OFFICER OR STAFF MEMBER:"));
    dbedtReportedBy = p.employee("REPT_BY");
    // Replaces the object name given by Page. The entry in m_controls still goes by the column
    // REPT_BY.
    dbedtReportedBy->setObjectName(QStringLiteral("dbedtReportedBy"));
    // A choice from the list also fills in the officer ID beside it.
    connect(dbedtReportedBy, &ui::LookupCombo::choiceMade, this, &TfrmTvxDISPLNedit::dbedtReportedByCloseUp);
    // Left open for typing, but the next choice of a reporting officer overwrites or clears what
    // was entered.
    QLineEdit *officerId = p.edit("REPT_BY_PERNO");
    officerId->setMaximumWidth(140);
    p.captioned(QStringLiteral("Reporting Officer"),
                {dbedtReportedBy, p.label(QStringLiteral("Officer ID")), officerId});
    p.captioned(QStringLiteral("Reporting Officer Signature"),
                {p.label(QStringLiteral("______________________________"))});
    p.captioned(QStringLiteral("Delivering Officer"),
                {p.employee("DELIV_BY_OFFNAME"), p.label(QStringLiteral("Date and Time Delivered")),
                 p.date("DELIV_DATE", Kind::Date), p.date("DELIV_TIME", Kind::Time)});
    {
        // The inmate signs on delivery: the delivery's date and time, shown again.
        auto *signedDate = new QLineEdit(content);
        // Bound directly rather than through Page::edit: DELIV_DATE and DELIV_TIME are already
        // filed in m_controls for the pickers above. Going through Page would replace those
        // entries, and applyReadOnly would then miss the pickers.
        signedDate->setObjectName(QStringLiteral("dbedtSignedDate"));
        signedDate->setReadOnly(true);
        ui::bindLineEdit(signedDate, disciplinaryRow(), QStringLiteral("DELIV_DATE"));
        auto *signedTime = new QLineEdit(content);
        signedTime->setObjectName(QStringLiteral("dbedtSignedTime"));
        signedTime->setReadOnly(true);
        ui::bindLineEdit(signedTime, disciplinaryRow(), QStringLiteral("DELIV_TIME"));
        for (QLineEdit *e : {signedDate, signedTime})
            e->setMaximumWidth(110);
        p.captioned(QStringLiteral("Inmate Signature"),
                    {p.label(QStringLiteral("______________________________")),
                     p.label(QStringLiteral("Date and Time Signed")), signedDate, signedTime});
    }
    // 5. The investigation.
    p.line();
    p.captioned(QStringLiteral("Investigation - Date and Time Began"),
                {p.date("INVESTIGATE_DATE_BEGAN", Kind::Date), p.date("INVESTIGATE_TIME_BEGAN", Kind::Time)});
    p.text(QStringLiteral("Inmate Statement and Attitude: "));
    // The pointer is kept for SpellMemos at the end of the constructor, as with four of the memos
    // further down the page.
    QPlainTextEdit *statement = p.memo("INMATE_STATEMENT");
    p.text(QStringLiteral("Other Facts about the Incident:"));
    QPlainTextEdit *otherFacts = p.memo("OTHER_FACTS");
    p.captioned(QStringLiteral("Investigating Officer"),
                {p.employee("INVESTIGATED_BY"), p.label(QStringLiteral("Date and Time Completed")),
                 p.date("INVESTIGATE_DATE_COMP", Kind::Date), p.date("INVESTIGATE_TIME_COMP", Kind::Time)});
    // 6. The hearing checklist.
    p.heading(QStringLiteral("DISCIPLINARY REPORT CHECKLIST:"));
    for (const ChecklistItem &item : kChecklist) {
        // Items 3 and 6 get their number alone at this point, since the site's wording has not
        // been set yet.
        auto *caption =
            p.label(item.text ? DisciplinaryChecklistCaption(item.number, QLatin1String(item.text))
                              : DisciplinaryChecklistCaption(item.number, QString()),
                    true);
        caption->setObjectName(QStringLiteral("lblQuestion%1").arg(item.number));
        // Kept so that showEvent can put the site's text into these two captions.
        if (item.number == 3) lblQuestion3 = caption;
        if (item.number == 6) lblQuestion6 = caption;
        QHBoxLayout *r = p.row();
        r->addWidget(caption, 1);
        r->addWidget(p.check(item.yes, QStringLiteral("Yes")));
        r->addWidget(p.check(item.no, QStringLiteral("No")));
        // Items 8 and 14 are the ones with an N/A column.
        if (item.na) r->addWidget(p.check(item.na, QStringLiteral("N/A")));
        // Some items carry follow-up fields, which must be added inside the loop so that they land
        // directly beneath their question.
        if (item.number == 10) {
            p.text(QStringLiteral(
                "(Assistance is to be provided in the event of a language barrier or if the inmate "
                "is illiterate.)"));
            p.captioned(QStringLiteral("If assistance was provided, who assisted the inmate?"),
                        {p.employee("INMATE_ASSISTANCE_WHO")});
        } else if (item.number == 12) {
            p.text(QStringLiteral("List reasons for not calling witnesses, or restricting information: (ie, "
                                  "witnesses or information irrelevant)"));
            p.add(p.edit("INFO_RESTRICTED_REASONS"));
        } else if (item.number == 13) {
            // The reasons are independent tick boxes, each with its own column, so more than one
            // can apply to a postponement.
            p.text(QStringLiteral("If yes, why?"));
            p.captioned(QString(), {p.check("HEARING_FURTHER_REVIEW",
                                            QStringLiteral("The incident was set aside for further review")),
                                    p.check("HEARING_INVESTIGATION", QStringLiteral("Investigation")),
                                    p.check("HEARING_CORRECTION", QStringLiteral("Correction"))});
            p.captioned(QString(),
                        {p.check("HEARING_INMATE_UNAVAIL",
                                 QStringLiteral("Due to inmate's illness or unavailability of inmate "
                                                "(on loan, etc)"))});
        }
    }
    // 7. The committee.
    p.heading(QStringLiteral("COMMITTEE ACTION(S)"));
    p.text(QStringLiteral("Inmate comments to Committee regarding the Incident:"));
    QPlainTextEdit *inmateComments = p.memo("INMATE_CMTS_TOCOMM");
    p.text(QStringLiteral("Committee Findings are based on the following information:"));
    QPlainTextEdit *findings = p.memo("COMMITTEE_FINDINGS");
    p.captioned(QStringLiteral("INMATE'S PLEA:"),
                {p.check("INMATE_PLEA_GUILTY", QStringLiteral("GUILTY")),
                 p.check("INMATE_PLEA_NOTGUILTY", QStringLiteral("NOT GUILTY")),
                 p.check("INMATE_PLEA_NOCONTEST", QStringLiteral("NO CONTEST"))});
    p.captioned(QStringLiteral("COMMITTEE FINDINGS:"),
                {p.check("COMMITTEE_FIND_GUILTY", QStringLiteral("GUILTY")),
                 p.check("COMMITTEE_FIND_NOTGUILTY", QStringLiteral("NOT GUILTY")),
                 p.check("COMMITTEE_FIND_CHARGEDISMISSED", QStringLiteral("CHARGE DISMISSED"))});
    // 8. Corrective actions.
    p.heading(QStringLiteral("CORRECTIVE ACTION(S):"));
    {
        // Narrow edits for counts of days; they are filed and bound like any other edit made by
        // Page.
        const auto days = [&](const char *column) {
            QLineEdit *e = p.edit(column);
            e->setMaximumWidth(60);
            return e;
        };
        p.captioned(QStringLiteral("Privileges to be suspended:"),
                    {p.edit("ACTIONS_PRIVILEGESUSP"), p.label(QStringLiteral("Number of days:")),
                     days("ACTIONS_PRIVILEGESUSPDAYS")});
        p.captioned(QStringLiteral("Disciplinary confinement days:"),
                    {days("ACTIONS_DISCIPLCONFINEDAYS"), p.label(QStringLiteral("Credit for time served:")),
                     days("ACTIONS_DISCIPLCONFINECREDITDAYS")});
        p.captioned(QStringLiteral("DOJ Sentenced Inmates:"),
                    {p.label(QStringLiteral("Current gain time days:")), days("DOJSENTINM_GAINTIMEDAYS"),
                     p.label(QStringLiteral(" Number of Gain Time Days Forfeited")),
                     days("DOJSENTINM_GAINTIME_FORTEITED")});
        p.captioned(QStringLiteral("Additional Comments:"), {p.edit("ADDITIONAL_CMTS")});
    }
    // 9. The director.
    p.heading(QStringLiteral("Director's Approval for Gain Time Forfeiture:"));
    p.captioned(QString(), {p.check("DIRECTOR_GAINTIMEFORT_APPROVED", QStringLiteral("Approved")),
                            p.check("DIRECTOR_GAINTIMEFORT_NOTAPPROVED", QStringLiteral("Not Approved"))});
    p.captioned(QStringLiteral("Comments/Modifications:"), {p.edit("DIRECTOR_GAINTIMEFORT_CMTS")});
    // 10. The waiver.
    p.line();
    p.text(QStringLiteral(
        "You have the right to a twenty four hour period from this date and time to prepare for "
        "your Disciplinary Hearing, however, you may waive this preparatory period.  If you waive "
        "this period, your Disciplinary"));
    p.text(QStringLiteral(
        "Hearing may be held at any time.  Do you wish to waive you twenty four hour preparatory "
        "period?"));
    p.captioned(QString(), {p.check("INMATE_WAIVE_24HRS", QStringLiteral("Yes")),
                            p.check("INMATE_WAIVE_24HRS_NO", QStringLiteral("No"))});
    // 11. Service.
    p.captioned(QStringLiteral("Completed report given to inmate on:"), {p.date("SERV_DATE", Kind::Date)});
    p.captioned(QStringLiteral("If the inmate was not present, check the following reason:"),
                {p.check("REFUSED", QStringLiteral("Refused")), p.check("WAIVED", QStringLiteral("Waived")),
                 p.check("UNRULY", QStringLiteral("Unruly"))});
    // 12. The committee's review.
    p.heading(QStringLiteral("COMMITTEE DR PROCESS REVIEW:"));
    // Three identical rows differing in columns and caption. The two committee members share a
    // caption, so the column names tell them apart.
    for (const auto &[date, name, caption] :
         {std::tuple{"CHAIRPERSON_DATE", "CHAIRPERSON_NAME", "Chairperson's Name:"},
          std::tuple{"COMMITTEEMEMBER_DATE", "COMMITTEEMEMBER_NAME", "Committee Member's Name:"},
          std::tuple{"COMMITTEEMEMBER2_DATE", "COMMITTEEMEMBER2_NAME", "Committee Member's Name:"}})
        p.captioned(QStringLiteral("Date:"),
                    {p.date(date, Kind::Date), p.label(QLatin1String(caption)), p.employee(name)});
    // 13. The shift commander's review.
    p.heading(QStringLiteral("SHIFT COMMANDER DR PROCESS REVIEW:"));
    p.captioned(QString(), {p.check("SHIFTCOMMREVIEW_APPROVED", QStringLiteral("APPROVED")),
                            p.check("SHIFTCOMMREVIEW_DISAPPROVED", QStringLiteral("DISAPPROVED")),
                            p.check("SHIFTCOMMREVIEW_MODIFIED", QStringLiteral("MODIFIED"))});
    p.text(QStringLiteral("Comments:"));
    QPlainTextEdit *commander = p.memo("SHIFTCOMMREVIEW_CMTS");
    p.captioned(QStringLiteral("Date:"),
                {p.date("SHIFTCOMMREVIEW_DATE", Kind::Date),
                 p.label(QStringLiteral("Shift Commander's Name:")), p.employee("SHIFTCOMMREVIEW_NAME")});
    // The scroll area takes ownership of the page here, so the page goes away with the window.
    sbxReport->setWidget(content);

    // Same order as kSpellMemos: statement, other facts, inmate comments, findings, commander. The
    // statement of facts is not among them.
    SpellMemos = {statement, otherFacts, inmateComments, findings, commander};
    // The search goes through nested widgets as well, so each look-up is covered wherever it sits.
    // The filter makes Delete and Backspace clear the name.
    for (ui::LookupCombo *c : content->findChildren<ui::LookupCombo *>())
        c->installEventFilter(this);
    for (QPlainTextEdit *m : content->findChildren<QPlainTextEdit *>()) {
        // Needed for the FocusIn handling that moves live spelling to the memo being entered.
        m->installEventFilter(this);
        // A change of the text leaves nothing selected.
        connect(m, &QPlainTextEdit::textChanged, m, [m] {
            QTextCursor c = m->textCursor();
            if (c.hasSelection()) {
                c.clearSelection();
                m->setTextCursor(c);
            }
        });
    }
    // An employee table that is already open is refreshed, so the look-ups offer its present rows.
    // It stays open when the window closes. An exception here leaves the constructor and is
    // reported by ViewOrEditDisReport.
    if (dtmMastCfg) {
        db::DataSet *employees = dtmMastCfg->tblEmpMast;
        if (employees->isActive())
            employees->refresh();
        else
            employees->open();
    }
}

// Restores the arrow cursor before the message, since the print handlers may have left the wait
// cursor on. The window stays open after it, so the handler can be tried again.
void TfrmTvxDISPLNedit::fail(const std::exception &e, const char *handler) {
    LogError(QStringLiteral("N/A"),
             messageOf(e) + QStringLiteral(" / procedure : TfrmTvxDISPLNedit.") + QLatin1String(handler));
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxDISPLNedit.") +
                            QLatin1String(handler));
}

// Reads the booking, event and report numbers from the row being edited, so it must run while that
// row is current, and before a cancel or close.
void TfrmTvxDISPLNedit::audit(const QString &note, int event) {
    const db::DataSet *r = disciplinaryRow();
    dtmTarvex->WriteTarvexTransLog(CurrentRowText(r, "BOOKNO"), CurrentRowText(r, "EVENTNO"),
                                   CurrentRowText(r, "DISPLNNO"), note, QStringLiteral("TVXDISPLN"),
                                   TkvxTransEventType(event));
}

// Handles keys on the name look-ups and focus on the memos. Other events, and keys other than
// those two, go on to the base class.
bool TfrmTvxDISPLNedit::eventFilter(QObject *watched, QEvent *event) {
    // Delete or Backspace on a name look-up clears the name (the list itself has no empty entry).
    if (event->type() == QEvent::KeyPress && !ReadOnly)
        if (auto *combo = qobject_cast<ui::LookupCombo *>(watched)) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                try {
                    db::DataSet *r = disciplinaryRow();
                    // Looks the column up backwards, from control to name. A combo that is not in
                    // the map gives an empty name and nothing is cleared.
                    const QString column = m_controls.key(combo);
                    if (!column.isEmpty()) {
                        // Writing to a field needs the row in edit mode, and this key may be the
                        // first change made to the report.
                        if (!r->isEditing()) r->edit();
                        r->fieldByName(column)->clear();
                    }
                    // The officer ID depends on the name, so it is worked out again at once
                    // instead of keeping the number of the officer just removed.
                    if (combo == dbedtReportedBy) dbedtReportedByCloseUp();
                } catch (const std::exception &e) {
                    fail(e, "dbedtReportedByCloseUp");
                }
                // The key is used up here, after a failure too, so the combo does not act on it as
                // well.
                return true;
            }
        }
    // Live spelling follows the memo being typed in.
    if (event->type() == QEvent::FocusIn && dtmSpellCheck)
        if (auto *memo = qobject_cast<QPlainTextEdit *>(watched); memo && !memo->isReadOnly())
            dtmSpellCheck->InitializeSpellChecker(dtmTarvex->xsTvxUserName, memo);
    return TVtxThemeForm::eventFilter(watched, event);
}

// Runs once, from the first showEvent, and there is no way back: a read-only window stays so until
// it closes.
void TfrmTvxDISPLNedit::applyReadOnly() {
    if (!ReadOnly) return;
    // Edits and memos become read-only instead of disabled, so long text can still be scrolled,
    // selected and copied. Tick boxes, pickers and look-ups are disabled.
    for (QWidget *w : m_controls) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(true);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setReadOnly(true);
        else
            w->setEnabled(false);
    }
    dbedtReportedBy->setEnabled(false);
    BitBtn1->setEnabled(false);
    // The two print actions and Cancel remain usable, so a report can be printed by someone who
    // may not change it.
    for (QAction *a : {SAVESOFAR1, SaveAndExit1, SpellCheck1})
        a->setEnabled(false);
}

void TfrmTvxDISPLNedit::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // Show events can come again for the same window; a second pass would scroll the form back to
    // the top and start the spell checker over.
    if (m_shown) return;
    m_shown = true;
    try {
        applyReadOnly();
        // Starts live spelling on the first memo; the event filter moves it along when another
        // memo gets the focus.
        if (!ReadOnly && dtmSpellCheck && !SpellMemos.isEmpty())
            dtmSpellCheck->InitializeSpellChecker(dtmTarvex->xsTvxUserName, SpellMemos.first());
        // Opened here for the Charges button and closed again in closeTables.
        if (dtmJAILCFG && !dtmJAILCFG->tblCFGINCHG->isActive()) dtmJAILCFG->tblCFGINCHG->open();
        TdtmTarvex *t = dtmTarvex;
        setWindowTitle(QStringLiteral("Disciplinary Report # [") +
                       CurrentRowText(disciplinaryRow(), "DISPLNNO") + QStringLiteral("] / ") +
                       QStringLiteral("Inmate: [") + t->xsInmateFullName + QStringLiteral("] Book No # [") +
                       t->xsTvxNO + QStringLiteral(" ]"));
        // Starts the form at its title, wherever the focus or the layout may have scrolled it.
        sbxReport->verticalScrollBar()->setValue(0);
        // Puts in the site's wording, with the same number and gap as DisciplinaryChecklistCaption
        // produces for a one-digit item.
        lblQuestion3->setText(QStringLiteral("3.        ") + sQuestion3);
        lblQuestion6->setText(QStringLiteral("6.        ") + sQuestion6);
    } catch (const std::exception &ex) {
        fail(ex, "FormShow");
    }
}

// Catches its own exceptions, so a table that fails to close is reported but does not stop the
// window from closing.
void TfrmTvxDISPLNedit::closeTables() {
    try {
        if (dtmJAILCFG && dtmJAILCFG->tblCFGINCHG->isActive()) dtmJAILCFG->tblCFGINCHG->close();
    } catch (const std::exception &e) {
        fail(e, "FormClose");
    }
}

// Posts and cancels nothing. SaveAndExit1Click and EXIT1Click settle the row and then call this
// directly, which passes by the question asked in reject.
void TfrmTvxDISPLNedit::done(int r) {
    closeTables();
    TVtxThemeForm::done(r);
}

// QDialog sends both Escape and the window's close button here. A row in edit mode has to be saved
// or dropped before the window may go; without pending changes it closes at once.
void TfrmTvxDISPLNedit::reject() {
    // What is being typed counts among the changes asked about, or keeps the window.
    if (!ui::takeFocusedTyping(this)) return;
    try {
        db::DataSet *r = disciplinaryRow();
        if (r->isEditing()) {
            const int answer = ui::MessageBox::yesNoCancel(
                QStringLiteral("Do you want to save the changes to this disciplinary report?"));
            // Cancel keeps the window open with the row still in edit mode; Yes and No both go on
            // to close it.
            if (answer == ui::Cancel) return;
            if (answer == ui::Yes) {
                // Audit row and report are written in one transaction. If the post fails, the
                // exception leads to the return below and the window stays.
                db::inTransaction(*r->connection(), [&] {
                    audit(QStringLiteral("Save and Exit (Disciplinary Report)"), etUpdate);
                    r->post();
                });
            } else {
                // Written before the cancel, while the row is still as the user left it.
                audit(QStringLiteral("Cancel (Disciplinary Report)"), etCancel);
                r->cancel();
            }
        }
    } catch (const std::exception &e) {
        fail(e, "FormClose");
        return; // the changes stay on screen for another try
    }
    TVtxThemeForm::reject();
}

// Lets the user pick a charge and copies its code and description into the report. Nothing is
// posted; the change waits for a save like any typed one.
void TfrmTvxDISPLNedit::BitBtn1Click() {
    try {
        if (ReadOnly || !dtmJAILCFG) return;
        db::DataSet *charges = dtmJAILCFG->tblCFGINCHG;
        // Normally open since showEvent; this covers the case where opening it there failed.
        if (!charges->isActive()) charges->open();
        ui::LookupDialog dlg(charges, QStringLiteral("Institutional Charges"),
                             {{QStringLiteral("CHARGECODE"), QStringLiteral("Code"), 15},
                              {QStringLiteral("CHARGEDESC"), QStringLiteral("Description"), 50},
                              {QStringLiteral("PENALTY"), QStringLiteral("Penalty"), 10}},
                             false, this);
        dlg.setObjectName(QStringLiteral("dlgInstitutionalCharges"));
        // Accepting an empty list leaves no current charge to read, so it counts as no choice.
        if (dlg.exec() != QDialog::Accepted || charges->isEmpty()) return;
        db::DataSet *r = disciplinaryRow();
        // Entered only after a choice was made, so opening and leaving the dialog does not mark
        // the report as changed.
        if (!r->isEditing()) r->edit();
        // Both values come from the current row of the charge table, so code and description
        // belong together. The penalty is shown in the dialog but not copied.
        r->fieldByName(QStringLiteral("RULE_NUM"))
            ->setValue(charges->fieldByName(QStringLiteral("CHARGECODE"))->value());
        r->fieldByName(QStringLiteral("RULE_CHARGE"))
            ->setValue(charges->fieldByName(QStringLiteral("CHARGEDESC"))->value());
    } catch (const std::exception &e) {
        fail(e, "BitBtn1Click");
    }
}

// Fills the officer ID that goes with the reporting officer's name. It runs after a choice from
// the list and after the name was cleared by key.
void TfrmTvxDISPLNedit::dbedtReportedByCloseUp() {
    try {
        db::DataSet *r = disciplinaryRow();
        if (!r->isEditing()) r->edit();
        db::Field *number = r->fieldByName(QStringLiteral("REPT_BY_PERNO"));
        // Works from the text shown in the combo, trimmed, not from the stored REPT_BY.
        const QString name = dbedtReportedBy->currentText().trimmed();
        db::DataSet *employees = dbedtReportedBy->listSource();
        // locate moves the employee table to the row found, and PERNO is read from there. A blank
        // name, a missing list or an unknown name clears the number instead.
        if (!name.isEmpty() && employees && employees->locate(QStringLiteral("NAME"), name))
            number->setValue(employees->fieldByName(QStringLiteral("PERNO"))->value());
        else
            number->clear();
    } catch (const std::exception &e) {
        fail(e, "dbedtReportedByCloseUp");
    }
}

// Saves the report, then prints it. When the field being typed in cannot be taken over, nothing is
// saved or printed.
void TfrmTvxDISPLNedit::PRINTCOMPLETEDFORM1Click() {
    try {
        // The stored row always matches what prints, what is being typed included.
        if (!ReadOnly && !ui::takeFocusedTyping(this)) return;
        ui::setScreenCursor(Qt::WaitCursor);
        db::DataSet *r = disciplinaryRow();
        // A read-only report prints as stored. Otherwise the row is posted even if nothing
        // changed, which ends edit mode: closing afterwards asks no question, and Cancel cannot
        // bring back the values from before the print.
        if (!ReadOnly) {
            if (!r->isEditing()) r->edit();
            r->post();
        }
        // Created once and owned by the application, shared with the report list, which makes it
        // the same way when it prints first.
        if (!frmJailForms) frmJailForms = new TfrmJailForms(QCoreApplication::instance());
        audit(QStringLiteral("Print Completed Form (Disciplinary Report)"), etPrint);
        frmJailForms->GoPrintDispReptWithData(sQuestion3, sQuestion6);
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        fail(e, "PRINTCOMPLETEDFORM1Click");
    }
}

// Works in read-only mode as well, and leaves pending edits alone: the row is neither posted nor
// cancelled.
void TfrmTvxDISPLNedit::PRINTBLANKFORM1Click() {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        if (!frmJailForms) frmJailForms = new TfrmJailForms(QCoreApplication::instance());
        audit(QStringLiteral("Print Blank Form (Disciplinary Report)"), etPrint);
        // The two site questions are passed along because their wording is not part of the fixed
        // checklist table.
        frmJailForms->GoPrintDispRptBlank(sQuestion3, sQuestion6);
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        fail(e, "PRINTBLANKFORM1Click");
    }
}

// Saves without closing. After the post the row is out of edit mode, so a second click with no
// further change does nothing and writes no audit row.
void TfrmTvxDISPLNedit::SAVESOFAR1Click() {
    try {
        db::DataSet *r = disciplinaryRow();
        // A date being typed may not have begun the edit yet.
        if (ReadOnly || !ui::takeFocusedTyping(this) || !r->isEditing()) return;
        // The audit row only stands for a save that happened.
        db::inTransaction(*r->connection(), [&] {
            audit(QStringLiteral("Save So Far (Disciplinary Report)"), etUpdate);
            r->post();
        });
    } catch (const std::exception &e) {
        fail(e, "SAVESOFAR1Click");
    }
}

// With no pending change it closes without writing anything. A post that throws skips done, so the
// window stays open with the entries.
void TfrmTvxDISPLNedit::SaveAndExit1Click() {
    try {
        db::DataSet *r = disciplinaryRow();
        // Comes before the isEditing test, since taking over the field being typed in may be what
        // puts the row into edit mode.
        if (!ReadOnly && !ui::takeFocusedTyping(this)) return;
        if (!ReadOnly && r->isEditing())
            db::inTransaction(*r->connection(), [&] {
                audit(QStringLiteral("Save and Exit (Disciplinary Report)"), etUpdate);
                r->post();
            });
        done(QDialog::Accepted);
    } catch (const std::exception &e) {
        fail(e, "SaveAndExit1Click");
    }
}

// Drops the pending changes without asking, unlike closing the window through reject. Changes
// already stored by Save so Far or by printing are not undone.
void TfrmTvxDISPLNedit::EXIT1Click() {
    try {
        db::DataSet *r = disciplinaryRow();
        if (r->isEditing()) {
            audit(QStringLiteral("Cancel (Disciplinary Report)"), etCancel);
            r->cancel();
        }
        // Calls done instead of reject, whose question would have nothing left to ask about.
        done(QDialog::Rejected);
    } catch (const std::exception &e) {
        fail(e, "EXIT1Click");
    }
}

void TfrmTvxDISPLNedit::SpellCheck1Click() {
    try {
        QStringList buttons;
        for (const auto &m : kSpellMemos)
            buttons << QLatin1String(m.caption);
        // Added after the memo captions, so it is button 6 and falls outside the range of
        // SpellMemos.
        buttons << QStringLiteral(" Cancel ");
        const int chosen =
            ButtonColumnDialog(QStringLiteral("Spell Check Options"),
                               QStringLiteral("Select the text you would like to spell check:"), buttons);
        // Positions count from 1. With five memos, 4 selects SpellMemos[3], the committee
        // findings, while 6 is Cancel and ends here.
        if (chosen < 1 || chosen > SpellMemos.size()) return;
        QPlainTextEdit *memo = SpellMemos[chosen - 1];
        // The memo being checked stands out while the check runs.
        const QPalette before = memo->palette();
        // A copy of the memo's own palette with just the background changed; the untouched
        // original is kept for putting back.
        QPalette sky = before;
        sky.setColor(QPalette::Base, QColor(166, 202, 240));
        memo->setPalette(sky);
        try {
            // A memo that cannot be changed is skipped, as is the check when no spell checker is
            // loaded.
            if (!memo->isReadOnly() && memo->isEnabled() && dtmSpellCheck)
                dtmSpellCheck->CheckWinControl(memo);
        } catch (...) {
            // Puts the colours back on the failing path too, then passes the exception on to the
            // outer handler, which reports it.
            memo->setPalette(before);
            throw;
        }
        memo->setPalette(before);
    } catch (const std::exception &e) {
        fail(e, "SpellCheck1Click");
    }
}

// Works on whatever report is current in the shared dataset, so the caller must have positioned
// it. The report list calls this for new and existing reports.
int ViewOrEditDisReport(const QString &sQuestion3, const QString &sQuestion6, bool readOnly) {
    try {
        TfrmTvxDISPLNedit w;
        w.resize(800, 600);
        // The questions and ReadOnly must be set before exec, because the first showEvent reads
        // them once.
        w.sQuestion3 = sQuestion3;
        w.sQuestion6 = sQuestion6;
        w.ReadOnly = readOnly;
        return w.exec();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / procedure: TfrmTvxDISPLNedit.ViewOrEditDisReport"));
        // Matches ViewDisciplinaryForms: 3 lies outside the usual dialog results. It covers
        // failures while building the window; the handlers report their own.
        return 3;
    }
}
