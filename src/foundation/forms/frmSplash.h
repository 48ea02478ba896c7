#pragma once
// The start-up splash: the program's identity from its version resource, a caption for each
// start-up step and a bar that counts them. Also the creation list that builds a set of
// process-wide objects behind a splash, and the small platform routines of the start-up unit.
#include "foundation/forms/VtxThemeForm.h"
#include <QList>
#include <QString>
#include <functional>
#include <type_traits>

class QLabel;
class QProgressBar;

// One entry of a creation list. ObjectRef receives the new instance (the global); ObjectClass
// creates it for an owner. AppCreate: created as one of the application's own objects, without an
// owner (windows); otherwise with the application as owner.
struct TKvxCreationItem {
    QString Caption;
    std::function<void(QObject *)> ObjectRef;
    std::function<QObject *(QObject *owner)> ObjectClass;
    bool AppCreate = false;
};

// An entry that creates a T into `global` (a window never gets the application as parent).
template <class T>
TKvxCreationItem KvxCreationItem(const QString &caption, T *&global, bool appCreate = false) {
    TKvxCreationItem item;
    item.Caption = caption;
    item.ObjectRef = [&global](QObject *o) { global = static_cast<T *>(o); };
    item.ObjectClass = [](QObject *owner) -> QObject * {
        if constexpr (std::is_base_of_v<QWidget, T>)
            return new T(qobject_cast<QWidget *>(owner));
        else
            return new T(owner);
    };
    item.AppCreate = appCreate;
    return item;
}

class TfrmSplash : public TVtxStartupForm {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *owner = nullptr);
    ~TfrmSplash() override;

    QLabel *imgSplash;
    QLabel *lblPROGRAM_GROUP;
    QLabel *lblMODULE_NAME;
    QLabel *lblVERSION_NO;
    QLabel *lblPrimaryCaption;
    QProgressBar *pbarPrimary;

    int xiPrimaryStepCnt = 0;
    int MaxSteps = 10;

    QString ModuleName() const { return FModuleName; }
    void SetModuleName(const QString &value);
    QString ProgramGroup() const { return FProgramGroup; }
    void SetProgramGroup(const QString &value);
    QString FileName() const { return FFileName; }
    // Reads the version resource of that file and refreshes the identity labels.
    void SetFileName(const QString &value);

    // One start-up step: "Initializing [caption]..." and the bar at steps / iMax.
    void PrimaryStepIt(int iMax, const QString &sCaption);
    void PrimaryStepIt(const QString &sCaption);
    // Shows the step caption and the bar (hidden until the program asks for them).
    void ShowProgress();

    // Creates the listed objects in order, each behind its own step of a new splash when
    // showSplash is set; an exception from a creation propagates after the splash is freed.
    static void InitializeObjects(const QList<TKvxCreationItem> &items, bool showSplash);

signals:
    // After each step: the step counter, the caption as given and the bar's position.
    void PrimaryStepped(int step, const QString &caption, int position);

private:
    QString FModuleName, FProgramGroup, FFileName;
};

extern TfrmSplash *frmSplash;

// The computer's network name (at most 16 characters), or "unknown" when the system will not tell.
QString GetLocalComputerName();
// The full file name of the loaded module (program or library) that holds `address`; empty when
// the system cannot tell.
QString GetModulePath(const void *address);
// The full file name of the running program.
QString GetProgramPath();
