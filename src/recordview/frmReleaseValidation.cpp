/*
 * Lists failed release rules in a scrolling dialog, as errors that can only be acknowledged or as
 * warnings the officer can override. The base class builds the window with one template panel, and
 * each derived constructor adds its buttons and then calls init. The opener sets the inmate name
 * and the rule list before exec, because the first show event walks the list, fills the template
 * for the first failure and clones it for the others. Clicking a caption linked to a field accepts
 * the dialog and leaves that field in FChosenField. Two functions at the end wrap this sequence
 * for callers.
 */
#include "frmReleaseValidation.h"
#include "foundation/forms/ValidationTools.h"
#include "platform/ui/Application.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Used both to size the message labels and to measure their wrapped text. The two must agree, or
// the computed heights would not fit the lines actually drawn. With the label's left edge at 14 it
// ends at 484, inside the 495-wide panel.
constexpr int kMessageWidth = 470;
// Dynamic property on a caption label that carries the field it links to; the event filter reads
// it back.
constexpr const char *kFieldProperty = "tvxFailureField";

QLabel *label(QWidget *parent, const char *name) {
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A copy of a design-time label: font, colours, wrapping, alignment and geometry.
QLabel *copyOf(const QLabel *design, QWidget *parent, const QString &name) {
    // Cursor, link property and event filter are not copied, so a link on the first caption does
    // not carry over to later ones.
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(design->font());
    l->setPalette(design->palette());
    l->setWordWrap(design->wordWrap());
    l->setAlignment(design->alignment());
    l->setGeometry(design->geometry());
    return l;
}
} // namespace

// Builds only the common parts. Title, colours and count text come from virtual methods that
// cannot reach a derived class during this constructor, so they wait for init and the first show.
TfrmBaseValidation::TfrmBaseValidation(QWidget *owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(559, 642);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    lblInmate = label(this, "lblInmate");
    lblInmate->setText(QStringLiteral("Inmate:"));
    QFont f = lblInmate->font();
    f.setUnderline(true);
    lblInmate->setFont(f);
    QPalette blue = lblInmate->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblInmate->setPalette(blue);
    lblInmateName = label(this, "lblInmateName");
    QFont bold = lblInmateName->font();
    bold.setBold(true);
    lblInmateName->setFont(bold);
    names->addWidget(lblInmate);
    names->addWidget(lblInmateName);
    lblFailureCount = label(this, "lblFailureCount");
    QFont countFont = lblFailureCount->font();
    countFont.setPixelSize(16);
    countFont.setBold(true);
    lblFailureCount->setFont(countFont);
    top->addLayout(names, 1);
    top->addWidget(lblFailureCount, 0, Qt::AlignTop | Qt::AlignRight);
    outer->addLayout(top);

    sbxFailures = new QScrollArea(this);
    sbxFailures->setObjectName(QStringLiteral("sbxFailures"));
    sbxFailures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content panel keeps the size it is given, and the scroll range follows from the height
    // showFailures sets as panels are added.
    sbxFailures->setWidgetResizable(false);
    pnlScrollable = new QWidget;
    pnlScrollable->setObjectName(QStringLiteral("pnlScrollable"));
    pnlScrollable->setFixedWidth(510);
    // Template panel: it shows the first failure itself and lends its position, width and label
    // styles to the clones for the rest.
    pnlFailureDisplay = new QWidget(pnlScrollable);
    pnlFailureDisplay->setObjectName(QStringLiteral("pnlFailureDisplay"));
    pnlFailureDisplay->setGeometry(8, 8, 495, 60);
    lblFailureCaption = label(pnlFailureDisplay, "lblFailureCaption");
    QFont capFont = lblFailureCaption->font();
    capFont.setPixelSize(19);
    capFont.setUnderline(true);
    lblFailureCaption->setFont(capFont);
    lblFailureCaption->setGeometry(4, 2, 487, 26);
    lblFailureMessage = label(pnlFailureDisplay, "lblFailureMessage");
    QFont msgFont = lblFailureMessage->font();
    msgFont.setPixelSize(16);
    lblFailureMessage->setFont(msgFont);
    lblFailureMessage->setWordWrap(true);
    lblFailureMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFailureMessage->setGeometry(14, 30, kMessageWidth, 22);
    // The scroll area takes ownership of the panel, which was created without a parent.
    sbxFailures->setWidget(pnlScrollable);
    outer->addWidget(sbxFailures, 1);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *bl = new QHBoxLayout(pnlButtons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch();
    outer->addWidget(pnlButtons);
}

// Must be called from the derived constructor, where the virtual calls already resolve to that
// class.
void TfrmBaseValidation::init() {
    // Starting value from the template's design size: 8 + 60 + 15 = 83. Once the first failure is
    // laid out, its measured height replaces this.
    FNextTop = pnlFailureDisplay->y() + pnlFailureDisplay->height() + 15;
    FTotalFailures = 0;
    SetValidationCaption();
    QPalette p = lblFailureCount->palette();
    p.setColor(QPalette::WindowText, CaptionColor());
    lblFailureCount->setPalette(p);
    // Set before any panel is cloned, so the copied captions take over the same colour.
    lblFailureCaption->setPalette(p);
}

void TfrmBaseValidation::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Show events can come more than once for the same window; filling again would stack a second
    // set of panels. Filling here and not in the constructor gives the opener time to set
    // FValidationList.
    if (!m_filled) {
        m_filled = true;
        showFailures();
    }
}

