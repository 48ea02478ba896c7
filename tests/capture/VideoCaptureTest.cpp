// The camera window and its configuration: the per-workstation settings, the agency's network
// camera list, frames from a generated source and from a camera served on loopback, rotation,
// freezing, the frontal crop and its compliance.
#include "SiteFixture.h"
#include "capture/KvxVideoGrabber.h"
#include "capture/frmVideoCaptureConfig.h"
#include "capture/frmVideoFrameCapture.h"
#include "capture/utIPCameraSettings.h"
#include "capture/utVideoSettingsSharedIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include <QAction>
#include <QBuffer>
#include <QCameraDevice>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Drives the camera window, its stored settings, the network camera list and the configuration
// dialog from outside, and checks the results in widgets, in returned pictures and in database
// rows. Two plain tests cover the crop and rotation arithmetic; the others run once for each
// backend on a fixture whose camera() plants the rows that the code under test then reads.
// Pictures come either from GiveFrame, with the grabber set to vsFrames before the window is
// shown, or over real sockets from small servers on loopback. Those servers answer from the test's
// own event loop. One red corner in a picture tells which way it was turned.
TEST(FrontalCrop, TheCropIsTheLargestCentredFourByFiveAndItsComplianceFollowsSize) {
    const struct {
        int w, h;
        QRect crop;
        bool compliant;
    } cases[] = {
        {640, 480, QRect(128, 0, 384, 480), false}, // ratio 0.80 but too small
        {1280, 960, QRect(256, 0, 768, 960), true},
        {480, 640, QRect(0, 20, 480, 600), true}, // a rotated picture
        {600, 750, QRect(0, 0, 600, 750), true},  // exactly 4:5
        {479, 599, QRect(0, 0, 479, 599), false}, // 4:5 within 0.01, one pixel short
    };
    for (const auto &c : cases) {
        // In 640x480 the width is in excess: 480 * 4 / 5 = 384, centred at (640 - 384) / 2 = 128.
        // In 480x640 it is the height: 480 * 5 / 4 = 600, centred at (640 - 600) / 2 = 20.
        const QRect crop = FrontalCropRect(c.w, c.h);
        EXPECT_EQ(crop, c.crop) << c.w << "x" << c.h;
        // Compliance is judged on the size of the crop, not of the picture. The cases place the
        // limit: 480x600 passes and 479x599 does not.
        EXPECT_EQ(FrontalCropCompliant(crop.size()), c.compliant) << c.w << "x" << c.h;
    }
    // Both sides reach 480x600, so only the ratio, 500 / 600 = 0.83, can fail this one.
    EXPECT_FALSE(FrontalCropCompliant(QSize(500, 600))) << "the ratio is off";
}

TEST(FrontalCrop, RotationStepsRoundTheFourAnglesAndOddAnglesCountAsNinety) {
    const struct {
        int from;
        bool right;
        int to;
    } cases[] = {{0, true, 90}, {90, true, 180}, {180, true, 270}, {270, true, 0},  {0, false, 270},
                 {270, false, 180}, {90, false, 0}, {45, true, 180}, {45, false, 0}};
    // A step adds or subtracts 90 and wraps at 360: 270 to the right gives 0, 0 to the left gives
    // 270. An angle such as 45 is first taken as 90, hence 180 to the right and 0 to the left.
    for (const auto &c : cases) EXPECT_EQ(NextRotation(c.from, c.right), c.to) << c.from << " " << c.right;
}

