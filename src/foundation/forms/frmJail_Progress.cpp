/*
 * Shows a small window with a text line and a bar that wraps round, as a sign of activity more
 * than a measure. Callers move it with StepIt, and showing and closing the window each add a step
 * of their own.
 */
#include "foundation/forms/frmJail_Progress.h"
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmJail_Progress *frmJail_Progress = nullptr;

TfrmJail_Progress::TfrmJail_Progress(QWidget *owner)
    : TVtxThemeForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmJail_Progress"));
    setWindowTitle(QStringLiteral("Loading Inmate Record..."));
    prgJAIL = new QProgressBar(this);
    prgJAIL->setObjectName(QStringLiteral("prgJAIL"));
    prgJAIL->setRange(0, 100);
    prgJAIL->setValue(50);
    prgJAIL->setTextVisible(false);
    lblProcess = new QLabel(QStringLiteral("Starting...."), this);
    lblProcess->setObjectName(QStringLiteral("lblProcess"));
    lblProcess->setWordWrap(true);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    v->addWidget(prgJAIL);
    v->addWidget(lblProcess);
    setFixedSize(400, 96);
}

void TfrmJail_Progress::StepIt() {
    int v = prgJAIL->value() + Step;
    // The overshoot carries on from the minimum: at 100 with a step of 50, 150 becomes 0 + 50 =
    // 50.
    if (v > prgJAIL->maximum()) v = prgJAIL->minimum() + (v - prgJAIL->maximum());
    // The bound matters for a step longer than the range: 100 + 250 wraps to 250 and is held at
    // 100.
    prgJAIL->setValue(qBound(prgJAIL->minimum(), v, prgJAIL->maximum()));
}

void TfrmJail_Progress::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    StepIt();
    setCursor(Qt::WaitCursor);
}

// This runs on close(), not on a plain hide().
void TfrmJail_Progress::closeEvent(QCloseEvent *e) {
    setWindowTitle(QStringLiteral("Finishing"));
    StepIt();
    unsetCursor();
    TVtxThemeForm::closeEvent(e);
}
