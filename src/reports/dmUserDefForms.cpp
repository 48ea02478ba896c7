/*
 * Loads and saves the layouts of site-defined forms and runs their reports. `SetupFormType` opens
 * one form type's row and then its field list; the default-layout methods, `GetFormString` and
 * `GetDBFieldsByType` work on what those two queries hold. A save goes to a remembered target:
 * `GetForm` notes the dataset and field name it read from and `SaveForm` writes to that blob, so a
 * read or `SetFormBlobField` has to come first. Printing does not use this state: it resolves the
 * report file, offers the request to the registered signing runner and otherwise opens the
 * library's viewer.
 */
#include "dmUserDefForms.h"
#include "KvxCrystalEx.h"
#include "KvxFormStream.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/DataSet.h"
#include "platform/desktop/OpenFile.h"
#include "platform/ui/MessageBox.h"
#include <QFileInfo>
#include <QStringList>

TdtmUserDefForms *dtmUserDefForms = nullptr;

namespace {
// A function-local static is built on first use, so a runner can be registered without depending
// on the order in which globals are initialised. Until then the std::function is empty, and
// calling an empty one throws, which is why `PrintSingleCRReport` tests it first.
TdtmUserDefForms::CRSignatureReportRunner &crSignatureRunner() {
    static TdtmUserDefForms::CRSignatureReportRunner r;
    return r;
}
} // namespace

// Keeps the file name as given. It is checked when a path is asked for, so a name put in later by
// `SetFileName` goes through the same check.
TKvxUserFormPrint::TKvxUserFormPrint(const QString &sFileName, const QString &sRptNumParamName,
                                     bool bSingleRecordRpt, const QVariant &vRptParmValue,
                                     bool bUseSignatures, const QString &sSignatureFormTitle,
                                     const QString &sSignatureReportType)
    : FRptParmValue(vRptParmValue), FUseSignatures(bUseSignatures), FSignatureFormTitle(sSignatureFormTitle),
      FSignatureReportType(sSignatureReportType), FSingleRecordRpt(bSingleRecordRpt),
      FRptNumParamName(sRptNumParamName), FFileName(sFileName) {}

QString TKvxUserFormPrint::ReportFilePath() const {
    return ProgramFolderReportFile(FFileName);
}

QString TKvxUserFormPrint::ExistingReportFilePath() const {
    return ExistingProgramFolderReportFile(FFileName);
}

// The width comes before the title, unlike in the constructor's arguments: the employee number
// column gives "PERNO", 15, "PER. NO." and "T".
QString TKvxUserFormLookupDisplay::FormattedStr() const {
    return FName + QLatin1Char('\t') + QString::number(FWidth) + QLatin1Char('\t') + FTitle +
           QStringLiteral("\tT");
}

TKvxUserFormLookup::TKvxUserFormLookup(db::DataSet *dsDataSet, const QString &sLookupFieldName,
                                       const QList<TKvxUserFormLookupDisplay> &lines)
    : FLookupFieldName(sLookupFieldName), FDataSet(dsDataSet) {
    // Going through `SetDisplayLine` also marks the entry in `FSet`; a line put straight into the
    // list would count as a gap and not be displayed.
    for (int i = 0; i < lines.size(); ++i)
        SetDisplayLine(i, lines[i]);
}

// The QPointer turns null when the dataset is destroyed, so a look-up that outlives its dataset
// answers null here. The cast holds because the constructor and `SetDataSet` accept nothing but a
// db::DataSet.
db::DataSet *TKvxUserFormLookup::DataSet() const {
    return static_cast<db::DataSet *>(FDataSet.data());
}

void TKvxUserFormLookup::SetDataSet(db::DataSet *d) {
    FDataSet = d;
}

QString TKvxUserFormLookup::FormatLookupDisplayed() const {
    QString out;
    for (int i = 0; i < FLookUpDisplayedArray.size(); ++i)
        if (FSet[i]) out += FLookUpDisplayedArray[i].FormattedStr() + QStringLiteral("\r\n");
    return out;
}

