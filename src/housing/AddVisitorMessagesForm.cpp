/*
 * Builds a dialog that names the visitor and the inmate, shows a red-titled panel for each warning
 * flag that is set, and asks whether to go on. ShowAddVisitorWarnings creates it, runs it and
 * turns acceptance into true. A panel whose flag is false is not made and its pointer stays null,
 * so test the pointer before using it.
 */
#include "AddVisitorMessagesForm.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The frame belongs to `owner` and the labels to the frame, so Qt's parent rules delete them with
// the dialog.
QFrame *visitorWarningPanel(QWidget *owner, const char *name, const QString &title, const QString &text) {
    auto *p = new QFrame(owner);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::StyledPanel);
    auto *l = new QVBoxLayout(p);
    auto *t = new QLabel(title, p);
    QFont bold = t->font();
    bold.setBold(true);
    t->setFont(bold);
    // Works on a copy of the label's palette, so only this title turns red. WindowText is the role
    // a QLabel draws its text with.
    QPalette pal = t->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    t->setPalette(pal);
    auto *body = new QLabel(text, p);
    // Lets a long text grow downwards instead of widening the dialog.
    body->setWordWrap(true);
    l->addWidget(t);
    l->addWidget(body);
    return p;
}

} // namespace

TfrmAddVisitor::TfrmAddVisitor(const QString &visitorName, const QString &inmateName,
                               const TAddVisitorWarnings &warnings, QWidget *owner)
    : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmAddVisitor"));
    setWindowTitle(QStringLiteral("Adding Visitor"));
    auto *l = new QVBoxLayout(this);
    l->setSpacing(8);
    auto *names = new QGridLayout;
    lblVisitorName = new QLabel(visitorName, this);
    lblVisitorName->setObjectName(QStringLiteral("lblVisitorName"));
    lblInmateName = new QLabel(inmateName, this);
    lblInmateName->setObjectName(QStringLiteral("lblInmateName"));
    names->addWidget(new QLabel(QStringLiteral("Visitor:"), this), 0, 0);
    names->addWidget(lblVisitorName, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("Inmate:"), this), 1, 0);
    names->addWidget(lblInmateName, 1, 1);
    // The names get the spare width, and the captions stay as narrow as their text.
    names->setColumnStretch(1, 1);
    l->addLayout(names);
    // Stacked from the top in this order; only those that apply are made.
    if (warnings.KeepFrom)
        l->addWidget(pnlKeepFrom = visitorWarningPanel(this, "pnlKeepFrom", QStringLiteral("Keep From Warning"),
                                         QStringLiteral("Visitor is currently on Keep From list for this inmate.")));
    if (warnings.Victim)
        l->addWidget(pnlVictim = visitorWarningPanel(this, "pnlVictim", QStringLiteral("Victim Warning"),
                                       QStringLiteral("This person is or was a victim of the inmate.")));
    if (warnings.Banned)
        l->addWidget(pnlBanned = visitorWarningPanel(
                         this, "pnlBanned", QStringLiteral("Banned Visitor Warning"),
                         QStringLiteral("This person is banned from visitation. The status will be Banned.")));
    if (warnings.WasInJail)
        l->addWidget(pnlWasInJail = visitorWarningPanel(this, "pnlWasInJail", QStringLiteral("Was In Jail Warning"),
                                          QStringLiteral("This person has been in jail before.")));
    auto *row = new QHBoxLayout;
    btnCancelAdding = new QPushButton(QStringLiteral("Cancel Adding Visitor"), this);
    btnCancelAdding->setObjectName(QStringLiteral("btnCancelAdding"));
    btnContinueAdding = new QPushButton(QStringLiteral("Continue Adding  Visitor"), this);
    btnContinueAdding->setObjectName(QStringLiteral("btnContinueAdding"));
    row->addStretch();
    row->addWidget(btnCancelAdding);
    row->addWidget(btnContinueAdding);
    l->addLayout(row);
    // Escape and the window's close button also reject, by QDialog's own rules, so only Continue
    // goes on.
    connect(btnCancelAdding, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnContinueAdding, &QPushButton::clicked, this, &QDialog::accept);
    // Fitted to the panels shown and the button row.
    setMinimumWidth(420);
    // Has to come after the last widget is laid out, because it sizes the dialog from what the
    // layout holds at that moment.
    adjustSize();
}

bool ShowAddVisitorWarnings(const QString &visitorName, const QString &inmateName,
                            const TAddVisitorWarnings &warnings) {
    // Lives on the stack, so the dialog and its panels are gone when the answer is returned.
    TfrmAddVisitor w(visitorName, inmateName, warnings);
    return w.exec() == QDialog::Accepted;
}
