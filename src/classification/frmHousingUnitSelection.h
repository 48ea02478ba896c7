#pragma once
// The housing of the facility in use as a tree of dorms, pods, floors, cells and beds; the chosen
// node's housing record goes to xsHousingUnit of the booking module.
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The housing record a node stands for.
class THousingInfo {
public:
    void SetHousingRecord(const QString &record) { FHousingRecord = record; }
    QString HousingRecord() const { return FHousingRecord; }

private:
    QString FHousingRecord;
};

class TfrmHousingUnitSelection : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmHousingUnitSelection(QWidget *owner = nullptr);
    ~TfrmHousingUnitSelection() override;

    QTreeWidget *tvHousingUnit = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    // The record of a node of the tree.
    THousingInfo *InfoOf(QTreeWidgetItem *node) const;

private:
    void buildTree();
    std::vector<std::unique_ptr<THousingInfo>> m_infos;
};

// Shows the picker; the modal result. OK sets xsHousingUnit to the chosen record, Cancel empties it.
int ViewHousingUnitSelection();
