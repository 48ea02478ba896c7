#pragma once
// "Disciplinary Report": the on-screen copy of the paper inmate disciplinary report, one long
// scrolling page from the charge through the investigation, the hearing checklist, the
// committee's action and the reviews. Edits the current row of the booking module's qryTvxDispln
// and prints it through the printable jail forms.
#include "foundation/forms/VtxThemeForm.h"
#include <QList>
#include <QMap>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
namespace ui {
class LookupCombo;
}

class TfrmTvxDISPLNedit : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxDISPLNedit(QWidget *owner = nullptr);

    // The site's wording of checklist items 3 and 6, set before the window is shown.
    QString sQuestion3, sQuestion6;
    // Viewing only: nothing can be typed, chosen or saved (printing stays).
    bool ReadOnly = false;

    QMenuBar *mnuMain = nullptr;
    QAction *PRINTCOMPLETEDFORM1 = nullptr, *PRINTBLANKFORM1 = nullptr, *SAVESOFAR1 = nullptr,
            *SaveAndExit1 = nullptr, *SpellCheck1 = nullptr, *EXIT1 = nullptr;
    QScrollArea *sbxReport = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Charges"
    ui::LookupCombo *dbedtReportedBy = nullptr;
    QLabel *lblQuestion3 = nullptr, *lblQuestion6 = nullptr;
    // The memos offered by "Spell Check", in the order of its buttons.
    QList<QPlainTextEdit *> SpellMemos;

    // A control by the column it shows ("dbedt"/"dbchk"/"dbmem"/"dtp"/"dblkp" + column name).
    QWidget *Control(const QString &column) const { return m_controls.value(column.toUpper()); }

    void BitBtn1Click();
    void dbedtReportedByCloseUp();
    void PRINTCOMPLETEDFORM1Click();
    void PRINTBLANKFORM1Click();
    void SAVESOFAR1Click();
    void SaveAndExit1Click();
    void EXIT1Click();
    void SpellCheck1Click();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    // The close box and Escape: pending changes are saved or dropped as the officer answers.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fail(const std::exception &e, const char *handler);
    void audit(const QString &note, int event);
    void applyReadOnly();
    void closeTables();
    bool m_shown = false;
    bool m_closing = false;
    QMap<QString, QWidget *> m_controls;
};

// Opens the editor on the current report of qryTvxDispln with the site's texts of checklist items
// 3 and 6; answers the modal result, 3 after a failure (shown).
int ViewOrEditDisReport(const QString &sQuestion3, const QString &sQuestion6, bool readOnly = false);

// An item's caption: its number, a full stop and blanks up to the text (eight after a one-digit
// number, six after a two-digit one).
QString DisciplinaryChecklistCaption(int item, const QString &text);
