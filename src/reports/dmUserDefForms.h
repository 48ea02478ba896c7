#pragma once
// The store of the site-defined forms: each form type's default layout and the database fields its
// controls may bind to (configuration database), reading and writing a layout in a blob field of
// any dataset (the interview's own rows live in the jail database), and printing a form's report
// through the report library. One process-wide instance, created at start-up.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
struct TKvxFormComponent;

namespace db {
class DataSet;
class Field;
} // namespace db

// The print request of a site-defined form; FileName is relative to the program's folder and
// never leaves it.
class TKvxUserFormPrint {
public:
    TKvxUserFormPrint(const QString &sFileName, const QString &sRptNumParamName, bool bSingleRecordRpt,
                      const QVariant &vRptParmValue, bool bUseSignatures, const QString &sSignatureFormTitle,
                      const QString &sSignatureReportType);

    QVariant RptParmValue() const { return FRptParmValue; }
    void SetRptParmValue(const QVariant &v) { FRptParmValue = v; }
    bool UseSignatures() const { return FUseSignatures; }
    void SetUseSignatures(bool v) { FUseSignatures = v; }
    QString SignatureFormTitle() const { return FSignatureFormTitle; }
    void SetSignatureFormTitle(const QString &v) { FSignatureFormTitle = v; }
    QString SignatureReportType() const { return FSignatureReportType; }
    void SetSignatureReportType(const QString &v) { FSignatureReportType = v; }
    bool SingleRecordRpt() const { return FSingleRecordRpt; }
    void SetSingleRecordRpt(bool v) { FSingleRecordRpt = v; }
    QString RptNumParamName() const { return FRptNumParamName; }
    void SetRptNumParamName(const QString &v) { FRptNumParamName = v; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &v) { FFileName = v; }
    // The report file inside the program's folder (ProgramFolderReportFile: throws on a name that
    // leads elsewhere).
    QString ReportFilePath() const;
    // The same, of a file that is there (ExistingProgramFolderReportFile: throws when it is missing).
    QString ExistingReportFilePath() const;

private:
    QVariant FRptParmValue;
    bool FUseSignatures = false;
    QString FSignatureFormTitle;
    QString FSignatureReportType;
    bool FSingleRecordRpt = false;
    QString FRptNumParamName;
    QString FFileName;
};

// One displayed column of a look-up: field name, width in characters, title.
class TKvxUserFormLookupDisplay {
public:
    TKvxUserFormLookupDisplay() = default;
    TKvxUserFormLookupDisplay(const QString &sName, const QString &sTitle, int iWidth)
        : FWidth(iWidth), FTitle(sTitle), FName(sName) {}
    QString Name() const { return FName; }
    int Width() const { return FWidth; }
    QString Title() const { return FTitle; }
    // The display line of the look-up combo controls: name, width, title and "T", tab-separated.
    QString FormattedStr() const;

private:
    int FWidth = 0;
    QString FTitle;
    QString FName;
};

// A look-up source of the site-defined look-up controls (the employee table for officers).
class TKvxUserFormLookup {
public:
    TKvxUserFormLookup(db::DataSet *dsDataSet, const QString &sLookupFieldName,
                       const QList<TKvxUserFormLookupDisplay> &lines);
    db::DataSet *DataSet() const;
    void SetDataSet(db::DataSet *d);
    QString LookupFieldName() const { return FLookupFieldName; }
    void SetLookupFieldName(const QString &s) { FLookupFieldName = s; }
    // Every line's FormattedStr in order, each followed by a line break (CR LF); lines never set
    // (a gap left by SetDisplayLine) are left out.
    QString FormatLookupDisplayed() const;
    // The line at `i`; none beyond the end or in a gap.
    const TKvxUserFormLookupDisplay *GetDisplayLine(int i) const;
    // Stores `value` at `i`, growing the list when needed.
    void SetDisplayLine(int i, const TKvxUserFormLookupDisplay &value);
    int DisplayLineCount() const { return int(FLookUpDisplayedArray.size()); }

private:
    QString FLookupFieldName;
    QPointer<QObject> FDataSet; // a db::DataSet
    QList<TKvxUserFormLookupDisplay> FLookUpDisplayedArray;
    QList<bool> FSet; // which entries were stored
};

// The look-up of officers the interview and the designer use: the employee table, field "NAME",
// columns "NAME" (40) and "PER. NO." (15).
TKvxUserFormLookup EmployeeFormLookup(db::DataSet *employees);

// The field kinds a form type's fields are listed by.
enum TKvxUserFormFieldKind {
    ufkText = 1,
    ufkMemo = 2,
    ufkCheckBox = 3,
    ufkComboBox = 4,
    ufkImage = 5,
    ufkRadioGroup = 6,
    ufkDateTime = 7,
    ufkLookup = 8
};

class TdtmUserDefForms : public QObject {
    Q_OBJECT
public:
    explicit TdtmUserDefForms(QObject *owner = nullptr);
    ~TdtmUserDefForms() override;

    TKvxMSQuery *tblCFG_UserDefForms = nullptr; // the form type's row: :FORMTYPE
    TKvxSQLDatabase *dbCfg = nullptr;           // "CFG"
    TKvxConfigInfo *ScConfigInfo = nullptr;
    TKvxMSQuery *tblUserDefFields = nullptr; // its bindable fields: :FORMTYPEKEY
    TKvxMSQuery *qryUpdateDelete = nullptr;  // scratch statement

    // The blob field that the next SaveForm writes: the one the last GetForm read (or the form
    // type's default layout after SaveDefaultForm); none before.
    db::Field *FormBlobField() const;
    void SetFormBlobField(db::Field *field);

    // Selects the form type whose fields GetDBFieldsByType lists; false when it has no row (the
    // field list stays as it was).
    bool SetupFormType(int iFormType);
    // The stored layout of `fldFormBlog`; false (and the chosen blob field unchanged) when it is
    // null. The field becomes the one SaveForm writes.
    bool GetForm(int iFormType, QByteArray &strStream, db::Field *fldFormBlog);
    // Writes the layout into the chosen blob field and posts its row. Any failure: an error box,
    // false, and the row left as it was.
    bool SaveForm(int iFormType, const TKvxFormComponent &frmFormComponent);
    // The form type's default layout; false when the type has no row or no layout.
    bool GetDefaultForm(int iFormType, QByteArray &strStream);
    // Stores the default layout of the form type, adding its row ("Unknown Type") when it has none.
    bool SaveDefaultForm(int iFormType, const TKvxFormComponent &frmFormComponent);
    // The selected form type's default layout as text; empty when it has none.
    QString GetFormString();
    // Adds the names of the selected form type's fields of that kind; answers how many.
    int GetDBFieldsByType(QStringList &slValue, int iFieldType);

    // Prints a site-defined form's report: through the signing window when the request asks for
    // signatures and start-up registered one, else in the report library's viewer.
    // False when the report could not be run (the officer was told why).
    bool PrintSingleCRReport(const TKvxUserFormPrint &scPrintInfo);
    // Opens a report file in the report product's own editor, when this machine has it.
    void RunReport(const QString &sFilePath);

    // The signing window for report-library reports; start-up registers it (capture is above
    // this folder). Answers false when the report was not shown there.
    using CRSignatureReportRunner = std::function<bool(const TKvxUserFormPrint &request)>;
    static void SetCRSignatureReportRunner(CRSignatureReportRunner runner);

private:
    QPointer<QObject> FFormBlobDataSet; // a db::DataSet
    QString FFormBlobFieldName;
};

extern TdtmUserDefForms *dtmUserDefForms;
