/*
 * Builds the inmate assessment window from a table of questions, for the housing questionnaire and
 * the PREA one alike, and edits the current row of dtmTarvex->qryAsses. build() turns the
 * questions into widgets bound to the columns of that row; FormCreate() then applies the user's
 * rights, fills in the keys of a new row and hooks the dataset's beforePost. The caller must have
 * put the dataset on the right row, or into insert state, before the window is created. Answers
 * stay in the row being edited until done() posts it on closing or the filled report posts it
 * before printing. Handlers report their errors through fail().
 */
#include "fmTvxInmateAssessment.h"
#include "AnswerGroups.h"
#include "AssessmentPrintout.h"
#include "booking/AssessmentRecord.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/FocusedTyping.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RefusedKeys.h"
#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The dataset belongs to the data module and outlives the window, so whatever the window attaches
// to it has to be taken off again in the destructor.
db::DataSet *assessRow() {
    return dtmTarvex->qryAsses;
}

// Only the exact code "FA" grants the right, apart from surrounding blanks. "fa", an empty text or
// another code refuses it.
bool assessFA(const QString &level) {
    return level.trimmed() == QLatin1String("FA");
}

// Widths on screen: a text box as wide as its column holds, within reason.
int editorWidth(const TAssessmentColumn &c) {
    switch (c.kind) {
    case TAssessmentColumn::Kind::Integer: return 50;
    case TAssessmentColumn::Kind::Money: return 90;
    case TAssessmentColumn::Kind::Date: return 100;
    case TAssessmentColumn::Kind::Time: return 80;
    case TAssessmentColumn::Kind::DateTime: return 140;
    // Eight pixels a character plus 14 for the frame, kept within 30 and 330: size 10 gives 94,
    // size 1 would give 22 and becomes 30, size 50 would give 414 and becomes 330.
    default: return std::clamp(c.size * 8 + 14, 30, 330);
    }
}

// An estimate from the character count, not a measurement of the font: 10 characters give 65 + 8 =
// 73. The line wrapping in build() relies on it, so a larger font needs a larger factor.
int labelWidth(const QString &text) {
    return int(text.size() * 6.5) + 8;
}

} // namespace

TfrmTvxInmateAssessment::TfrmTvxInmateAssessment(QWidget *owner)
    : TfrmTvxInmateAssessment(owner, HousingNeedsQuestions(), false) {}

// build() must run first, because FormCreate() works on the panel and the menus it makes. An error
// in FormCreate() is reported and the window still opens, with the questions disabled if it came
// before they were enabled. An error in build() is not caught here and reaches viewAssessment().
TfrmTvxInmateAssessment::TfrmTvxInmateAssessment(QWidget *owner, const TQuestionnaire &questions, bool prea)
    : TVtxThemeForm(owner), m_questions(questions), m_prea(prea) {
    setObjectName(prea ? QStringLiteral("frmTvxInmateAssessment_PREA") : QStringLiteral("frmTvxInmateAssessment"));
    build();
    try {
        FormCreate();
    } catch (const std::exception &e) {
        fail(e, "FormCreate");
    }
}

TfrmTvxInmateAssessment::~TfrmTvxInmateAssessment() {
    // Puts the earlier handler back only if FormCreate() got as far as saving it. Without the
    // flag, a window that failed earlier would overwrite the dataset's handler with an empty one.
    if (dtmTarvex && m_hooked) assessRow()->beforePost = m_beforePost;
}

// Logs first, so that the entry exists even while the message box waits for an answer. The cursor
// is reset because the print handlers may fail while it shows waiting. Nothing is thrown again, so
// the caller carries on after this returns.
void TfrmTvxInmateAssessment::fail(const std::exception &e, const char *handler) {
    LogError(QStringLiteral("N/A"),
             messageOf(e) + QStringLiteral(" / procedure : TfrmTvxInmateAssessment.") + QLatin1String(handler));
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxInmateAssessment.") +
                            QLatin1String(handler));
}