void TfrmBaseValidation::showFailures() {
    // Without a list the count label stays unset too; an empty list does reach ShowFailureCount
    // and reports zero.
    if (!FValidationList) return;
    int n = 0;
    // The walk moves the list's own cursor, so a caller cannot rely on its position being kept.
    for (FValidationList->FirstError(); !FValidationList->EndOfErrors(); FValidationList->NextError()) {
        const TValidationRule *rule = FValidationList->CurrentError();
        if (!rule) break;
        ++n;
        ++FTotalFailures;
        QWidget *panel = pnlFailureDisplay;
        QLabel *caption = lblFailureCaption, *message = lblFailureMessage;
        if (n > 1) {
            // Clones get numbered names: the second failure's panel is pnlFailureDisplay_2, while
            // the first keeps the plain name.
            const QString suffix = QStringLiteral("_%1").arg(n);
            panel = new QWidget(pnlFailureDisplay->parentWidget());
            panel->setObjectName(pnlFailureDisplay->objectName() + suffix);
            // The height is provisional; it is replaced below once the message has been measured.
            panel->setGeometry(pnlFailureDisplay->x(), FNextTop, pnlFailureDisplay->width(),
                               pnlFailureDisplay->height());
            caption = copyOf(lblFailureCaption, panel, lblFailureCaption->objectName() + suffix);
            message = copyOf(lblFailureMessage, panel, lblFailureMessage->objectName() + suffix);
            // Qt does not show a child added to an already visible parent by itself. The labels
            // were created before this call and appear with their panel.
            panel->show();
        }
        caption->setText(rule->ErrorCaption());
        // A caption whose rule names a field is a link to it.
        if (auto *field = qobject_cast<QWidget *>(rule->FieldObject())) {
            caption->setCursor(Qt::PointingHandCursor);
            // Held as a QPointer, so the link reads as null if the field is destroyed while the
            // window is open.
            caption->setProperty(kFieldProperty, QVariant::fromValue(QPointer<QWidget>(field)));
            caption->installEventFilter(this);
        }
        message->setText(rule->ErrorMessage());
        // Measures the wrapped message in a box tall enough not to limit it, giving the height it
        // needs at the fixed width.
        const QRect text = QFontMetrics(message->font())
                               .boundingRect(QRect(0, 0, kMessageWidth, 10000),
                                             int(Qt::TextWordWrap | Qt::AlignLeft), rule->ErrorMessage());
        message->resize(kMessageWidth, text.height());
        // For a message 40 pixels high the first panel becomes 30 + 40 + 5 = 75 high, and the next
        // one starts at 8 + 75 + 15 = 98.
        panel->resize(panel->width(), message->y() + message->height() + 5);
        FNextTop = panel->y() + panel->height() + 15;
        // Grown after each panel so the scroll range covers it, with the 15-pixel gap left below
        // the last.
        pnlScrollable->setFixedHeight(FNextTop);
    }
    ShowFailureCount();
}