// The pointer leads into the list itself, so a later `SetDisplayLine` that grows the list can
// leave it dangling.
const TKvxUserFormLookupDisplay *TKvxUserFormLookup::GetDisplayLine(int i) const {
    if (i < 0 || i >= FLookUpDisplayedArray.size() || !FSet[i]) return nullptr;
    return &FLookUpDisplayedArray[i];
}

// `FSet` grows in step with the list, so one index serves both. Storing at 2 in an empty list
// makes three entries flagged false, false, true: `DisplayLineCount` then answers 3 though one
// line is displayed. A negative index is ignored.
void TKvxUserFormLookup::SetDisplayLine(int i, const TKvxUserFormLookupDisplay &value) {
    if (i < 0) return;
    if (i >= FLookUpDisplayedArray.size()) {
        FLookUpDisplayedArray.resize(i + 1);
        FSet.resize(i + 1, false);
    }
    FLookUpDisplayedArray[i] = value;
    FSet[i] = true;
}

TKvxUserFormLookup EmployeeFormLookup(db::DataSet *employees) {
    return TKvxUserFormLookup(
        employees, QStringLiteral("NAME"),
        {TKvxUserFormLookupDisplay(QStringLiteral("NAME"), QStringLiteral("NAME"), 40),
         TKvxUserFormLookupDisplay(QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 15)});
}

TdtmUserDefForms::TdtmUserDefForms(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmUserDefForms"));
    // Built in order of dependence: the configuration info goes into the connection, and the
    // connection into the queries.
    ScConfigInfo = new TKvxConfigInfo(this);
    ScConfigInfo->setObjectName(QStringLiteral("ScConfigInfo"));
    dbCfg = TKvxSQLDatabase::Create(this, QStringLiteral("dbCfg"), QStringLiteral("CFG"), ScConfigInfo);
    tblCFG_UserDefForms = NewModuleQuery(
        this, "tblCFG_UserDefForms", dbCfg,
        QStringLiteral("SELECT uniquekey, form_name, form_dfm, form_rpt FROM cfg_userdef_formtype "
                       "WHERE form_type = :FORMTYPE"));
    // `SaveForm` can edit and post FORM_DFM through this query, so it has to know which table its
    // changes go to.
    tblCFG_UserDefForms->setUpdateTable(QStringLiteral("cfg_userdef_formtype"));
    tblUserDefFields = NewModuleQuery(
        this, "tblUserDefFields", dbCfg,
        QStringLiteral("SELECT sel_fieldname, sel_fieldtype FROM cfg_userdef_formfields WHERE "
                       "userdef_formtype_fkey = :FORMTYPEKEY ORDER BY sel_fieldtype, sel_fieldname"));
    tblUserDefFields->readOnly = true;
    qryUpdateDelete = NewModuleQuery(this, "qryUpdateDelete", dbCfg);
}

TdtmUserDefForms::~TdtmUserDefForms() {
    // Only the instance the global points to clears it, so destroying another one does not take
    // away the one in use.
    if (dtmUserDefForms == this) dtmUserDefForms = nullptr;
}

void TdtmUserDefForms::SetCRSignatureReportRunner(CRSignatureReportRunner runner) {
    crSignatureRunner() = std::move(runner);
}

// Looks the field up by name on each call, so the answer stays right after the dataset was
// reopened. Null when nothing was chosen, when the dataset is gone or when it has no field of that
// name.
db::Field *TdtmUserDefForms::FormBlobField() const {
    auto *ds = static_cast<db::DataSet *>(FFormBlobDataSet.data());
    return ds ? ds->findField(FFormBlobFieldName) : nullptr;
}

// Kept as the dataset and the field's name: a dataset that opens again makes its fields anew.
void TdtmUserDefForms::SetFormBlobField(db::Field *field) {
    FFormBlobDataSet = field ? field->dataSet() : nullptr;
    FFormBlobFieldName = field ? field->name() : QString();
}

// The type's row is read first because its key selects the field list. After false the form query
// is open but empty while the field query still holds the previous type, so `GetFormString`
// answers empty and `GetDBFieldsByType` still lists the earlier fields.
bool TdtmUserDefForms::SetupFormType(int iFormType) {
    ReopenWithParam(tblCFG_UserDefForms, QStringLiteral("FORMTYPE"), iFormType);
    if (tblCFG_UserDefForms->isEmpty()) return false;
    ReopenWithParam(tblUserDefFields, QStringLiteral("FORMTYPEKEY"),
                    tblCFG_UserDefForms->fieldByName(QStringLiteral("UniqueKey"))->asString());
    return true;
}