void TfrmTvxInmateAssessment::build() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuPrint = mnuMain->addMenu(QStringLiteral("&Print"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintAsseesRpt = mnuPrint->addAction(QStringLiteral("&Inmate Assessment Report"));
    mnuPrintAsseesRpt->setObjectName(QStringLiteral("mnuPrintAsseesRpt"));
    BlankInmateAssessmentReport1 = mnuPrint->addAction(QStringLiteral("&Blank Inmate Assessment Report"));
    BlankInmateAssessmentReport1->setObjectName(QStringLiteral("BlankInmateAssessmentReport1"));
    mnuExit = mnuMain->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    outer->setMenuBar(mnuMain);
    connect(mnuPrintAsseesRpt, &QAction::triggered, this, &TfrmTvxInmateAssessment::mnuPrintAsseesRptClick);
    connect(BlankInmateAssessmentReport1, &QAction::triggered, this,
            &TfrmTvxInmateAssessment::BlankInmateAssessmentReport1Click);
    connect(mnuExit, &QAction::triggered, this, &QDialog::accept);

    sbxAssesmentReport = new QScrollArea(this);
    sbxAssesmentReport->setObjectName(QStringLiteral("sbxAssesmentReport"));
    sbxAssesmentReport->setWidgetResizable(true);
    // Has no parent until setWidget() at the end of build() hands it to the scroll area, which
    // owns it from then on.
    pnlQuestions = new QWidget;
    pnlQuestions->setObjectName(QStringLiteral("pnlQuestions"));
    // Read-only until the rights say otherwise; the scroll bars stay usable.
    pnlQuestions->setEnabled(false);
    auto *panel = new QVBoxLayout(pnlQuestions);
    panel->setSpacing(3);
    outer->addWidget(sbxAssesmentReport);

    db::DataSet *r = assessRow();
    // The 880 and 800 are the window widths that FormCreate() sets and must change together with
    // them. Less 70, a question line may take 810 or 730 pixels.
    const int maxWidth = (m_prea ? 880 : 800) - 70;
    QFont sectionFont = font();
    sectionFont.setBold(true);
    sectionFont.setPointSizeF(sectionFont.pointSizeF() + 1);
    int sectionNo = 0, noteNo = 0;
    for (const TQuestion &q : m_questions) {
        if (q.kind == TQuestion::Kind::Section) {
            auto *l = new QLabel(QLatin1String(q.caption), pnlQuestions);
            l->setObjectName(QStringLiteral("lblSection%1").arg(++sectionNo));
            l->setFont(sectionFont);
            l->setAlignment(Qt::AlignCenter);
            auto *rule = new QFrame(pnlQuestions);
            rule->setFrameShape(QFrame::HLine);
            panel->addSpacing(6);
            panel->addWidget(l);
            panel->addWidget(rule);
            continue;
        }
        if (q.kind == TQuestion::Kind::Note) {
            auto *l = new QLabel(QLatin1String(q.caption), pnlQuestions);
            l->setObjectName(QStringLiteral("lblNote%1").arg(++noteNo));
            l->setWordWrap(true);
            panel->addWidget(l);
            continue;
        }
        // A question line: its caption, then its answers, wrapped where the panel ends.
        auto *rowLayout = new QHBoxLayout;
        int used = 0;
        // Adds a widget to the current line, or starts a new one indented by 20 when it does not
        // fit. With a limit of 730 and 700 used, a widget of 60 would reach 760, so it opens a new
        // line and leaves used at 20 + 66 = 86. The test for used > 0 keeps an overlong first
        // widget from leaving an empty line behind. rowLayout is captured by reference, so the
        // code after the loop finishes whichever line is the last.
        auto place = [&](QWidget *w, int width) {
            if (used > 0 && used + width > maxWidth) {
                rowLayout->addStretch();
                panel->addLayout(rowLayout);
                rowLayout = new QHBoxLayout;
                rowLayout->addSpacing(20);
                used = 20;
            }
            rowLayout->addWidget(w);
            used += width + 6;
        };
        if (*q.caption) {
            auto *l = new QLabel(QLatin1String(q.caption), pnlQuestions);
            const int w = labelWidth(l->text());
            // A caption longer than a line is wrapped and counted as a full line, which sends the
            // first answer to the next one.
            if (w > maxWidth) l->setWordWrap(true);
            place(l, std::min(w, maxWidth));
        }
        // Memo fields do not fit into a line of answers. They are collected here and laid out
        // under it once the line is complete.
        std::vector<std::pair<QLabel *, QPlainTextEdit *>> below;
        for (const TAnswer &a : q.answers) {
            const TAssessmentColumn *c = FindAssessmentColumn(QLatin1String(a.column));
            // An answer whose column is not known gets no widget, and the rest of the question is
            // built as usual.
            if (!c) continue;
            const QString column = QLatin1String(c->name);
            const QString caption = QLatin1String(a.caption);
            QWidget *editor = nullptr;
            int width = 0;
            if (c->kind == TAssessmentColumn::Kind::Bool) {
                auto *b = new QCheckBox(caption, pnlQuestions);
                b->setObjectName(QStringLiteral("chk") + column);
                ui::bindCheckBox(b, r, column);
                // The key is the upper-case column name. TAnswerGroups receives this map at the
                // end of build() and finds the boxes through it.
                Boxes.insert(column.toUpper(), b);
                place(b, labelWidth(caption) + 22);
                continue;
            }
            // This case has to stand before the plain memo case, which would otherwise take popup
            // memos too. Only a button is placed; the editor is made when it is clicked.
            if (c->kind == TAssessmentColumn::Kind::Memo && (a.flags & TAnswer::Popup)) {
                auto *b = new QPushButton(caption, pnlQuestions);
                b->setObjectName(QLatin1String(a.name));
                const QString handler = QLatin1String(a.name) + QStringLiteral("Click");
                // The texts are captured by value because the loop's variables are gone by the
                // time of the click. The character pointer made from the handler name stays valid
                // until EditMemo returns, since the temporary behind it lives to the end of that
                // statement.
                connect(b, &QPushButton::clicked, this, [this, column, caption, handler] {
                    EditMemo(column, caption, handler.toLatin1().constData());
                });
                place(b, labelWidth(caption) + 20);
                continue;
            }
            if (c->kind == TAssessmentColumn::Kind::Memo) {
                auto *m = new QPlainTextEdit(pnlQuestions);
                m->setObjectName(QStringLiteral("mem") + column);
                m->setFixedHeight(48);
                ui::bindMemo(m, r, column);
                below.emplace_back(caption.isEmpty() ? nullptr : new QLabel(caption, pnlQuestions), m);
                continue;
            }
            if (!caption.isEmpty()) place(new QLabel(caption, pnlQuestions), labelWidth(caption));
            if (a.flags & TAnswer::Interviewer) {
                dbedtInterviewedBy = new ui::LookupCombo(pnlQuestions);
                dbedtInterviewedBy->setObjectName(QStringLiteral("dbedtInterviewedBy"));
                // Without the employee table the combo has no list, but it is still bound to its
                // column below and so belongs to the row like the other editors.
                if (dtmMastCfg && dtmMastCfg->tblEmpMast) {
                    dbedtInterviewedBy->setListSource(dtmMastCfg->tblEmpMast, QStringLiteral("NAME"),
                                                      QStringLiteral("NAME"));
                    dbedtInterviewedBy->setListColumns(
                        {{QStringLiteral("NAME"), QStringLiteral("NAME"), 30},
                         {QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 10}});
                }
                ui::bindLookupCombo(dbedtInterviewedBy, r, column);
                connect(dbedtInterviewedBy, &ui::LookupCombo::choiceMade, this,
                        &TfrmTvxInmateAssessment::dbedtInterviewedByCloseUp);
                editor = dbedtInterviewedBy;
                width = 220;
            } else if (c->kind == TAssessmentColumn::Kind::Date || c->kind == TAssessmentColumn::Kind::Time ||
                       c->kind == TAssessmentColumn::Kind::DateTime) {
                // The times incarcerated are shown as times.
                const bool asTime = c->kind == TAssessmentColumn::Kind::Time || column.startsWith(QLatin1String("TIMEINCAR"));
                // The name prefix counts for more than the declared kind: a TIMEINCAR column of
                // kind DateTime gets a time editor 80 wide instead of a date and time editor 140
                // wide.
                const auto kind = asTime ? ui::DateTimeEdit::Kind::Time
                                         : c->kind == TAssessmentColumn::Kind::Date ? ui::DateTimeEdit::Kind::Date
                                                                                    : ui::DateTimeEdit::Kind::DateTime;
                auto *d = new ui::DateTimeEdit(kind, pnlQuestions);
                d->setObjectName(QStringLiteral("dtp") + column);
                ui::bindDateTime(d, r, column);
                editor = d;
                width = asTime ? 80 : editorWidth(*c);
            } else {
                auto *e = new QLineEdit(pnlQuestions);
                e->setObjectName(QStringLiteral("edt") + column);
                if (c->kind == TAssessmentColumn::Kind::Money) {
                    ui::bindMoney(e, r, column);
                } else {
                    // A size of 0 means that no length limit is set.
                    if (c->size > 0) ui::setMaxLength(e, c->size);
                    ui::bindLineEdit(e, r, column);
                }
                if (a.flags & TAnswer::ReadOnly) e->setReadOnly(true);
                editor = e;
                width = editorWidth(*c);
            }
            editor->setFixedWidth(width);
            // The header is shown disabled; the personnel number is read-only, filled by the choice.
            if ((a.flags & TAnswer::ReadOnly) && column != QLatin1String("INTERVIEWEDBY_OFFICERID"))
                editor->setEnabled(false);
            place(editor, width);
        }
        rowLayout->addStretch();
        panel->addLayout(rowLayout);
        for (const auto &[label, memo] : below) {
            auto *l = new QHBoxLayout;
            l->addSpacing(20);
            if (label) l->addWidget(label);
            l->addWidget(memo, 1);
            panel->addLayout(l);
        }
    }
    panel->addStretch();
    sbxAssesmentReport->setWidget(pnlQuestions);
    // Created last, because the map of boxes is complete only after the loop.
    m_groups = new TAnswerGroups(r, Boxes, this);
}

// Applies rights and prepares the row. Without the edit right the panel stays disabled as build()
// left it, and a new row is not filled in either. The print right is separate, so a user may print
// without being able to edit.
void TfrmTvxInmateAssessment::FormCreate() {
    TdtmTarvex *t = dtmTarvex;
    m_printout = std::make_unique<TAssessmentPrintout>(m_questions, m_prea);
    if (assessFA(t->xsAddEditAssessmentAccess)) {
        pnlQuestions->setEnabled(true);
        InitializeAssesmentReport();
    }
    mnuPrint->setEnabled(assessFA(t->xsPrintAssessmentAccess));
    mnuPrint->menuAction()->setEnabled(mnuPrint->isEnabled());
    setWindowTitle(QStringLiteral("Inmate Assessment For Housing/Needs/Worker Of Inmate: [") + t->xsInmateFullName +
                   QStringLiteral("] Book No # [") + t->xsTvxNO + QStringLiteral(" ]"));
    resize(m_prea ? 880 : 800, 740); // with its title bar within a 768-pixel screen
    if (dtmMastCfg && dtmMastCfg->tblEmpMast) {
        // The combo built earlier already lists this table. Refreshing an open table or opening a
        // closed one makes it show the current employees.
        db::DataSet *emp = dtmMastCfg->tblEmpMast;
        if (emp->isActive()) emp->refresh();
        else emp->open();
    }
    // A diploma rules out the ESE answers, however the row was edited.
    m_beforePost = assessRow()->beforePost;
    m_hooked = true;
    // Runs the earlier handler first and then the diploma rule: with HSDIP_GED true, a row in
    // which ESE is ticked is stored with ESE and ESENO both false. The handler holds its own copy
    // of the earlier one and uses nothing of the window.
    assessRow()->beforePost = [keep = m_beforePost](db::DataSet &d) {
        if (keep) keep(d);
        if (d.fieldByName(QStringLiteral("HSDIP_GED"))->asBoolean())
            for (const char *e : {"ESE", "ESENO"})
                d.fieldByName(QLatin1String(e))->setValue(false);
    };
}

// Fills the keys and the time of the assessment for a row being inserted. An existing row is left
// as it is, so opening it again does not change its date.
void TfrmTvxInmateAssessment::InitializeAssesmentReport() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = assessRow();
    try {
        if (r->state() != db::DataSetState::Insert) return;
        const QDateTime now = TdtmTarvex::Now();
        r->fieldByName(QStringLiteral("BOOKNO"))->setValue(t->xsTvxNO);
        r->fieldByName(QStringLiteral("KORVID"))->setValue(t->xsTvxMNINO);
        // Date and time go into two columns, both from one reading of the clock. An assessment at
        // 09:30 stores its day at 00:00 here, and 09:30 on 30 December 1899, day zero of OLE
        // dates, in ASSESSTIME.
        r->fieldByName(QStringLiteral("ASSESSDATE"))->setValue(QDateTime(now.date(), QTime(0, 0)));
        r->fieldByName(QStringLiteral("ASSESSTIME"))->setValue(QDateTime(QDate(1899, 12, 30), now.time()));
    } catch (const std::exception &e) {
        fail(e, "InitializeAssesmentReport");
    }
}