// A camera on loopback that sends a motion-JPEG stream after basic authentication.
class LoopbackCamera : public QObject {
public:
    LoopbackCamera(const QByteArray &user, const QByteArray &password, const QImage &picture) {
        // Basic authentication sends user:password in base64. The finished header value is kept,
        // so answer() only has to look for it in the request text.
        m_credentials = "Basic " + (user + ':' + password).toBase64();
        QBuffer b(&m_jpeg);
        b.open(QIODevice::WriteOnly);
        // The picture is encoded once, and every frame of the stream repeats these same bytes.
        picture.save(&b, "JPG", 90);
        // No port is given, so the system picks a free one. url() reads it back, and is therefore
        // of use only after this call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The socket would otherwise belong to m_server. Owned by the camera, it lives
                // until the camera goes, even when closed, so no later socket can take its address
                // and meet an old entry in m_requests.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/video.mjpg").arg(m_server.serverPort()); }
    // Counts the requests answered with 401. It tells a test how often the client came without the
    // right credentials.
    int refused = 0;

private:
    void answer(QTcpSocket *s) {
        // A request may arrive in pieces, so the bytes of each socket are gathered until the blank
        // line that ends the headers.
        QByteArray &request = m_requests[s];
        request += s->readAll();
        // Once a connection has had its answer, more data on it is ignored. Without the flag a
        // second readyRead would send the headers again and start a second timer.
        if (!request.contains("\r\n\r\n") || s->property("answered").toBool()) return;
        s->setProperty("answered", true);
        // A request without credentials and one with wrong credentials take the same path: both
        // are counted and told that Basic authentication is wanted.
        if (!request.contains("Authorization: " + m_credentials)) {
            ++refused;
            s->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n"
                     "Content-Length: 0\r\nConnection: close\r\n\r\n");
            // disconnectFromHost waits until the pending bytes are written, so the 401 still
            // reaches the client.
            s->disconnectFromHost();
            return;
        }
        // There is no Content-Length because the body has no end. Each part opens with the
        // boundary announced here, "--frame", and carries its own length.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame\r\n"
                 "Connection: close\r\n\r\n");
        // As a child of the socket, the timer is deleted with it and cannot write to a socket that
        // is gone.
        auto *timer = new QTimer(s);
        connect(timer, &QTimer::timeout, s, [this, s] {
            s->write("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(m_jpeg.size()) +
                     "\r\n\r\n" + m_jpeg + "\r\n");
        });
        // A frame every 40 ms makes about 25 a second, so a test that waits for a new picture gets
        // one soon.
        timer->start(40);
    }
    QTcpServer m_server;
    QByteArray m_credentials, m_jpeg;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// A server on a loopback address that gives every request the same answer and keeps the requests.
class FixedAnswerServer : public QObject {
public:
    FixedAnswerServer(const QHostAddress &address, const QByteArray &answer) : m_answer(answer) {
        m_server.listen(address);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    QByteArray &request = m_partial[s];
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n")) return;
                    // The exchange moves the finished request into the list and leaves the buffer
                    // of this socket empty, so bytes that come later are not added to a request
                    // already counted.
                    requests << std::exchange(request, {});
                    s->write(m_answer);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char *path) const {
        // Address and port are read from the listening server, so the URL names the host this
        // instance was made for.
        return QStringLiteral("http://%1:%2/%3")
            .arg(m_server.serverAddress().toString())
            .arg(m_server.serverPort())
            .arg(QLatin1String(path));
    }
    // Whole requests with their headers, in order of arrival. The count tells how often the server
    // was asked, the text which headers were sent.
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QHash<QTcpSocket *, QByteArray> m_partial;
};

// A picture whose top-left corner is red and the rest grey: rotation moves the corner.
QImage marked(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::gray);
    // The painter is a temporary, so painting has ended before the image is returned. The mark
    // takes an eighth of each side: 80x60 pixels in a 640x480 picture.
    QPainter(&img).fillRect(0, 0, w / 8, h / 8, Qt::red);
    return img;
}
// Limits are used instead of pure red because JPEG changes colours a little. The grey of marked()
// fails them all.
bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }

// Load and Save only count their calls. What a test puts in the fields reaches the window
// unchanged, and what the window leaves there can be read afterwards.
class MemoryVideoSettings : public TKvxVideoSettingsStorage {
public:
    int loads = 0, saves = 0;
    void Load() override { ++loads; }
    void Save() override { ++saves; }
};

class VideoCaptureTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        cfg = site->open("CFG");
        // Two agencies are needed to show that a list for one leaves out the other's cameras. The
        // tests name an agency by ORG_ABBREV, but camera rows refer to its UNIQUEKEY: LCSO is AG1
        // and PPD is AG2.
        cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES ('LCSO', 'Lamar County', "
                     "1, 'AG1')");
        cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES ('PPD', 'Paris Police', "
                     "0, 'AG2')");
    }
    void TearDown() override {
        // The global pointer is cleared before the module behind it is destroyed, and both the
        // module and the connection go before the base class tears down the site.
        dtmMastCfg = nullptr;
        mast.reset();
        cfg.reset();
        SiteFixture::TearDown();
    }
    void camera(const QString &name, const QString &agency, const QString &url = {}, int angle = 90,
                const QString &user = {}, const QString &password = {}) {
        // The counter is static so that the keys CAM1, CAM2 and so on stay distinct over all calls
        // in the process, not just within one test.
        static int n = 0;
        // The row is written by plain SQL, so a test of the camera list does not depend on the
        // list's own way of storing.
        cfg->execute("INSERT INTO CfgIPCamera (UniqueKey, AgencyFKey, CameraName, CameraURL, UserName, Password, "
                     "RotationAngle) VALUES (:K, :A, :N, :U, :USER, :P, :R)",
                     {{"K", QString("CAM%1").arg(++n)},
                      {"A", agency},
                      {"N", name},
                      {"U", url},
                      {"USER", user},
                      {"P", password},
                      {"R", angle}});
    }
    QStringList storedCameras() {
        QStringList names;
        for (const QVariantList &r :
             cfg->rows("SELECT CameraName, AgencyFKey, CameraURL FROM CfgIPCamera ORDER BY CameraName"))
            names << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString();
        return names;
    }
    // Opens the window on the stored camera "Lobby", which must fail to start and say so: over the
    // window already on screen, whose black picture says why.
    static void openFailingLobby(TfrmVideoFrameCapture &form, MemoryVideoSettings &settings) {
        settings.VideoDeviceName = "Lobby";
        // Whether the window was on screen when the box came up cannot be learnt after show() has
        // returned, so this responder notes it at the moment of the question and then lets the
        // base class answer.
        struct Watching : ui::ScriptedResponder {
            QWidget *window = nullptr;
            bool windowShown = false;
            ui::Answer respond(const ui::Box &box) override {
                // windowHandle() is null until the native window exists, so it is tested first. A
                // window that has none counts as not shown.
                windowShown = window->windowHandle() && window->windowHandle()->isVisible();
                return ScriptedResponder::respond(box);
            }
        } boxes;
        boxes.window = &form;
        // The box comes up inside show(), so its answer has to be lined up before that call.
        boxes.expect("Camera is malfunctioning or is not connected.");
        form.SettingsStorage = &settings;
        form.show();
        boxes.verify();
        EXPECT_TRUE(boxes.windowShown) << "told before the window appeared";
        // Only the beginning is compared, because the reason for the failure may follow it.
        EXPECT_TRUE(
            form.VideoGrabberView->text().startsWith("Camera is malfunctioning or is not connected."));
        EXPECT_FALSE(form.btnFreeze->isEnabled());
    }
    std::unique_ptr<db::Connection> cfg;
    std::unique_ptr<TdtmMastCfg> mast;
};

TEST_P(VideoCaptureTest, SettingsAreKeptPerWorkstationWithTheirDefaults) {
    // The settings objects below are given no connection. The module is put in the global
    // dtmMastCfg before the first Load, and TearDown clears it again.
    mast = std::make_unique<TdtmMastCfg>();
    dtmMastCfg = mast.get();
    TKvxVideoSettingsSharedIni pc1;
    pc1.ComputerName = "BOOKING1";
    pc1.Load();
    EXPECT_EQ(pc1.RotationAngle, 90);
    EXPECT_EQ(pc1.VideoSizeName, "640x480");
    EXPECT_EQ(pc1.VideoDeviceName, "");
    pc1.RotationAngle = 270;
    pc1.VideoDeviceName = "Lobby camera";
    pc1.VideoSizeName = "1280x720";
    pc1.VideoSubtypeName = "YUYV";
    pc1.Save();
    // The computer name is part of VariableId, which is how several workstations share one table
    // without seeing each other's values.
    EXPECT_EQ(cfg->scalar("SELECT VariableValue FROM SharedIni WHERE VariableGroup = 'VideoCapture' AND "
                          "VariableId = 'RotationAngle (BOOKING1)'")
                  .toString(),
              "270");

    TKvxVideoSettingsSharedIni pc2;
    pc2.ComputerName = "BOOKING2";
    pc2.Load();
    EXPECT_EQ(pc2.RotationAngle, 90) << "another workstation does not see them";
    EXPECT_EQ(pc2.VideoDeviceName, "");
    EXPECT_EQ(pc2.VideoSizeName, "640x480");

    // A new object has nothing in memory, so these values can only come from what pc1 saved.
    TKvxVideoSettingsSharedIni again;
    again.ComputerName = "BOOKING1";
    again.Load();
    EXPECT_EQ(again.RotationAngle, 270);
    EXPECT_EQ(again.VideoDeviceName, "Lobby camera");
    EXPECT_EQ(again.VideoSizeName, "1280x720");
    EXPECT_EQ(again.VideoSubtypeName, "YUYV");
}

