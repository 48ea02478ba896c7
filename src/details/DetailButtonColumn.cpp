/*
 * Builds a vertical column in which Button appends each new button in call order, while
 * CloseButton first adds a stretch that pushes its own button to the bottom and is therefore
 * called last.
 */
#include "DetailButtonColumn.h"
#include "foundation/forms/fraJailButton.h"
#include <QHBoxLayout>
#include <QPushButton>

TDetailButtonColumn::TDetailButtonColumn(QWidget *frame, QHBoxLayout *outer) : m_frame(frame) {
    outer->addLayout(this);
}

QPushButton *TDetailButtonColumn::Button(const char *name, const char *caption) {
    auto *b = new QPushButton(QLatin1String(caption), m_frame);
    b->setObjectName(QLatin1String(name));
    addWidget(b);
    return b;
}

TfraJailButton *TDetailButtonColumn::CloseButton() {
    addStretch();
    auto *close = new TfraJailButton(m_frame);
    close->AppSetsModalResults = true;
    close->SetModalResult(0);
    close->setFixedHeight(64);
    addWidget(close);
    return close;
}
