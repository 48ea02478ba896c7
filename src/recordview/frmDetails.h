#pragma once
// The detail host: the one modal window in which the record view shows the editor of one of the
// booking's child records. The kind is the record view's tab index (1 property, 2 medical
// screening, 4 visitor, 5 case, 7 event, 8 transportation, 12 all victims). The editors are frames
// of later parts of the program; each plugs itself in through RegisterDetailFrame, so the host
// never names them.
#include "IDetailFrameControl.h"
#include "foundation/forms/VtxThemeForm.h"
#include <QString>
#include <functional>
#include <memory>

class QTextEdit;
namespace db {
class DataSet;
}

class TfrmDetails;

// What a kind's plug-in does inside the host's road: it creates its frame into the host (the host
// has already checked that the kind's dataset has a row, set the context fields and the caption)
// and answers its interface, or nullptr for a frame driven through its own set-up. Returning
// false from `Prepare` ends the road without showing the host (result Cancel).
struct TDetailFrameEntry {
    std::function<QWidget *(TfrmDetails &host, bool inAddMode, IDetailFrameControl *&control)> Create;
    // Optional steps around the modal loop (e.g. reopening lists afterwards).
    std::function<bool(TfrmDetails &host, bool inAddMode)> Prepare;
    std::function<void(TfrmDetails &host)> AfterShow;
};

// Registers (or, with an empty entry, removes) the frame of a kind; later registrations replace
// earlier ones.
void RegisterDetailFrame(int kind, TDetailFrameEntry entry);
bool DetailFrameRegistered(int kind);

class TfrmDetails : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmDetails(QWidget *owner = nullptr);
    ~TfrmDetails() override;

    int LoadedFrame = 0;
    bool FInAddMode = false;
    IDetailFrameControl *FCreatedFrame = nullptr;
    QWidget *HostedFrame = nullptr;
    QTextEdit *RichEdit1 = nullptr; // hidden

    // Puts the frame into the host's layout.
    void ParentFrame(QWidget *frame);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    bool mayClose(int result);
    bool m_closing = false;
};

// The host's unit-level instance while it is open.
extern TfrmDetails *frmDetails;

// Shows the record of `kind` (see above); answers the host's modal result: 2 (Cancel) after an
// error or a refused transportation add, 0 when no window was shown (empty list, visitor, all
// victims, a kind with no frame yet).
int ViewDetails(int kind, bool inAddMode);

// The program's main window while it is shown (the record view and the host open over it), else
// null.
QWidget *ShownMainWindow();

// The caption of the host for kinds 1, 2, 7 and 8.
QString DetailCaption(const QString &title, const QString &recordNo);
// Keeps `window`'s caption DetailCaption(title, number in `field`) each time the current row of
// `data` is stored or read again: a record being added shows a provisional number, and the one it
// took once stored.
void CaptionFollowsNumber(QWidget *window, db::DataSet *data, const QString &title, const QString &field);

// The text shown when a kind's editor is not part of the program yet.
extern const char *const kDetailNotAvailableText;
