/*
 * Takes a site-defined interview from its stored layout to a saved and printed row.
 * OpenSiteDefinedInterview gathers the chosen form, the interview row and the print request, and
 * ShowClassificationInterview builds the window, shows it modally and posts the row afterwards.
 * BindControls depends on the layout, the mode, the dataset and the employee table, so these are
 * set before it runs. Printing posts first, because TInterviewRecordSource reads the row again
 * from the database by its key. With xbEdit set nothing is bound or printed, and the first show
 * opens the designer on the same panel.
 */
#include "frmClassificationInterview.h"
#include "booking/dtmTarvex.h"
#include "capture/dtmSignatures.h"
#include "foundation/config/ReportRecordSource.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/dtmAccess.h"
#include "frmAssesSelection.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/FocusedTyping.h"
#include "platform/ui/MessageBox.h"
#include "reports/KvxFormDesigner.h"
#include "reports/KvxFormStream.h"
#include "reports/fmUserDefForms.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The level is trimmed but compared with case, so "FA " passes while "fa" and an empty level do
// not.
bool isFull(const QString &level) {
    return level.trimmed() == QLatin1String("FA");
}

// The built widget of a stored control (the layout may reuse a name inside another parent).
QComboBox *comboOf(QWidget *form, const QString &name) {
    // The search goes through nested parents too, and a match without the tvxClass property is
    // passed over. The answer is null when no match is left, and BindControls then skips that
    // control.
    for (QComboBox *c : form->findChildren<QComboBox *>(name))
        if (c->property("tvxClass").isValid()) return c;
    return nullptr;
}

} // namespace

