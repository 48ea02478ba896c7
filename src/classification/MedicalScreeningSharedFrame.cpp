/*
 * Builds and runs the editor for one medical screening, held as the current row of FMedicalData.
 * The constructor lays out four tabs through FormGrid and binds their boxes to columns of that
 * row; InitializeMedicalRecordSecurity must follow, to hide what the user may not see and to lock
 * an existing record. From then on the dataset's state drives the screen: UpdateActions enables
 * the actions by it, SetMEdicalRecordEdit opens the row for changes, and saving, closing and
 * printing store it through post(). Starting an edit, the two save actions and printing also write
 * to the audit log.
 */
#include "MedicalScreeningSharedFrame.h"
#include "booking/BookingInterfaces.h"
#include "dmTvxInmateDetailsMedScreening.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/EntryForms.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/FocusedTyping.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

// The build methods address these rows by position, so memoEditButton(inner, 7) makes the button
// for ABNORMALDESC; a row added in the middle would shift the later buttons to other memos.
// EditMemo finds its row by the column instead, so a column may appear only once. A row holds
// component name, button caption, editor title and column.
const TMedicalMemoButton kMedicalMemoButtons[14] = {
    {"btnHopelessnessInfo", "Hopelessness - Additional Info", "Hopelessness - Additional Info", "HOPELESSNESS_EXPLAIN"},
    {"btnVisibleSignsMajor", "Major Injury- Additional Info", "Visible Signs (Major Injury) - Additional Info",
     "VISIBLESIGNS_MAJOREXPLAIN"},
    {"btnVisibleSignsMinor", "Minor Injury - Additional Info", "Visible Signs (Minor Injury) - Additional Info",
     "VISIBLESIGNS_MINOREXPLAIN"},
    {"btnWithdrawingInfo", "Withdrawing - Additional Info", "Withdrawing Signs - Additional Info",
     "APPEARSTOBEWITHDRAWING_EXPLAIN"},
    {"btnAssaultSignsInfo", "Assault Risk - Additional Info", "Assault Risk Signs - Additional Info", "ASSAULTRISK_EXPLAIN"},
    {"btnSuicideRiskInfo", "Suicide Risk - Additional Info", "Suicide Risk Signs - Additional Info", "SUICIDERISK_EXPLAIN"},
    {"btnConsciousnessInfo", "Consciousness - Additional Info", "Consciousness - Additional Info", "CONSCIOUSNESS_EXPLAIN"},
    {"Button1", "If Abnormal - Additional Info", "Abnormal Description", "ABNORMALDESC"},
    {"btnFemaleAdditionalInfo", "Female - Additional Info", "Female - Additional Info", "FEMALE_ADDITIONALINFO"},
    {"Button2", "If On Medication - Additional Info", "Medication Use Info", "MEDICATIONUSED"},
    {"Button3", "If Allergic - Additional Info", "Allergy Description", "MEDALLERGICTO"},
    {"Button5", "If Specific Diet - Additional Info", "Specific Diet Information", "SPECIFICDIETINFORMATION"},
    {"Button4", "Medical/Psychiatric - Addtional Info", "Psychiatric Problem Info", "PROBLEMSOTHER"},
    {"btnPlacementREmarks", "Placement Remarks", "Placement Remarks", "PLACEMENT_REMARKS"},
};

