/*
 * Shows one keep-from record, either the live row from TVXKPFROM or a deleted one from
 * KeepFromHistory, and lets a user with full rights change the type, comments and picture of a
 * live one. ViewKPFromRec() sets the key, user and flags, then Execute() opens the data, binds the
 * controls and runs the window. The flags must be set first, because Record() chooses the dataset
 * by FDeleted. A picture is stored as soon as it is picked, while type and comments are posted in
 * done(), which also copies them to the matching record of the other person.
 */
#include "frmKPFROM.h"
#include "RecordViewRights.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/DataSet.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/MessageBox.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kNoPhoto = "No Photo Available";

QLineEdit *readOnlyEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// The kept-from person's pictures, newest first: the officer picks one, or none.
class TfrmSelectKeepFromPicture : public TVtxThemeForm {
public:
    TfrmSelectKeepFromPicture(const QString &personNo, QWidget *owner) : TVtxThemeForm(owner) {
        setObjectName(QStringLiteral("frmSelectKeepFromPicture"));
        setWindowTitle(QStringLiteral("Select MNI Picture"));
        auto *l = new QVBoxLayout(this);
        lstPictures = new QListWidget(this);
        lstPictures->setObjectName(QStringLiteral("lstPictures"));
        lstPictures->setViewMode(QListView::IconMode);
        lstPictures->setIconSize(QSize(120, 150));
        lstPictures->setResizeMode(QListView::Adjust);
        l->addWidget(lstPictures, 1);
        const QList<QVariantList> rows = dtmTarvex->dbJAIL->rows(
            QStringLiteral(
                "SELECT IMAGE01, IMAGE_TYPE, DATE FROM MNI.dbo.MNI_Mug (READUNCOMMITTED) WHERE KORVID = "
                ":KORVID AND IMAGE01 IS NOT NULL ORDER BY DATE DESC, TIME DESC"),
            {{QStringLiteral("KORVID"), personNo}});
        for (const QVariantList &r : rows) {
            QPixmap pm;
            // Bytes that Qt cannot decode give an empty icon; the entry is still listed with its
            // type and date.
            pm.loadFromData(r.value(0).toByteArray());
            auto *item = new QListWidgetItem(QIcon(pm),
                                             r.value(1).toString() + QLatin1Char(' ') +
                                                 r.value(2).toDate().toString(Qt::ISODate),
                                             lstPictures);
            // The stored bytes are kept beside the icon, so the choice is saved exactly as it was
            // read and not encoded again from the pixmap.
            item->setData(Qt::UserRole, r.value(0).toByteArray());
        }
        // The query sorts by date and time descending, so the newest picture is preselected and OK
        // takes it at once.
        if (lstPictures->count() > 0) lstPictures->setCurrentRow(0);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(lstPictures, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        l->addWidget(buttons);
        resize(560, 420);
    }
    // Empty when the list has no current row, as when the person has no pictures.
    QByteArray Chosen() const {
        const QListWidgetItem *i = lstPictures->currentItem();
        return i ? i->data(Qt::UserRole).toByteArray() : QByteArray();
    }
    QListWidget *lstPictures = nullptr;
};

} // namespace

