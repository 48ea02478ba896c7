#pragma once
// Issued property: the dialog that issues several configured items at once and the dialog that
// changes one issued row of the booking module's qryTvxIssuedProp in place.
#include "foundation/forms/VtxThemeForm.h"
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class TKvxMSQuery;
class TdtmTarvex;
namespace ui {
class LookupCombo;
}

// The display texts of the issued-property list (issued and returned dates, the time) and its
// columns that the list reads from the configuration rather than the row.
void PrepareIssuedPropertyDataSet(TdtmTarvex &t);

// One row of the issue dialog, in row order.
struct TIssuePropertyItem {
    QString KeyValue; // the item's UniqueKey
    QString ItemName; // its description with "&" doubled, as on the check box
    bool Used = false;
};

class TfrmAddIssuedProperty : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmAddIssuedProperty(QWidget *owner = nullptr);

    QList<TIssuePropertyItem> xIssuePropertyItemRecs;
    QScrollArea *sbxItems = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnClearSelected = nullptr, *btnIssueProperty = nullptr,
                *btnCancel = nullptr;

    // Inserts the ticked rows for the booking in one transaction; an error rolls it back silently.
    void IssueProperty();

private:
    struct Row {
        QCheckBox *Box = nullptr;
        QSpinBox *Quantity = nullptr;
        ui::LookupCombo *Size = nullptr;
        TKvxMSQuery *Sizes = nullptr; // the sizes of this row's item
    };
    QList<Row> m_rows;
};

class TfrmIssuedProperty : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmIssuedProperty(QWidget *owner = nullptr);
    ~TfrmIssuedProperty() override;

    TKvxMSQuery *tblCfgIssueProp = nullptr, *tblCfgIssuePropSize = nullptr;
    ui::LookupCombo *dcbItem = nullptr, *dcbSize = nullptr;
    QSpinBox *seQuantity = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

protected:
    void done(int r) override;

private:
    void filterSizes(const QVariant &itemKey);
    void itemChosen();
};