namespace {

// Audit kinds the frame writes.
constexpr int kUpdate = etUpdate;
constexpr int kPrint = etPrint;

const char *const kNoAccessText = "No Access To Confidential Information";

// A column the dataset lacks reads as empty text instead of raising an error, so a missing key
// leaves a blank in the audit entry and does not stop the action.
QString medFieldText(const db::DataSet *d, const char *field) {
    const db::Field *f = d->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// The editor grids of the groups: one box per answer, a caption before each text.
class FormGrid {
public:
    // Each of the columns counted here takes two grid cells, one for a caption and one for its
    // box: columns 3 means 6 cells, and spans are counted in cells. The layout installs itself on
    // parent, which must not have one yet. The FormGrid object may go once the page is built,
    // since parent owns the widgets and the layout.
    FormGrid(QWidget *parent, db::DataSet *data, int columns) : m_parent(parent), m_data(data), m_columns(columns) {
        m_grid = new QGridLayout(parent);
        m_grid->setContentsMargins(6, 6, 6, 6);
        m_grid->setHorizontalSpacing(10);
        m_grid->setVerticalSpacing(3);
    }
    QGridLayout *grid() const { return m_grid; }
    void heading(const QString &text) {
        newRow();
        auto *l = new QLabel(text, m_parent);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        m_grid->addWidget(l, m_row++, 0, 1, m_columns * 2);
    }
    QCheckBox *check(const char *column, const char *caption, int span = 2) {
        auto *c = new QCheckBox(QLatin1String(caption), m_parent);
        c->setObjectName(QStringLiteral("chk") + QLatin1String(column));
        c->setTristate(false);
        ui::bindCheckBox(c, m_data, QLatin1String(column));
        place(c, span);
        return c;
    }
    QLineEdit *text(const char *column, const char *caption, QValidator *validator = nullptr, int span = 2) {
        auto *e = new QLineEdit(m_parent);
        e->setObjectName(QStringLiteral("dbedt") + QLatin1String(column));
        // The validator comes in without an owner, so it is given to the edit box and is deleted
        // with it. One validator object can therefore serve one box only.
        if (validator) {
            validator->setParent(e);
            e->setValidator(validator);
        }
        ui::bindLineEdit(e, m_data, QLatin1String(column));
        labelled(caption, e, span);
        return e;
    }
    // A box of a few forms of digits: what is no form is refused with its reason.
    QLineEdit *forms(const char *column, const char *caption, const ui::EntryForms &forms) {
        auto *e = new QLineEdit(m_parent);
        e->setObjectName(QStringLiteral("dbedt") + QLatin1String(column));
        ui::bindEntryForms(e, m_data, QLatin1String(column), forms);
        labelled(caption, e, 2);
        return e;
    }
    // Takes two full rows, the wrapped caption and the memo under it, wherever the position was,
    // and leaves the next widget at the start of a row.
    QPlainTextEdit *memo(const char *column, const char *caption) {
        newRow();
        auto *l = new QLabel(QLatin1String(caption), m_parent);
        l->setWordWrap(true);
        m_grid->addWidget(l, m_row++, 0, 1, m_columns * 2);
        auto *m = new QPlainTextEdit(m_parent);
        m->setObjectName(QStringLiteral("mem") + QLatin1String(column));
        m->setMaximumHeight(48);
        ui::bindMemo(m, m_data, QLatin1String(column));
        m_grid->addWidget(m, m_row++, 0, 1, m_columns * 2);
        return m;
    }
    QPushButton *button(QPushButton *b) {
        place(b, 2);
        return b;
    }
    // The span covers caption and box together: the caption gets one cell, the box the rest, so it
    // must be at least 2. With 3 columns, a span of 4 after a check box of 2 fills the row of 6
    // exactly; at cell 4 it would not fit, as 4 + 4 is more than 6, and a new row is started
    // first.
    void labelled(const char *caption, QWidget *w, int span = 2) {
        if (m_col + span > m_columns * 2) newRow();
        auto *l = new QLabel(QLatin1String(caption), m_parent);
        m_grid->addWidget(l, m_row, m_col);
        m_grid->addWidget(w, m_row, m_col + 1, 1, span - 1);
        advance(span);
    }
    // Does nothing at the start of a row, so repeated calls leave no empty rows.
    void newRow() {
        if (m_col > 0) {
            ++m_row;
            m_col = 0;
        }
    }
    // To be called last: the stretch goes to a row below all content, so spare height collects at
    // the bottom instead of spreading the boxes apart.
    void finish() {
        newRow();
        m_grid->setRowStretch(m_row + 1, 1);
        for (int c = 0; c < m_columns * 2; ++c)
            m_grid->setColumnStretch(c, 1);
    }

private:
    void place(QWidget *w, int span) {
        if (m_col + span > m_columns * 2) newRow();
        m_grid->addWidget(w, m_row, m_col, 1, span);
        advance(span);
    }
    // A full row is left at once, so between calls m_col is always a free cell.
    void advance(int span) {
        m_col += span;
        if (m_col >= m_columns * 2) newRow();
    }
    QWidget *m_parent;
    db::DataSet *m_data;
    int m_columns;
    QGridLayout *m_grid;
    int m_row = 0, m_col = 0;
};

QValidator *upper() {
    return new ui::UpperCaseValidator;
}
ui::EntryForms zipCode() {
    return {QStringLiteral("zip code"),
            QStringLiteral("Enter it as 40223 or 40223-1234."),
            {{QStringLiteral("99999"), {}}, {QStringLiteral("99999-9999"), {}}}};
}

// An area code, three digits in parentheses and a blank or three and a dash, then 999-9999 and an
// extension of one to four digits after " x". The column keeps 12 characters: an area code in
// parentheses is kept as 999-999-9999, and an extension fits only without an area code.
ui::EntryForms telephone() {
    QList<ui::EntryForms::Form> forms;
    for (const QString &ext : {QString(), QStringLiteral(" x9"), QStringLiteral(" x99"),
                               QStringLiteral(" x999"), QStringLiteral(" x9999")}) {
        forms.append({QStringLiteral("999-9999") + ext, {}});
        forms.append({QStringLiteral("999-999-9999") + ext, {}});
        forms.append({QStringLiteral("(999) 999-9999") + ext, QStringLiteral("999-999-9999") + ext});
    }
    return {
        QStringLiteral("telephone number"),
        QStringLiteral("Enter it as 555-1234, 502-555-1234 or (502) 555-1234, an extension as 555-1234 x12."),
        forms};
}

ui::EntryForms year() {
    return {QStringLiteral("year"),
            QStringLiteral("Enter four digits, such as 1998."),
            {{QStringLiteral("9999"), {}}}};
}

QGroupBox *group(QWidget *parent, const char *name, const char *title) {
    auto *g = new QGroupBox(QLatin1String(title), parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

// A page whose group may be hidden, with the no-access text behind it.
QGroupBox *confidentialPage(QWidget *page, const char *groupName, const char *title, QLabel *&noAccess,
                            const char *labelName) {
    // StackAll keeps both widgets of the page visible at once, and raise() puts the scroll area on
    // top, where it covers the label. Hiding the scroll area is then enough to bring the text out;
    // the label itself is never switched. The caller gets the label through noAccess and fills the
    // returned group with the page's contents.
    auto *stack = new QStackedLayout(page);
    stack->setStackingMode(QStackedLayout::StackAll);
    noAccess = new QLabel(QLatin1String(kNoAccessText), page);
    noAccess->setObjectName(QLatin1String(labelName));
    noAccess->setAlignment(Qt::AlignCenter);
    QFont f = noAccess->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    noAccess->setFont(f);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QGroupBox *g = group(scroll, groupName, title);
    scroll->setWidget(g);
    stack->addWidget(scroll);
    stack->addWidget(noAccess);
    scroll->raise();
    return g;
}

} // namespace

// A page whose contents scroll: answers the widget that takes them.
QWidget *TfraMedicalScreeningShared::scrolled(QWidget *page) {
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page fits the window's width; only long pages scroll down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget hands it to the scroll area. Callers must put
    // their grid on this widget, not on the page, whose own layout holds the scroll area.
    auto *inner = new QWidget;
    scroll->setWidget(inner);
    (new QVBoxLayout(page))->addWidget(scroll);
    return inner;
}

// The index must lie between 0 and 13. The click passes on the column, and the lambda keeps its
// own copy of that text, because the local variable is gone by the time the button is pressed.
QPushButton *TfraMedicalScreeningShared::memoEditButton(QWidget *parent, int index) {
    const TMedicalMemoButton &m = kMedicalMemoButtons[index];
    auto *b = new QPushButton(QLatin1String(m.caption), parent);
    b->setObjectName(QLatin1String(m.name));
    const QString column = QLatin1String(m.column);
    connect(b, &QPushButton::clicked, this, [this, column] { EditMemo(column); });
    return b;
}

// MedicalData must exist for as long as the frame does. The order of the addTab calls is relied on
// elsewhere: SetMEdicalRecordEdit and UpdateActions know General Info as tab 0 and Medical
// Comments as tab 3. Nothing is hidden or locked here yet; that is left to
// InitializeMedicalRecordSecurity.
TfraMedicalScreeningShared::TfraMedicalScreeningShared(QWidget *AOwner, bool HasMedicalAccess, db::DataSet *MedicalData,
                                                       ITransLogData *TransactionLogData, IUserInformation *userInfo,
                                                       bool isReleased, bool viewMode, const QString &FacilityId,
                                                       const QString &IniPath)
    : QFrame(AOwner), FHasMedicalAccess(HasMedicalAccess), FMedicalData(MedicalData), FUserInfo(userInfo),
      FTransactionLogData(TransactionLogData), FIsReleased(isReleased), FViewMode(viewMode), FFacilityId(FacilityId),
      FIniPath(IniPath) {
    setObjectName(QStringLiteral("fraMedicalScreeningShared"));
    auto *l = new QHBoxLayout(this);
    pgMedical = new QTabWidget(this);
    pgMedical->setObjectName(QStringLiteral("pgMedical"));
    l->addWidget(pgMedical, 1);

    QWidget *general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneralInfo"));
    pgMedical->addTab(general, QStringLiteral("General Info"));
    QWidget *medical = new QWidget;
    medical->setObjectName(QStringLiteral("tsMedicalScreening"));
    pgMedical->addTab(medical, QStringLiteral("Medical Screening"));
    QWidget *continued = new QWidget;
    continued->setObjectName(QStringLiteral("tsMedicalContinued"));
    pgMedical->addTab(continued, QStringLiteral("Medical Continued"));
    QWidget *comments = new QWidget;
    comments->setObjectName(QStringLiteral("tsMedicalComments"));
    pgMedical->addTab(comments, QStringLiteral("Medical Comments"));

    buildGeneral(general);
    gbMedicalInformation =
        confidentialPage(medical, "gbMedicalInformation", "Medical Information", lblNoAccess1, "lblNoAccess1");
    {
        auto *gl = new QVBoxLayout(gbMedicalInformation);
        pgMedicalInner = new QTabWidget(gbMedicalInformation);
        pgMedicalInner->setObjectName(QStringLiteral("pgMedicalInner"));
        tsVisual = new QWidget;
        tsVisual->setObjectName(QStringLiteral("tsVisual"));
        tsContinued = new QWidget;
        tsContinued->setObjectName(QStringLiteral("tsContinued"));
        pgMedicalInner->addTab(tsVisual, QStringLiteral("Visual Observations/Conditions and Injuries"));
        pgMedicalInner->addTab(tsContinued, QStringLiteral("Continued"));
        gl->addWidget(pgMedicalInner);
        buildVisual(tsVisual);
        buildContinued(tsContinued);
    }
    gbMedicalContinued = confidentialPage(continued, "gbMedicalContinued", "Medical Information Continued",
                                          lblNoAccess2, "lblNoAccess2");
    buildMedicalContinued(gbMedicalContinued);
    {
        auto *cl = new QVBoxLayout(comments);
        gbComments = group(comments, "gbComments", "Comments");
        auto *gl = new QVBoxLayout(gbComments);
        memMedicationInfo = new QPlainTextEdit(gbComments);
        memMedicationInfo->setObjectName(QStringLiteral("memMedicationInfo"));
        ui::bindMemo(memMedicationInfo, FMedicalData, QStringLiteral("MEDICATIONINFO"));
        // Drops a selection that is still there after the text has changed, since the next key
        // typed would replace all of it. Moving the cursor does not change the text, so the
        // handler does not set itself off again.
        connect(memMedicationInfo, &QPlainTextEdit::textChanged, this, [this] {
            QTextCursor c = memMedicationInfo->textCursor();
            if (c.hasSelection()) {
                c.clearSelection();
                memMedicationInfo->setTextCursor(c);
            }
        });
        gl->addWidget(memMedicationInfo);
        cl->addWidget(gbComments);
    }

    // The button column.
    auto *buttons = new QVBoxLayout;
    // Pairs a button with an action: the click triggers the action, and the button copies the
    // enabled state whenever the action changes, so UpdateActions deals with actions only.
    // Visibility is not copied, which is why InitializeMedicalRecordSecurity hides the print
    // button separately. The buttons stand in the order of the calls below.
    auto action = [this, buttons](QAction *&a, const char *name, const char *caption, const char *buttonName,
                                  const char *buttonCaption, void (TfraMedicalScreeningShared::*slot)()) {
        a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        auto *b = new QPushButton(QLatin1String(buttonCaption), this);
        b->setObjectName(QLatin1String(buttonName));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        connect(a, &QAction::triggered, this, slot);
        buttons->addWidget(b);
    };
    action(actEditMedicalRecord, "actEditMedicalRecord", "&Edit Medical Record", "btnEdit", "&Edit Medical Record",
           &TfraMedicalScreeningShared::actEditExecute);
    action(actSaveSoFar, "actSaveSoFar", "&Save So Far", "btnSaveSoFar", "&Save So Far",
           &TfraMedicalScreeningShared::actSaveSoFarExecute);
    action(actSaveAndExit, "actSaveAndExit", "Save And E&xit", "btnSaveAndExit", "Save And E&xit",
           &TfraMedicalScreeningShared::actSaveAndExitExecute);
    action(actSpellCheck, "actSpellCheck", "Spell Chec&k", "pbNarrSpell", "Spell Chec&k",
           &TfraMedicalScreeningShared::actSpellCheckExecute);
    action(actPrintMedicalRecord, "actPrintMedicalRecord", "&Print Medical Screening", "btnPrintRecord",
           "&Print Record", &TfraMedicalScreeningShared::actPrintMedicalRecordExecute);
    // The stretch sets Close apart from the others, at the bottom of the column.
    buttons->addStretch();
    action(actCloseMedicalForm, "actCloseMedicalForm", "&Close", "btnClose", "&Close",
           &TfraMedicalScreeningShared::actCloseExecute);
    l->addLayout(buttons);

    // Connected only now, because adding the first tab already emits currentChanged, and
    // UpdateActions uses actions that did not exist at that point.
    connect(FMedicalData, &db::DataSet::stateChanged, this, &TfraMedicalScreeningShared::UpdateActions);
    connect(pgMedical, &QTabWidget::currentChanged, this, &TfraMedicalScreeningShared::UpdateActions);
}

TfraMedicalScreeningShared::~TfraMedicalScreeningShared() = default;

void TfraMedicalScreeningShared::buildGeneral(QWidget *page) {
    auto *pl = new QVBoxLayout(page);
    gbGeneral = group(page, "gbGeneral", "General Information");
    FormGrid g(gbGeneral, FMedicalData, 2);
    auto *date = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, gbGeneral);
    date->setObjectName(QStringLiteral("dbdtRptDate"));
    ui::bindDateTime(date, FMedicalData, QStringLiteral("RPTDATE"));
    g.labelled("Date", date);
    auto *time = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time, gbGeneral);
    time->setObjectName(QStringLiteral("dbdtRptTime"));
    ui::bindDateTime(time, FMedicalData, QStringLiteral("RPTTIME"));
    g.labelled("Time", time);
    dbedtInmateDocName = g.text("INMATEDOCNAME", "Inmate's Doctor's Name", upper());
    g.text("HEALTHINSNAME", "Health Insurance Company", upper());
    g.text("HEALTHINSNO", "Health Insurance No", upper());
    dbedtMedicalHistBy = new QComboBox(gbGeneral);
    dbedtMedicalHistBy->setObjectName(QStringLiteral("dbedtMedicalHistBy"));
    dbedtMedicalHistBy->setEditable(true);
    dbedtMedicalHistBy->lineEdit()->setValidator(new ui::UpperCaseValidator(dbedtMedicalHistBy));
    if (dtmMastCfg && dtmMastCfg->tblEmpMast) {
        db::DataSet *emp = dtmMastCfg->tblEmpMast;
        try {
            if (!emp->isActive()) emp->open();
            for (int r = 0; r < emp->recordCount(); ++r) {
                const int nameIndex = emp->fieldByName(QStringLiteral("NAME"))->index();
                const int noIndex = emp->fieldByName(QStringLiteral("PERNO"))->index();
                // The three blanks and the parenthesis mark where dbedtMedicalHistByCloseUp cuts
                // the name off, so both places must change together.
                dbedtMedicalHistBy->addItem(emp->valueAt(r, nameIndex).toString().trimmed() + QStringLiteral("   (") +
                                            emp->valueAt(r, noIndex).toString().trimmed() + QLatin1Char(')'));
                // Kept in step with the list: entry r is the number of list row r, which is how a
                // chosen row finds its PERNO. Sorting or filtering the combo box alone would pair
                // names with other people's numbers.
                m_screenerNos << emp->valueAt(r, noIndex).toString().trimmed();
            }
        } catch (const std::exception &) {
            // The list stays empty; a name can still be typed.
        }
    }
    ui::bindCombo(dbedtMedicalHistBy, FMedicalData, QStringLiteral("MEDICALHISTBY"));
    // activated comes only from a choice by the user, not from code that sets the box, so showing
    // another record does not write a screener number.
    connect(dbedtMedicalHistBy, &QComboBox::activated, this, &TfraMedicalScreeningShared::dbedtMedicalHistByCloseUp);
    // The officer emptied the box: no screener. Only what is typed counts: the box also passes
    // through an empty text each time it shows a stored name, which changes nothing.
    connect(dbedtMedicalHistBy->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.trimmed().isEmpty()) dbedtMedicalHistByCloseUp(-1);
    });
    g.labelled("Medical Screening By", dbedtMedicalHistBy);
    // The number is not typed: dbedtMedicalHistByCloseUp writes it to the dataset. The hidden box
    // still takes the first pair of a row, and the newRow after it leaves the rest of that row
    // empty, so that Respiration starts the next one.
    QLineEdit *no = g.text("MEDICALHISTBYNO", "");
    no->setReadOnly(true);
    no->hide();
    g.newRow();
    g.text("RESPIRATION", "Respiration");
    g.text("PULSE", "Pulse");
    g.text("TEMPERATURE", "Temperature");
    g.text("BLOODPRESSURE", "Blood Pressure");
    g.finish();
    pl->addWidget(gbGeneral);

    // Used for both the kin and the contact. The configured relationships are only suggestions: if
    // the table is missing or cannot be read, the error is swallowed and the box, being editable,
    // still takes a typed relationship in capitals.
    auto relationship = [this](QWidget *parent, const char *name, const char *column) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->lineEdit()->setValidator(new ui::UpperCaseValidator(c));
        if (dtmJAILCFG && dtmJAILCFG->tblCfgRelationship) {
            db::DataSet *r = dtmJAILCFG->tblCfgRelationship;
            try {
                if (!r->isActive()) r->open();
                const int i = r->fieldByName(QStringLiteral("RELATIONSHIP"))->index();
                for (int row = 0; row < r->recordCount(); ++row)
                    c->addItem(r->valueAt(row, i).toString().trimmed());
            } catch (const std::exception &) {
            }
        }
        ui::bindCombo(c, FMedicalData, QLatin1String(column));
        return c;
    };
    auto *people = new QHBoxLayout;
    QGroupBox *kin = group(page, "gbNextOfKin", "Next of Kin Information");
    {
        FormGrid k(kin, FMedicalData, 1);
        k.text("KINLNAME", "Last Name", upper());
        k.text("KINFNAME", "First Name", upper());
        k.text("KINMNAME", "Middle Name", upper());
        k.text("KINADDRESS", "Address", upper());
        k.text("KINCOUNTRY", "City", upper());
        k.text("KINSTATE", "State", upper());
        k.forms("KINZIPCODE", "Zip Code", zipCode());
        k.forms("KINPHONENO", "Telephone No", telephone());
        k.labelled("Relationship", relationship(kin, "dblcNextOfKinRelationship", "NextOfKinRelationship"));
        k.finish();
    }
    QGroupBox *emerg = group(page, "gbEmergencyContact", "Emergency Contact Information");
    {
        FormGrid e(emerg, FMedicalData, 1);
        e.text("EMERGCONTLNAME", "Last Name", upper());
        e.text("EMERGCONTFNAME", "First Name", upper());
        e.text("EMERGCONTMNAME", "Middle Name", upper());
        e.text("EMERGCONTADDRESS", "Address", upper());
        e.text("EMERGCONTCITY", "City", upper());
        e.text("EMERGCONTSTATE", "State", upper());
        e.forms("EMERGENCYCONTZIPCODE", "Zip Code", zipCode());
        e.forms("EMERGCONTPHONE", "Telephone No", telephone());
        e.labelled("Relationship", relationship(emerg, "dblcEmergencyContactRelationship", "EmergencyContactRelationship"));
        e.finish();
    }
    people->addWidget(kin);
    people->addWidget(emerg);
    pl->addLayout(people, 1);
    // The general page's three groups enable together.
    kin->setProperty("tvxFollows", true);
    emerg->setProperty("tvxFollows", true);
}

