#pragma once
// The host of a site-defined classification interview: an empty window filled with the form's
// stored layout (the form store's FORM_DFM), its controls bound to the interview row of TVXASSES,
// shown modally. Its menu prints the form's report for the row. In design mode the same window is
// laid out in the form designer, which saves the layout back into the form's row.
#include "reports/dmUserDefForms.h"
#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class TKvxFormDesigner;
struct TKvxFormComponent;
namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db

class TfrmClassificationInterview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClassificationInterview(QWidget *owner = nullptr);
    ~TfrmClassificationInterview() override;

    bool xbEdit = false;
    db::DataSource *dsDataSource = nullptr;
    db::DataSet *dsEmpLookUpDataSet = nullptr;
    const TKvxUserFormPrint *xscPrintInfo = nullptr;
    std::function<void(QObject *sender)> xTransLogCall;
    TKvxFormDesigner *cmpFormDesigner = nullptr;
    QScrollArea *sbxClassificationForm = nullptr;
    QWidget *pnlForm = nullptr; // the stored layout's controls
    QMenuBar *MainMenu1 = nullptr;
    QMenu *P1 = nullptr;
    QAction *ClassificationInterviewForm1 = nullptr, *Exit1 = nullptr;

    // Builds the stored layout's controls; throws naming `formName` when the stream is damaged.
    void LoadLayout(const QByteArray &stream, const QString &formName);
    // Data entry: binds the controls to the data source's dataset and the officer look-ups (Tag 1)
    // to the employee table. Answers how many controls were bound.
    int BindControls();
    const TKvxFormComponent *Layout() const { return FLayout.get(); }

    void PrintClick();

    // Every way out (Exit, the close box, Escape, the designer's tools) comes here: in design mode
    // a changed layout is saved, discarded or kept open as the officer answers.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void fail(const std::exception &e, const char *handler);

    std::unique_ptr<TKvxFormComponent> FLayout;
    std::unique_ptr<TKvxUserFormLookup> FEmpLookup;
    bool FShown = false;
};

// The interview rows the site-defined forms' reports print, served to the report library by key
// (foundation/config/ReportRecordSource.h) to a user with the right to print interviews: each
// column's text as printed (yes/no answers "Yes"/"No", dates and times in the site's formats).
class TInterviewRecordSource : public QObject {
    Q_OBJECT
public:
    explicit TInterviewRecordSource(QObject *parent);
    Q_INVOKABLE QVariantMap Record(const QString &table, const QString &key) const;
};

// Shows the site-defined interview whose layout is in `FormBlobField` on the current row of
// `DataSet`, modally; a changed row is saved on close. Throws (leaving no window) when the field
// holds no layout or a damaged one, or the form store is missing.
void ShowClassificationInterview(bool bEdit, db::Field *FormBlobField, db::DataSet *DataSet,
                                 db::DataSet *EmpLookupTable, const TKvxUserFormPrint *PrintInfo,
                                 std::function<void(QObject *sender)> TransLogCall);

// The report file of a site-defined form, relative to the program's folder; empty when the form's
// name could leave the reports folder.
QString InterviewReportFile(const QString &formName);

// The site-defined form current in the configuration's form list, on the current interview row of
// the booking module: filled in (bEdit false) or laid out in the designer (bEdit true).
void OpenSiteDefinedInterview(bool bEdit);
// Whether the signed-in user may lay out site-defined forms (jail configuration right).
bool MayDesignSiteDefinedForms();
