/*
 * Lets the user pick a watch type for the current watch row, and offers a separate plain dialog
 * for entering a memo. The watch dialog fills its combo from a read-only query and, when accepted,
 * puts the chosen key into the row without posting it. SelectWatchType then posts or cancels that
 * row, so the caller must have inserted or positioned it beforehand. EnterMemo touches no dataset
 * and works purely on the caller's string.
 */
#include "frmWatchType.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

db::DataSet *watchRow() {
    return dtmTarvex->qryTvxWatchLog;
}

} // namespace

TfrmWatchType::TfrmWatchType(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmWatchType"));
    setWindowTitle(QStringLiteral("Watch Types"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowSystemMenuHint);
    // The READUNCOMMITTED hint lets the look-up read without waiting for rows that another user is
    // changing.
    qryCfgWatchType = NewModuleQuery(this, "qryCfgWatchType", dtmTarvex->dbJAIL,
                                     QStringLiteral("SELECT * FROM CfgWatchType (READUNCOMMITTED) ORDER BY Description"));
    qryCfgWatchType->readOnly = true;
    qryCfgWatchType->open();

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Select Watch Type"), this);
    layout->addWidget(caption);
    dlkpWatchType = new ui::LookupCombo(this);
    dlkpWatchType->setObjectName(QStringLiteral("dlkpWatchType"));
    dlkpWatchType->setListSource(qryCfgWatchType, QStringLiteral("UniqueKey"), QStringLiteral("Description"));
    dlkpWatchType->setListColumns({{QStringLiteral("Description"), QStringLiteral("Description"), 50}});
    // As wide as the 50 characters given to the Description column above.
    dlkpWatchType->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    caption->setBuddy(dlkpWatchType);
    layout->addWidget(dlkpWatchType);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnSave->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Set before the signals are connected, so that showing the row's present type does not enable
    // Save; that takes a choice by the user.
    dlkpWatchType->setKeyValue(watchRow()->fieldByName(QStringLiteral("WatchTypeFKey"))->value());
    connect(dlkpWatchType, &ui::LookupCombo::choiceMade, this, [this] { btnSave->setEnabled(true); });
    connect(dlkpWatchType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied choice cannot be saved.
        if (index < 0) btnSave->setEnabled(false);
    });
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    dlkpWatchType->setFocus();
}

TfrmWatchType::~TfrmWatchType() {
    qryCfgWatchType->close();
}

// Copies the chosen key into the watch row and leaves the posting to SelectWatchType. Without a
// choice it returns before the base call, so the dialog stays open and the row is not touched.
void TfrmWatchType::done(int r) {
    if (r == QDialog::Accepted) {
        const QVariant kind = dlkpWatchType->keyValue();
        if (!kind.isValid() || kind.toString().isEmpty()) {
            ui::MessageBox::information(QStringLiteral("A watch type must be selected to save the record."));
            return;
        }
        db::DataSet *d = watchRow();
        if (!d->isEditing()) d->edit();
        d->fieldByName(QStringLiteral("WatchTypeFKey"))->setValue(kind);
    }
    TVtxThemeForm::done(r);
}

bool SelectWatchType() {
    db::DataSet *d = watchRow();
    bool saved = false;
    {
        // The inner block ends the dialog, and with it closes the look-up query, before the row is
        // posted or cancelled.
        TfrmWatchType dlg;
        saved = dlg.exec() == QDialog::Accepted;
    }
    if (!saved) {
        if (d->isEditing()) d->cancel();
        return false;
    }
    // An accepted dialog has put the row into edit state in done(), so this is where the new type
    // is written.
    if (d->isEditing()) d->post();
    return true;
}

// `text` is both the starting text and the result. It is replaced only after OK, so cancelling
// leaves the caller's string as it was. A memo emptied and confirmed gives true with an empty
// string, so the caller has to go by the return value and not by the text.
bool EnterMemo(const QString &caption, QString &text) {
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("frmMemoEntry"));
    dlg.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dlg);
    auto *memo = new QPlainTextEdit(&dlg);
    memo->setObjectName(QStringLiteral("memEntry"));
    memo->setPlainText(text);
    layout->addWidget(memo, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg.resize(800, 600);
    memo->setFocus();
    if (dlg.exec() != QDialog::Accepted) return false;
    text = memo->toPlainText();
    return true;
}
