#pragma once
// The attachments frame as the windows of lower subsystems embed it (the record view's and the
// incident window's Attachments tabs). The frame itself lives with capture; start-up registers
// its maker, and a window without one shows its tab empty.
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include <QString>
#include <functional>

class QWidget;
namespace db {
class Connection;
}

class IAttachmentsFrame {
public:
    virtual ~IAttachmentsFrame() = default;
    virtual QWidget *Widget() = 0; // the frame (owned by the parent it was made for)
    // Set in this order: connection, table, owner key; then user, delete level, editing.
    virtual void SetConnection(db::Connection *connection) = 0;
    virtual void SetTableName(const QString &tableName) = 0;
    virtual void SetAttachedToFKey(const QString &key) = 0;
    virtual void SetUserFKey(const QString &key) = 0;
    virtual void SetAccessDelete(TKvxAccessLevel level) = 0;
    virtual void SetEditingEnabled(bool enabled) = 0;
    // Audit rows of the adds, opens, saves, comment edits and deletes: (event, attachment key,
    // the action's text with the file name). The host writes them with its own keys.
    using AuditWriter = std::function<void(TkvxTransEventType event, const QString &attachmentKey, const QString &note)>;
    virtual void SetAuditWriter(AuditWriter writer) = 0;
    virtual void actRefreshExecute() = 0; // re-reads the list (after something outside added a row)
    virtual int RecordCount() const = 0;
    // Drops the frame's own Alt+letter keys that a window-wide shortcut of the host window owns
    // already (the host's keys win); called once the host has made its actions.
    virtual void GiveWayToWindowKeys() = 0;
    // Shows the frame's get-signature button, which opens the signature capture window (the
    // record view's tab has it).
    virtual void ShowGetSignature() {}
};

using AttachmentsFrameMaker = std::function<IAttachmentsFrame *(QWidget *parent)>;
void RegisterAttachmentsFrame(AttachmentsFrameMaker maker);
// A new frame on `parent`; null when no maker is registered.
IAttachmentsFrame *CreateAttachmentsFrame(QWidget *parent);
