/*
 * Draws the start-up window, counts the start-up steps on it and creates lists of process-wide
 * objects behind it. The constructor builds all the parts but leaves the labels and bar hidden:
 * the first PrimaryStepIt reveals the identity labels, while the caption and bar wait for
 * ShowProgress. InitializeObjects runs a private splash of its own, apart from the global
 * frmSplash. The step counter only grows, so MaxSteps should be set before the first step.
 */
#include "foundation/forms/frmSplash.h"
#include "foundation/config/KvxApplicationInfo.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/VersionResource.h"
#include "platform/ui/Cursor.h"
#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QtMath>
#include <memory>

TfrmSplash *frmSplash = nullptr;

namespace {

constexpr int kWidth = 531;
constexpr int kHeight = 310;
// The picture fills the top 236 of 310 pixels; the caption starts at 248 and the bar covers 276 to
// 294.
constexpr int kPictureHeight = 236;

// The picture behind the identity labels: a deep blue band with a seven-pointed star.
QPixmap splashPicture() {
    QPixmap pm(kWidth, kPictureHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, kWidth, kPictureHeight);
    g.setColorAt(0, QColor(16, 38, 72));
    g.setColorAt(1, QColor(44, 86, 138));
    p.fillRect(pm.rect(), g);
    // Faint horizontal rules, like ruled paper of a booking sheet.
    p.setPen(QColor(255, 255, 255, 18));
    for (int y = 20; y < kPictureHeight; y += 16)
        p.drawLine(0, y, kWidth, y);
    // The star, its points tipped with small balls.
    const QPointF c(kWidth - 105, kPictureHeight / 2.0 + 4);
    const double outer = 74, inner = 38;
    QPainterPath star;
    // Fourteen corners, pi/7 apart, alternate between the two radii. The angle starts at -pi/2,
    // straight up because y grows downwards: corner 0 is the top point at 74, corner 1 the notch
    // to its right at 38.
    for (int i = 0; i < 14; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 7;
        const double r = (i % 2) ? inner : outer;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    QLinearGradient gold(c.x() - outer, c.y() - outer, c.x() + outer, c.y() + outer);
    gold.setColorAt(0, QColor(250, 222, 140));
    gold.setColorAt(1, QColor(190, 140, 40));
    p.setPen(QPen(QColor(120, 86, 20), 1.5));
    p.setBrush(gold);
    p.drawPath(star);
    for (int i = 0; i < 7; ++i) {
        // The step is twice that of the star's corners, so ball i sits on corner 2i, an outer
        // point.
        const double a = -M_PI / 2 + i * 2 * M_PI / 7;
        p.drawEllipse(QPointF(c.x() + outer * std::cos(a), c.y() + outer * std::sin(a)), 6, 6);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 86, 20), 2));
    p.drawEllipse(c, 24, 24);
    // The painter must let go of the pixmap before it is returned.
    p.end();
    return pm;
}