// Rows have six cells and fill in the order of the calls, so moving one line also moves what
// follows it. memoButton(n) places the button for row n of kMedicalMemoButtons and is called right
// after the box or boxes it belongs to.
void TfraMedicalScreeningShared::buildVisual(QWidget *page) {
    QWidget *inner = scrolled(page);
    FormGrid g(inner, FMedicalData, 3);
    auto memoButton = [this, &g, inner](int index) { g.button(memoEditButton(inner, index)); };
    g.heading(QStringLiteral("Suicide"));
    g.check("CONTSUICIDE", "Contemplated Suicide");
    // The check box takes 2 cells and this text 4, one for the caption and three for the box, so
    // question and answer share one row of 6.
    g.text("WHENCONTEMPSUICIDE", "If yes, how long ago?", nullptr, 4);
    g.check("ATTEMPTSUICIDE", "Attempted Suicide");
    g.text("WHENATTEMPTEDSUICIDE", "If yes, when?", nullptr, 4);
    g.check("CURRENTSUICIDE", "Currently Contemplating");
    // Ends the row after a single box. Without it the long question below, 4 cells wide, would
    // still fit beside that box, and its button would slip to the next row.
    g.newRow();
    QCheckBox *hope =
        g.check("HOPELESSNESS", "Feelings of Hopelessness (now or in the past) or feeling that there is no way out? ", 4);
    hope->setTristate(true);
    memoButton(0);
    g.heading(QStringLiteral("Signs Suggesting:"));
    g.heading(QStringLiteral("Major Injury"));
    // The first pair names its type, and the bare braces after it take the same one. Six boxes of
    // 2 cells fill two rows, so the button starts a third.
    for (auto [c, t] : {std::pair{"SEVEREINJ", "Severe Injury"}, {"ILLNESS", "Illness"}, {"PAIN", "Pain"},
                        {"BLEEDING", "Bleeding"}, {"FEVER", "Fever"}, {"JAUNDICE", "Jaundice"}})
        g.check(c, t);
    memoButton(1);
    g.heading(QStringLiteral("Minor Injury"));
    for (auto [c, t] : {std::pair{"LESIONS", "Skin Lesions"}, {"BODYVERMIN", "Body Vermin"},
                        {"SKININFECTIONS", "Skin Infections"}, {"SKINRASH", "Skin Rash"}, {"CUTS", "Cuts"},
                        {"BRUISES", "Bruises"}, {"MINORINJURIES", "Other Injuries"}})
        g.check(c, t);
    memoButton(2);
    g.heading(QStringLiteral("Other"));
    // Boxes and buttons simply flow, three to a row: the withdrawing box, its button and the
    // assault box fill the first, then the assault button, the suicide box and its button the
    // second. Only the order of the calls shows which button belongs to which box.
    g.check("APPEARSTOBEWITHDRAWING", "Withdrawing from drugs or alcohol");
    memoButton(3);
    g.check("ASSAULTRISK", "Risk of Assault");
    memoButton(4);
    g.check("SUICIDERISK", "Risk of Suicide");
    memoButton(5);
    g.heading(QStringLiteral("State of Consciousness"));
    g.check("CONSCIOUS", "Conscious");
    g.check("UNCONSCIOUS", "Unconscious");
    g.check("LOSTCONSIOUS", "Lost Consciousness in Last 12 Months");
    g.heading(QStringLiteral("Within the last 72 hours have you,"));
    g.check("FAINTED", "Fainted");
    g.check("HEADINJURY", "Sustained a head injury ");
    memoButton(6);
    g.heading(QStringLiteral("Behavior"));
    g.check("NORMALBEHAV", "Normal");
    g.check("ABNORMALBEHAV", "Abnormal");
    memoButton(7);
    g.finish();
}

