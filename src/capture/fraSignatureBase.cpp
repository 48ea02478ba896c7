/*
 * Builds a signature box and keeps its three states, its buttons and its selection highlight in
 * step. Button clicks pass through buttonPressed(), which selects the box, and then reach a
 * virtual click handler; the base handlers only change the status. SetSignatureStatus() is the one
 * place that decides which buttons are enabled. Focus and mouse presses on the box or its children
 * lead to entered(), which calls UpdateSelected and then widens the border. Capturing and storing
 * a signature is left to descendants.
 */
#include "capture/fraSignatureBase.h"
#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// From the box's edge to its contents: the border and the margin inside it.
constexpr int kInset = 7;

// The status images: 0 accepted, 1 not accepted, 2 editing, 3 not connected, 4 connected.
QPixmap statusImage(int index) {
    // Indexed directly without a range check, so callers must pass 0 to 4. The first three entries
    // follow the values of TSignatureStatus.
    static const QColor colours[] = {QColor(0x2e, 0x8b, 0x3e), QColor(0xc0, 0x39, 0x2b), QColor(0xe0, 0xa8, 0x00),
                                     QColor(0x80, 0x80, 0x80), QColor(0x2e, 0x8b, 0x3e)};
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colours[index]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 12, 12);
    return pm;
}

QLabel *statusLabel(QWidget *parent, const char *name, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Finds the icon by name among the children of the label's parent: "RzSignatureStatus" pairs with
// "RzSignatureStatusImage". Renaming one without the other leaves the old picture beside the new
// text. The image number is also kept in the "statusImage" property.
void showStatus(QLabel *label, int image, const QString &text) {
    label->setText(text);
    label->setProperty("statusImage", image);
    auto *icon = label->parentWidget()->findChild<QLabel *>(label->objectName() + QStringLiteral("Image"));
    if (icon) icon->setPixmap(statusImage(image));
}

} // namespace

TfraSignatureBase::TfraSignatureBase(QWidget *owner, int comPort) : QFrame(owner), ComPort(comPort) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    // The one-pixel border and this margin of 6 add up to kInset, the same total
    // SetFrameSelected() keeps.
    outer->setContentsMargins(kInset - 1, kInset - 1, kInset - 1, kInset - 1);
    outer->setSpacing(4);
    lblCaptureName = new QLabel(QStringLiteral("Place signature here:"), this);
    lblCaptureName->setObjectName(QStringLiteral("lblCaptureName"));
    QFont bold = lblCaptureName->font();
    bold.setBold(true);
    lblCaptureName->setFont(bold);
    outer->addWidget(lblCaptureName);
    pnlSignature = new QFrame(this);
    pnlSignature->setObjectName(QStringLiteral("pnlSignature"));
    pnlSignature->setAutoFillBackground(true);
    QPalette pal = pnlSignature->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pnlSignature->setPalette(pal);
    pnlSignature->setFrameShape(QFrame::StyledPanel);
    auto *padLayout = new QVBoxLayout(pnlSignature);
    padLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlSignature, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    auto addStatus = [&](const char *name, const QString &text) {
        auto *img = new QLabel(this);
        img->setObjectName(QLatin1String(name) + QStringLiteral("Image"));
        bottom->addWidget(img);
        QLabel *l = statusLabel(this, name, text);
        bottom->addWidget(l);
        return l;
    };
    RzConnectionStatus = addStatus("RzConnectionStatus", QStringLiteral("Not Connected"));
    bottom->addStretch(1);
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise a button with focus inside a dialog would become its default and be pressed by
        // Enter.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    pbEditing = button("pbEditing", QStringLiteral("&Edit"));
    pbAccept = button("pbAccept", QStringLiteral("&Accept"));
    pbClear = button("pbClear", QStringLiteral("Clea&r"));
    bottom->addStretch(1);
    RzSignatureStatus = addStatus("RzSignatureStatus", QStringLiteral("Not Accepted"));
    outer->addLayout(bottom);
    // Each status as wide as its longest text: a change of state moves nothing in the box.
    const QFontMetrics fm(RzSignatureStatus->font());
    RzConnectionStatus->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Not Connected")));
    RzSignatureStatus->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Not Accepted")));
    // Selection comes first, so the handler already runs in a selected box. The handler is virtual
    // and looked up at click time, so a descendant's override is the one called.
    connect(pbEditing, &QPushButton::clicked, this, [this] { buttonPressed(); pbEditingClick(); });
    connect(pbAccept, &QPushButton::clicked, this, [this] { buttonPressed(); pbAcceptClick(); });
    connect(pbClear, &QPushButton::clicked, this, [this] { buttonPressed(); pbClearClick(); });
    // Both calls write to the labels and buttons, so they must come after those are created.
    SetSignaturePadActive(false);
    SetSignatureStatus(mtNotAccepted);
    // Covers nested widgets too. Installing the same filter twice on a widget does not make it
    // report twice, so overlap with childEvent() does no harm.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TfraSignatureBase::~TfraSignatureBase() = default;

