#pragma once
// "All Victims On Inmate Cases": the current victim of the booking module's victim list, shown
// read-only until "Edit"; the relationship and the message to be transmitted can then be changed,
// and the victim's person record opened in the person index.
#include "foundation/forms/VtxThemeForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmTvxVictimsList : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxVictimsList(QWidget *owner = nullptr);

    QPushButton *btnEdit = nullptr, *btnViewFromMNI = nullptr, *btnSpellCheck = nullptr, *btnClose = nullptr;
    QLineEdit *edtVicMNINo = nullptr, *edtLastName = nullptr, *edtFirstName = nullptr, *edtPhone = nullptr,
              *edtArrestNo = nullptr, *edtCaseNo = nullptr;
    QComboBox *cboRelationship = nullptr;
    QCheckBox *chkNotifyOfRelease = nullptr;
    QPlainTextEdit *memMessage = nullptr;

    // Shows the current victim again (values, masks and which controls may be used).
    void ShowVictim();
    void btnEditClick();
    void btnViewFromMNIClick();
    void btnSpellCheckClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void fail(const std::exception &e, const char *handler);
    // Puts the typed values into the victim and posts it.
    void postEdits();
    bool m_editing = false;
    bool m_shown = false;
    QList<QPair<QString, QLineEdit *>> m_fields; // read-only person data by column
};

// Creates the window, shows it modally and frees it; 3 after an error.
int ViewVictimQuickRecord();
// The detail host's kind 12 (all victims) opens this window.
void RegisterVictimsListFrame();