void TfraMedicalScreeningShared::buildContinued(QWidget *page) {
    FormGrid g(scrolled(page), FMedicalData, 3);
    g.heading(QStringLiteral("Conditions/Injuries:"));
    // The first text of each pair is a column name that goes to the binder, so a spelling such as
    // SYSPHILIS or HEPATITS has to stay that of the column. The second text is only the caption
    // and can be reworded freely.
    for (auto [c, t] :
         {std::pair{"HIGHBLOOD", "High Blood Pressure"}, {"RHEUMATIC", "Rheumatic Fever"}, {"ARTHRITIS", "Arthritis"},
          {"HEARTCONDITION", "Heart Condition"}, {"ASTHMA", "Asthma"}, {"TUBERCU", "Tuberculosis"}, {"CANCER", "Cancer"},
          {"DIABETES", "Diabetes"}, {"GONORRHEA", "Gonorrhea"}, {"SYSPHILIS", "Syphilis"}, {"HEPATITS", "Hepatitis"},
          {"HERPES", "Herpes"}, {"ULCER", "Ulcers"}, {"SEIZURES", "Seizures"}, {"EPILEPSY", "Epilepsy"}, {"LICE", "Lice"},
          {"ABDOMINALPAIN", "Abdominal Pain"}, {"CHESTPAIN", "Chest Pain"}, {"SHORTNESSOFBREATH", "Shortness Of Breath"},
          {"MAJORDENTAL", "Major Dental Problems"}, {"MENTALHEALTHPROBLEM", "Mental Health Problems"},
          {"PAINFUL_DENTAL_CONDITION", "Painful Dental Condition"}, {"GLASSES", "Glasses"}, {"CONTACTS", "Contact Lenses"},
          {"PROSTHETICS", "Prosthetic Limbs"}, {"DENTURES", "Dentures"}})
        g.check(c, t);
    g.memo("EXPOSEDTOEXPLAIN",
           "Have you been exposed to AIDS, hepatitis, TB, VD, or other communicable diseases?");
    // Each entry holds the answer's column, the question and the explanation's column. The box
    // spans all 6 cells and the memo takes rows of its own, so the four questions stand under each
    // other. The third state is switched on because FormGrid::check turns it off.
    for (auto [c, t, m] :
         {std::tuple{"PRODUCTIVECOUGH", "Do you currently have a productive cough?", "PRODUCTIVECOUGHEXPLAIN"},
          {"WEIGHTLOSS_DIETING", "Have you had weight loss without dieting?", "WEIGHTLOSS_DIETINGEXPLAIN"},
          {"MOBILITY_RESTRICTED", "Is your mobility restricted in any way due to deformity, cast, injury, etc.",
           "MOBILITY_RESTRICTEDEXPLAIN"},
          {"TIREDNESS_FATIGUE", "Have you had unusual tiredness or fatigue?", "TIREDNESS_FATIGUEEXPLAIN"}}) {
        g.newRow();
        QCheckBox *b = g.check(c, t, 6);
        b->setTristate(true);
        g.memo(m, "Explain:");
    }
    g.finish();
}