void TfraSignatureBase::SetFrameSelected(bool selected) {
    FFrameSelected = selected;
    // The wider border takes its room from the margin, so nothing inside moves under the pen.
    const int border = selected ? 5 : 1;
    // Border and margin always total 7: 5 + 2 when selected, 1 + 6 when not.
    setLineWidth(border);
    layout()->setContentsMargins(
        QMargins(kInset - border, kInset - border, kInset - border, kInset - border));
}

// Disables all three buttons, then enables those that fit: Edit and Clear when accepted, Edit
// alone when not accepted, Accept and Clear while editing. Events are processed before it returns,
// so timers and queued calls may run inside this call; callers should have their own state in
// order first.
void TfraSignatureBase::SetSignatureStatus(TSignatureStatus status) {
    FSignatureSatus = status;
    // A focused button that goes grey would hand the focus to the next box, and the scroll box
    // would scroll to it: the box keeps the focus itself.
    for (QPushButton *b : {pbEditing, pbAccept, pbClear})
        if (b->hasFocus()) setFocus();
    pbEditing->setEnabled(false);
    pbAccept->setEnabled(false);
    pbClear->setEnabled(false);
    switch (status) {
    case mtAccepted:
        showStatus(RzSignatureStatus, 0, QStringLiteral("Accepted"));
        pbEditing->setEnabled(true);
        pbClear->setEnabled(true);
        break;
    case mtNotAccepted:
        showStatus(RzSignatureStatus, 1, QStringLiteral("Not Accepted"));
        pbEditing->setEnabled(true);
        break;
    case mtEditing:
        showStatus(RzSignatureStatus, 2, QStringLiteral("Editing"));
        pbAccept->setEnabled(true);
        pbClear->setEnabled(true);
        break;
    }
    // The change shows at once, before whatever the caller does next.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfraSignatureBase::SetCaptureLabelCaption(const QString &caption) {
    FCaptureLabelCaption = caption;
    lblCaptureName->setText(QStringLiteral(" ") + caption + QStringLiteral(" signature:"));
}

// Records and shows the connection state only; it neither opens nor closes the pad.
void TfraSignatureBase::SetSignaturePadActive(bool active) {
    FSignaturePadActive = active;
    if (active) showStatus(RzConnectionStatus, 4, QStringLiteral("Connected"));
    else showStatus(RzConnectionStatus, 3, QStringLiteral("Not Connected"));
}

void TfraSignatureBase::pbEditingClick() {
    SetSignatureStatus(mtEditing);
}

void TfraSignatureBase::pbAcceptClick() {
    SetSignatureStatus(mtAccepted);
}

void TfraSignatureBase::pbClearClick() {
    SetSignatureStatus(mtNotAccepted);
}

// A selected box counts as focused even when the keyboard focus is elsewhere.
bool TfraSignatureBase::HasFocus() const {
    if (hasFocus() || FFrameSelected) return true;
    QWidget *f = QApplication::focusWidget();
    return f && isAncestorOf(f);
}

// The early return limits UpdateSelected to one call per selection. The callback runs while this
// box is normally still unselected. The qualified call then sets the base highlight without going
// through a descendant's override.
void TfraSignatureBase::entered() {
    if (FFrameSelected) return;
    if (UpdateSelected) UpdateSelected(this);
    TfraSignatureBase::SetFrameSelected(true);
}

// Covers clicks that bring neither focus nor a mouse press, such as click() called from code.
void TfraSignatureBase::buttonPressed() {
    if (!FFrameSelected) entered();
}

// Only observes: the event still goes on to the child, so buttons and pad work as usual.
bool TfraSignatureBase::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) entered();
    return QFrame::eventFilter(watched, event);
}

// The filter is installed on children only, so focus landing on the box itself is caught here,
// including when SetSignatureStatus() takes it from a button.
void TfraSignatureBase::focusInEvent(QFocusEvent *e) {
    QFrame::focusInEvent(e);
    entered();
}

// Catches widgets a descendant adds directly to the box later on. Widgets placed deeper, for
// instance inside pnlSignature, send their child event to their own parent and do not arrive here.
void TfraSignatureBase::childEvent(QChildEvent *e) {
    QFrame::childEvent(e);
    if (e->added() && e->child()->isWidgetType()) e->child()->installEventFilter(this);
}