TEST_P(VideoCaptureTest, TheCameraListIsTheAgencysAndItsChangesAreWrittenOnCommitOnly) {
    camera("Sallyport", "AG1", "http://10.0.0.5/snap.jpg", 0);
    camera("Intake", "AG1", "http://10.0.0.6/video.mjpg", 180);
    camera("City lobby", "AG2");
    TKvxIPCameraSettings cams(cfg.get(), "LCSO");
    ASSERT_EQ(cams.CameraCount(), 2) << "only the user's agency";
    EXPECT_EQ(cams.GetIndexByName("sallyport"), -1) << "names are exact";
    const int intake = cams.GetIndexByName("Intake");
    EXPECT_EQ(cams.GetURL(intake), "http://10.0.0.6/video.mjpg");
    EXPECT_EQ(cams.GetRotationAngle(intake), 180);
    // Positions outside the list give an empty address and angle 0 instead of failing. This
    // includes -1, the answer of GetIndexByName for an unknown name.
    EXPECT_EQ(cams.GetURL(7), "");
    EXPECT_EQ(cams.GetRotationAngle(-1), 0);

    cams.AddCameraAndMark("Medical");
    cams.UpdateCameraInfo("Medical", "http://10.0.0.7/", "nurse", "s3cret");
    cams.DeleteCameraAndMark("Sallyport");
    cams.AddCameraAndMark("Temporary");
    cams.DeleteCameraAndMark("Temporary"); // added and deleted in one run: nothing to write
    cams.UpdateCameraInfo("Intake", "http://10.0.0.9/video.mjpg", "", "");
    // No camera has this name. The update is dropped and does not create one, as the list below
    // shows.
    cams.UpdateCameraInfo("Nobody", "http://x/", "", "");
    EXPECT_EQ(cams.CameraString(), "Intake\r\nMedical\r\n");
    // The three are still Sallyport, Intake and City lobby: the changes above exist only in
    // memory.
    EXPECT_EQ(storedCameras().size(), 3) << "nothing written before the commit";

    cams.CommitChanges();
    // One row for each outcome: the other agency's camera is untouched, Intake has its new
    // address, and Medical is added under AG1, the key that belongs to LCSO. Sallyport is gone,
    // and Temporary never reached the table.
    EXPECT_EQ(storedCameras(), QStringList({"City lobby|AG2|", "Intake|AG1|http://10.0.0.9/video.mjpg",
                                            "Medical|AG1|http://10.0.0.7/"}));
    EXPECT_EQ(cfg->scalar("SELECT Password FROM CfgIPCamera WHERE CameraName = 'Medical'").toString(), "s3cret");

    // A rotation is written at once, and only when it changes.
    cams.GetCameras();
    cams.UpdateRotationAngle("Intake", 270);
    EXPECT_EQ(cfg->scalar("SELECT RotationAngle FROM CfgIPCamera WHERE CameraName = 'Intake'").toInt(), 270);
    cams.UpdateRotationAngle("Gone", 90); // unknown: nothing
}