// Builds only the empty frame; the panel has no controls until LoadLayout runs. Exit goes through
// close(), which a visible QDialog turns into done(), so it meets the same checks as the other
// ways out.
TfrmClassificationInterview::TfrmClassificationInterview(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmClassificationInterview"));
    setWindowTitle(QStringLiteral("Classification Interview"));
    dsDataSource = new db::DataSource(this);
    dsDataSource->setObjectName(QStringLiteral("dsDataSource"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    P1 = MainMenu1->addMenu(QStringLiteral("Print"));
    P1->setObjectName(QStringLiteral("P1"));
    ClassificationInterviewForm1 = P1->addAction(QStringLiteral("Classification Interview Form"));
    ClassificationInterviewForm1->setObjectName(QStringLiteral("ClassificationInterviewForm1"));
    connect(ClassificationInterviewForm1, &QAction::triggered, this, [this] { PrintClick(); });
    Exit1 = MainMenu1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, [this] { close(); });
    layout->setMenuBar(MainMenu1);
    sbxClassificationForm = new QScrollArea(this);
    sbxClassificationForm->setObjectName(QStringLiteral("sbxClassificationForm"));
    pnlForm = new QWidget;
    pnlForm->setObjectName(QStringLiteral("pnlForm"));
    // The panel is made without a parent because setWidget hands its ownership to the scroll area.
    sbxClassificationForm->setWidget(pnlForm);
    layout->addWidget(sbxClassificationForm);
}

// This body runs before the members are destroyed, so the designer is released while FLayout and
// FEmpLookup, which it was given as plain pointers, still exist.
TfrmClassificationInterview::~TfrmClassificationInterview() {
    // The designer window belongs to the designer, which goes with this window.
    FreeUserDefinedFormDesigner();
}

// Must come before BindControls, which does nothing without FLayout. A stream that cannot be read
// throws before any widget is built.
void TfrmClassificationInterview::LoadLayout(const QByteArray &stream, const QString &formName) {
    FLayout = ReadKvxForm(stream, formName);
    BuildKvxFormWidgets(*FLayout, pnlForm);
    // The stored size is the form's client area; the window adds its menu and the scroll box.
    const QSize client = pnlForm->size();
    // The minimum size holds the panel at its stored size, so a smaller window scrolls instead of
    // squeezing the controls. With a panel of 800 by 600 and a menu 22 high, the window becomes
    // 824 by 646.
    pnlForm->setMinimumSize(client);
    resize(client.width() + 24, client.height() + MainMenu1->sizeHint().height() + 24);
    const QString caption = FLayout->value(QStringLiteral("Caption")).toString();
    setWindowTitle(caption.isEmpty() ? formName : caption);
}

// In design mode or without a layout this returns 0 before the access checks at the end, so the
// panel stays enabled for the designer. Otherwise the answer adds the combo boxes bound here to
// the count from BindKvxFormWidgets.
int TfrmClassificationInterview::BindControls() {
    if (!FLayout || xbEdit) return 0;
    db::DataSet *rows = dsDataSource->dataSet();
    int bound = BindKvxFormWidgets(*FLayout, pnlForm, rows);
    // Officer look-ups (Tag 1) list the employee table; the others keep what the layout lists.
    QStringList officers;
    ForEachKvxFormControl(*FLayout, [&](const TKvxFormComponent &c) {
        if (c.ClassName != QLatin1String("TwwDBLookupCombo")) return;
        QComboBox *combo = comboOf(pnlForm, c.Name);
        if (!combo) return;
        // An editable combo box accepts a name that is not in its list.
        combo->setEditable(true);
        if (c.value(QStringLiteral("Tag")).toInt() == 1 && dsEmpLookUpDataSet) {
            if (!dsEmpLookUpDataSet->isActive()) dsEmpLookUpDataSet->open();
            QString field = c.value(QStringLiteral("LookupField")).toString();
            // A blank LookupField, or one the employee table lacks, falls back to NAME. If NAME is
            // missing too, the list is emptied and stays empty.
            if (field.isEmpty() || !dsEmpLookUpDataSet->findField(field)) field = QStringLiteral("NAME");
            const db::Field *f = dsEmpLookUpDataSet->findField(field);
            // The entries are replaced before the combo box is bound below: adding to an empty
            // combo box makes its first entry current, which is not an answer from the row.
            combo->clear();
            if (f)
                for (int i = 0; i < dsEmpLookUpDataSet->recordCount(); ++i) {
                    // Blank names are left out, but two employees with the same name give two
                    // equal entries.
                    const QString name = dsEmpLookUpDataSet->valueAt(i, f->index()).toString().trimmed();
                    if (!name.isEmpty()) combo->addItem(name);
                }
        }
        const QString column = c.value(QStringLiteral("DataField")).toString();
        // A combo box whose DataField is blank or not a column of the row stays unbound and is not
        // counted.
        if (rows && !column.isEmpty() && rows->findField(column)) {
            ui::bindCombo(combo, rows, column);
            ++bound;
        }
    });
    // Changing a row takes the right to add and edit interviews on a booking that may be changed.
    const TdtmTarvex *t = dtmTarvex;
    // All the conditions must hold, so full access on a released booking still gives a disabled
    // panel, and so does a missing booking module. Printing below asks only for its own right, so
    // such a booking can still be printed.
    const bool editable = t && isFull(t->xsAddEditAssessmentAccess) && !t->xbViewMode && !t->xbIsRelease;
    pnlForm->setEnabled(editable);
    ClassificationInterviewForm1->setEnabled(t && isFull(t->xsPrintAssessmentAccess));
    P1->menuAction()->setEnabled(ClassificationInterviewForm1->isEnabled());
    return bound;
}

// Typed text is taken first, then the designer is asked. Either refusal returns before
// QDialog::done, so exec keeps running and the window stays. The row itself is posted by
// ShowClassificationInterview once exec has returned.
void TfrmClassificationInterview::done(int result) {
    // Closing saves what was typed, a date being typed too, or keeps the window open.
    if (!ui::takeFocusedTyping(this)) return;
    if (xbEdit)
        if (TfrmUserDefForms *designer = UserDefinedFormDesigner(); designer && !designer->QueryEndDesign())
            return;
    QDialog::done(result);
}

void TfrmClassificationInterview::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Qt sends a show event again when a window is restored, and a second FormShow would put
    // another designer on the panel. The flag is set before the call, so a failed FormShow is not
    // repeated either.
    if (FShown) return;
    FShown = true;
    FormShow();
}

void TfrmClassificationInterview::FormShow() {
    try {
        if (dsEmpLookUpDataSet && dsEmpLookUpDataSet->isActive()) dsEmpLookUpDataSet->refresh();
        if (xbEdit && FLayout) {
            // Kept as a member because the designer receives only a pointer to it and uses it
            // after FormShow has returned.
            FEmpLookup = std::make_unique<TKvxUserFormLookup>(EmployeeFormLookup(dsEmpLookUpDataSet));
            cmpFormDesigner = new TKvxFormDesigner(FLayout.get(), pnlForm, this);
            cmpFormDesigner->setObjectName(QStringLiteral("cmpFormDesigner"));
            ShowUserDefinedFormDesigner(cmpFormDesigner, pnlForm, 1, FEmpLookup.get(), dsDataSource);
        }
        sbxClassificationForm->verticalScrollBar()->setValue(0);
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        fail(e, "FormShow");
    }
}