void TfrmTvxInmateAssessment::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // Qt can send further show events, for example after the window was hidden. The flag keeps
    // those from scrolling the user back to the top.
    if (m_shown) return;
    m_shown = true;
    try {
        sbxAssesmentReport->verticalScrollBar()->setValue(0);
        ui::setScreenCursor(Qt::ArrowCursor);
        m_groups->ShowDiplomaRule();
    } catch (const std::exception &ex) {
        fail(ex, "FormShow");
    }
}

// QDialog's accept() and reject() both end here, so Escape and the title bar's close button save
// just as Exit does. Text still being typed is taken over first, as post() would otherwise miss
// it. Returning without calling the base class is what keeps the window open.
void TfrmTvxInmateAssessment::done(int result) {
    // Closing saves; a refused save keeps the window open with the answers as typed, a date or an
    // amount being typed among them.
    if (!ui::takeFocusedTyping(this)) return;
    try {
        if (assessRow()->isEditing()) assessRow()->post();
    } catch (const std::exception &e) {
        fail(e, "FormClose");
        return;
    }
    TVtxThemeForm::done(result);
}

// Copies the personnel number that goes with the chosen name. The combo's index is used as a row
// number in its list source, so the two must keep the same order. With an empty text, no choice or
// no list the number is cleared, so that the number of an earlier interviewer does not stay beside
// another name.
void TfrmTvxInmateAssessment::dbedtInterviewedByCloseUp() {
    try {
        db::DataSet *r = assessRow();
        if (!r->isEditing()) r->edit();
        db::Field *no = r->fieldByName(QStringLiteral("INTERVIEWEDBY_OFFICERID"));
        const int chosen = dbedtInterviewedBy->currentIndex();
        db::DataSet *emp = dbedtInterviewedBy->listSource();
        if (dbedtInterviewedBy->currentText().isEmpty() || chosen < 0 || !emp || chosen >= emp->recordCount()) {
            no->clear();
            return;
        }
        no->setValue(emp->valueAt(chosen, emp->fieldByName(QStringLiteral("PERNO"))->index()).toString().trimmed());
    } catch (const std::exception &e) {
        fail(e, "dbedtInterviewedByCloseUp");
    }
}