TEST_P(VideoCaptureTest, ACameraNamedLikeALocalDeviceStepsAsideUntilThatDeviceIsUnplugged) {
    camera("USB Video", "AG1");
    camera("Intake", "AG1");
    TKvxIPCameraSettings cams(cfg.get(), "LCSO");
    try {
        // The devices come as one text with a name on each line. Case is ignored here, unlike in
        // GetIndexByName, so "usb video" meets "USB Video", and the message quotes the camera's
        // stored spelling.
        cams.CheckCameraConflict("Integrated Webcam\r\nusb video\r\n");
        // ADD_FAILURE records the failure and goes on, so the checks after the catch still run.
        ADD_FAILURE() << "the conflict is reported";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "A name conflict has been found between a camera connected to the computer and an IP Camera "
                  "named [USB Video]. Please rename the IP Camera to make it available for use.");
    }
    // The camera has left the list although the call ended in an exception. A caller that catches
    // it can go on with the cameras that remain.
    EXPECT_EQ(cams.CameraString(), "Intake\r\n");
    cams.GetCameras();
    EXPECT_EQ(cams.CameraString(), "Intake\r\n") << "left out while the device is there";
    // This lifts the exclusion; the list is then read again before the camera is counted.
    cams.RemoveIgnoredCamera("USB Video");
    cams.GetCameras();
    EXPECT_EQ(cams.CameraCount(), 2);
}

TEST_P(VideoCaptureTest, TheDialogAddsAndDeletesCamerasAndOnlyOKWritesThem) {
    camera("Sallyport", "AG1", "http://10.0.0.5/snap.jpg", 90, "cam", "pw-sally");
    TfrmVideoCaptureConfig dialog(nullptr, cfg.get(), "LCSO");
    dialog.SetVideoDevicesText("Webcam B\r\nwebcam a\r\n");
    // Network cameras come first, then local devices sorted without regard to case, and the entry
    // for adding one stands last. It is at index 3 here, which is the number passed to
    // cbVideoDeviceChange below.
    EXPECT_EQ(dialog.VideoDevices(), QStringList({"Sallyport", "webcam a", "Webcam B", "<Add IP Camera>"}));
    EXPECT_EQ(dialog.DeviceName(), "Sallyport") << "the first item when none was chosen";
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password) << "the password is never shown";

    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    // The name window is modal and blocks the call that opens it, so its handling must be queued
    // beforehand. Each addNamed serves one opening.
    auto addNamed = [&](const QString &name, bool more = false) {
        driver.then("AdvInputTaskDialogCameraName", [name, more](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), "Enter Camera Name");
            w.setText("edtName", name);
            w.click("btnOK");
            (void)more;
        });
    };
    // A taken name (in any case) is refused and asked again; Cancel then returns to the device.
    addNamed("WEBCAM A");
    // The order is: taken name, this box, the name window once more, Cancel. Both the box and the
    // second window are lined up before the change that sets them off.
    boxes.expect("A camera with that name already exists. Please enter a different name.");
    driver.then("AdvInputTaskDialogCameraName", [](ui::ModalWindow &w) { w.click("btnCancel"); });
    dialog.cbVideoDeviceChange(3);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(dialog.cbVideoDevice->currentText(), "Sallyport");

    addNamed("Booking desk");
    dialog.cbVideoDeviceChange(3);
    driver.verify();
    EXPECT_EQ(dialog.DeviceName(), "Booking desk");
    EXPECT_TRUE(dialog.IsIpCamera());
    EXPECT_FALSE(dialog.pnlIPConfig->isHidden());
    EXPECT_TRUE(dialog.pnlCameraConfig->isHidden());
    EXPECT_EQ(dialog.edtURL->text(), "");
    // The address is typed but not confirmed, to give the Cancel that follows something to drop.
    dialog.edtURL->setText("http://10.0.0.8/video.mjpg");

    // Cancel drops every change.
    dialog.reject();
    EXPECT_EQ(storedCameras(), QStringList({"Sallyport|AG1|http://10.0.0.5/snap.jpg"}));
    // Rejecting also restores the list in memory, which is why the same name can be added again
    // below without being refused as taken.
    EXPECT_FALSE(dialog.VideoDevices().contains("Booking desk"));

    // Added, described, another deleted after the question, then OK.
    addNamed("Booking desk");
    // Adding and deleting cameras moves the last entry, so its index is looked up by text.
    dialog.cbVideoDeviceChange(int(dialog.VideoDevices().indexOf("<Add IP Camera>")));
    driver.verify();
    dialog.edtURL->setText("http://10.0.0.8/video.mjpg");
    // Choosing another camera must keep the address just typed for Booking desk. The row checked
    // at the end shows that it did.
    dialog.cbVideoDeviceChange(int(dialog.VideoDevices().indexOf("Sallyport")));
    EXPECT_EQ(dialog.edtUserName->text(), "cam");
    // The same click is tried with both answers: No leaves the camera in the list, Yes takes it
    // out.
    boxes.expect("Are you sure you want to remove this camera from the list?", ui::No);
    dialog.btnDeleteIPCameraClick();
    EXPECT_TRUE(dialog.VideoDevices().contains("Sallyport"));
    boxes.expect("Are you sure you want to remove this camera from the list?", ui::Yes);
    dialog.btnDeleteIPCameraClick();
    boxes.verify();
    EXPECT_EQ(dialog.VideoDevices(), QStringList({"Booking desk", "webcam a", "Webcam B", "<Add IP Camera>"}));
    EXPECT_EQ(storedCameras().size(), 1) << "still nothing written";
    // One accept writes both pending changes: Booking desk is inserted and Sallyport removed.
    dialog.accept();
    EXPECT_EQ(storedCameras(), QStringList({"Booking desk|AG1|http://10.0.0.8/video.mjpg"}));
}

