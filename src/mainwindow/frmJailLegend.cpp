/*
 * Shows the dialog that explains the colours, as two framed groups side by side above a Close
 * button. A helper turns a list of colour and text pairs into one group box, and the constructor
 * supplies the pairs. The colours are literals here, so the legend does not follow a change made
 * where the lists are painted.
 */
#include "frmJailLegend.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QGroupBox *legendGroup(QWidget *parent, const char *name, const QString &title,
                       const QList<QPair<QColor, QString>> &entries) {
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(box);
    int row = 0;
    for (const auto &[colour, text] : entries) {
        auto *swatch = new QLabel(box);
        swatch->setFixedSize(28, 16);
        swatch->setAutoFillBackground(true);
        // The colour goes in as its hex name: QColor(0, 128, 0) becomes #008000.
        swatch->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(colour.name()));
        grid->addWidget(swatch, row, 0);
        grid->addWidget(new QLabel(text, box), row, 1);
        ++row;
    }
    // The text column takes the spare width, so the swatches stay beside their texts.
    grid->setColumnStretch(1, 1);
    return box;
}

} // namespace

TfrmJailLegend::TfrmJailLegend(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmJailLegend"));
    setWindowTitle(QStringLiteral("Jail Legend"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto *groups = new QHBoxLayout;
    // A doubled ampersand shows as one in a group title.
    groups->addWidget(legendGroup(this, "gbTarvexLegend", QStringLiteral("Tarvex, Medical && Move"),
                                  {{QColor(0, 128, 0), QStringLiteral("Female")},
                                   {QColor(0, 0, 128), QStringLiteral("Male")},
                                   {QColor(0, 0, 0), QStringLiteral("Unknown")}}));
    groups->addWidget(legendGroup(this, "gbIncidentLegend", QStringLiteral("Jail Incident"),
                                  {{QColor(0, 128, 0), QStringLiteral("Unapproved")},
                                   {QColor(192, 192, 192), QStringLiteral("Approved")}}));

    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(1); }); // modal result OK

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *l = new QVBoxLayout(this);
    l->addLayout(groups);
    l->addLayout(buttons);
    // The layout holds the dialog at its size hint, so a longer text or another entry enlarges it
    // and the user cannot resize it.
    l->setSizeConstraint(QLayout::SetFixedSize);
}
