/*
 * Lets the user pick a scanner, acquire a page and then print, copy, clear or keep it. The picture
 * lives in the view widget; setPicture replaces it, drops the cached JPEG and refreshes the
 * actions. UpdateActions derives the enabled actions and the hint of the empty view from the
 * source list, the chosen index, the picture and the scanning flag, so it has to run after a
 * change to one of these. Save closes the dialog as accepted without writing anything; the bytes
 * are made by JPEGImage when asked for.
 */
#include "frmScanImage.h"
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The scanned page, centred and scaled to fit as the two options say.
class TKvxImageView : public QWidget {
public:
    explicit TKvxImageView(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("imgScannedImage"));
        setAutoFillBackground(true);
    }
    QImage image;
    QString hint; // shown while there is no picture
    bool center = true, proportional = true;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (image.isNull()) {
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, hint);
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF size = image.size();
        // Scaling only shrinks; a picture that fits keeps its size. A 1700 by 2200 page in a view
        // of 800 by 560 is limited by the height and becomes about 433 by 560, which centring then
        // places 184 from the left.
        if (proportional && (size.width() > width() || size.height() > height()))
            size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        const QPointF at = center ? QPointF((width() - size.width()) / 2, (height() - size.height()) / 2)
                                  : QPointF(0, 0);
        p.drawImage(QRectF(at, size), image);
    }
};

namespace {
const char *const kScanNotInstalled = "TWAIN is not installed.";

// The scanner choice: the known devices by vendor and model.
class TfrmSelectScanner : public QDialog {
public:
    // The rows are added in the order of the sources, so a row number is also an index into the
    // list passed in. Sorting the list here would make SelectSource return the wrong device.
    TfrmSelectScanner(const QList<scan::DeviceInfo> &sources, int current, QWidget *owner) : QDialog(owner) {
        setObjectName(QStringLiteral("frmSelectScanner"));
        setWindowTitle(QStringLiteral("Select Scanner"));
        auto *l = new QVBoxLayout(this);
        auto *label = new QLabel(sources.isEmpty() ? QStringLiteral("No scanner is connected to this computer.")
                                                   : QStringLiteral("Sources:"),
                                 this);
        label->setObjectName(QStringLiteral("lblSources"));
        l->addWidget(label);
        lstSources = new QListWidget(this);
        lstSources->setObjectName(QStringLiteral("lstSources"));
        for (const scan::DeviceInfo &d : sources)
            lstSources->addItem(QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, d.name));
        // The index may be -1 after a cancelled selection, or lie past the end of a list that has
        // been read again and is now shorter.
        if (current >= 0 && current < sources.size()) lstSources->setCurrentRow(current);
        l->addWidget(lstSources);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("btnsSelect"));
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Select"));
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnSelect"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
        l->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(lstSources, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        resize(420, 260);
    }
    QListWidget *lstSources;
};
} // namespace

