#pragma once
// The case record's "Bond Options" tab: who set the case's bond (an officer, a judge, or no bond),
// its amounts and types kept in step with the case's charges, its conditions, who posted it, and
// the bond forms printed for chosen charges. Every box is bound to the booking module's case row.
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TKvxReportInfo;
class TKvxReportList;
namespace ui {
class LookupCombo;
}

class TfraCaseBond : public QWidget {
    Q_OBJECT
public:
    explicit TfraCaseBond(QWidget *parent = nullptr);
    ~TfraCaseBond() override;

    // Places the configured bond type boxes and sets the captions built from the bond-by label.
    void LayoutBondTypes();
    void SetBondCaptions();
    // Whether the case's amount of that kind ("Leo" or "Judge") is in step with its charges; the
    // amount box turns aqua, else red. A failure is shown and answers false.
    bool CheckAndSetCaseBond(const QString &sKind);
    // The set-up paths' check: of the chosen kind, which also opens that kind's group.
    void CheckChosenBond();
    // Edit mode: the panes open, each kind's group as its choice allows.
    void SetEditable(bool editable);
    void HandleBondByLeoSelection(bool on);
    void HandleBondByJudgeSelection(bool on);
    void HandleNoBondSelection(bool on);
    // The payer box, the bond forms button and the groups follow the case row.
    void UpdateActions();

    // The case frame's save, run before a form prints; false cancels it.
    std::function<bool()> SaveCase;

    QCheckBox *chkBondLeo = nullptr, *chkBondJudge = nullptr, *chkNoBond = nullptr, *chkPurge = nullptr,
              *chkSurety = nullptr, *chkBondSatisfied = nullptr;
    QGroupBox *gbLeoOptions = nullptr, *gbLeoTypes = nullptr, *gbJudgeOptions = nullptr,
              *gbJudgeTypes = nullptr, *gbBondConditions = nullptr, *gbBondPostedBy = nullptr;
    QLabel *lblLeoAuthority = nullptr;
    QLineEdit *edtBondLEOAuth = nullptr, *edtBondLEOAmount = nullptr, *edtBondJudgeAmount = nullptr,
              *edtBondAmount = nullptr, *edtBondPaidBy = nullptr;
    ui::LookupCombo *cbJudgeName = nullptr;
    QPlainTextEdit *memBondCondComments = nullptr;
    QToolButton *btnPickPayer = nullptr;
    QPushButton *btnDeletePayer = nullptr;
    QMenu *mnuPickPayer = nullptr;
    // Shown in the case frame's button column when the site enables bond forms.
    QPushButton *btnBondForms = nullptr;
    QMenu *mnuBondForms = nullptr;
    TKvxReportList *KvxStateBondRpt = nullptr, *KvxSuperiorBondRpt = nullptr;

private:
    void colour(QLineEdit *amount, bool inStep);
    void applyChoice(int choice, bool on, const char *procedure);
    void pickPayer(bool business);
    void deletePayer();
    void showPayer();
    void buildBondForms();
    void beforeBondForm(bool state, TKvxReportInfo &report, bool &cancel);
    void fail(const std::exception &e, const char *procedure);

    QList<QCheckBox *> m_typeBoxes; // in the order of the bond type table
    bool m_editable = false;
    bool m_spaceOnNoBond = false;
    bool m_formsShown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Asks for the state form's court date and time: the picked moment as "yyyy-mm-dd hh:nn", or
// "DEFAULT" for the form's own text.
QString AskStateBondCourtDateTime();