TfrmKPFROM::TfrmKPFROM(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmKPFROM"));
    setWindowTitle(QStringLiteral("Keep From Details"));
    db::Connection *jail = dtmTarvex->dbJAIL;
    // A juvenile kept from is not read for a user without the juvenile right.
    const QString visible =
        juvenilepersons::Visible(QStringLiteral("K.KPF_BOOKNO"), QStringLiteral("K.KPF_MNINO"));
    // Both queries must alias their table as K, because the shared condition names K.KPF_BOOKNO
    // and K.KPF_MNINO. The condition also brings parameters of its own, which the beforeOpen
    // handler below binds.
    qryKeepFromSelectedRecord = NewModuleQuery(
        this, "qryKeepFromSelectedRecord", jail,
        QStringLiteral("SELECT K.* FROM TVXKPFROM K (READUNCOMMITTED) WHERE K.UniqueKey = :UniqueKey AND ") +
            visible);
    qryKeepFromHistory = NewModuleQuery(
        this, "qryKeepFromHistory", jail,
        QStringLiteral(
            "SELECT K.* FROM KeepFromHistory K (READUNCOMMITTED) WHERE K.UniqueKey = :UniqueKey AND ") +
            visible);
    // Deleted records are for reading only; the dataset enforces this in addition to the controls
    // that updateControls() locks.
    qryKeepFromHistory->readOnly = true;
    for (db::DataSet *d : {static_cast<db::DataSet *>(qryKeepFromSelectedRecord),
                           static_cast<db::DataSet *>(qryKeepFromHistory)})
        db::chainEvent(d->beforeOpen,
                       [](db::DataSet &q) { juvenilepersons::Bind(q, juvenilepersons::UserSees()); });
    // The list of types carries no person data, so it needs neither the juvenile condition nor the
    // handler.
    qryKeepFromTypes = NewModuleQuery(this, "qryKeepFromTypes", jail,
                                      QStringLiteral("Select * from CfgKeepFromTypes (READUNCOMMITTED)"));
    qryKeepFromTypes->readOnly = true;

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    pnlDetails = new QWidget(this);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *form = new QFormLayout(pnlDetails);
    edtBookNo = readOnlyEdit(pnlDetails, "edtBookNo");
    edtMNINo = readOnlyEdit(pnlDetails, "edtMNINo");
    edtFirstName = readOnlyEdit(pnlDetails, "edtFirstName");
    edtMiddleName = readOnlyEdit(pnlDetails, "edtMiddleName");
    edtLastName = readOnlyEdit(pnlDetails, "edtLastName");
    edtFacility = readOnlyEdit(pnlDetails, "edtFacility");
    edtCellNo = readOnlyEdit(pnlDetails, "edtCellNo");
    cbKeepFromType = new QComboBox(pnlDetails);
    cbKeepFromType->setObjectName(QStringLiteral("cbKeepFromType"));
    // Editable, so a type that is missing from CfgKeepFromTypes can still be entered.
    cbKeepFromType->setEditable(true);
    form->addRow(QStringLiteral("Book No:"), edtBookNo);
    form->addRow(QStringLiteral("MNI No:"), edtMNINo);
    form->addRow(QStringLiteral("First Name:"), edtFirstName);
    form->addRow(QStringLiteral("Middle Name:"), edtMiddleName);
    form->addRow(QStringLiteral("Last Name:"), edtLastName);
    form->addRow(QStringLiteral("Facility:"), edtFacility);
    form->addRow(QStringLiteral("Cell No:"), edtCellNo);
    form->addRow(QStringLiteral("Type: "), cbKeepFromType);
    top->addWidget(pnlDetails, 1);
    auto *pictureColumn = new QVBoxLayout;
    imgPicture = new QLabel(QLatin1String(kNoPhoto), this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    // The size is fixed because showPicture() scales to the label's size; a label that grew with
    // its pixmap would change that measure.
    imgPicture->setFixedSize(180, 220);
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setFrameShape(QFrame::Box);
    btnChangePicture = new QPushButton(QStringLiteral("Change &MNI Picture"), this);
    btnChangePicture->setObjectName(QStringLiteral("btnChangePicture"));
    pictureColumn->addWidget(imgPicture);
    pictureColumn->addWidget(btnChangePicture);
    pictureColumn->addStretch();
    top->addLayout(pictureColumn);
    layout->addLayout(top);

    auto *bottom = new QHBoxLayout;
    auto *commentsColumn = new QVBoxLayout;
    commentsColumn->addWidget(new QLabel(QStringLiteral("Comments:"), this));
    memComments = new QPlainTextEdit(this);
    memComments->setObjectName(QStringLiteral("memComments"));
    commentsColumn->addWidget(memComments, 1);
    bottom->addLayout(commentsColumn);
    // Holds the reason and date of deletion; Execute() shows it only for a deleted record.
    pnlDeleted = new QWidget(this);
    pnlDeleted->setObjectName(QStringLiteral("pnlDeleted"));
    auto *dl = new QVBoxLayout(pnlDeleted);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(new QLabel(QStringLiteral("Reason for Deletion"), pnlDeleted));
    memReason = new QPlainTextEdit(pnlDeleted);
    memReason->setObjectName(QStringLiteral("memReason"));
    memReason->setReadOnly(true);
    dl->addWidget(memReason, 1);
    dl->addWidget(new QLabel(QStringLiteral("Deletion Date"), pnlDeleted));
    edtDeletionDate = readOnlyEdit(pnlDeleted, "edtDeletionDate");
    dl->addWidget(edtDeletionDate);
    bottom->addWidget(pnlDeleted);
    layout->addLayout(bottom, 1);

    auto *buttons = new QHBoxLayout;
    btnSpellCheck = new QPushButton(QStringLiteral("Spell Chec&k"), this);
    btnSpellCheck->setObjectName(QStringLiteral("btnSpellCheck"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSpellCheck);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(660, 520);

    connect(btnChangePicture, &QPushButton::clicked, this, &TfrmKPFROM::changePicture);
    connect(btnSpellCheck, &QPushButton::clicked, this, &TfrmKPFROM::spellCheck);
    // Close accepts the dialog, and accepting runs done(), where the pending edits are posted.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The spell check button depends on whether the box holds text, so the controls are worked out
    // again at each change.
    connect(memComments, &QPlainTextEdit::textChanged, this, &TfrmKPFROM::updateControls);
}

// The datasets are children, destroyed after this window's members: as they close they refresh
// the comments box, whose change handler must not reach the members any more.
TfrmKPFROM::~TfrmKPFROM() {
    disconnect(memComments, nullptr, this, nullptr);
}

// FDeleted must not change while the window is open: the controls stay bound to the dataset chosen
// in Execute(), while later calls would answer the other one.
db::DataSet *TfrmKPFROM::Record() const {
    return FDeleted ? static_cast<db::DataSet *>(qryKeepFromHistory)
                    : static_cast<db::DataSet *>(qryKeepFromSelectedRecord);
}

// The order matters: the row is opened before its picture and deletion date are read, and the
// access level is fetched before updateControls() uses it. The answer is the modal result, or
// Rejected without showing the window when the record is hidden from this user.
int TfrmKPFROM::Execute() {
    db::DataSet *r = Record();
    pnlDeleted->setVisible(FDeleted);
    // The narrower width leaves room beside the comments for the deletion panel.
    memComments->setFixedWidth(FDeleted ? 312 : 608);
    if (!qryKeepFromTypes->isActive()) qryKeepFromTypes->open();
    // Emptied first, so running Execute() again does not list each type twice.
    cbKeepFromType->clear();
    for (qryKeepFromTypes->first(); !qryKeepFromTypes->eof(); qryKeepFromTypes->next())
        cbKeepFromType->addItem(CurrentRowText(qryKeepFromTypes, "KeepFromType").trimmed());
    ReopenWithParam(r, QStringLiteral("UniqueKey"), FKeepFromRecordUniqueKey);
    // The count leaves out the juvenile condition. An empty dataset with a count of 1 therefore
    // means that the row exists but was filtered out, while a count of 0 means that there is no
    // such row, and the window goes on to open without one.
    if (r->isEmpty() &&
        dtmTarvex->dbJAIL
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 (READUNCOMMITTED) WHERE UNIQUEKEY = :K")
                             .arg(FDeleted ? QStringLiteral("KeepFromHistory") : QStringLiteral("TVXKPFROM")),
                         {{QStringLiteral("K"), FKeepFromRecordUniqueKey}})
                .toInt() > 0) {
        // The row is there, but its person is a juvenile this user may not see.
        ui::MessageBox::information(
            QStringLiteral("Only users with appropriate security rights can view juvenile records."));
        return QDialog::Rejected;
    }
    // Pairs each read-only box with its column; a new box needs only a further entry here.
    const struct {
        QLineEdit *edit;
        const char *field;
    } fields[] = {{edtBookNo, "KPF_BOOKNO"}, {edtMNINo, "KPF_MNINO"}, {edtFirstName, "FNAME"},
                  {edtMiddleName, "MNAME"},  {edtLastName, "LNAME"},  {edtFacility, "FACILITY"},
                  {edtCellNo, "CELLNO"}};
    for (const auto &f : fields)
        ui::bindLineEdit(f.edit, r, QLatin1String(f.field));
    ui::bindCombo(cbKeepFromType, r, QStringLiteral("KEEPFROMTYPE"));
    ui::bindMemo(memComments, r, QStringLiteral("COMMENTS"));
    if (FDeleted) {
        ui::bindMemo(memReason, r, QStringLiteral("Comment"));
        // With no row or a null date the box stays blank, as there is no date to format.
        const QVariant at = r->isEmpty() ? QVariant() : r->fieldByName(QStringLiteral("DeleteDate"))->value();
        edtDeletionDate->setText(at.isNull() ? QString()
                                             : QLocale().toString(at.toDateTime(), QLocale::ShortFormat));
    }
    xsAddKeepFromAccess =
        dtmAccess ? dtmAccess->GetAccessLevel(FCallerUserName, QStringLiteral("JAIL"),
                                              QStringLiteral("TARVEX"), QStringLiteral("ADD_KEEP_FROM"))
                  : QString();
    if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(FCallerUserName, memComments);
    showPicture();
    updateControls();
    return exec();
}

// Editing needs all three: the full right, a caller that did not ask for view only, and a live
// record. A user with the full right who opens a deleted record still gets it locked.
void TfrmKPFROM::updateControls() {
    const bool editable = IsFull(xsAddKeepFromAccess) && !FViewOnlyAccess && !FDeleted;
    btnChangePicture->setEnabled(editable);
    // Disabling the whole panel locks the type list too, which has no read-only setting of its own
    // here.
    pnlDetails->setEnabled(editable);
    // Read-only and not disabled, so that long comments can still be scrolled and copied.
    memComments->setReadOnly(!editable);
    btnSpellCheck->setEnabled(editable && !memComments->toPlainText().trimmed().isEmpty());
}

void TfrmKPFROM::showPicture() {
    db::DataSet *r = Record();
    // The pixmap stays null for a closed or empty dataset, a null field and bytes that cannot be
    // decoded, so one test below covers them all.
    QPixmap pm;
    if (r->isActive() && !r->isEmpty())
        pm.loadFromData(r->fieldByName(QStringLiteral("KPFROM_INM_PIC"))->value().toByteArray());
    if (pm.isNull()) {
        imgPicture->setPixmap(QPixmap());
        imgPicture->setText(QLatin1String(kNoPhoto));
    } else {
        // The margin keeps the picture inside the label's frame: 180 by 220 leaves 176 by 216, so
        // a square photo of 400 by 400 is drawn at 176 by 176.
        imgPicture->setPixmap(
            pm.scaled(imgPicture->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TfrmKPFROM::changePicture() {
    db::DataSet *r = Record();
    try {
        if (r->isEmpty()) return;
        // The pictures offered are those of the kept-from person, not of the inmate whose record
        // this is.
        TfrmSelectKeepFromPicture pick(CurrentRowText(r, "KPF_MNINO").trimmed(), this);
        const QByteArray chosen = pick.exec() == QDialog::Accepted ? pick.Chosen() : QByteArray();
        // Typing in a bound control may already have put the row into edit state. The post below
        // then stores those pending changes together with the picture.
        if (!r->isEditing()) r->edit();
        db::Field *pic = r->fieldByName(QStringLiteral("KPFROM_INM_PIC"));
        if (chosen.isEmpty())
            pic->clear();
        else
            pic->setValue(chosen);
        r->post();
        showPicture();
        // Logged only after the post has succeeded, so a picture that could not be stored leaves
        // no log row.
        const TkvxTransEvent e = UserTransEvent(
            FCallerUserName, CurrentRowText(r, "BOOKNO"), CurrentRowText(r, "KPF_BOOKNO"),
            CurrentRowText(r, "KPF_MNINO"), QStringLiteral("TVXKPFROM"), QStringLiteral("Tarvex Module"),
            QStringLiteral("Change MNI Picture (Keep From Details)"), etUpdate);
        AppendTransLogRow(dtmTarvex->qryJailTransLog, e);
    } catch (const std::exception &e) {
        // Cancels only a row still in edit state, as when the post failed; after a successful post
        // there is nothing to take back.
        if (r->isEditing()) r->cancel();
        fail(e, "actChangePictureExecute");
    }
}

void TfrmKPFROM::spellCheck() {
    db::DataSet *r = Record();
    // The message appears only when both the stored comments and the box are blank. New typing
    // over an empty stored field is enough to go on, and it is the text in the box that is
    // checked.
    if (r->isEmpty() || CurrentRowText(r, "COMMENTS").trimmed().isEmpty()) {
        // What is stored is checked; unsaved typing counts once posted.
        if (memComments->toPlainText().trimmed().isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no comments to spell check."));
            return;
        }
    }
    if (dtmSpellCheck) dtmSpellCheck->CheckWinControl(memComments);
}

// Keeps the two directions of a keep-from pair alike by swapping the keys. If this row has KORVID
// 100 and KPF_MNINO 200, the update goes to rows with KORVID 200 and KPF_MNINO 100. Where the
// other person has no such row, nothing is updated.
void TfrmKPFROM::GoLateralTransferComments() {
    db::DataSet *r = Record();
    dtmTarvex->dbJAIL->execute(
        QStringLiteral("UPDATE TVXKPFROM SET COMMENTS = :KPFROM_COMMENTS, KEEPFROMTYPE = :KeepFromType WHERE "
                       "KORVID = :KPF_MNINO AND KPF_MNINO = :MNINO"),
        {{QStringLiteral("KPFROM_COMMENTS"), CurrentRowText(r, "COMMENTS")},
         {QStringLiteral("KeepFromType"), r->fieldByName(QStringLiteral("KEEPFROMTYPE"))->value()},
         {QStringLiteral("KPF_MNINO"), CurrentRowText(r, "KPF_MNINO").trimmed()},
         {QStringLiteral("MNINO"), CurrentRowText(r, "KORVID").trimmed()}});
}

// Every way of closing the dialog ends here, and the result is not looked at, so Escape posts
// pending edits just as Close does.
void TfrmKPFROM::done(int result) {
    db::DataSet *r = Record();
    try {
        if (!FDeleted && r->isActive()) {
            // Posted before the transfer, so the other person's record receives only values that
            // this one has accepted.
            if (r->isEditing()) r->post();
            // With blank comments nothing is carried across, the type included.
            if (!r->isEmpty() && !CurrentRowText(r, "COMMENTS").trimmed().isEmpty())
                GoLateralTransferComments();
        }
    } catch (const std::exception &e) {
        // A row that could not be posted is put back and the error shown, but the window still
        // closes, since the base done() runs after the catch.
        if (r->isEditing()) r->cancel();
        fail(e, "FormClose");
    }
    // Closed here because Execute() opens it again when it is not active.
    qryKeepFromTypes->close();
    TVtxThemeForm::done(result);
}

// The method text is only a label for the message and need not match the C++ name: changePicture()
// passes "actChangePictureExecute" and done() passes "FormClose".
void TfrmKPFROM::fail(const std::exception &e, const char *method) {
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmKPFROM.") +
                            QLatin1String(method));
}

// Returns the dialog's result, 1 for accepted or 0 for rejected, and 3 when an exception ended the
// call, so a caller can tell an error from a closed window.
int ViewKPFromRec(const QString &uniqueKey, const QString &callerUserName, bool viewOnly, bool deleted) {
    try {
        TfrmKPFROM dlg;
        dlg.FKeepFromRecordUniqueKey = uniqueKey;
        dlg.FCallerUserName = callerUserName;
        dlg.FViewOnlyAccess = viewOnly;
        dlg.FDeleted = deleted;
        return dlg.Execute();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmKPFROM.ViewKPFromRec"));
        return 3;
    }
}