TEST_P(VideoCaptureTest, AGeneratedFrameIsRotatedFrozenAndSaved) {
    MemoryVideoSettings settings;
    settings.RotationAngle = 90;
    TfrmVideoFrameCapture form(nullptr, cfg.get(), "LCSO");
    form.SettingsStorage = &settings;
    // The source is chosen before show(), which readies the grabber: Freeze is enabled as soon as
    // the window is up, before a frame has been given.
    form.VideoGrabber()->VideoSource = TKvxVideoGrabber::vsFrames;
    ui::ScriptedResponder boxes;
    form.show();
    EXPECT_EQ(settings.loads, 1);
    EXPECT_TRUE(form.btnFreeze->isEnabled());
    EXPECT_TRUE(form.btnLive->isChecked());
    EXPECT_FALSE(form.btnSave->isEnabled());

    form.VideoGrabber()->GiveFrame(marked(640, 480));
    form.Freeze();
    QImage picture = form.Picture();
    ASSERT_EQ(picture.size(), QSize(480, 640)) << "turned a quarter to the right";
    // Turned right, the 80x60 mark becomes 60 wide and 80 high and covers x 420 to 479 at the top,
    // so (470, 10) lies well inside it.
    EXPECT_TRUE(reddish(picture.pixel(470, 10))) << "the top-left corner went to the top right";
    EXPECT_TRUE(form.btnSave->isEnabled());
    EXPECT_FALSE(form.mnuConfig->isEnabled());
    // The other size makes it plain if a frame given while frozen were to replace the picture.
    form.VideoGrabber()->GiveFrame(marked(100, 100));
    EXPECT_EQ(form.Picture().size(), QSize(480, 640)) << "frozen";

    // Back to live, turned once more: upside down.
    form.Live();
    EXPECT_FALSE(form.btnSave->isEnabled());
    // One step to the right from the stored 90 gives 180, so the picture keeps its 640x480 shape.
    form.Rotate(true);
    EXPECT_EQ(form.RotationAngle(), 180);
    form.VideoGrabber()->GiveFrame(marked(640, 480));
    form.Freeze();
    picture = form.Picture();
    ASSERT_EQ(picture.size(), QSize(640, 480));
    // Upside down, the mark covers x 560 to 639 and y 420 to 479, so (630, 470) is red.
    EXPECT_TRUE(reddish(picture.pixel(630, 470)));
    QImage jpeg;
    ASSERT_TRUE(jpeg.loadFromData(form.JPEGImage(), "JPG"));
    EXPECT_EQ(jpeg.size(), QSize(640, 480));
    form.Save();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(settings.saves, 1);
    // The angle is checked in the settings object because the window was given no network camera;
    // with one, the angle belongs to the camera's row.
    EXPECT_EQ(settings.RotationAngle, 180) << "kept for this workstation";
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(VideoCaptureTest, FrontalModeCropsTheFrozenFrameAndTellsCompliance) {
    TfrmVideoFrameCapture form(nullptr, cfg.get(), "LCSO");
    form.AnsiNistFrontal = true;
    form.VideoGrabber()->VideoSource = TKvxVideoGrabber::vsFrames;
    form.show();
    const struct {
        int angle;
        QSize frame, crop;
        const char *resolution, *ratio, *compliant;
        bool bold;
    } cases[] = {
        {0, {640, 480}, {384, 480}, " Resolution: 384x480", " Aspect Ratio: 0.80", " ANSI/NIST Compliant: No", true},
        {90, {640, 480}, {480, 600}, " Resolution: 480x600", " Aspect Ratio: 0.80", " ANSI/NIST Compliant: Yes", false},
        {0, {1280, 960}, {768, 960}, " Resolution: 768x960", " Aspect Ratio: 0.80", " ANSI/NIST Compliant: Yes", false},
    };
    for (const auto &c : cases) {
        // The previous case left the window frozen, and a frozen window takes no new frame.
        form.Live();
        form.SetRotationAngle(c.angle);
        // The same 640x480 frame fails at angle 0 with a crop of 384x480 but passes at 90: turned
        // to 480x640, it yields 480x600.
        form.VideoGrabber()->GiveFrame(marked(c.frame.width(), c.frame.height()));
        // The panels are read before Freeze, so they must follow the live picture and not just the
        // frozen one.
        EXPECT_EQ(form.pnResolution->text(), c.resolution);
        EXPECT_EQ(form.pnAspectRatio->text(), c.ratio);
        EXPECT_EQ(form.pnANSINISTCompliant->text(), c.compliant);
        // Bold type marks the answer No, so it disappears again once a frame complies.
        EXPECT_EQ(form.pnANSINISTCompliant->styleSheet().contains("bold"), c.bold);
        form.Freeze();
        // Picture() gives the crop alone, not the full frame it was cut from.
        EXPECT_EQ(form.Picture().size(), c.crop);
    }
}

TEST_P(VideoCaptureTest, WithoutACameraTheWindowSaysSoAndCancels) {
    // The test needs the absence of any local camera, which it cannot arrange itself.
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this computer has a camera";
    TfrmVideoFrameCapture form(nullptr, cfg.get(), "LCSO");
    ui::ScriptedResponder boxes;
    boxes.expect("Camera is malfunctioning or is not connected.");
    form.show();
    EXPECT_FALSE(form.btnFreeze->isEnabled());
    EXPECT_TRUE(form.btnCancel->isEnabled());
    // With no device at all, the list still holds an empty entry ahead of the one for adding a
    // camera.
    EXPECT_EQ(form.VideoCaptureConfig()->VideoDevices(), QStringList({"", "<Add IP Camera>"}));
    boxes.expect("There is no video image to save.");
    // Saving without a picture tells the user and leaves the window's result at Rejected.
    form.Save();
    boxes.verify();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_P(VideoCaptureTest, ANetworkCameraStreamsOnLoopbackAndItsRotationIsStoredAtOnce) {
    LoopbackCamera lobby("officer", "Gate-7731", marked(320, 240));
    // The server must exist before the row, since its port is part of the stored address.
    camera("Lobby", "AG1", lobby.url(), 0, "officer", "Gate-7731");
    MemoryVideoSettings settings;
    settings.VideoDeviceName = "Lobby";
    ui::ScriptedResponder boxes;
    {
        // The inner block destroys the window before the last checks, so they see what remains
        // after it has gone.
        TfrmVideoFrameCapture form(nullptr, cfg.get(), "LCSO");
        form.SettingsStorage = &settings;
        form.show();
        ASSERT_TRUE(form.btnFreeze->isEnabled()) << boxes.texts().join("|").toStdString();
        EXPECT_EQ(form.RotationAngle(), 0) << "the camera's own angle";
        EXPECT_FALSE(form.actVideoFormat->isEnabled()) << "for local devices only";
        // Nothing is waited for after show(), so a frame must already have come in by the time it
        // returns.
        form.Freeze();
        EXPECT_EQ(form.Picture().size(), QSize(320, 240));
        EXPECT_TRUE(reddish(form.Picture().pixel(5, 5)));
        form.Live();
        form.Rotate(true);
        EXPECT_EQ(cfg->scalar("SELECT RotationAngle FROM CfgIPCamera WHERE CameraName = 'Lobby'").toInt(), 90)
            << "written at once";
        // The turned picture needs a further frame, which arrives only while the event loop runs.
        // Its width then changes from 320 to 240.
        QTRY_VERIFY_WITH_TIMEOUT(form.VideoGrabber()->VideoWidth() == 240, 3000);
        boxes.expect("IP Camera: Lobby");
        form.ShowVideoCardInfo();
        form.reject();
    }
    EXPECT_EQ(cfg->scalar("SELECT RotationAngle FROM CfgIPCamera WHERE CameraName = 'Lobby'").toInt(), 90)
        << "kept although the window was cancelled";
    EXPECT_EQ(settings.VideoDeviceName, "Lobby");
    // The first request carries no credentials and is refused, and the next one brings them. A
    // higher count would mean that the question was repeated.
    EXPECT_EQ(lobby.refused, 1) << "asked once, answered with the camera's credentials";
    // The boxes include the one with the camera's details, so the password must be absent there
    // too.
    for (const QString &t : boxes.texts()) EXPECT_FALSE(t.contains("Gate-7731"));
}

TEST_P(VideoCaptureTest, ANetworkCameraRefusingItsCredentialsIsReportedWithoutThePassword) {
    LoopbackCamera lobby("officer", "Gate-7731", marked(320, 240));
    camera("Lobby", "AG1", lobby.url(), 0, "officer", "wrong-pass");
    MemoryVideoSettings settings;
    TfrmVideoFrameCapture form(nullptr, cfg.get(), "LCSO");
    openFailingLobby(form, settings);
    EXPECT_FALSE(form.VideoGrabber()->LastError().contains("wrong-pass"));
    // How often the client tries is left open here; at least one refusal shows that the server was
    // really reached.
    EXPECT_GE(lobby.refused, 1);
}

// A camera whose answer holds no picture is asked once, not again and again while the window is
// open; its credentials go to no other host, whatever its answer says.
TEST_P(VideoCaptureTest, ANetworkCameraAnsweringWithoutAPictureIsAskedOnceAndItsCredentialsStayWithIt) {
    // This host asks for Basic authentication, which tempts a client that followed the redirection
    // into sending the credentials it holds.
    FixedAnswerServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")),
                                "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n"
                                "Content-Length: 0\r\nConnection: close\r\n\r\n");
    const struct {
        const char *name;
        QByteArray answer;
    } cases[] = {
        {"a web page", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 22\r\n"
                       "Connection: close\r\n\r\n<html>Welcome!</html>\n"},
        {"a redirection to another host",
         "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url("snap.jpg").toUtf8() +
             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixedAnswerServer lobby(QHostAddress::LocalHost, c.answer);
        // Each case has a new server on a new port, so the row from the case before must go;
        // otherwise there would be two cameras named Lobby.
        cfg->execute("DELETE FROM CfgIPCamera");
        camera("Lobby", "AG1", lobby.url("snap.jpg"), 0, "officer", "Gate-7731");
        MemoryVideoSettings settings;
        TfrmVideoFrameCapture form(nullptr, cfg.get(), "LCSO");
        openFailingLobby(form, settings);
        // qWait keeps the event loop running, so a repeated request would have a second in which
        // to arrive and be counted.
        QTest::qWait(1000);
        EXPECT_EQ(lobby.requests.size(), 1);
        EXPECT_FALSE(form.VideoGrabber()->LastError().isEmpty());
        form.reject();
    }
    // Following the redirection is allowed, sending the credentials along is not. The text is
    // lowered first because header names may be written in either case.
    for (const QByteArray &r : elsewhere.requests)
        EXPECT_FALSE(r.toLower().contains("authorization:")) << r.data();
}

// Each TEST_P above runs once for every entry of backends(), and backendName makes the suffix that
// tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, VideoCaptureTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