void TfraMedicalScreeningShared::buildMedicalContinued(QWidget *page) {
    // The group already scrolls (a confidential page).
    QWidget *inner = page;
    FormGrid g(inner, FMedicalData, 3);
    auto memoButton = [this, &g, inner](int index) { g.button(memoEditButton(inner, index)); };
    g.heading(QStringLiteral("Female Information"));
    g.check("PREGNANT", "Pregnant");
    g.text("WEEKSPREG", "Number of Weeks");
    g.text("MONTHSPREG", "Number of Months");
    g.check("BIRTHCONTROL", "Birth Control");
    g.check("RECENTLYBIRTH", "Recently Given Birth");
    g.check("RECENTLYABORT", "Recently Aborted");
    g.text("WHENABORT", "If Yes How Long Ago?");
    auto *lmp = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, inner);
    lmp->setObjectName(QStringLiteral("dbdtLMP"));
    ui::bindDateTime(lmp, FMedicalData, QStringLiteral("LMP"));
    g.labelled("LMP", lmp);
    g.check("FEMALE_ABDOMINALPAIN", "Abdominal Pain")->setTristate(true);
    g.check("DISCHARGE", "Discharge")->setTristate(true);
    memoButton(8);
    g.heading(QStringLiteral("Tobacco Use"));
    for (auto [c, t] : {std::pair{"CHEWTOBACCO", "Chew Tobacco"}, {"SMOKE", "Smoke"}, {"CIGARETTE", "Cigarette"},
                        {"PIPE", "Pipe"}, {"CIGAR", "Cigar"}})
        g.check(c, t);
    g.heading(QStringLiteral("Alcohol"));
    for (auto [c, t] : {std::pair{"ALCOHOLABUSE", "Alcohol Use/Abuse?"}, {"CONSUMEALCOHOL", "Consumed Alcohol in Last 24 Hours"},
                        {"APPEARINTOX", "Appears Intoxicated"}, {"BEER", "Beer"}, {"WINE", "Wine"}, {"LIQUOR", "Liquor"},
                        {"ALCOHOLAM", "AM"}, {"ALCOHOLPM", "PM"}})
        g.check(c, t);
    g.text("ALCOHOL_HOWOFTEN", "How often?");
    g.text("ALCOHOL_WHATKIND", "What kind?");
    g.text("ALCOHOL_LASTTIME", "Last time?");
    g.text("ALCOHOL_HOWMUCH", "How much?");
    g.heading(QStringLiteral("Drugs"));
    for (auto [c, t] : {std::pair{"DRUGUSAGE", "Drug Use/Abuse?"}, {"SIGNSOFDRUG", "Signs Of Drug Abuse"},
                        {"NEEDLEMARKS", "Needle Marks"}, {"DRUGSLATELY", "Used in Last 24 Hours"}, {"DRUGAM", "AM"},
                        {"DRUGPM", "PM"}, {"DRUGPROGRAM", "Drug/Alcohol Treatment Program"}})
        g.check(c, t);
    g.text("DRUGS_HOWOFTEN", "How often?");
    g.text("DRUGS_WHATKIND", "What kind?");
    g.text("DRUGS_LASTTIME", "Last time?");
    g.text("DRUGS_HOWMUCH", "How much?");
    g.heading(QStringLiteral("Medical"));
    // The numbers follow the table, not the screen: the allergy memo is row 10 and the medication
    // memo row 9. Four cells for this long caption and two for the button fill the row.
    g.check("ALLERGICMEDICINE", "Any Allergy (Meds, food, plants, etc.)", 4);
    memoButton(10);
    g.check("USEMEDICINE", "Medication");
    memoButton(9);
    g.check("SPECIFICDIET", "Specific Diet");
    memoButton(11);
    // This question has no check box. The empty widget stands in for one, so that the caption
    // takes a normal pair of cells and its button comes after it.
    g.labelled("Medical or Psychiatric problems?", new QWidget(inner));
    memoButton(12);
    g.check("HOSPITLATELY", "Hospitalized in Last 12 Months");
    g.forms("LASTTETANUS", "Last Tetanus (Year)", year());
    g.heading(QStringLiteral("Placement Recommendation"));
    for (auto [c, t] : {std::pair{"PLACEMENT_EMERGENCYROOM", "Emergency Room"}, {"PLACEMENT_GENERALPOP", "General Population"},
                        {"PLACEMENT_INFIRMARY", "Infirmary"}, {"PLACEMENT_ISOLATION", "Isolation"},
                        {"PLACEMENT_OBSERVATION", "Observation"}, {"PLACEMENT_NEXTSICKCALL", "Next Sick Call"}})
        g.check(c, t)->setTristate(true);
    memoButton(13);
    g.finish();
}