void TfrmClassificationInterview::PrintClick() {
    if (xbEdit) return;
    try {
        db::DataSet *rows = dsDataSource->dataSet();
        // The record source queries the table rather than this dataset, so answers not yet posted
        // would be missing from the report.
        if (rows && rows->isEditing()) rows->post();
        ui::setScreenCursor(Qt::WaitCursor);
        // Signatures taken for the report are kept with the booking.
        if (dtmSignatures && rows && rows->findField(QStringLiteral("BOOKNO")))
            dtmSignatures->SetAttachedToFKey(rows->fieldByName(QStringLiteral("BOOKNO"))->asString());
        // The report reads the row's answers from the program.
        if (!qApp->findChild<QObject *>(QLatin1String(ReportRecordSource::kObjectName),
                                        Qt::FindDirectChildrenOnly))
            new TInterviewRecordSource(qApp);
        // Stays false without a print request or form store, and an error jumps past the log call,
        // so neither case is recorded as printed. The file name is empty when InterviewReportFile
        // refused the form's name.
        bool printed = false;
        if (xscPrintInfo && dtmUserDefForms) {
            if (xscPrintInfo->FileName().isEmpty())
                throw db::Error(QStringLiteral("The form's name cannot name a report file."));
            printed = dtmUserDefForms->PrintSingleCRReport(*xscPrintInfo);
        }
        // Only a report that ran is recorded as printed.
        if (printed && xTransLogCall) xTransLogCall(ClassificationInterviewForm1);
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        fail(e, "ClassificationInterviewForm1Click");
    }
}

TInterviewRecordSource::TInterviewRecordSource(QObject *parent) : QObject(parent) {
    setObjectName(QLatin1String(ReportRecordSource::kObjectName));
}

// The print right is checked on each request, not only when the menu is enabled. A missing right,
// an empty key, another table, an unknown key and a database error all give the same empty map.
QVariantMap TInterviewRecordSource::Record(const QString &table, const QString &key) const {
    QVariantMap out;
    const TdtmTarvex *t = dtmTarvex;
    if (!t || !isFull(t->xsPrintAssessmentAccess) || key.isEmpty() ||
        table.compare(QLatin1String("TVXASSES"), Qt::CaseInsensitive) != 0)
        return out;
    try {
        // A query of its own leaves the interview list's current row alone, and the key goes in as
        // a parameter, not as part of the SQL text.
        db::DataSet row(t->dbJAIL);
        row.setSql(QStringLiteral("SELECT * FROM TVXASSES WHERE UNIQUEKEY = :KEY"));
        row.setParam(QStringLiteral("KEY"), key);
        row.open();
        if (row.isEmpty()) return out;
        for (int i = 0; i < row.fieldCount(); ++i) {
            const db::Field *f = row.field(i);
            QString text;
            if (f->isNull())
                text.clear();
            else if (f->type() == db::FieldType::Boolean)
                text = f->asBoolean() ? QStringLiteral("Yes") : QStringLiteral("No");
            else if (f->type() == db::FieldType::DateTime)
                text = db::dateTimeToString(f->asDateTime());
            else
                text = f->asString().trimmed();
            // Names are stored in upper case, so a look-up must use upper case as well. A null
            // column is still entered, with empty text.
            out.insert(f->name().toUpper(), text);
        }
    } catch (const std::exception &) {
        // The report prints the row's fields empty.
        out.clear();
    }
    return out;
}

// Logs first, then puts the arrow back before the modal message, which would otherwise wait for an
// answer under the hourglass left by PrintClick.
void TfrmClassificationInterview::fail(const std::exception &e, const char *handler) {
    LogError(QStringLiteral("N/A"),
             messageOf(e) + QStringLiteral(" / procedure : TfrmClassificationInterview.") + QLatin1String(handler));
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmClassificationInterview.") +
                            QLatin1String(handler));
}

