/*
 * Builds a small interview form in code and stores it in a site together with a plain text report
 * on the same answers. seedDemoInterviewForm writes the report file, then inserts the serialised
 * layout into the Jail database; each step is skipped when its result is there already. One name
 * ties the pieces together as the form's caption, its stored name and the report's file name. The
 * layout's bound fields and the report's placeholders must name the same columns, or an answer
 * would be missing from the printout.
 */
#include "DemoInterviewForm.h"
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include "reports/KvxFormStream.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QTextStream>

namespace site {

namespace {

TKvxFormComponent *addControl(TKvxFormComponent &parent, const char *cls, const char *name, const QRect &r) {
    return AddKvxFormControl(parent, QLatin1String(cls), QLatin1String(name), r);
}

void label(TKvxFormComponent &parent, const char *name, const char *caption, const QRect &r) {
    addControl(parent, "TLabel", name, r)->setValue(QStringLiteral("Caption"), QLatin1String(caption));
}

// Ties a control to one column. DataSource is set as an identifier because in a Delphi form it
// refers to a component instead of holding text; this layout itself adds no component called
// dsDataSource.
TKvxFormComponent *bound(TKvxFormComponent &parent, const char *cls, const char *name, const char *field,
                         const QRect &r) {
    TKvxFormComponent *c = addControl(parent, cls, name, r);
    c->setValue(QStringLiteral("DataField"), QLatin1String(field));
    c->setIdent(QStringLiteral("DataSource"), QStringLiteral("dsDataSource"));
    return c;
}

// The interview row's answers, read by its key (the form's parameter UKEY).
const char *const kReport = "Description: Intake Classification Interview\n"
                            "Record: TVXASSES UKEY\n"
                            "INTAKE CLASSIFICATION INTERVIEW\n"
                            "\n"
                            "Inmate:                {TVXASSES.LNAME}, {TVXASSES.FNAME} {TVXASSES.MNAME}\n"
                            "Book No:               {TVXASSES.BOOKNO}\n"
                            "Interview date:        {TVXASSES.ASSESSDATE} {TVXASSES.ASSESSTIME}\n"
                            "\n"
                            "Current charges:       {TVXASSES.CURRENT_CHARGES}\n"
                            "Pending charges:       {TVXASSES.PENDING_CHARGES}\n"
                            "Primary language:      {TVXASSES.PrimaryLanguage}\n"
                            "Emergency contact:     {TVXASSES.EMERGENCY_CONTACT}   {TVXASSES.CONTPHONE}\n"
                            "\n"
                            "Safety before housing\n"
                            "  Has acted as an informant:               {TVXASSES.INFORMANT}\n"
                            "  Has escaped or tried to escape custody:  {TVXASSES.ESCAPED}\n"
                            "  Comments before housing is assigned:\n"
                            "  {TVXASSES.AnyCommentsBeforeHousingIsAssign}\n"
                            "\n"
                            "Interviewed on:        {TVXASSES.DATE_OFFICERINTERVIEW}\n"
                            "Interviewing officer:  {TVXASSES.OfficerName}\n";

} // namespace

// Both existence checks in seedDemoInterviewForm go by this text, so after a change of name a site
// seeded before counts as not having the form or its report.
QString demoInterviewFormName() {
    return QStringLiteral("Intake Classification Interview");
}

// Rectangles are left, top, width, height. The upper rows are 28 apart and each field starts 4
// above its label: tops 12, 40, 68, 96 against 16, 44, 72, 100. The widest controls end at 538, as
// in 168 + 370 and 408 + 130, inside the client width of 560.
QByteArray demoInterviewLayout() {
    TKvxFormComponent root;
    root.ClassName = QStringLiteral("TfrmClassificationInterview");
    root.Name = QStringLiteral("frmClassificationInterview");
    root.setValue(QStringLiteral("Caption"), demoInterviewFormName());
    root.setValue(QStringLiteral("ClientWidth"), 560);
    root.setValue(QStringLiteral("ClientHeight"), 400);
    label(root, "lblCharges", "Current charges", {16, 16, 140, 16});
    bound(root, "TDBEdit", "edtCharges", "CURRENT_CHARGES", {168, 12, 370, 21});
    label(root, "lblPending", "Pending charges", {16, 44, 140, 16});
    bound(root, "TDBEdit", "edtPending", "PENDING_CHARGES", {168, 40, 370, 21});
    label(root, "lblLanguage", "Primary language", {16, 72, 140, 16});
    bound(root, "TDBComboBox", "cboLanguage", "PrimaryLanguage", {168, 68, 160, 21})
        ->setStrings(QStringLiteral("Items.Strings"),
                     {QStringLiteral("English"), QStringLiteral("Spanish"), QStringLiteral("Other")});
    label(root, "lblContact", "Emergency contact", {16, 100, 140, 16});
    bound(root, "TDBEdit", "edtContact", "EMERGENCY_CONTACT", {168, 96, 230, 21});
    bound(root, "TDBEdit", "edtContactPhone", "CONTPHONE", {408, 96, 130, 21});
    // Controls in the group box are placed from its corner, not the form's: the memo at 12, 86
    // stands at 28, 214 on the form, and its bottom at 146 fits the box's height of 156.
    TKvxFormComponent *safety = addControl(root, "TGroupBox", "grpSafety", {16, 128, 522, 156});
    safety->setValue(QStringLiteral("Caption"), QStringLiteral("Safety before housing"));
    bound(*safety, "TDBCheckBox", "chkInformant", "INFORMANT", {12, 22, 300, 17})
        ->setValue(QStringLiteral("Caption"), QStringLiteral("Has acted as an informant"));
    bound(*safety, "TDBCheckBox", "chkEscaped", "ESCAPED", {12, 44, 300, 17})
        ->setValue(QStringLiteral("Caption"), QStringLiteral("Has escaped or tried to escape custody"));
    label(*safety, "lblComments", "Comments before housing is assigned", {12, 68, 300, 16});
    bound(*safety, "TDBMemo", "memComments", "AnyCommentsBeforeHousingIsAssign", {12, 86, 498, 60});
    label(root, "lblInterviewed", "Interviewed on", {16, 300, 140, 16});
    // The interview's date (the column holds the date alone).
    bound(root, "TwwDBDateTimePicker", "dtpInterviewed", "DATE_OFFICERINTERVIEW", {168, 296, 170, 21})
        ->setValue(QStringLiteral("DisplayFormat"), QStringLiteral("ddddd"));
    label(root, "lblOfficer", "Interviewing officer", {16, 328, 140, 16});
    // Two columns play a part: the choice is taken from NAME in the lookup's data and kept in the
    // interview's OfficerName.
    TKvxFormComponent *officer = bound(root, "TwwDBLookupCombo", "cboOfficer", "OfficerName", {168, 324, 230, 21});
    officer->setValue(QStringLiteral("Tag"), 1);
    officer->setValue(QStringLiteral("LookupField"), QStringLiteral("NAME"));
    return WriteKvxForm(root);
}

// The report file and the stored form are checked separately, so a deleted report comes back even
// while the form is still stored. A run that writes only the report returns false.
bool seedDemoInterviewForm(const QString &siteDir, QTextStream *log) {
    const QString name = demoInterviewFormName();
    // The report the form's print menu runs: REPORTS/<form name>.rpt beside the program.
    const QString reports = appDir(siteDir) + QStringLiteral("/REPORTS");
    QDir().mkpath(reports);
    const QString file = reports + QLatin1Char('/') + name + QStringLiteral(".rpt");
    // A file already there is kept whatever it holds, so a site's edits to the report survive
    // another run.
    if (!QFileInfo::exists(file)) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) throw db::Error(QStringLiteral("Cannot write %1.").arg(file));
        f.write(kReport);
    }
    db::Connection jail;
    jail.setConnectionString(siteCatalogConnectionString(siteDir, QStringLiteral("Jail")));
    jail.open();
    // Only the name is compared, so a form the site has since redesigned under that name is left
    // alone.
    if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM cfg_userdef_forms WHERE FORM_NAME = :N"),
                    {{QStringLiteral("N"), name}})
            .toInt() > 0)
        return false;
    // The layout is bound as a byte array, so its content needs no quoting in the statement.
    jail.execute(QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) VALUES "
                                "('DEMOINTERVIEWFORM', 1, :N, :D)"),
                 {{QStringLiteral("N"), name}, {QStringLiteral("D"), demoInterviewLayout()}});
    if (log) *log << "Site-defined interview form added: " << name << '\n';
    return true;
}

} // namespace site