// Opens a larger editor on one memo column. OK only closes it: the text is bound to the row
// itself, and the row is posted later, by closing the window or printing the filled report. The
// handler name serves just the error message.
void TfrmTvxInmateAssessment::EditMemo(const QString &column, const QString &caption, const char *handler) {
    try {
        QDialog editor(this);
        editor.setObjectName(QStringLiteral("frmMemoEditor"));
        editor.setWindowTitle(caption);
        editor.resize(561, 396);
        auto *l = new QVBoxLayout(&editor);
        auto *memo = new QPlainTextEdit(&editor);
        memo->setObjectName(QStringLiteral("memMemo"));
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        ui::bindMemo(memo, assessRow(), column);
        memo->setReadOnly(!pnlQuestions->isEnabled());
        l->addWidget(memo);
        auto *ok = new QPushButton(QStringLiteral("OK"), &editor);
        ok->setObjectName(QStringLiteral("btnOK"));
        connect(ok, &QPushButton::clicked, &editor, &QDialog::accept);
        l->addWidget(ok, 0, Qt::AlignRight);
        editor.exec();
    } catch (const std::exception &e) {
        fail(e, handler);
    }
}

void TfrmTvxInmateAssessment::mnuPrintAsseesRptClick() {
    TdtmTarvex *t = dtmTarvex;
    ui::setScreenCursor(Qt::WaitCursor);
    try {
        db::DataSet *r = assessRow();
        // Posting first makes the printout match the screen and runs the diploma rule. If the post
        // is refused, the error skips both the log entry and the printout.
        if (r->isEditing()) r->post();
        const QString bookNo = r->fieldByName(QStringLiteral("BOOKNO"))->asString();
        t->WriteTarvexTransLog(bookNo, r->fieldByName(QStringLiteral("KORVID"))->asString(), QString(),
                               QStringLiteral("Print Inmate Assessment Report"), QStringLiteral("TVXASSES"), etPrint);
        // True only when a data source is in use and it is dtsTarvex; a null source gives false.
        const bool current = t->xsJailDataSourceInUse && t->xsJailDataSourceInUse == t->dtsTarvex;
        m_printout->PrintFilled(r, t->xsTvxUserName, current);
    } catch (const std::exception &e) {
        fail(e, "mnuPrintAsseesRptClick");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

// Unlike the filled report this does not post, so unsaved answers stay in the row being edited.
// The row is still needed for the booking and KORVID of the log entry.
void TfrmTvxInmateAssessment::BlankInmateAssessmentReport1Click() {
    TdtmTarvex *t = dtmTarvex;
    ui::setScreenCursor(Qt::WaitCursor);
    try {
        db::DataSet *r = assessRow();
        t->WriteTarvexTransLog(r->fieldByName(QStringLiteral("BOOKNO"))->asString(),
                               r->fieldByName(QStringLiteral("KORVID"))->asString(), QString(),
                               QStringLiteral("Print Blank Inmate Assessment Report"), QStringLiteral("TVXASSES"),
                               etPrint);
        m_printout->PrintBlank(r, t->xsTvxUserName);
    } catch (const std::exception &e) {
        fail(e, "BlankInmateAssessmentReport1Click");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

// The same window with other data: the flag changes the object name and the width, and is passed
// on to the printout.
TfrmTvxInmateAssessment_PREA::TfrmTvxInmateAssessment_PREA(QWidget *owner)
    : TfrmTvxInmateAssessment(owner, PreaQuestions(), true) {}

namespace {
// Builds and runs either form. The result is the dialog's 0 or 1, or 3 when an exception got out
// of the constructor or the dialog, so callers can tell a failure from a normal close. The
// procedure name is used only in the message.
template <typename Form> int viewAssessment(const char *procedure) {
    try {
        Form w;
        return w.exec();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: ") + QLatin1String(procedure));
        return 3;
    }
}
} // namespace

int fmTvxInmateAssessment::ViewInmateAssessment() {
    return viewAssessment<TfrmTvxInmateAssessment>("TfrmTvxInmateAssessment.ViewInmateAssessment");
}

int fmTvxInmateAssessment_PREA::ViewInmateAssessment() {
    return viewAssessment<TfrmTvxInmateAssessment_PREA>("TfrmTvxInmateAssessment_PREA.ViewInmateAssessment");
}