// pointDelta is added to the default font size. The label starts hidden, and its fixed place in
// the parent lies over the picture.
QLabel *identityLabel(QWidget *parent, const char *name, int y, int height, int pointDelta, bool bold) {
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(24, y, 330, height);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() + pointDelta);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    l->setVisible(false);
    return l;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget *owner)
    : TVtxStartupForm(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Initializing..."));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The picture is created before the identity labels because later siblings stack above earlier
    // ones; made after them, it would cover them.
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(0, 0, kWidth, kPictureHeight);
    imgSplash->setPixmap(splashPicture());

    lblPROGRAM_GROUP = identityLabel(this, "lblPROGRAM_GROUP", 40, 44, 9, true);
    lblMODULE_NAME = identityLabel(this, "lblMODULE_NAME", 88, 48, 2, true);
    lblVERSION_NO = identityLabel(this, "lblVERSION_NO", 140, 24, 0, false);

    lblPrimaryCaption = new QLabel(this);
    lblPrimaryCaption->setObjectName(QStringLiteral("lblPrimaryCaption"));
    lblPrimaryCaption->setGeometry(12, kPictureHeight + 12, kWidth - 24, 22);
    lblPrimaryCaption->setAlignment(Qt::AlignCenter);
    lblPrimaryCaption->setVisible(false);

    pbarPrimary = new QProgressBar(this);
    pbarPrimary->setObjectName(QStringLiteral("pbarPrimary"));
    pbarPrimary->setGeometry(24, kPictureHeight + 40, kWidth - 48, 18);
    pbarPrimary->setRange(0, 100);
    pbarPrimary->setTextVisible(false);
    pbarPrimary->setVisible(false);

    // What the window does when it is created.
    pbarPrimary->setValue(0);
    // This writes to the identity labels, so they must exist by now.
    SetFileName(GetProgramPath());
    MaxSteps = 10;
    xiPrimaryStepCnt = 0;

    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

TfrmSplash::~TfrmSplash() {
    // The global is cleared only if it points here, so freeing the private splash of
    // InitializeObjects leaves another one registered.
    if (frmSplash == this) frmSplash = nullptr;
}

void TfrmSplash::SetModuleName(const QString &value) {
    FModuleName = value;
    lblMODULE_NAME->setText(value);
}

void TfrmSplash::SetProgramGroup(const QString &value) {
    FProgramGroup = value;
    lblPROGRAM_GROUP->setText(value);
}

// A name from KvxApplicationInfo wins, and the version resource fills in where that name is empty;
// the version number comes from the resource in either case. Both names are overwritten, so a
// caller's own SetModuleName or SetProgramGroup has to come after this call.
void TfrmSplash::SetFileName(const QString &value) {
    FFileName = value;
    const os::VersionResource v = os::readVersionResource(value);
    const TKvxApplicationInfo &info = KvxApplicationInfo();
    SetModuleName(info.LongGroupName().isEmpty() ? v.ProductName : info.LongGroupName());
    SetProgramGroup(info.LongName().isEmpty() ? v.FileDescription : info.LongName());
    lblVERSION_NO->setText(QStringLiteral("Version ") + v.FileVersion);
}

void TfrmSplash::ShowProgress() {
    lblPrimaryCaption->setVisible(true);
    pbarPrimary->setVisible(true);
}

void TfrmSplash::PrimaryStepIt(int iMax, const QString &sCaption) {
    // repaint() draws at once, without waiting for an event loop that may not be running during
    // start-up.
    if (xiPrimaryStepCnt == 0) {
        lblPROGRAM_GROUP->setVisible(true);
        lblMODULE_NAME->setVisible(true);
        lblVERSION_NO->setVisible(true);
        repaint();
    }
    ++xiPrimaryStepCnt;
    lblPrimaryCaption->setText(QStringLiteral("Initializing [") + sCaption.trimmed() +
                               QStringLiteral("]..."));
    lblPrimaryCaption->repaint();
    // The product is taken in 64 bits so that it cannot overflow, and iMax of 0 or less gives 0
    // instead of a division by zero. Step 3 of 11 gives 300 / 11 = 27. Past iMax the position
    // exceeds 100, which QProgressBar ignores, though the signal still carries it.
    const int position = iMax > 0 ? int(qint64(xiPrimaryStepCnt) * 100 / iMax) : 0;
    pbarPrimary->setValue(position);
    emit PrimaryStepped(xiPrimaryStepCnt, sCaption, position);
    // Pending events are handled inside this call, so other handlers can run before the step
    // returns.
    QCoreApplication::processEvents();
}

void TfrmSplash::PrimaryStepIt(const QString &sCaption) {
    PrimaryStepIt(MaxSteps, sCaption);
}

void TfrmSplash::InitializeObjects(const QList<TKvxCreationItem> &items, bool showSplash) {
    // items.last() below needs at least one entry.
    if (items.isEmpty()) return;
    const Qt::CursorShape savedCursor = ui::screenCursor();
    std::unique_ptr<TfrmSplash> splash;
    if (showSplash) {
        splash = std::make_unique<TfrmSplash>();
        ui::setScreenCursor(Qt::WaitCursor);
        splash->ShowProgress();
        // The loop takes one step for each item and one more follows it: three items make 4 steps,
        // with the bar at 25, 50, 75 and 100.
        splash->MaxSteps = int(items.size()) + 1;
        splash->show();
    }
    try {
        for (const TKvxCreationItem &item : items) {
            // Stepping before the creation makes the caption name the object being built.
            if (splash) splash->PrimaryStepIt(item.Caption);
            QObject *o = item.ObjectClass(item.AppCreate ? nullptr : QCoreApplication::instance());
            // The global is set before the next item is created, so a later constructor can use
            // the earlier objects; order in the list matters.
            if (item.ObjectRef) item.ObjectRef(o);
        }
        if (splash) {
            // This extra step repeats the last caption and brings the bar to 100.
            splash->PrimaryStepIt(items.last().Caption);
            splash->hide();
        }
    } catch (...) {
        // The cursor is put back before the exception goes on. Objects created before the failure
        // stay, and so do their globals.
        ui::setScreenCursor(savedCursor);
        splash.reset();
        throw;
    }
    ui::setScreenCursor(savedCursor);
}

QString GetLocalComputerName() {
    const QString name = os::computerName();
    if (name.isEmpty()) return QStringLiteral("unknown");
    return name.left(16);
}

QString GetModulePath(const void *address) {
    return os::modulePath(address);
}

QString GetProgramPath() {
    return os::programPath();
}