bool TfrmBaseValidation::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        // Null for a widget without the property and for a field that no longer exists; the click
        // then gets the default handling.
        const auto field = watched->property(kFieldProperty).value<QPointer<QWidget>>();
        if (field) {
            // Stored before accept, because the opener reads it as soon as exec returns.
            FChosenField = field;
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Receives wheel turns that no child widget has consumed, so the list also scrolls with the
// pointer outside it. Each event moves one single step, whatever the size of its delta.
void TfrmBaseValidation::wheelEvent(QWheelEvent *e) {
    QScrollBar *bar = sbxFailures->verticalScrollBar();
    bar->triggerAction(e->angleDelta().y() < 0 ? QAbstractSlider::SliderSingleStepAdd
                                               : QAbstractSlider::SliderSingleStepSub);
    e->accept();
}

TfrmReleaseValidationErrors::TfrmReleaseValidationErrors(QWidget *owner) : TfrmBaseValidation(owner) {
    setObjectName(QStringLiteral("frmReleaseValidationErrors"));
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    pnlButtons->layout()->addWidget(btnOK);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, after the members its virtual calls may use are set up.
    init();
}

void TfrmReleaseValidationErrors::SetValidationCaption() {
    setWindowTitle(QStringLiteral("Inmate Release Validation Errors"));
}

void TfrmReleaseValidationErrors::ShowFailureCount() {
    // Only exactly one takes the singular; zero gives "0 Errors Releasing Inmate".
    lblFailureCount->setText(FTotalFailures == 1
                                 ? QStringLiteral("1 Error Releasing Inmate")
                                 : QStringLiteral("%1 Errors Releasing Inmate").arg(FTotalFailures));
}

QColor TfrmReleaseValidationErrors::CaptionColor() const {
    return Qt::red;
}

TfrmReleaseValidationWarnings::TfrmReleaseValidationWarnings(QWidget *owner) : TfrmBaseValidation(owner) {
    setObjectName(QStringLiteral("frmReleaseValidationWarnings"));
    btnReleaseInmate = new QPushButton(QStringLiteral("Release Inmate"), pnlButtons);
    btnReleaseInmate->setObjectName(QStringLiteral("btnReleaseInmate"));
    btnCancelRelease = new QPushButton(QStringLiteral("Cancel Release"), pnlButtons);
    btnCancelRelease->setObjectName(QStringLiteral("btnCancelRelease"));
    // Enter cancels the release, as do Escape and the close box, so going ahead takes a deliberate
    // choice.
    btnCancelRelease->setDefault(true);
    pnlButtons->layout()->addWidget(btnReleaseInmate);
    pnlButtons->layout()->addWidget(btnCancelRelease);
    connect(btnReleaseInmate, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelRelease, &QPushButton::clicked, this, &QDialog::reject);
    init();
}

void TfrmReleaseValidationWarnings::SetValidationCaption() {
    setWindowTitle(QStringLiteral("Release Validation Warnings"));
}

void TfrmReleaseValidationWarnings::ShowFailureCount() {
    lblFailureCount->setText(FTotalFailures == 1
                                 ? QStringLiteral("1 Warning Releasing Inmate")
                                 : QStringLiteral("%1 Warnings Releasing Inmate").arg(FTotalFailures));
}

QColor TfrmReleaseValidationWarnings::CaptionColor() const {
    return QColor(0, 128, 128);
}

QWidget *ShowReleaseValidationErrors(const QString &inmateName, TValidationList *list) {
    TfrmReleaseValidationErrors w;
    w.lblInmateName->setText(inmateName);
    w.FValidationList = list;
    w.exec();
    // The result of exec is not needed: a caption click sets the field, while OK or closing the
    // window leaves it null.
    return w.FChosenField;
}

bool ShowReleaseValidationWarnings(const QString &inmateName, TValidationList *list) {
    TfrmReleaseValidationWarnings w;
    w.lblInmateName->setText(inmateName);
    w.FValidationList = list;
    // Only the Release Inmate button accepts here, apart from a click on a caption that links to a
    // field, which accepts as well.
    return w.exec() == QDialog::Accepted;
}