// The cursor goes back to an arrow first, since a failure can come while printing shows the wait
// cursor and the message box waits for an answer. The handler name is put behind the message to
// show which action failed.
void TfraMedicalScreeningShared::warn(const std::exception &e, const QString &handler) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfraMedicalScreeningShared.") + handler);
}

bool TfraMedicalScreeningShared::editing() const {
    return FMedicalData->isActive() && FMedicalData->isEditing();
}

// Locks or unlocks all the entry areas together. Of the Medical Screening tab only the two inner
// pages are switched, not the group around them, so the inner tabs can still be changed while the
// record is locked. The kin and contact groups have no member of their own and are found by the
// tvxFollows property that buildGeneral gives them; a further group on that page would need it
// too.
void TfraMedicalScreeningShared::enableAreas(bool on) {
    for (QWidget *w : {static_cast<QWidget *>(gbGeneral), static_cast<QWidget *>(gbComments),
                       static_cast<QWidget *>(gbMedicalContinued), tsVisual, tsContinued})
        w->setEnabled(on);
    for (QGroupBox *g : findChildren<QGroupBox *>())
        if (g->property("tvxFollows").toBool()) g->setEnabled(on);
}

// Call it after construction, once the dataset is in its starting state, as the lock is taken from
// that state. Without medical access the confidential groups, the comments and the print button
// go, while General Info stays. A scroll area puts its contents into a viewport, so the area is
// the group's grandparent, and hiding it uncovers the no-access text. Errors are thrown on with
// the procedure name, so the caller has to catch them.
void TfraMedicalScreeningShared::InitializeMedicalRecordSecurity() {
    try {
        for (QWidget *w : {static_cast<QWidget *>(gbMedicalInformation), static_cast<QWidget *>(gbMedicalContinued),
                           static_cast<QWidget *>(gbComments)})
            w->setVisible(FHasMedicalAccess);
        // The scroll areas hold the confidential groups: hidden with them.
        for (QGroupBox *g : {gbMedicalInformation, gbMedicalContinued})
            if (QWidget *area = g->parentWidget() ? g->parentWidget()->parentWidget() : nullptr)
                area->setVisible(FHasMedicalAccess);
        actPrintMedicalRecord->setVisible(FHasMedicalAccess);
        if (auto *b = findChild<QPushButton *>(QStringLiteral("btnPrintRecord"))) b->setVisible(FHasMedicalAccess);
        // A new record opens ready for typing; an existing one stays locked until Edit Medical
        // Record is used.
        enableAreas(FMedicalData->state() == db::DataSetState::Insert);
        pgMedical->setCurrentIndex(0);
        UpdateActions();
    } catch (const std::exception &e) {
        throw db::Error(messageOf(e) + QStringLiteral(" / procedure: TfraMedicalScreeningShared.") +
                        QStringLiteral("InitializeMedicalRecordSecurity"));
    }
}

// Runs on each state change of the dataset, on each change of the outer tab and after several of
// the actions. Editing can start only from browse, with access, on a booking that is not released
// and outside view mode. Saving needs an edit in progress, and the spell check needs tab 3 as
// well, since it works on the comments alone. Close always stays available.
void TfraMedicalScreeningShared::UpdateActions() {
    const bool browse = FMedicalData->isActive() && FMedicalData->state() == db::DataSetState::Browse;
    actEditMedicalRecord->setEnabled(FHasMedicalAccess && !FIsReleased && !FViewMode && browse);
    actSaveSoFar->setEnabled(!FIsReleased && editing());
    actSaveAndExit->setEnabled(!FIsReleased && editing());
    actSpellCheck->setEnabled(pgMedical->currentIndex() == 3 && editing());
    actPrintMedicalRecord->setEnabled(FHasMedicalAccess);
    actCloseMedicalForm->setEnabled(true);
}

