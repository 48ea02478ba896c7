/*
 * Builds the three dialogs in code, each child owned by its dialog through Qt parenting. The query
 * window starts from a value map, and its owner sets Send beforehand and reads Values and Subject
 * back from the edits. A click on the send button runs that callback, and the outcome travels
 * through the dialog result and Error. The message and wait windows only display text and close,
 * so their owners act on how they were closed.
 */
#include "cic/CicClientWindows.h"
#include "platform/db/Formats.h"
#include "platform/ui/RefusedKeys.h"
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Text that does not read as a date in the site's short format comes back trimmed but otherwise
// unchanged, so a half-known date is not lost.
QString birthDateText(const QString &typed) {
    const QString format = db::displayFormats().shortDateFormat;
    const QDateTime born = db::readDateTimeEntry(typed, format, db::TwoDigitYears::Past).value;
    return born.isValid() ? db::formatDateTime(format, born) : typed.trimmed();
}

QLineEdit *field(QWidget *parent, const char *name, const QString &text) {
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}
} // namespace

TfrmCicQueryView::TfrmCicQueryView(QWidget *parent, const QMap<QString, QString> &values) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCicQueryView"));
    setWindowTitle(QStringLiteral("CIC Query - Wanted Person by Name and Date of Birth"));
    auto *l = new QVBoxLayout(this);
    auto *note =
        new QLabel(QStringLiteral("Name as Last,First,Middle. Check the values, then send the query."), this);
    note->setObjectName(QStringLiteral("lblQueryNote"));
    l->addWidget(note);
    auto *f = new QFormLayout;
    edtName = field(this, "edtName", values.value(QStringLiteral("Name")));
    edtBirthDate = field(this, "edtBirthDate", values.value(QStringLiteral("BirthDate")));
    // A date of birth typed as officers write it goes as the site writes dates (61 as 1961); other
    // text goes as typed, for the service to judge.
    connect(edtBirthDate, &QLineEdit::editingFinished, this, [this] {
        // Writing only a changed text keeps the cursor and undo history when the date is already
        // in form. setText does not emit editingFinished, so this cannot call itself again.
        if (const QString t = birthDateText(edtBirthDate->text()); t != edtBirthDate->text())
            edtBirthDate->setText(t);
    });
    edtSexCode = field(this, "edtSexCode", values.value(QStringLiteral("SexCode")));
    ui::setMaxLength(edtSexCode, 1);
    f->addRow(QStringLiteral("&Name:"), edtName);
    f->addRow(QStringLiteral("&Date of Birth:"), edtBirthDate);
    f->addRow(QStringLiteral("&Sex:"), edtSexCode);
    l->addLayout(f);
    auto *buttons = new QDialogButtonBox(this);
    btnSend = buttons->addButton(QStringLiteral("&Send"), QDialogButtonBox::AcceptRole);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    // Enter in an edit field triggers this button.
    btnSend->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSend, &QPushButton::clicked, this, &TfrmCicQueryView::sendClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(buttons);
    resize(460, sizeHint().height());
}

// Name is present even when empty, while a blank date or sex leaves its key out. " Doe,Jane " with
// no date and sex "F" gives Name "Doe,Jane" and SexCode "F". The date is converted again here
// because text set by code, such as the prefill, has not passed through editingFinished.
QMap<QString, QString> TfrmCicQueryView::Values() const {
    QMap<QString, QString> v{{QStringLiteral("Name"), edtName->text().trimmed()}};
    if (!edtBirthDate->text().trimmed().isEmpty())
        v.insert(QStringLiteral("BirthDate"), birthDateText(edtBirthDate->text()));
    if (!edtSexCode->text().trimmed().isEmpty())
        v.insert(QStringLiteral("SexCode"), edtSexCode->text().trimmed());
    return v;
}

QString TfrmCicQueryView::Subject() const {
    return edtName->text().trimmed();
}

void TfrmCicQueryView::sendClick() {
    // Stays disabled, as both outcomes below close the window; a second click while Send is
    // running cannot post the query twice.
    btnSend->setEnabled(false);
    try {
        // Without a callback the window still closes with OK.
        if (Send) Send();
        accept();
    } catch (const std::exception &e) {
        // Set before reject so that whoever reacts to the closing finds it filled. The Cancel
        // button leaves it empty, which tells a failed send from a cancelled one.
        Error = QString::fromUtf8(e.what());
        reject();
    }
}

TfrmCicMessageView::TfrmCicMessageView(QWidget *parent, const QString &text) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCicMessageView"));
    setWindowTitle(QStringLiteral("CIC Message"));
    auto *l = new QVBoxLayout(this);
    memMessage = new QPlainTextEdit(text, this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setReadOnly(true);
    // A fixed-pitch font keeps text laid out in columns aligned.
    memMessage->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    l->addWidget(memMessage, 1);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(btnClose, 0, Qt::AlignRight);
    resize(640, 480);
}

// Nothing here closes the window when the answer arrives; whoever shows it must do that.
TfrmCicWait::TfrmCicWait(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCicWait"));
    setWindowTitle(QStringLiteral("CIC"));
    auto *l = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Waiting for the CIC service to answer..."), this);
    text->setObjectName(QStringLiteral("lblWaiting"));
    l->addWidget(text);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(btnCancel, 0, Qt::AlignCenter);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    l->setSizeConstraint(QLayout::SetFixedSize);
    setCursor(Qt::BusyCursor);
}
