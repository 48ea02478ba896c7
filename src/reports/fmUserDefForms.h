#pragma once
// The form designer's tool window: palette, property inspector, tool bar and context menu over the
// design surface that the interview window owns. Modeless, on top of the window being designed;
// at most one at a time. Saves the layout through the form store.
#include "foundation/forms/VtxThemeForm.h"
#include "platform/db/DataSource.h"
#include <QPointer>
#include <QStringList>

class QAction;
class QButtonGroup;
class QMenu;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TKvxFormDesigner;
class TKvxUserFormLookup;
struct TKvxFormComponent;

class TfrmUserDefForms : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmUserDefForms(QWidget *owner = nullptr);
    ~TfrmUserDefForms() override;

    QWidget *RzToolbar1;
    QToolButton *sbtSave, *sbtCut, *sbtCopy, *sbtPaste, *sbtDelete, *sbtLock, *sbtSelectAll, *sbtAlignToGrid,
        *sbtAlign, *sbtSize, *sbtTabOrder;
    QTabWidget *pgcMain;
    QTableWidget *ComponentInspector;
    QMenu *pmnMain;
    QAction *mniCut, *mniCopy, *mniPaste, *mniDelete, *mniLock, *mniSelectAll, *mniAlignToGrid,
        *mniBringToFront, *mniSendToBack, *mniSave;

    bool EnableDBComponents() const { return FEnableDBComponents; }
    void SetEnableDBComponents(bool on) { FEnableDBComponents = on; }
    TKvxFormDesigner *DesignerControl() const { return cmpFormDesigner; }
    void SetDesignerControl(TKvxFormDesigner *designer);
    QWidget *WinControlRoot() const;
    void SetWinControlRoot(QWidget *root);
    db::DataSource *DataSource() const { return FDataSource; }
    void SetDataSource(db::DataSource *d) { FDataSource = d; }
    int FormType() const { return FFormType; }
    void SetFormType(int t) { FFormType = t; }
    TKvxUserFormLookup *EmpMastLookUp() const { return FEmpMastLookUp; }
    void SetEmpMastLookUp(TKvxUserFormLookup *l) { FEmpMastLookUp = l; }

    const QStringList &HiddenProperties() const { return FHiddenProps; }
    const QStringList &DBTextFields() const { return FDBTextFields; }
    const QStringList &DBComboFields() const { return FDBComboFields; }
    const QStringList &DBMemoFields() const { return FDBMemoFields; }
    const QStringList &DBCheckFields() const { return FDBCheckFields; }
    const QStringList &DBImageFields() const { return FDBImageFields; }
    const QStringList &DBRadioFields() const { return FDBRadioFields; }
    const QStringList &DBDateTimeFields() const { return FDBDateTimeFields; }
    const QStringList &DBLookUpFields() const { return FDBLookUpFields; }
    // The field list the inspector offers for DataField of that class; none for other classes.
    const QStringList *FieldsOfClass(const QString &className) const;
    // The palette's class buttons of a page ("Standard", "Additional", "Database"), in order.
    QStringList PaletteClasses(const QString &page) const;
    QString ComponentClass() const { return FComponentClass; }
    // The control the inspector shows.
    TKvxFormComponent *InspectedControl() const { return FInspected; }

    void sbtSaveClick();
    // Stores the layout through the form store; false when it was refused (its box was shown).
    bool SaveLayout();
    // Whether the layout differs from what was read or last saved.
    bool LayoutChanged() const;
    // Asked before the design ends: true when it may end (nothing changed, saved, or discarded by
    // the officer), false when the officer cancels or the save was refused.
    bool QueryEndDesign();
    void CutClick();
    void CopyClick();
    void PasteClick();
    void DeleteClick();
    void LockClick(bool fromButton);
    void SelectAllClick();
    void AlignToGridClick();
    void BringToFrontClick();
    void SendToBackClick();
    void PaletteClick(const QString &className);
    void PressArrowButtons();
    // Shows the window beside the form being designed, not over it.
    void showBesideForm();

    // The close box and Escape end the design as the form's Exit does: the form is closed, and
    // these tools go with it unless the officer keeps the unsaved layout open.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void ControlSelected(TKvxFormComponent *c);
    bool DesignerKeyDown(QKeyEvent *e);
    void ComponentPlaced(TKvxFormComponent *c);
    void RefreshInspector();
    void InspectorEdited(int row, int column);
    void BuildPalettePage(const QString &title, const QStringList &classes);
    QToolButton *toolButton(const char *name, const QString &text, const QString &hint);

    bool FEnableDBComponents = false;
    QPointer<TKvxFormDesigner> cmpFormDesigner;
    QPointer<db::DataSource> FDataSource;
    QStringList FHiddenProps, FDBComboFields, FDBMemoFields, FDBCheckFields, FDBImageFields, FDBRadioFields,
        FDBTextFields, FDBDateTimeFields, FDBLookUpFields;
    int FFormType = 0;
    TKvxUserFormLookup *FEmpMastLookUp = nullptr;
    QString FComponentClass;
    TKvxFormComponent *FInspected = nullptr;
    QList<QButtonGroup *> FPaletteGroups;
    bool FShown = false;
    bool FFilling = false;
    QByteArray FSavedLayout; // the layout as read or last saved
};

// Opens the designer window on `root` (shown by `designer`) unless one is open or no designer is
// given. Errors: their message in a box, and no window stays.
void ShowUserDefinedFormDesigner(TKvxFormDesigner *designer, QWidget *root, int formType,
                                 TKvxUserFormLookup *lookup, db::DataSource *dataSource);
// Frees the designer window when one is open.
void FreeUserDefinedFormDesigner();
// The open designer window; none when closed.
TfrmUserDefForms *UserDefinedFormDesigner();