// The three keys are read from the current row, so the dataset must still stand on the screening
// being logged. Without FTransactionLogData no entry is written; without FUserInfo the user fields
// keep their defaults. kind is one of the et constants as a number and is cast back for the event.
void TfraMedicalScreeningShared::writeAudit(const QString &note, int kind) {
    TUserInformation user;
    if (FUserInfo) FUserInfo->GetCurrentUser(user);
    TkvxTransEvent e;
    e.sKEY1 = medFieldText(FMedicalData, "BOOKNO");
    e.sKEY2 = medFieldText(FMedicalData, "KORVID");
    e.sKEY3 = medFieldText(FMedicalData, "MEDICALNO");
    e.sEVENT_TABLE = QStringLiteral("TvxMedi");
    e.sUSER_ID = user.UserName;
    e.sUSER_KEY = user.UserId;
    e.sNOTE1 = FTransactionLogData ? FTransactionLogData->GetLogModuleName() : QString();
    e.sNOTE2 = note;
    e.kvxEVENT = TkvxTransEventType(kind);
    if (FTransactionLogData) AppendTransLogRow(FTransactionLogData->GetLogTable(), e);
}

// An edit already in progress is kept, not started again. The areas are unlocked before setFocus
// because a disabled box cannot take the focus, and they are unlocked only if the dataset has
// really reached the Edit state. From tab 0 or 3 two audit entries are written, one naming the tab
// and the general one; from the other tabs only the general one. A failure is thrown on, and
// actEditExecute shows it.
void TfraMedicalScreeningShared::SetMEdicalRecordEdit() {
    try {
        if (!editing()) FMedicalData->edit();
        enableAreas(FMedicalData->state() == db::DataSetState::Edit);
        if (pgMedical->currentIndex() == 3) {
            memMedicationInfo->setFocus();
            writeAudit(QStringLiteral("Edit Medical Screening (Comments Tab)"), kUpdate);
        } else if (pgMedical->currentIndex() == 0) {
            dbedtInmateDocName->setFocus();
            writeAudit(QStringLiteral("Edit Medical Screening (General Tab)"), kUpdate);
        }
        writeAudit(QStringLiteral("Edit Medical Screening"), kUpdate);
    } catch (const std::exception &e) {
        throw db::Error(messageOf(e) + QStringLiteral(" / procedure: TfraMedicalScreening.SetMedicalRecordEdit"));
    }
}

void TfraMedicalScreeningShared::actEditExecute() {
    try {
        SetMEdicalRecordEdit();
    } catch (const std::exception &e) {
        warn(e, QStringLiteral("actMedicalRecordExecute"));
    }
    // Runs after a failure too, so the actions match whatever state the dataset was left in.
    UpdateActions();
}

// Posts the row; a refusal is shown with the action's name and leaves the row as it was, lock and all.
bool TfraMedicalScreeningShared::post(const char *handler) {
    try {
        FMedicalData->post();
        return true;
    } catch (const std::exception &e) {
        warn(e, QLatin1String(handler));
        return false;
    }
}

// The window stays open whether or not the row could be stored. The audit entry comes before the
// post, so it stands for the attempt, not for a stored row.
void TfraMedicalScreeningShared::actSaveSoFarExecute() {
    if (editing()) {
        writeAudit(QStringLiteral("Save So Far Medical Screening"), kUpdate);
        post("actSaveSoFarExecute");
    }
    UpdateActions();
}

// done() can make the host ask OnContainerCloseQuery again; m_closing is set around it so that the
// answer is yes at once, without a second question about changes that are already stored or
// dropped. If the window around the frame is no dialog, nothing happens. The host gets 3 as its
// result.
void TfraMedicalScreeningShared::closeHost() {
    if (QDialog *host = qobject_cast<QDialog *>(window())) {
        m_closing = true;
        host->done(3);
        m_closing = false;
    }
}

void TfraMedicalScreeningShared::actSaveAndExitExecute() {
    if (editing()) {
        // A save, logged as one.
        writeAudit(QStringLiteral("Save And Exit Medical Screening"), kUpdate);
        // A screening that could not be stored keeps the window open, so that nothing typed is lost.
        if (!post("actSaveAndExitExecute")) return;
    }
    closeHost();
}

// Yes stores the row, and a refused post leaves the window open with everything typed; any other
// answer cancels the edit. Without an edit in progress the window closes without a question.
// Unlike the two save actions, this path writes no audit entry.
void TfraMedicalScreeningShared::actCloseExecute() {
    try {
        if (editing()) {
            const int r = ui::MessageBox::ask(ui::BoxIcon::Information, QStringLiteral("Would you like to save your changes?"),
                                              {ui::Yes, ui::No});
            if (r == ui::Yes) {
                if (!post("actCloseExecute")) return;
            } else {
                FMedicalData->cancel();
            }
        }
        closeHost();
    } catch (const std::exception &e) {
        warn(e, QStringLiteral("actCloseExecute"));
    }
}

// Answers true when the window may close. The order counts: a close started by closeHost passes at
// once, and the text still in the focused box is taken over before editing() is asked, so that it
// is not overlooked. A refused post or a failing cancel answers false and keeps the window.
bool TfraMedicalScreeningShared::OnContainerCloseQuery(int) {
    if (m_closing) return true;
    // What is being typed counts among the changes asked about, or keeps the window.
    if (!ui::takeFocusedTyping(window())) return false;
    if (!editing()) return true;
    // The title-bar close box: the same question as Close.
    try {
        const int r = ui::MessageBox::ask(ui::BoxIcon::Information, QStringLiteral("Would you like to save your changes?"),
                                          {ui::Yes, ui::No});
        if (r == ui::Yes) return post("actCloseExecute");
        FMedicalData->cancel();
        return true;
    } catch (const std::exception &e) {
        warn(e, QStringLiteral("actCloseExecute"));
        return false;
    }
}

