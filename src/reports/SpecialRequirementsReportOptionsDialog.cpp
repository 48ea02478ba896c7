/*
 * Lets the user tick requirements and choose a date status, then hands the choice to the report
 * code. SetupSpecialRequirements is the entry: it checks its arguments, runs the dialog modally
 * and takes the parameter object out of it. The constructor fills the list from the configuration
 * table, and btnPrintClick copies the ticks and the chosen status into Params before accepting.
 * RequirementDateCondition turns that status into SQL text for a report's query.
 */
#include "SpecialRequirementsReportOptionsDialog.h"
#include "booking/BookingInterfaces.h"
#include "platform/db/Connection.h"
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <stdexcept>

// ReportMaster is dereferenced below without a check, so it must not be null;
// SetupSpecialRequirements makes sure of that. A null database connection is tolerated and leaves
// the list empty.
TfrmSpecialRequirementsReportOptions::TfrmSpecialRequirementsReportOptions(IReportMaster *ReportMaster,
                                                                           IPrimaryAgencyInfoProvider *,
                                                                           const QString &Caption, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmSpecialRequirementsReportOptions"));
    setWindowTitle(Caption);
    // Owned by the dialog until SetupSpecialRequirements takes it; the destructor deletes what is
    // still here.
    Params = new TSrReportParameters;
    auto *main = new QVBoxLayout(this);
    auto *include = new QLabel(QStringLiteral("Include on report"), this);
    main->addWidget(include);
    chklstRequirements = new QListWidget(this);
    chklstRequirements->setObjectName(QStringLiteral("chklstRequirements"));
    main->addWidget(chklstRequirements, 1);
    // Meal-service requirements belong to the meal list and are never offered here.
    if (db::Connection *c = ReportMaster->GetDatabaseConnection())
        for (const QVariantList &r :
             c->rows(QStringLiteral("SELECT Description, UniqueKey FROM CfgSpecialRequirements (READUNCOMMITTED) "
                                    "WHERE MealService = 0 ORDER BY Description"))) {
            auto *item = new QListWidgetItem(r[0].toString().trimmed(), chklstRequirements);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Qt draws a check box only once the item has a check state, so it is set even though
            // unchecked is the wanted start.
            item->setCheckState(Qt::Unchecked);
            // The key travels with the item because the visible text is only a trimmed
            // description, which two requirements could share.
            item->setData(Qt::UserRole, r[1]);
        }
    auto *selection = new QHBoxLayout;
    btnSelectAll = new QPushButton(QStringLiteral("Select All"), this);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnClearAll = new QPushButton(QStringLiteral("Clear All"), this);
    btnClearAll->setObjectName(QStringLiteral("btnClearAll"));
    selection->addWidget(btnSelectAll);
    selection->addWidget(btnClearAll);
    selection->addStretch();
    main->addLayout(selection);
    // Both buttons must exist before this loop, since their pointers are copied here. The state is
    // captured as a copy for each button: Select All sets Checked on the whole list, Clear All
    // sets Unchecked.
    for (auto [button, state] : {std::pair{btnSelectAll, Qt::Checked}, std::pair{btnClearAll, Qt::Unchecked}})
        connect(button, &QPushButton::clicked, this, [this, state = state] {
            for (int i = 0; i < chklstRequirements->count(); ++i) chklstRequirements->item(i)->setCheckState(state);
        });
    auto *status = new QGroupBox(this);
    status->setObjectName(QStringLiteral("rgRequirementStatus"));
    auto *sl = new QVBoxLayout(status);
    // The three radio buttons share the group box as parent, which makes Qt keep them mutually
    // exclusive.
    rbAllRequirements = new QRadioButton(QStringLiteral("All Requirements"), status);
    rbAllRequirements->setObjectName(QStringLiteral("rbAllRequirements"));
    rbActiveOnly = new QRadioButton(QStringLiteral("Active Requirements Only"), status);
    rbActiveOnly->setObjectName(QStringLiteral("rbActiveOnly"));
    rbExpiredOnly = new QRadioButton(QStringLiteral("Expired Requirements Only"), status);
    rbExpiredOnly->setObjectName(QStringLiteral("rbExpiredOnly"));
    for (QRadioButton *b : {rbAllRequirements, rbActiveOnly, rbExpiredOnly}) sl->addWidget(b);
    rbActiveOnly->setChecked(true);
    main->addWidget(status);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmSpecialRequirementsReportOptions::btnPrintClick);
    // Escape and closing the window also end in a rejected result, so they count as Cancel.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 420);
}

TfrmSpecialRequirementsReportOptions::~TfrmSpecialRequirementsReportOptions() {
    delete Params;
}

void TfrmSpecialRequirementsReportOptions::btnPrintClick() {
    // The list is rebuilt from the ticks in display order. With nothing ticked it stays empty and
    // the dialog is still accepted.
    Params->SelectedRequirements.clear();
    for (int i = 0; i < chklstRequirements->count(); ++i)
        if (chklstRequirements->item(i)->checkState() == Qt::Checked)
            Params->SelectedRequirements << chklstRequirements->item(i)->data(Qt::UserRole).toString();
    // Anything other than the "All" or "Expired" button means active, which is also the choice set
    // at the start.
    Params->RequirementStatus = rbAllRequirements->isChecked() ? rsAll : rbExpiredOnly->isChecked() ? rsExpired : rsActive;
    accept();
}

TSrReportParameters *SetupSpecialRequirements(IReportMaster *ReportMaster, IPrimaryAgencyInfoProvider *Provider,
                                              const QString &Caption) {
    if (!ReportMaster || !Provider) throw std::runtime_error("Invalid arguments. SetupSpecialRequirements");
    TfrmSpecialRequirementsReportOptions dialog(ReportMaster, Provider, Caption);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    // Leaves null in the dialog, so its destructor deletes nothing and the caller becomes the
    // owner.
    return std::exchange(dialog.Params, nullptr);
}

QString RequirementDateCondition(TRequirementStatus Status) {
    // Active today: today between the start and the end, a missing end (or start) leaving that
    // side open; expired is every other requirement, one that starts later included.
    const QString active = QStringLiteral("dbo.JustTheDate(GETDATE()) BETWEEN COALESCE(StartDate, dbo.JustTheDate(GETDATE())) "
                                          "AND COALESCE(EndDate, dbo.JustTheDate(GETDATE()))");
    // The text starts with AND, so it has to follow an existing condition. COALESCE replaces a
    // missing date with today: with neither date set the test reads today BETWEEN today AND today,
    // which is active, and NOT then makes it not expired.
    switch (Status) {
    case rsActive: return QStringLiteral("AND ") + active;
    case rsExpired: return QStringLiteral("AND NOT(") + active + QStringLiteral(")");
    default: return {};
    }
}
