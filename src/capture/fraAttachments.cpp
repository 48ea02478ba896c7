/*
 * Shows the attachments of one owner record in a grid and lets the user add, open, save, delete
 * and comment them. Buttons, menus, double click and keys lead to the same Execute methods, which
 * check the state, work inside guarded, call TdtmAttachments for the data and report what was done
 * to audit. Long work also runs inside withProgress. UpdateButtons derives the enabled state from
 * the list, the editing switch and the access level, and runs again whenever the list opens,
 * closes or moves to another row. The host sets connection and table before the owner key.
 */
#include "fraAttachments.h"
#include "CaptureInterfaces.h"
#include "dtmAttachments.h"
#include "foundation/data/KvxGridSortLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "frmSignatureCapture.h"
#include "platform/ui/ContentColumns.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid's model: the icon column shows the type's icon, the size right-aligned.
class AttachmentModel : public ui::DataSetModel {
public:
    AttachmentModel(TdtmAttachments *store, QObject *parent)
        : ui::DataSetModel(store->qryAttachmentList, parent), m_store(store) {}
    // Changes the answer for two columns and leaves the rest to the base model. An invalid index
    // or a column without a field gives a null f and goes straight to the base class.
    QVariant data(const QModelIndex &index, int role) const override {
        const db::Field *f = index.isValid() ? fieldAt(index.column()) : nullptr;
        if (f && f->name() == QLatin1String("IconIndex")) {
            if (role == Qt::DecorationRole) {
                const int i = int(dataSet()->valueAt(index.row(), f->index()).toLongLong());
                // The index comes from the data, so it is checked against the icon list; a value
                // outside it shows no icon.
                return i >= 0 && i < m_store->ilAttachmentIcons.size() ? m_store->ilAttachmentIcons[i] : QVariant();
            }
            // An empty text keeps the index number from being printed beside the icon.
            if (role == Qt::DisplayRole) return QVariant();
        }
        if (f && f->name() == QLatin1String("SizeDisplay")) {
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
            // Trimmed because trailing blanks would push a right-aligned text away from the edge.
            if (role == Qt::DisplayRole) return ui::DataSetModel::data(index, role).toString().trimmed();
        }
        return ui::DataSetModel::data(index, role);
    }

private:
    TdtmAttachments *m_store;
};

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption, const QString &hint) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Makes an action owned by parent but not yet attached to a widget; the caller adds it to a menu
// or to the grid.
QAction *menuAction(QObject *parent, const char *name, const QString &caption, const QKeySequence &keys = {}) {
    auto *a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty()) {
        a->setShortcut(keys);
        // Limits the key to the widget the action is added to and its children, so that Delete or
        // Return pressed elsewhere in the window does not act on the attachments.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    return a;
}

QFrame *separator(QWidget *parent) {
    auto *s = new QFrame(parent);
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    return s;
}

} // namespace