// The form's name serves only the title and the error texts, with a general name when FORM_NAME is
// missing or blank. PrintInfo is kept as a pointer, so the caller's object must live until this
// returns.
void ShowClassificationInterview(bool bEdit, db::Field *FormBlobField, db::DataSet *DataSet,
                                 db::DataSet *EmpLookupTable, const TKvxUserFormPrint *PrintInfo,
                                 std::function<void(QObject *sender)> TransLogCall) {
    if (!dtmUserDefForms) throw db::Error(QStringLiteral("The site-defined forms are not available."));
    QString formName = QStringLiteral("Classification Interview");
    if (FormBlobField && FormBlobField->dataSet())
        if (const db::Field *n = FormBlobField->dataSet()->findField(QStringLiteral("FORM_NAME")))
            if (!n->asString().trimmed().isEmpty()) formName = n->asString().trimmed();
    QByteArray stream;
    if (!FormBlobField || !dtmUserDefForms->GetForm(1, stream, FormBlobField))
        throw db::Error(QStringLiteral("The form \"%1\" has no stored layout.").arg(formName));
    // Created only after a layout was found, and held by a unique_ptr so that a throw from
    // LoadLayout or BindControls also frees the window.
    auto w = std::make_unique<TfrmClassificationInterview>(nullptr);
    w->LoadLayout(stream, formName);
    stream.clear();
    w->xbEdit = bEdit;
    w->dsDataSource->setDataSet(DataSet);
    w->dsEmpLookUpDataSet = EmpLookupTable;
    w->BindControls();
    w->xscPrintInfo = PrintInfo;
    w->xTransLogCall = std::move(TransLogCall);
    w->exec();
    // Closing saves what was typed, without asking.
    if (DataSet && DataSet->isEditing()) DataSet->post();
}

// "Intake" becomes "REPORTS/Intake.rpt", while "A/B", "C:x" and even "A..B" give an empty string.
// The form still opens with an empty result; the error appears only when it is printed.
QString InterviewReportFile(const QString &formName) {
    const QString name = formName.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':')))
        return QString();
    return QStringLiteral("REPORTS/") + name + QStringLiteral(".rpt");
}

// Without the access or booking module the answer is no.
bool MayDesignSiteDefinedForms() {
    if (!dtmAccess || !dtmTarvex) return false;
    return isFull(dtmAccess->GetAccessLevel(dtmTarvex->xsTvxUserName, QStringLiteral("JAIL"),
                                            QStringLiteral("JAILCFG"), QStringLiteral("RUN")));
}

void OpenSiteDefinedInterview(bool bEdit) {
    TKvxMSQuery *forms = dtmJAILCFG ? dtmJAILCFG->qryCfg_UserDef_Forms : nullptr;
    // The form list must already be open and standing on the wanted form, since its current row
    // supplies both the name and the layout.
    if (!forms || !forms->isActive() || forms->isEmpty())
        throw db::Error(QStringLiteral("No site-defined interview form is chosen."));
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *rows = t->qryAsses;
    // Signatures are asked for only when the booking is not released, the site setting is on (it
    // counts as off when absent) and the signature module reports the form in use.
    const bool signatures =
        !t->xbIsRelease && dtmSharedINI &&
        dtmSharedINI->GetBooleanValue(QStringLiteral("JailReports"), QStringLiteral("CaptureSignatures"), false) &&
        dtmSignatures && dtmSignatures->ReportsUsed(QStringLiteral("9"));
    // Without an interview row the key stays an invalid QVariant instead of reading a field of an
    // empty dataset.
    const QVariant key = rows->isActive() && !rows->isEmpty()
                             ? rows->fieldByName(QStringLiteral("UNIQUEKEY"))->value()
                             : QVariant();
    // A local object is enough here, because the window that points to it is modal and gone before
    // this function returns.
    const TKvxUserFormPrint request(InterviewReportFile(forms->fieldByName(QStringLiteral("FORM_NAME"))->asString()),
                                    QStringLiteral("UKEY"), true, key, signatures,
                                    QStringLiteral("Jail Signature Reports"), QStringLiteral("9"));
    ShowClassificationInterview(bEdit, forms->fieldByName(QStringLiteral("FORM_DFM")), rows,
                                dtmMastCfg ? static_cast<db::DataSet *>(dtmMastCfg->tblEmpMast) : nullptr, &request,
                                [](QObject *) { LogInterviewPrint(); });
}