bool TdtmUserDefForms::GetForm(int, QByteArray &strStream, db::Field *fldFormBlog) {
    // Tested before the target changes, so a failed read leaves `SaveForm` pointed at the earlier
    // field.
    if (!fldFormBlog || fldFormBlog->isNull()) return false;
    strStream = fldFormBlog->asBytes();
    SetFormBlobField(fldFormBlog);
    return true;
}

// The form type is not looked at; the remembered field alone decides where the layout goes. The
// layout is written to bytes and read back before the row is touched, so a refused one reaches the
// catch block with no edit begun.
bool TdtmUserDefForms::SaveForm(int, const TKvxFormComponent &frmFormComponent) {
    db::DataSet *ds = nullptr;
    bool started = false;
    try {
        db::Field *field = FormBlobField();
        if (!field)
            throw db::Error(
                QStringLiteral("No stored form layout was read that this form could be saved into."));
        ds = field->dataSet();
        // A layout that would be refused when the form is next opened is not stored.
        const QByteArray stream = WriteKvxForm(frmFormComponent);
        // The dataset may have no FORM_NAME column; the trial read then uses the form's own name.
        const db::Field *name = ds->findField(QStringLiteral("FORM_NAME"));
        ReadKvxForm(stream, name ? name->asString().trimmed() : frmFormComponent.Name);
        // A dataset already in edit mode is used as it is: the post also stores the changes
        // pending there, and after a failure `started` is still false, so that edit is not
        // cancelled here.
        if (!ds->isEditing()) {
            ds->edit();
            started = true;
        }
        ds->fieldByName(FFormBlobFieldName)->setValue(stream);
        ds->post();
        return true;
    } catch (const std::exception &e) {
        // An edit this call began is not left half done for the next save.
        if (started && ds && ds->isEditing()) {
            // A failing cancel is swallowed so that the box below still reports the error that
            // stopped the save.
            try {
                ds->cancel();
            } catch (const std::exception &) {
            }
        }
        ui::MessageBox::error(QString::fromUtf8(e.what()) + QStringLiteral(" On TdtmUserDefForms.SaveForm"));
        return false;
    }
}

bool TdtmUserDefForms::GetDefaultForm(int iFormType, QByteArray &strStream) {
    if (!SetupFormType(iFormType)) return false;
    // Reading through `GetForm` also makes this type's FORM_DFM the target of the next `SaveForm`.
    return GetForm(iFormType, strStream, tblCFG_UserDefForms->fieldByName(QStringLiteral("FORM_DFM")));
}

bool TdtmUserDefForms::SaveDefaultForm(int iFormType, const TKvxFormComponent &frmFormComponent) {
    try {
        if (!SetupFormType(iFormType)) {
            // The query object only carries the statement's text here; `dbCfg` executes it with
            // the two values bound.
            qryUpdateDelete->close();
            qryUpdateDelete->setSql(
                QStringLiteral("INSERT INTO cfg..cfg_userdef_formtype (uniquekey, form_type, "
                               "form_name) VALUES (:UNIQUEKEY, :FORMTYPE, 'Unknown Type')"));
            dbCfg->execute(qryUpdateDelete->sql(), {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
                                                    {QStringLiteral("FORMTYPE"), iFormType}});
            // The row was inserted past the open form query, so the type is selected again to make
            // the new row current and to load its field list.
            if (!SetupFormType(iFormType))
                throw db::Error(QStringLiteral("The form type %1 could not be added.").arg(iFormType));
        }
        // Set directly and not through `GetForm`, which refuses a null blob: a row just added was
        // inserted without a layout.
        SetFormBlobField(tblCFG_UserDefForms->fieldByName(QStringLiteral("FORM_DFM")));
        SaveForm(iFormType, frmFormComponent);
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / Procedure : TdtmUserDefForms.SaveDefaultForm"));
        return false;
    }
}