TfraAttachments::TfraAttachments(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("fraAttachments"));
    // Made first, since the model, the signal connections and UpdateButtons below all use it.
    FdtmAttachments = new TdtmAttachments(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Toolbar: add; open, save, delete, comments; refresh.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlToolbar"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(2, 2, 2, 2);
    bl->setSpacing(2);
    tbAdd = toolButton(bar, "tbAdd", QStringLiteral("&Add..."), QStringLiteral("Add an attachment"));
    tbOpen = toolButton(bar, "tbOpen", QStringLiteral("&Open"), QStringLiteral("Open attachment"));
    tbSaveAs = toolButton(bar, "tbSaveAs", QStringLiteral("&Save As..."), QStringLiteral("Save attachment"));
    tbDelete = toolButton(bar, "tbDelete", QStringLiteral("&Delete"), QStringLiteral("Delete attachment"));
    tbEditComments = toolButton(bar, "tbEditComments", QStringLiteral("&Edit Comments..."),
                                QStringLiteral("Edit attachment comments"));
    tbRefresh = toolButton(bar, "tbRefresh", QStringLiteral("&Refresh"), QStringLiteral("Refresh attachment list"));
    bl->addWidget(tbAdd);
    bl->addWidget(separator(bar));
    for (QToolButton *b : {tbOpen, tbSaveAs, tbDelete, tbEditComments}) bl->addWidget(b);
    bl->addWidget(separator(bar));
    bl->addWidget(tbRefresh);
    // Shown where the host offers it (the record view).
    tbGetSignature = toolButton(bar, "tbGetSignature", QStringLiteral("Get Signature..."),
                                QStringLiteral("Signature capture and verification"));
    tbGetSignature->hide();
    bl->addWidget(tbGetSignature);
    bl->addStretch(1);
    layout->addWidget(bar);

    // The add menu.
    pmAddSourceMenu = new QMenu(this);
    pmAddSourceMenu->setObjectName(QStringLiteral("pmAddSourceMenu"));
    actAddFromFile = menuAction(this, "actAddFromFile", QStringLiteral("&Add From &File..."), QKeySequence(Qt::Key_Insert));
    actAddImageFromScanner = menuAction(this, "actAddImageFromScanner", QStringLiteral("Add Image From &Scanner..."));
    actAddImageFromClipboard = menuAction(this, "actAddImageFromClipboard", QStringLiteral("Add Image From &Clipboard..."),
                                          QKeySequence(Qt::CTRL | Qt::Key_V));
    actAddURL = menuAction(this, "actAddURL", QStringLiteral("Add &URL..."));
    actSound = menuAction(this, "actSound", QStringLiteral("Add Audio File From Recorder..."));
    actPicture = menuAction(this, "actPicture", QStringLiteral("Add Image From Camera..."));
    for (QAction *a : {actAddFromFile, actAddImageFromScanner, actAddImageFromClipboard, actAddURL, actSound, actPicture})
        pmAddSourceMenu->addAction(a);
    // The optional hook gets the menu just before it opens, so a host can adapt the entries to the
    // moment.
    connect(pmAddSourceMenu, &QMenu::aboutToShow, this, [this] {
        if (OnBeforeAddPopup) OnBeforeAddPopup(pmAddSourceMenu);
    });

    // The grid and its menu.
    wdgrAttachments = new QTableView(this);
    wdgrAttachments->setObjectName(QStringLiteral("wdgrAttachments"));
    wdgrAttachments->setSelectionBehavior(QAbstractItemView::SelectRows);
    wdgrAttachments->setSelectionMode(QAbstractItemView::SingleSelection);
    wdgrAttachments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wdgrAttachments->verticalHeader()->hide();
    // Row height follows the font: a font height of 15 gives 15 * 6 / 5 + 4 = 22 pixels.
    wdgrAttachments->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 6 / 5 + 4);
    wdgrAttachments->setContextMenuPolicy(Qt::CustomContextMenu);
    Model = new AttachmentModel(FdtmAttachments, this);
    // Column widths are counted in average characters, so they grow with the font: at 7 pixels a
    // character the file name starts with 43 * 7 = 301.
    const int ch = fontMetrics().averageCharWidth();
    Model->setColumns({{QStringLiteral("IconIndex"), QStringLiteral(" "), 4 * ch},
                       {QStringLiteral("FileName"), QStringLiteral("File Name"), 43 * ch},
                       {QStringLiteral("SizeDisplay"), QStringLiteral("Size"), 15 * ch},
                       {QStringLiteral("DateAdded"), QStringLiteral("Date Added"), 20 * ch},
                       {QStringLiteral("Comments"), QStringLiteral("Comments"), 37 * ch}});
    ui::linkView(wdgrAttachments, Model);
    // The file names and dates whole as attachments are added, the comments taking the rest.
    new ui::ContentColumns(wdgrAttachments);
    layout->addWidget(wdgrAttachments, 1);

    pmGridMenu = new QMenu(this);
    pmGridMenu->setObjectName(QStringLiteral("pmGridMenu"));
    actOpen = menuAction(this, "actOpen", QStringLiteral("Open"), QKeySequence(Qt::Key_Return));
    actSaveAs = menuAction(this, "actSaveAs", QStringLiteral("Save As..."));
    actDelete = menuAction(this, "actDelete", QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete));
    actEditComments = menuAction(this, "actEditComments", QStringLiteral("&Edit Comments..."));
    actRefresh = menuAction(this, "actRefresh", QStringLiteral("&Refresh"));
    for (QAction *a : {actOpen, actSaveAs, actDelete, actEditComments}) pmGridMenu->addAction(a);
    // The default entry matches what a double click on the grid does.
    pmGridMenu->setDefaultAction(actOpen);
    // Return and Delete work from the grid only because these actions are added to it; being in
    // the popup menu alone would not bind their keys to the grid.
    for (QAction *a : {actOpen, actDelete}) wdgrAttachments->addAction(a);
    connect(wdgrAttachments, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmGridMenu->popup(wdgrAttachments->viewport()->mapToGlobal(p)); });
    connect(wdgrAttachments, &QAbstractItemView::doubleClicked, this, [this] { actOpenExecute(); });

    // Progress panel, centred over the frame while it shows.
    pnlProgress = new QFrame(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    pnlProgress->setFrameShape(QFrame::Panel);
    pnlProgress->setFrameShadow(QFrame::Raised);
    pnlProgress->setAutoFillBackground(true);
    auto *pl = new QVBoxLayout(pnlProgress);
    lblProgress = new QLabel(QStringLiteral("Processing attachment..."), pnlProgress);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar = new QProgressBar(pnlProgress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The progress callbacks pass a percentage, which is set as it comes.
    ProgressBar->setRange(0, 100);
    pl->addWidget(lblProgress);
    pl->addWidget(ProgressBar);
    pnlProgress->resize(300, 70);
    pnlProgress->hide();

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbOpen, &QToolButton::clicked, this, [this] { actOpenExecute(); });
    connect(tbSaveAs, &QToolButton::clicked, this, [this] { actSaveAsExecute(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { actDeleteExecute(); });
    connect(tbEditComments, &QToolButton::clicked, this, [this] { actEditCommentsExecute(); });
    connect(tbRefresh, &QToolButton::clicked, this, [this] { actRefreshExecute(); });
    connect(tbGetSignature, &QToolButton::clicked, this, [] { ViewSignatureCapture(); });
    connect(actAddFromFile, &QAction::triggered, this, [this] { actAddFromFileExecute(); });
    connect(actAddImageFromScanner, &QAction::triggered, this, [this] { actAddImageFromScannerExecute(); });
    connect(actAddImageFromClipboard, &QAction::triggered, this, [this] { actAddImageFromClipboardExecute(); });
    connect(actAddURL, &QAction::triggered, this, [this] { actAddURLExecute(); });
    connect(actSound, &QAction::triggered, this, [this] { actSoundExecute(); });
    connect(actPicture, &QAction::triggered, this, [this] { actPictureExecute(); });
    connect(actOpen, &QAction::triggered, this, [this] { actOpenExecute(); });
    connect(actSaveAs, &QAction::triggered, this, [this] { actSaveAsExecute(); });
    connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
    connect(actEditComments, &QAction::triggered, this, [this] { actEditCommentsExecute(); });
    connect(actRefresh, &QAction::triggered, this, [this] { actRefreshExecute(); });

    // Insert and Ctrl+V reach the add entries from the grid and every toolbar button.
    wdgrAttachments->installEventFilter(this);
    for (QToolButton *b : {tbAdd, tbOpen, tbSaveAs, tbDelete, tbEditComments, tbRefresh}) b->installEventFilter(this);

    FGridSorter = new TKvxGridSorter(this, wdgrAttachments);
    // Rows with equal values in the clicked column are ordered by these; UniqueKey at the end
    // makes the order definite.
    FGridSorter->SecondarySortFields = QStringLiteral("FileName, DateAdded, UniqueKey");
    // Columns whose shown value is a poor sort key name another one: the icon sorts by file name,
    // comments by their first 50 characters, and the size by the Size field, because as text 10
    // would come before 9.
    FGridSorter->AltSortDefs() = {QStringLiteral("IconIndex=FileName"),
                                  QStringLiteral("Comments=CAST(COMMENTS AS varchar(50))"),
                                  QStringLiteral("SizeDisplay=Size")};
    // Title clicks go to the sorter by field name alone. The order the model asks for is ignored,
    // so the direction is left to the sorter.
    Model->setSortHook([this](db::DataSet &, const db::Field &field, Qt::SortOrder) {
        return FGridSorter->TitleButtonClick(field.name());
    });

    db::DataSet *list = FdtmAttachments->qryAttachmentList;
    // Delete can depend on who added the current row, so moving to another row has to update the
    // buttons as well as opening and closing the list.
    connect(list, &db::DataSet::currentChanged, this, [this] { UpdateButtons(); });
    connect(list, &db::DataSet::opened, this, [this] { UpdateButtons(); });
    connect(list, &db::DataSet::closed, this, [this] { UpdateButtons(); });
    // Runs last, as it touches the buttons and actions made above; it gives the right state before
    // a list is opened.
    UpdateButtons();
}

TfraAttachments::~TfraAttachments() = default;

void TfraAttachments::SetConnection(db::Connection *connection) { FdtmAttachments->SetConnection(connection); }
void TfraAttachments::SetTableName(const QString &tableName) { FdtmAttachments->SetTableName(tableName); }
void TfraAttachments::SetAttachedToFKeyFields(const QString &fields) { FdtmAttachments->SetAttachedToFKeyFields(fields); }
void TfraAttachments::SetAdditionalFieldsForDisplay(const QString &fields) {
    FdtmAttachments->SetAdditionalFieldsForDisplay(fields);
}
QString TfraAttachments::AttachedToFKey() const { return FdtmAttachments->AttachedToFKey(); }
QString TfraAttachments::UserFKey() const { return FdtmAttachments->UserFKey(); }
int TfraAttachments::RecordCount() const { return FdtmAttachments->RecordCount(); }
// The host's switch alone is not enough: without an open list there is nothing to add to or
// change.
bool TfraAttachments::EditingEnabled() const { return FEditingEnabled && FdtmAttachments->DataSetActive(); }

void TfraAttachments::ShowGetSignature() {
    tbGetSignature->show();
}

// Drops the Alt letter of a toolbar button when an action of the window already uses the same key,
// because Qt triggers neither side of an ambiguous shortcut. Call it when the frame is in its
// window and the window's actions exist. A removed letter is not given back later.
void TfraAttachments::GiveWayToWindowKeys() {
    QSet<QString> taken;
    // Skips actions that cannot compete across the window: those limited to one widget, those
    // attached to no widget, and those that belong to this frame or to something inside it.
    for (QAction *a : window()->findChildren<QAction *>()) {
        if (a->shortcutContext() == Qt::WidgetShortcut || a->shortcutContext() == Qt::WidgetWithChildrenShortcut ||
            a->associatedObjects().isEmpty() || a->parent() == this ||
            isAncestorOf(qobject_cast<QWidget *>(a->parent())))
            continue;
        // Kept as portable text, so that both sides are compared in the same spelling, such as
        // "Alt+S".
        for (const QKeySequence &k : a->shortcuts()) taken.insert(k.toString(QKeySequence::PortableText));
    }
    for (QToolButton *b : {tbAdd, tbOpen, tbSaveAs, tbDelete, tbEditComments, tbRefresh}) {
        // For "&Save As..." this gives Alt+S. A caption that has lost its letter gives an empty
        // sequence, so a second call does no harm.
        const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
        if (!mnemonic.isEmpty() && taken.contains(mnemonic.toString(QKeySequence::PortableText)))
            b->setText(QString(b->text()).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    }
}

void TfraAttachments::SetAttachedToFKey(const QString &key) {
    FdtmAttachments->SetAttachedToFKey(key);
    // The file name is only the starting order: once a sort field is set, it stays when the frame
    // moves to another owner.
    if (FdtmAttachments->DataSetActive() && FGridSorter->SortFieldName().isEmpty())
        FGridSorter->SetSortOrder(QStringLiteral("FileName"), false);
    UpdateButtons();
}

// Only the delete rule compares the user with the row, so the other buttons need no update.
void TfraAttachments::SetUserFKey(const QString &key) {
    FdtmAttachments->SetUserFKey(key);
    updateDeleteRule();
}

void TfraAttachments::SetAccessDelete(TKvxAccessLevel level) {
    FAccessDelete = level;
    updateDeleteRule();
}

void TfraAttachments::SetEditingEnabled(bool enabled) {
    FEditingEnabled = enabled;
    UpdateButtons();
}

// Opening and saving need just a row, so they stay available when editing is off. Adding needs
// editing, and comments need both. On an empty list with editing on, Add and Refresh are enabled
// while Open, Save As, Edit Comments and Delete are not.
void TfraAttachments::UpdateButtons() {
    const bool rows = FdtmAttachments->RecordCount() > 0;
    const bool editing = EditingEnabled();
    tbAdd->setEnabled(editing);
    for (QAction *a : {actAddFromFile, actAddImageFromClipboard, actAddURL}) a->setEnabled(editing);
    // The capture entries wait for their devices' windows.
    actAddImageFromScanner->setEnabled(editing && ScannerCapture());
    actSound->setEnabled(editing && AudioCapture());
    actPicture->setEnabled(editing && CameraCapture());
    tbOpen->setEnabled(rows);
    actOpen->setEnabled(rows);
    tbSaveAs->setEnabled(rows);
    actSaveAs->setEnabled(rows);
    tbEditComments->setEnabled(editing && rows);
    actEditComments->setEnabled(editing && rows);
    tbRefresh->setEnabled(FdtmAttachments->DataSetActive());
    actRefresh->setEnabled(FdtmAttachments->DataSetActive());
    updateDeleteRule();
}

// Full access may delete any row; limited access only rows the current user added; other levels
// none. Runs from UpdateButtons and whenever the user or the level changes.
void TfraAttachments::updateDeleteRule() {
    bool may = EditingEnabled() && FdtmAttachments->RecordCount() > 0;
    if (may) {
        if (FAccessDelete == salLimited) {
            const TKvxAttachmentInfo *cur = FdtmAttachments->CurrentAttachment();
            // The test for an empty user key matters: without it a row with no recorded author
            // would equal a user who is not set, and could be deleted.
            may = cur && !FdtmAttachments->UserFKey().isEmpty() && cur->AddedByFKey == FdtmAttachments->UserFKey();
        } else {
            may = FAccessDelete == salFull;
        }
    }
    tbDelete->setEnabled(may);
    actDelete->setEnabled(may);
}

// --- helpers -----------------------------------------------------------------------------------

bool TfraAttachments::guardVisible() const { return isVisible(); }

// Runs the work of a command and turns its exceptions into a message, since they must not escape
// from a slot into Qt's event loop. A return inside the work ends only the work, so the code after
// the call, such as setFocus, still runs.
template <class F> void TfraAttachments::guarded(F &&work) {
    try {
        work();
    } catch (const EKvxURLOpenError &e) {
        ShowError(e.message());
    } catch (const std::exception &e) {
        // A file that vanished, a refused address, a short read: said plainly, nothing stored.
        ShowError(QString::fromStdString(e.what()));
    }
}

// Shows the panel and the wait cursor while work runs. Exceptions pass through to guarded, which
// is why it is called inside that and not around it.
void TfraAttachments::withProgress(const std::function<void()> &work) {
    ui::setScreenCursor(Qt::WaitCursor);
    // Centred anew each time, as the frame may have been resized: in a frame of 800 by 400 the 300
    // by 70 panel goes to 250, 165.
    pnlProgress->move((width() - pnlProgress->width()) / 2, (height() - pnlProgress->height()) / 2);
    ProgressBar->setValue(0);
    pnlProgress->raise();
    pnlProgress->show();
    // Painted at once: work holds the event loop, so an ordinary update would wait until it is
    // over.
    pnlProgress->repaint();
    // A destructor does the clean-up so that it also happens when work throws. The panel is then
    // hidden and the cursor normal before guarded shows its message.
    struct Restore {
        TfraAttachments *f;
        ~Restore() {
            ui::setScreenCursor(Qt::ArrowCursor);
            f->pnlProgress->hide();
        }
    } restore{this};
    work();
}

void TfraAttachments::audit(TkvxTransEventType event, const QString &key, const QString &note) {
    // Without a callback from the host, actions go unrecorded but otherwise work the same.
    if (m_audit) m_audit(event, key, note);
}

// Writes one audit entry for each new key and then updates the buttons, as the first attachment in
// a list enables Open, Save As and the others that need a row.
void TfraAttachments::afterAdd(const QStringList &keys, const QString &what) {
    for (const QString &key : keys) {
        // Reads the stored name, which may differ from the one the user gave. The key is bound as
        // a parameter; the table name cannot be and is placed in the text.
        const auto r = FdtmAttachments->Connection()->rows(
            QStringLiteral("SELECT FileName FROM %1 WHERE UniqueKey = :KEY").arg(FdtmAttachments->TableName()),
            {{QStringLiteral("KEY"), key}});
        // If the row cannot be found the entry is still written, only without a name.
        audit(etAdd, key, what + (r.isEmpty() ? QString() : QStringLiteral(": ") + r.first().value(0).toString()));
    }
    UpdateButtons();
}

// Asks until the name has no invalid characters or the user cancels; the last answer stays in
// name, so it can be corrected rather than typed again. On false the caller must add nothing.
bool TfraAttachments::promptFileName(const QString &prompt, const QString &defaultName, QString &name) {
    name = defaultName;
    for (;;) {
        if (!InputFileName(QStringLiteral("Filename"), prompt, name)) return false;
        if (!FileNameHasInvalidChars(name)) break;
    }
    // The extension is always replaced by .jpg: "scan.v2.png" becomes "scan.v2.jpg" and "scan"
    // becomes "scan.jpg". A dot in first place does not count as the start of an extension, so
    // ".scan" becomes ".scan.jpg".
    const int dot = name.lastIndexOf('.');
    name = (dot > 0 ? name.left(dot) : name) + QStringLiteral(".jpg");
    return true;
}

// --- questions ---------------------------------------------------------------------------------

void TfraAttachments::ShowInformation(const QString &text) { ui::MessageBox::information(text); }
void TfraAttachments::ShowError(const QString &text) { ui::MessageBox::error(text); }
bool TfraAttachments::ConfirmAction(const QString &text) { return ui::MessageBox::confirm(text); }
bool TfraAttachments::InputFileName(const QString &caption, const QString &prompt, QString &value) {
    return ui::MessageBox::prompt(caption, prompt, value);
}
bool TfraAttachments::InputValue(const QString &caption, const QString &prompt, QString &value) {
    return ui::MessageBox::prompt(caption, prompt, value);
}

bool TfraAttachments::CanAddFile(const QString &fileName, qint64 size) {
    const qint64 limit = dtmAttachments()->LargestAttachment();
    // A file of exactly the limit is still accepted.
    if (size > limit) {
        ui::MessageBox::error(AttachmentTooLargeText(fileName, limit));
        return false;
    }
    return true;
}

QStringList TfraAttachments::ChooseFilesToAttach() {
    ui::FileDialog d(this, QStringLiteral("File to attach"), QStringLiteral("All files (*)"));
    d.dialog().setObjectName(QStringLiteral("OpenDialog"));
    d.dialog().setFileMode(QFileDialog::ExistingFiles);
    return d.exec();
}

QString TfraAttachments::ChooseSaveFileName(const QString &proposed) {
    ui::FileDialog d(this, QStringLiteral("Save file as"), QStringLiteral("All files (*)"));
    d.dialog().setObjectName(QStringLiteral("SaveDialog"));
    d.dialog().setAcceptMode(QFileDialog::AcceptSave);
    d.dialog().selectFile(proposed);
    // A cancelled dialog gives an empty list, for which value(0) returns an empty string;
    // actSaveAsExecute takes that as no file.
    return d.exec().value(0);
}

// Edits the text in a modal dialog. The caller's text is replaced only on OK, so after Cancel it
// still holds what was passed in.
bool TfraAttachments::EditComments(QString &text) {
    QDialog d(this);
    d.setObjectName(QStringLiteral("wwMemoDialogComments"));
    d.setWindowTitle(QStringLiteral("Comments"));
    auto *l = new QVBoxLayout(&d);
    auto *memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setPlainText(text);
    l->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(buttons);
    d.resize(420, 260);
    if (d.exec() != QDialog::Accepted) return false;
    text = memo->toPlainText();
    return true;
}

// --- actions -----------------------------------------------------------------------------------

void TfraAttachments::tbAddClick() {
    // A hidden frame ignores the command; isVisible is also false when a parent is hidden, as on a
    // tab page that is not in front.
    if (!guardVisible() || !tbAdd->isEnabled()) return;
    pmAddSourceMenu->popup(tbAdd->mapToGlobal(QPoint(0, tbAdd->height())));
    setFocus();
}

// Adds the chosen files in one go. Files over the limit are reported and left out one by one, and
// the others are still added.
void TfraAttachments::actAddFromFileExecute() {
    if (!guardVisible() || !EditingEnabled()) return;
    guarded([&] {
        QStringList accepted;
        for (const QString &f : ChooseFilesToAttach()) {
            const QFileInfo fi(f);
            // A file that has vanished since it was chosen gets size -1, which passes the limit
            // test, so the error comes from the add itself.
            if (CanAddFile(fi.fileName(), fi.exists() ? fi.size() : -1)) accepted << f;
        }
        // Covers both a cancelled dialog and a choice in which each file was too large.
        if (accepted.isEmpty()) return;
        QStringList keys;
        withProgress([&] {
            keys = FdtmAttachments->AddFileAttachments(accepted, [this](QObject *, int pct, const QString &msg) {
                ProgressBar->setValue(pct);
                lblProgress->setText(msg);
            });
        });
        // Outside withProgress, so the panel is gone by the time the entries are written and the
        // buttons updated.
        afterAdd(keys, QStringLiteral("Add attachment"));
    });
    setFocus();
}

// Works without editing rights, as it only reads. The audit entry is written after the save, so a
// cancelled or failed one leaves none.
void TfraAttachments::actSaveAsExecute() {
    if (!guardVisible() || FdtmAttachments->RecordCount() < 1) return;
    guarded([&] {
        // Taken by value, so that key and name stay the same through the dialog and the save,
        // whatever becomes of the list's current row. The RecordCount test above guards the
        // dereference.
        const TKvxAttachmentInfo cur = *FdtmAttachments->CurrentAttachment();
        const QString target = ChooseSaveFileName(AttachmentDiskFileName(cur.FileName));
        if (target.isEmpty()) return;
        withProgress([&] {
            FdtmAttachments->SaveAttachmentToFile(cur.UniqueKey, target, [this](QObject *, int pct, const QString &msg) {
                ProgressBar->setValue(pct);
                lblProgress->setText(msg);
            });
        });
        audit(etExport, cur.UniqueKey, QStringLiteral("Save attachment: ") + cur.FileName);
    });
    setFocus();
}

void TfraAttachments::actOpenExecute() {
    if (!guardVisible() || FdtmAttachments->RecordCount() < 1) return;
    guarded([&] {
        const TKvxAttachmentInfo cur = *FdtmAttachments->CurrentAttachment();
        withProgress([&] {
            FdtmAttachments->OpenAttachment(cur.UniqueKey, [this](QObject *, int pct, const QString &msg) {
                ProgressBar->setValue(pct);
                lblProgress->setText(msg);
            });
        });
        // Reached only if opening did not throw, so the log holds no view of a document that
        // failed to open.
        audit(etView, cur.UniqueKey, QStringLiteral("Open attachment: ") + cur.FileName);
    });
    setFocus();
}

void TfraAttachments::actDeleteExecute() {
    // Asks the button instead of repeating the access rule, which updateDeleteRule keeps up to
    // date for the current row.
    if (!guardVisible() || FdtmAttachments->RecordCount() < 1 || !tbDelete->isEnabled()) return;
    guarded([&] {
        if (!ConfirmAction(QStringLiteral("Delete attachment?"))) return;
        // Copied before the deletion, because the audit entry needs key and name when the row is
        // gone.
        const TKvxAttachmentInfo cur = *FdtmAttachments->CurrentAttachment();
        FdtmAttachments->DeleteCurrentAttachment();
        audit(etDelete, cur.UniqueKey, QStringLiteral("Delete attachment: ") + cur.FileName);
    });
    // Outside guarded, so the buttons match the list after a failure too.
    UpdateButtons();
    setFocus();
}

void TfraAttachments::actAddURLExecute() {
    if (!guardVisible() || !EditingEnabled()) return;
    guarded([&] {
        QString url;
        if (!InputValue(QStringLiteral("URL"), QStringLiteral("Enter URL"), url)) return;
        // AddURLAttachment gets the text as typed; if it refuses the address by throwing, guarded
        // shows why and afterAdd is not reached.
        afterAdd({FdtmAttachments->AddURLAttachment(url)}, QStringLiteral("Add attachment"));
    });
    setFocus();
}

void TfraAttachments::actEditCommentsExecute() {
    if (!guardVisible() || !EditingEnabled() || FdtmAttachments->RecordCount() < 1) return;
    guarded([&] {
        const TKvxAttachmentInfo cur = *FdtmAttachments->CurrentAttachment();
        // The dialog works on a copy, so cancelling leaves nothing to undo.
        QString text = cur.Comments;
        if (!EditComments(text)) return;
        FdtmAttachments->SetAttachmentComments(cur.UniqueKey, text);
        // The list is read again to show the new comments, and the row is then looked up by key so
        // that the user stays on it.
        FdtmAttachments->RefreshDataSet();
        FdtmAttachments->LocateAttachment(cur.UniqueKey);
        audit(etUpdate, cur.UniqueKey, QStringLiteral("Edit attachment comments: ") + cur.FileName);
    });
    setFocus();
}

// Needs only an open list, not editing. The buttons are updated afterwards because the number of
// rows may have changed.
void TfraAttachments::actRefreshExecute() {
    if (!FdtmAttachments->DataSetActive()) return;
    guarded([&] { FdtmAttachments->RefreshDataSet(); });
    UpdateButtons();
}

void TfraAttachments::actAddImageFromClipboardExecute() {
    if (!guardVisible() || !EditingEnabled()) return;
    guarded([&] {
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        // The image is fetched only if the clipboard offers one. No clipboard data, no image and
        // an image that cannot be read all end as a null image and give the same message.
        const QImage image = mime && mime->hasImage() ? QApplication::clipboard()->image() : QImage();
        if (image.isNull()) {
            ShowInformation(QStringLiteral("No bitmap images are in the clipboard."));
            return;
        }
        QString name;
        if (!promptFileName(QStringLiteral("Enter a filename for the clipboard image attachment."),
                            QStringLiteral("ClipboardImage.jpg"), name))
            return;
        afterAdd({FdtmAttachments->AddImageAttachment(image, name)}, QStringLiteral("Add attachment"));
    });
    setFocus();
}

void TfraAttachments::actAddImageFromScannerExecute() {
    // Null while no scanner is available; the action is then disabled as well, and this test
    // covers a device that went away since the last UpdateButtons.
    IImageCapture *scanner = ScannerCapture();
    if (!scanner || !EditingEnabled()) return;
    guarded([&] {
        QImage image;
        // False means there is no picture to store, so the command ends without a message.
        if (!scanner->CaptureImage(this, image)) return;
        QString name;
        if (!promptFileName(QStringLiteral("Enter a filename for the scanned image attachment."),
                            QStringLiteral("ScannedImage.jpg"), name))
            return;
        afterAdd({FdtmAttachments->AddImageAttachment(image, name)}, QStringLiteral("Add attachment"));
    });
}

// Stores a recording together with the comments entered for it. The key is declared outside the
// lambdas because refresh, lookup and audit need it after the transaction.
void TfraAttachments::actSoundExecute() {
    IAudioCapture *recorder = AudioCapture();
    if (!recorder || !EditingEnabled()) return;
    guarded([&] {
        QString path, comments;
        if (!recorder->RecordAudio(this, path, comments)) return;
        QString key;
        withProgress([&] {
            // File and comments are written in one transaction, so a failure on the comments does
            // not leave a recording without them.
            db::inTransaction(*FdtmAttachments->Connection(), [&] {
                key = FdtmAttachments->AddFileAttachment(path, [this](QObject *, int pct, const QString &msg) {
                    ProgressBar->setValue(pct);
                    lblProgress->setText(msg);
                });
                FdtmAttachments->SetAttachmentComments(key, comments);
            });
        });
        // Done after the transaction, so that the list shows the row with its comments and then
        // stands on it.
        FdtmAttachments->RefreshDataSet();
        FdtmAttachments->LocateAttachment(key);
        afterAdd({key}, QStringLiteral("Add attachment"));
    });
}

// Follows the same path as the scanner: capture, ask for a name, store the image, then audit.
void TfraAttachments::actPictureExecute() {
    IImageCapture *camera = CameraCapture();
    if (!camera || !EditingEnabled()) return;
    guarded([&] {
        QImage image;
        if (!camera->CaptureImage(this, image)) return;
        QString name;
        if (!promptFileName(QStringLiteral("Enter a filename for the captured image attachment."),
                            QStringLiteral("CameraImage.jpg"), name))
            return;
        afterAdd({FdtmAttachments->AddImageAttachment(image, name)}, QStringLiteral("Add attachment"));
    });
}

// Watches the grid and the toolbar buttons, since the add actions sit only in the popup menu and
// their keys would not work from there. It acts on the release of the key and returns true so that
// the widget does not handle it too. While Add is disabled the keys pass on unchanged.
bool TfraAttachments::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyRelease && tbAdd->isEnabled()) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Insert) {
            actAddFromFile->trigger();
            return true;
        }
        // Ctrl must be the only modifier, apart from the keypad flag, which is masked out:
        // Ctrl+Shift+V is left to the base class.
        if (k->key() == Qt::Key_V && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            actAddImageFromClipboard->trigger();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