TfrmScanImage::TfrmScanImage(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmScanImage"));
    setFixedSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbScanImage"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    imgScannedImage = new TKvxImageView(this);
    layout->addWidget(imgScannedImage, 1);

    auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actSelectScanner = action("actSelectScanner", QStringLiteral("Select Scanner"));
    actScanImage = action("actScanImage", QStringLiteral("Scan Image"));
    actPrintImagePortrait = action("actPrintImagePortrait", QStringLiteral("Portrait"));
    actPrintImageLandscape = action("actPrintImageLandscape", QStringLiteral("Landscape"));
    actCenter = action("actCenter", QStringLiteral("Center"));
    actBestFit = action("actBestFit", QStringLiteral("Best Fit"));
    // Both options start checked before their handlers are connected, so no toggle reaches the
    // view. The view's own defaults of true have to agree with this.
    for (QAction *a : {actCenter, actBestFit}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    actCopyPictureToClipboard = action("actCopyPictureToClipboard", QStringLiteral("Copy to Clipboard"));
    actCopyPictureToClipboard->setToolTip(QStringLiteral("Copy Picture to Clipboard"));
    actClearImage = action("actClearImage", QStringLiteral("Clear Image"));
    actClearImage->setToolTip(QStringLiteral("Clear the Current Image"));
    actSaveImage = action("actSaveImage", QStringLiteral("&Save Image"));
    actCancel = action("actCancel", QStringLiteral("Cancel"));

    pmOptions = new QMenu(this);
    pmOptions->setObjectName(QStringLiteral("pmOptions"));
    pmOptions->addAction(actSelectScanner);
    pmOptions->addAction(actScanImage);
    QMenu *print = pmOptions->addMenu(QStringLiteral("Print Image"));
    print->setObjectName(QStringLiteral("miPrintImage"));
    print->addAction(actPrintImagePortrait);
    print->addAction(actPrintImageLandscape);
    pmOptions->addSeparator();
    pmOptions->addAction(actCenter);
    pmOptions->addAction(actBestFit);
    btnScanningOptions = new QToolButton(bar);
    btnScanningOptions->setObjectName(QStringLiteral("btnScanningOptions"));
    btnScanningOptions->setText(QStringLiteral("Scanning Options..."));
    btnScanningOptions->setMenu(pmOptions);
    btnScanningOptions->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btnScanningOptions);
    bar->addSeparator();
    for (QAction *a : {actCopyPictureToClipboard, actClearImage, actSaveImage, actCancel}) {
        bar->addAction(a);
        // The button takes the action's name with the first three letters exchanged: actSaveImage
        // gives btnSaveImage.
        bar->widgetForAction(a)->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
    }

    connect(actSelectScanner, &QAction::triggered, this, &TfrmScanImage::actSelectScannerExecute);
    connect(actScanImage, &QAction::triggered, this, &TfrmScanImage::actScanImageExecute);
    connect(actPrintImagePortrait, &QAction::triggered, this, [this] { PrintImage(false); });
    connect(actPrintImageLandscape, &QAction::triggered, this, [this] { PrintImage(true); });
    connect(actCenter, &QAction::toggled, this, [this](bool on) {
        imgScannedImage->center = on;
        imgScannedImage->update();
    });
    connect(actBestFit, &QAction::toggled, this, [this](bool on) {
        imgScannedImage->proportional = on;
        imgScannedImage->update();
    });
    connect(actCopyPictureToClipboard, &QAction::triggered, this, [this] {
        if (!Picture().isNull()) QApplication::clipboard()->setImage(Picture());
    });
    connect(actClearImage, &QAction::triggered, this, [this] { setPicture({}); });
    // An empty picture leaves the window open, so an accepted result means that JPEGImage has a
    // picture to encode.
    connect(actSaveImage, &QAction::triggered, this, [this] {
        if (!Picture().isNull()) done(QDialog::Accepted);
    });
    connect(actCancel, &QAction::triggered, this, [this] { done(QDialog::Rejected); });

    // Without scanning support the list stays empty, which gives NONE in the caption and a greyed
    // Scan Image.
    if (scan::available()) FSources = scan::devices();
    UpdateCaption();
    UpdateActions();
}

// The selection returns to the first entry, since an index into the old list means nothing in the
// new one. For an empty list index 0 fails sourceExists and counts as no choice.
void TfrmScanImage::SetSources(const QList<scan::DeviceInfo> &sources) {
    FSources = sources;
    FSelectedSource = 0;
    UpdateCaption();
    UpdateActions();
}

// Guards the reads of FSources by index: the index can be -1 after a cancelled selection, or too
// large after the devices were read again.
bool TfrmScanImage::sourceExists() const { return FSelectedSource >= 0 && FSelectedSource < FSources.size(); }

void TfrmScanImage::UpdateCaption() {
    QString scanner = QStringLiteral("NONE"), model = QStringLiteral("NONE");
    if (sourceExists()) {
        scanner = FSources[FSelectedSource].vendor;
        model = FSources[FSelectedSource].model;
    }
    setWindowTitle(QStringLiteral("Scan Image - [ Selected Scanner: %1 - Model: %2 ]").arg(scanner, model));
}

void TfrmScanImage::UpdateActions() {
    const bool picture = !Picture().isNull();
    // The cases run from the most basic lack to the least: no scanner at all, then none chosen,
    // then ready to scan. The view draws the hint only while it has no picture.
    imgScannedImage->hint = !scan::available() || FSources.isEmpty()
                                ? QStringLiteral("No scanner is connected to this computer.")
                            : !sourceExists() ? QStringLiteral("Choose a scanner under Scanning Options.")
                                              : QStringLiteral("Choose Scan Image under Scanning Options.");
    imgScannedImage->update();
    actScanImage->setEnabled(sourceExists() && !FScanning);
    actSelectScanner->setEnabled(!FScanning);
    for (QAction *a : {actCopyPictureToClipboard, actClearImage, actSaveImage}) a->setEnabled(picture && !FScanning);
    actCancel->setEnabled(!FScanning);
}

// Returns -1 for a cancelled dialog, and also when it was accepted with no current row.
int TfrmScanImage::SelectSource() {
    TfrmSelectScanner dialog(FSources, FSelectedSource, this);
    if (dialog.exec() != QDialog::Accepted) return -1;
    return dialog.lstSources->currentRow();
}

