#pragma once
// The built-in classification interviews of a booking: the housing, needs and worker
// questionnaire and its PREA version. Both edit the current row of the booking module's
// qryAsses in place and print it filled in or blank; their questions come from one table each.
#include "AssessmentQuestions.h"
#include "foundation/forms/VtxThemeForm.h"
#include <QHash>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class QMenuBar;
class QScrollArea;
class QWidget;
class TAnswerGroups;
class TAssessmentPrintout;
namespace db {
class DataSet;
}
namespace ui {
class LookupCombo;
}

class TfrmTvxInmateAssessment : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxInmateAssessment(QWidget *owner = nullptr);
    ~TfrmTvxInmateAssessment() override;

    QMenuBar *mnuMain = nullptr;
    QMenu *mnuPrint = nullptr;
    QAction *mnuPrintAsseesRpt = nullptr, *BlankInmateAssessmentReport1 = nullptr, *mnuExit = nullptr;
    QScrollArea *sbxAssesmentReport = nullptr;
    QWidget *pnlQuestions = nullptr;
    ui::LookupCombo *dbedtInterviewedBy = nullptr;
    QHash<QString, QCheckBox *> Boxes; // by column, upper case

    void mnuPrintAsseesRptClick();
    void BlankInmateAssessmentReport1Click();

protected:
    // The PREA version: its own questions, title and width.
    TfrmTvxInmateAssessment(QWidget *owner, const TQuestionnaire &questions, bool prea);
    void done(int result) override;
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void FormCreate();
    void InitializeAssesmentReport();
    void dbedtInterviewedByCloseUp();
    void EditMemo(const QString &column, const QString &caption, const char *handler);
    // A handler's failure: logged, the cursor restored and the message shown.
    void fail(const std::exception &e, const char *handler);

    const TQuestionnaire &m_questions;
    bool m_prea = false;
    bool m_shown = false;
    bool m_hooked = false;
    TAnswerGroups *m_groups = nullptr;
    std::unique_ptr<TAssessmentPrintout> m_printout;
    std::function<void(db::DataSet &)> m_beforePost;
};

class TfrmTvxInmateAssessment_PREA : public TfrmTvxInmateAssessment {
    Q_OBJECT
public:
    explicit TfrmTvxInmateAssessment_PREA(QWidget *owner = nullptr);
};

namespace fmTvxInmateAssessment {
// Shows the questionnaire on the current row of qryAsses; the modal result, 3 after a failure.
int ViewInmateAssessment();
} // namespace fmTvxInmateAssessment

namespace fmTvxInmateAssessment_PREA {
int ViewInmateAssessment();
} // namespace fmTvxInmateAssessment_PREA
