/*
 * Provides the common frame of small entry dialogs: a two-column grid with labels on the left and
 * editors on the right. Each add method appends below what is already there, so the order of calls
 * is the order on screen and addButtons belongs last.
 */
#include "foundation/forms/EntryDialog.h"
#include "foundation/data/JailLib.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DialogSize.h"
#include "platform/ui/MessageBox.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TEntryDialog::TEntryDialog(QWidget *owner, const QString &name, const QString &caption, int rowSpacing)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(name);
    if (!caption.isEmpty()) setWindowTitle(caption);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(rowSpacing);
    // Only the editor column takes up extra width; labels keep their natural size.
    m_grid->setColumnStretch(1, 1);
}

void TEntryDialog::setVisible(bool visible) {
    // The size is fixed just before the dialog appears, when its rows have been added, and not
    // again while it is already visible.
    if (visible && !isVisible()) ui::fixDialogSize(this);
    TVtxThemeForm::setVisible(visible);
}

int TEntryDialog::nextRow() const {
    // An empty QGridLayout already reports one row, so without the count test the first item would
    // go to row 1 and leave row 0 blank.
    return m_grid->count() == 0 ? 0 : m_grid->rowCount();
}

QLabel *TEntryDialog::addInstructions() {
    QLabel *l = newLabel(QStringLiteral("lblInstructions"), QString());
    l->setWordWrap(true);
    m_grid->addWidget(l, nextRow(), 0, 1, 2);
    return l;
}

QLabel *TEntryDialog::newLabel(const QString &name, const QString &text) {
    auto *l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
}

ui::DateTimeEdit *TEntryDialog::newDateTimeEdit(const QString &name, ui::DateTimeEdit::Kind kind,
                                                const QString &siteFormat) {
    auto *e = new ui::DateTimeEdit(kind, this);
    e->setObjectName(name);
    e->setSiteFormat(siteFormat);
    return e;
}

void TEntryDialog::addRow(QLabel *label, QWidget *editor) {
    label->setBuddy(editor);
    // The row is taken once, before the label is added; asking again afterwards would put the
    // editor one row lower.
    const int row = nextRow();
    m_grid->addWidget(label, row, 0);
    m_grid->addWidget(editor, row, 1);
}

ui::DateTimeEdit *TEntryDialog::addDateTimeRow(QLabel *&label, const QString &labelName,
                                               const QString &caption, const QString &editorName,
                                               ui::DateTimeEdit::Kind kind, const QString &siteFormat) {
    // The label is handed back through the reference parameter and the editor as the result, so
    // the caller can keep both.
    label = newLabel(labelName, caption);
    ui::DateTimeEdit *e = newDateTimeEdit(editorName, kind, siteFormat);
    addRow(label, e);
    return e;
}

void TEntryDialog::addButtons(QPushButton *&ok, QPushButton *&cancel, std::function<void()> onOk,
                              std::function<void()> onCancel, const QString &okName, const QString &okText) {
    ok = new QPushButton(okText, this);
    ok->setObjectName(okName);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The grid takes ownership of the button layout, which spans all columns; the stretch in front
    // pushes both buttons to the right.
    m_grid->addLayout(buttons, nextRow(), 0, 1, m_grid->columnCount());
    // Without handlers of its own the dialog ends with 1 for OK and 2 for Cancel. Both are
    // non-zero, so a caller has to compare the result with 1 instead of testing it as true or
    // false.
    if (!onOk) onOk = [this] { done(1); };
    if (!onCancel) onCancel = [this] { done(2); };
    connect(ok, &QPushButton::clicked, this, std::move(onOk));
    connect(cancel, &QPushButton::clicked, this, std::move(onCancel));
}

void TEntryDialog::reportError(const std::exception &e, const QString &procedure) {
    const QString msg = QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: ") + procedure;
    // The error is logged before the box opens, so the record does not wait for the user. The
    // arrow cursor is restored first too, as the failure may have come during an hourglass.
    LogError(QStringLiteral("N/A"), msg);
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(msg);
}