void TfrmScanImage::actSelectScannerExecute() {
    if (!scan::available()) {
        ui::MessageBox::error(QLatin1String(kScanNotInstalled));
        return;
    }
    try {
        // The devices are read again first, so the index that comes back belongs to the list now
        // held. If the reading throws, both list and index stay as they were. A cancelled dialog
        // stores -1.
        FSources = scan::devices();
        FSelectedSource = SelectSource();
    } catch (...) {
        // a failing selection leaves the choice as it was
    }
    UpdateCaption();
    UpdateActions();
}

void TfrmScanImage::actScanImageExecute() {
    if (!scan::available()) {
        ui::MessageBox::error(QLatin1String(kScanNotInstalled));
        return;
    }
    // Asks for a scanner when the last selection was cancelled. If this one is cancelled too, the
    // check below ends the scan quietly.
    if (FSelectedSource < 0) actSelectScannerExecute();
    if (!sourceExists()) return;
    // A copy, because events are processed during the acquisition and the name and model are still
    // needed after it.
    const scan::DeviceInfo source = FSources[FSelectedSource];
    // The callback lets clicks through while the page is being acquired. The flag greys the scan,
    // selection, copy, clear, save and cancel actions, so that none of them is started from its
    // button in the middle of a scan.
    FScanning = true;
    UpdateActions();
    const scan::ScanResult r = scan::acquirePage(source.name, [] { QCoreApplication::processEvents(); });
    // Has to be reset before setPicture, whose UpdateActions would otherwise leave the actions
    // grey.
    FScanning = false;
    if (!r.image.isNull()) {
        setPicture(r.image); // one page per scan: a later scan replaces it
    } else {
        // The earlier picture stays when no new one arrives. A result with neither picture nor
        // error text ends without a message.
        UpdateActions();
        if (!r.error.isEmpty())
            ui::MessageBox::error(QStringLiteral("The source \"%1\" could not be loaded").arg(source.model));
    }
}

void TfrmScanImage::PrintImage(bool landscape) {
    const QImage image = Picture();
    if (image.isNull()) {
        ui::MessageBox::information(QStringLiteral("No image to print"));
        return;
    }
    // One page of Letter paper, the picture fitted inside half-inch margins.
    report::Document doc;
    doc.title = QStringLiteral("Scanned Image");
    report::Page page;
    // Sizes are in millimetres. Less the margins, the area is 190.5 by 254 upright and 254 by
    // 190.5 lying.
    page.size = landscape ? QSizeF(279.4, 215.9) : QSizeF(215.9, 279.4);
    const QRectF area(12.7, 12.7, page.size.width() - 25.4, page.size.height() - 25.4);
    QSizeF size = image.size();
    // Unlike the view, this also enlarges a small picture. A page of 1700 by 2200 pixels becomes
    // 190.5 by about 246.5 upright, and about 147.2 by 190.5 lying.
    size.scale(area.size(), Qt::KeepAspectRatio);
    report::DrawItem item;
    item.kind = report::DrawItem::Kind::Image;
    item.band = QStringLiteral("Detail");
    item.element = QStringLiteral("imgScannedImage");
    // Centred across but kept at the top margin. The lying page of the example leaves 254 - 147.2
    // = 106.8 free, so it starts 53.4 right of the margin.
    item.rect = QRectF(area.topLeft() + QPointF((area.width() - size.width()) / 2, 0), size);
    item.text = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
    item.image = image;
    page.items.push_back(std::move(item));
    doc.pages.push_back(std::move(page));
    report::print(doc, this);
}

// QImage shares its data implicitly, so returning it by value copies no pixels.
QImage TfrmScanImage::Picture() const { return imgScannedImage->image; }

// A change of picture has to come through here: assigning to the view alone would leave JPEGImage
// returning the bytes of the previous picture. A null image clears the view and brings the hint
// back.
void TfrmScanImage::setPicture(const QImage &image) {
    imgScannedImage->image = image;
    FJPEGImage.clear();
    imgScannedImage->update();
    UpdateActions();
}

QByteArray TfrmScanImage::JPEGImage() {
    // Encoded on the first request and kept until setPicture clears it, so repeated calls do not
    // compress again.
    if (FJPEGImage.isEmpty() && !Picture().isNull()) {
        QBuffer buffer(&FJPEGImage);
        buffer.open(QIODevice::WriteOnly);
        Picture().save(&buffer, "JPG");
    }
    return FJPEGImage;
}