void TfraMedicalScreeningShared::actSpellCheckExecute() {
    try {
        // The test reads the column, not the memo on the screen, so a text of blanks alone counts
        // as empty and ends with the message.
        if (medFieldText(FMedicalData, "MEDICATIONINFO").trimmed().isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no Medical comments to spell check."));
            return;
        }
        // The learned words and the dictionary live in the user's own folder (dtmSpellCheck).
        TUserInformation user;
        if (FUserInfo) FUserInfo->GetCurrentUser(user);
        // A memo that is locked or disabled is passed over without a message, as corrections could
        // not be written into it. The checker is created at first use, belongs to the application
        // and is used again later; it is set up for this user and memo before each check.
        if (!memMedicationInfo->isReadOnly() && memMedicationInfo->isEnabled()) {
            if (!dtmSpellCheck) dtmSpellCheck = new TdtmSpellCheck(qApp);
            dtmSpellCheck->InitializeSpellChecker(user.UserName, memMedicationInfo);
            dtmSpellCheck->CheckWinControl(memMedicationInfo);
        }
    } catch (const std::exception &e) {
        warn(e, QStringLiteral("pbNarrSpellClick"));
    }
}

void TfraMedicalScreeningShared::actPrintMedicalRecordExecute() {
    // Restore puts the arrow back on every way out: the early returns, an error and the normal
    // end. The cursor also turns into an arrow while the question about unsaved changes is open,
    // and back to waiting once the row is stored.
    ui::setScreenCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { ui::setScreenCursor(Qt::ArrowCursor); }
    } restore;
    try {
        if (editing()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            if (!ui::MessageBox::confirm(QStringLiteral("Unsaved changes made to Medical Screening will be saved when you "
                                                        "print. Are you sure you want to continue?"),
                                         ui::No))
                return;
            writeAudit(QStringLiteral("Save So Far Medical Screening"), kUpdate);
            // An unsaved screening is not printed.
            if (!post("actPrintMedicalRecordExecute")) return;
            ui::setScreenCursor(Qt::WaitCursor);
        }
        TUserInformation user;
        if (FUserInfo) FUserInfo->GetCurrentUser(user);
        // The module lives only for this print, while the global pointer lends it to code that
        // looks it up there. Clear is declared after the module and so is destroyed before it: the
        // pointer is null again before the module goes, even when printing throws.
        TdtmTvxInmateDetailsMedScreening module;
        dtmTvxInmateDetailsMedScreening = &module;
        struct Clear {
            ~Clear() { dtmTvxInmateDetailsMedScreening = nullptr; }
        } clear;
        module.xsTvxUserName = user.UserName;
        module.xsFacilityID = FFacilityId;
        // The audit entry is handed over as a callback, so MedScreenPrint decides when the print
        // is logged. The numbers come from the current row, which has been posted by now if it was
        // being edited.
        module.MedScreenPrint(
            FIsReleased, false, medFieldText(FMedicalData, "MEDICALNO"), medFieldText(FMedicalData, "BOOKNO"),
            FFacilityId, [this] { writeAudit(QStringLiteral("Inmate Reports, Medical Screening"), kPrint); });
    } catch (const std::exception &e) {
        warn(e, QStringLiteral("actPrintMedicalRecordExecute"));
    }
    UpdateActions();
}

// row is the chosen list row, or -1 when the user has emptied the box. For "SMITH JOHN   (12)" the
// name becomes "SMITH JOHN", and the number 12 comes from m_screenerNos at the same row, not from
// the shown text. The cut is made at the last "   (", so a parenthesis inside a name does no harm.
void TfraMedicalScreeningShared::dbedtMedicalHistByCloseUp(int row) {
    try {
        const bool chosen = row >= 0 && !dbedtMedicalHistBy->currentText().trimmed().isEmpty();
        const QString no = chosen ? m_screenerNos.value(row) : QString();
        // The list shows "NAME   (PERNO)": the column keeps the name.
        QString name;
        if (chosen) {
            const QString shown = dbedtMedicalHistBy->itemText(row);
            const int cut = shown.lastIndexOf(QStringLiteral("   ("));
            name = cut > 0 ? shown.left(cut) : shown;
        }
        const QVariant by = FMedicalData->value(QStringLiteral("MEDICALHISTBY"));
        const QVariant byNo = FMedicalData->value(QStringLiteral("MEDICALHISTBYNO"));
        // Stops when nothing would change, so that picking the same screener again, or emptying a
        // box that has no number, does not put the row into edit. After emptying, only the number
        // is compared and cleared here; the name column is not written by this method.
        if (chosen ? by.toString() == name && byNo.toString() == no : byNo.isNull()) return;
        if (!editing()) FMedicalData->edit();
        if (chosen) FMedicalData->fieldByName(QStringLiteral("MEDICALHISTBY"))->setValue(name);
        // No number is stored as null, not as empty text, which is what the isNull test above
        // relies on.
        FMedicalData->fieldByName(QStringLiteral("MEDICALHISTBYNO"))->setValue(no.isEmpty() ? QVariant() : QVariant(no));
    } catch (const std::exception &e) {
        warn(e, QStringLiteral("dbedtMedicalHistByCloseUp"));
    }
}

// Opens the pop-up editor for one memo column. The table row supplies the title and the handler
// name for messages; a column that is not in the table gets its own name as title and "MemoClick".
// Typing is allowed during an edit, or when access, release state, view mode and the unlocked
// general group all permit one.
void TfraMedicalScreeningShared::EditMemo(const QString &column) {
    const TMedicalMemoButton *button = nullptr;
    for (const TMedicalMemoButton &b : kMedicalMemoButtons)
        if (column == QLatin1String(b.column)) button = &b;
    const QString handler = button ? QLatin1String(button->name) + QStringLiteral("Click") : QStringLiteral("MemoClick");
    try {
        QDialog editor(this);
        editor.setObjectName(QStringLiteral("frmMemoEditor"));
        editor.setWindowTitle(button ? QLatin1String(button->editorCaption) : column);
        editor.resize(561, 396);
        auto *l = new QVBoxLayout(&editor);
        auto *memo = new QPlainTextEdit(&editor);
        memo->setObjectName(QStringLiteral("memMemo"));
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Bound to the same dataset column as the screening itself, so no text has to be copied
        // back after exec(), and OK merely closes the editor.
        ui::bindMemo(memo, FMedicalData, column);
        // Only while the screening may be edited.
        memo->setReadOnly(!(editing() || (FHasMedicalAccess && !FIsReleased && !FViewMode && gbGeneral->isEnabled())));
        l->addWidget(memo);
        auto *ok = new QPushButton(QStringLiteral("OK"), &editor);
        ok->setObjectName(QStringLiteral("btnOK"));
        connect(ok, &QPushButton::clicked, &editor, &QDialog::accept);
        l->addWidget(ok, 0, Qt::AlignRight);
        editor.exec();
    } catch (const std::exception &e) {
        // The medication memo alone also writes its failure to the error log; the message box
        // follows for every column.
        if (column == QLatin1String("MEDICATIONUSED"))
            LogError(QStringLiteral("N/A"), messageOf(e) + QStringLiteral(" / procedure : TfraMedicalScreeningShared.Button2Click"));
        warn(e, handler);
    }
}
