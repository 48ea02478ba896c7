#pragma once
// The embeddable attachments tab: one owner's attachments in a grid, with a toolbar to add from a
// file, the clipboard, a web address, the scanner, the recorder or a camera, and to open, save,
// delete and comment them. Each frame owns a private attachment store.
#include "foundation/forms/IAttachmentsFrame.h"
#include <QFrame>
#include <QStringList>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTableView;
class QToolButton;
class TdtmAttachments;
class TKvxGridSorter;
namespace ui {
class DataSetModel;
}

class TfraAttachments : public QFrame, public IAttachmentsFrame {
    Q_OBJECT
public:
    explicit TfraAttachments(QWidget *parent = nullptr);
    ~TfraAttachments() override;

    // --- IAttachmentsFrame ------------------------------------------------------------------
    QWidget *Widget() override { return this; }
    void SetConnection(db::Connection *connection) override;
    void SetTableName(const QString &tableName) override;
    void SetAttachedToFKey(const QString &key) override;
    void SetUserFKey(const QString &key) override;
    void SetAccessDelete(TKvxAccessLevel level) override;
    void SetEditingEnabled(bool enabled) override;
    void SetAuditWriter(AuditWriter writer) override { m_audit = std::move(writer); }
    void actRefreshExecute() override;
    int RecordCount() const override;
    void GiveWayToWindowKeys() override;
    void ShowGetSignature() override;

    void SetAttachedToFKeyFields(const QString &fields);
    void SetAdditionalFieldsForDisplay(const QString &fields);
    QString AttachedToFKey() const;
    QString UserFKey() const;
    TKvxAccessLevel AccessDelete() const { return FAccessDelete; }
    // True only when set and the list is open.
    bool EditingEnabled() const;
    TdtmAttachments *dtmAttachments() const { return FdtmAttachments; }
    std::function<void(QMenu *)> OnBeforeAddPopup;

    // --- components -------------------------------------------------------------------------
    QTableView *wdgrAttachments = nullptr;
    ui::DataSetModel *Model = nullptr;
    QToolButton *tbAdd = nullptr, *tbOpen = nullptr, *tbSaveAs = nullptr, *tbDelete = nullptr,
                *tbEditComments = nullptr, *tbRefresh = nullptr, *tbGetSignature = nullptr;
    QMenu *pmAddSourceMenu = nullptr, *pmGridMenu = nullptr;
    QAction *actAddFromFile = nullptr, *actAddImageFromScanner = nullptr, *actAddImageFromClipboard = nullptr,
            *actAddURL = nullptr, *actSound = nullptr, *actPicture = nullptr;
    QAction *actOpen = nullptr, *actSaveAs = nullptr, *actDelete = nullptr, *actEditComments = nullptr,
            *actRefresh = nullptr;
    QFrame *pnlProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *ProgressBar = nullptr;

    // --- actions ----------------------------------------------------------------------------
    void tbAddClick();
    void actAddFromFileExecute();
    void actSaveAsExecute();
    void actOpenExecute();
    void actDeleteExecute();
    void actAddURLExecute();
    void actEditCommentsExecute();
    void actAddImageFromClipboardExecute();
    void actAddImageFromScannerExecute();
    void actSoundExecute();
    void actPictureExecute();
    void UpdateButtons();

    // --- questions to the user (tests and hosts may answer them otherwise) ----------------
    virtual void ShowInformation(const QString &text);
    virtual void ShowError(const QString &text);
    virtual bool ConfirmAction(const QString &text);
    virtual bool InputFileName(const QString &caption, const QString &prompt, QString &value);
    virtual bool InputValue(const QString &caption, const QString &prompt, QString &value);
    virtual bool CanAddFile(const QString &fileName, qint64 size);
    // The files chosen to attach ("File to attach"); empty when cancelled.
    virtual QStringList ChooseFilesToAttach();
    // The file to save to ("Save file as"), proposing `proposed`; empty when cancelled.
    virtual QString ChooseSaveFileName(const QString &proposed);
    // The comments editor; true on OK with the new text.
    virtual bool EditComments(QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool guardVisible() const;
    void updateDeleteRule();
    void withProgress(const std::function<void()> &work);
    bool promptFileName(const QString &prompt, const QString &defaultName, QString &name);
    void audit(TkvxTransEventType event, const QString &key, const QString &note);
    void afterAdd(const QStringList &keys, const QString &what);
    template <class F> void guarded(F &&work);

    TdtmAttachments *FdtmAttachments = nullptr;
    TKvxGridSorter *FGridSorter = nullptr;
    TKvxAccessLevel FAccessDelete = salFull;
    bool FEditingEnabled = true;
    AuditWriter m_audit;
};