// Works on the type selected by `SetupFormType`; before that the query is not active and the
// answer is empty. The blob is parsed into a form and written out as text, so a layout the reader
// refuses throws to the caller.
QString TdtmUserDefForms::GetFormString() {
    if (!tblCFG_UserDefForms->isActive() || tblCFG_UserDefForms->isEmpty()) return {};
    const db::Field *blob = tblCFG_UserDefForms->fieldByName(QStringLiteral("FORM_DFM"));
    if (blob->isNull()) return {};
    return KvxFormToText(*ReadKvxForm(
        blob->asBytes(), tblCFG_UserDefForms->fieldByName(QStringLiteral("FORM_NAME"))->asString()));
}

// Appends to `slValue` without clearing it and leaves the field query at its end. With rows of
// kinds 1, 1 and 3 and a request for 1, two names are added and 2 is returned.
int TdtmUserDefForms::GetDBFieldsByType(QStringList &slValue, int iFieldType) {
    if (!tblUserDefFields->isActive()) return 0;
    int added = 0;
    const db::Field *name = tblUserDefFields->fieldByName(QStringLiteral("SEL_FIELDNAME"));
    const db::Field *kind = tblUserDefFields->fieldByName(QStringLiteral("SEL_FIELDTYPE"));
    for (tblUserDefFields->first(); !tblUserDefFields->eof(); tblUserDefFields->next())
        if (kind->asInteger() == iFieldType) {
            slValue << name->asString();
            ++added;
        }
    return added;
}

bool TdtmUserDefForms::PrintSingleCRReport(const TKvxUserFormPrint &scPrintInfo) {
    // Answers false itself, so a catch block can show the error and end the method in one
    // statement.
    const auto problem = [](const std::exception &e) {
        ui::MessageBox::error(QStringLiteral("There was a problem running the requested report:\r\n") +
                              QString::fromUtf8(e.what()));
        return false;
    };
    QString path;
    try {
        // A refused or missing report file is said before any window runs.
        path = scPrintInfo.ExistingReportFilePath();
    } catch (const db::Error &e) {
        return problem(e);
    }
    // The order of the tests matters: the request must ask for signatures and a runner must be
    // registered before it is called. A runner that answers false lets the request fall through to
    // the viewer.
    if (scPrintInfo.UseSignatures() && crSignatureRunner() && crSignatureRunner()(scPrintInfo)) return true;
    try {
        TKvxCrystalEx binder(QStringLiteral("Crystal.dll"));
        if (!binder.DLLLoaded()) return false; // its error box said why
        binder.SetShowSummary(false);
        binder.SetSelectPrinter(false);
        PreviewLibraryReport(binder, path, scPrintInfo.RptNumParamName(), scPrintInfo.RptParmValue());
        return true;
    } catch (const std::exception &e) {
        return problem(e);
    }
}

void TdtmUserDefForms::RunReport(const QString &sFilePath) {
    // Only the program's file name is compared, in upper case, so its folder and letter case do
    // not matter.
    const QString program = QFileInfo(GetShellOpenCommand(QStringLiteral(".rpt"))).fileName().toUpper();
    if (program != QLatin1String("CRW32.EXE")) {
        ui::MessageBox::information(QStringLiteral(
            "You cannot edit the report on this machine.  The .rpt extension \r\nis not associated with "
            "Crystal "
            "Reports.  Either you do not have \r\nCrystal Reports loaded on your machine or the extension is "
            "not "
            "\r\nassociated with the Crystal Reports.  Please contact your \r\nsystem administrator."));
        return;
    }
    // The file is tested before the open so that a missing or unreadable one gets its own message;
    // what still fails in `openFile` is put down to the file association.
    const QFileInfo file(sFilePath);
    if (!file.exists()) {
        ui::MessageBox::information(QStringLiteral("The specified file was not found."));
        return;
    }
    if (!file.isReadable()) {
        ui::MessageBox::information(
            QStringLiteral("The operating system denied access to the specified file."));
        return;
    }
    if (!desktop::openFile(file.absoluteFilePath()))
        ui::MessageBox::information(QStringLiteral(
            "There is no application associated with the given file name extension. This error will "
            "also be returned if you attempt to print a file that is not printable."));
}
