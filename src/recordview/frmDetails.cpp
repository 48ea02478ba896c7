/*
 * Opens one modal window around the editor of a booking's child record. ViewDetails() picks the
 * dataset for the kind, checks that it has a row, fills the context fields on dtmTarvex and then
 * calls the registered entry's Prepare, Create and AfterShow around exec(). A frame that answers a
 * control interface is told when the window shows and is asked before it closes; both go through
 * FCreatedFrame, which therefore has to be set before exec(). Visitors and victims leave this path
 * early and open no host window here.
 */
#include "frmDetails.h"
#include "RecordViewDataSets.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DialogSize.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmDetails *frmDetails = nullptr;

const char *const kDetailNotAvailableText =
    "The window for this kind of record is not part of the program yet.";

namespace {

// These values are also the keys of the registry, so a frame registered under another number is
// not found by ViewDetails().
enum Kind { kProperty = 1, kMedical = 2, kVisitor = 4, kCase = 5, kEvent = 7, kTransport = 8, kVictims = 12 };

// A function-local static is built on first use, so a frame may register itself during static
// initialisation of another source file, whatever the order.
QHash<int, TDetailFrameEntry> &registry() {
    static QHash<int, TDetailFrameEntry> r;
    return r;
}

// The child-record dataset of each kind, and the booking module's context field it fills.
db::DataSet *kindDataSet(int kind) {
    TdtmTarvex *t = dtmTarvex;
    switch (kind) {
    case kProperty:
        return t->qryProperty;
    case kMedical:
        return t->qryMedical;
    case kVisitor:
        return t->qryVisit;
    case kCase:
        return t->qryCases;
    case kEvent:
        return t->qryEvent;
    case kTransport:
        return t->qryTvxMove;
    case kVictims:
        return t->qryVictims;
    default:
        // ViewDetails() takes null as a kind it does not show and returns 0 without a message.
        return nullptr;
    }
}

QString text(db::DataSet *d, const char *field) {
    return d->fieldByName(QLatin1String(field))->asString();
}

// Used after the modal loop to drop a change that the frame left unposted; a dataset that is only
// browsing is not touched.
void cancelIfEditing(db::DataSet *d) {
    if (d->isEditing()) d->cancel();
}

} // namespace

void RegisterDetailFrame(int kind, TDetailFrameEntry entry) {
    // An entry with neither Create nor Prepare counts as empty, even if it has an AfterShow.
    if (!entry.Create && !entry.Prepare)
        registry().remove(kind);
    else
        registry().insert(kind, std::move(entry));
}

bool DetailFrameRegistered(int kind) {
    return registry().contains(kind);
}

// The title must end with the opening bracket, which is closed here: "Event Record # [" with
// number 12 gives "Event Record # [12] / Inmate: [", then the name and the booking number.
QString DetailCaption(const QString &title, const QString &recordNo) {
    return title + recordNo + QStringLiteral("] / ") + QStringLiteral("Inmate: [") +
           dtmTarvex->xsInmateFullName + QStringLiteral("] Book No # [") + dtmTarvex->xsTvxNO +
           QStringLiteral(" ]");
}

void CaptionFollowsNumber(QWidget *window, db::DataSet *data, const QString &title, const QString &field) {
    // The window is the connection's context object, so Qt drops the handler when the window is
    // destroyed and a dataset that outlives it cannot call into it.
    QObject::connect(data, &db::DataSet::rowChanged, window, [window, data, title, field] {
        // While a row is being edited or inserted the caption stays as it was; it changes once the
        // dataset is back in browse state with a row.
        if (data->state() != db::DataSetState::Browse || data->isEmpty()) return;
        if (const db::Field *f = data->findField(field))
            window->setWindowTitle(DetailCaption(title, f->asString().trimmed()));
    });
}

TfrmDetails::TfrmDetails(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmDetails"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->hide();
    resize(1008, 704);
}

TfrmDetails::~TfrmDetails() {
    // The global is cleared only if it still points here, so destroying one host does not lose the
    // pointer to another.
    if (frmDetails == this) frmDetails = nullptr;
}

// Reparenting makes the host the owner of the frame and hides it in Qt, hence the show() at the
// end. A set HostedFrame also tells ViewDetails() that the frame already has its place.
void TfrmDetails::ParentFrame(QWidget *frame) {
    HostedFrame = frame;
    frame->setParent(this);
    layout()->addWidget(frame);
    frame->show();
}

void TfrmDetails::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    if (FCreatedFrame) FCreatedFrame->OnContainerShow(FInAddMode);
}

bool TfrmDetails::mayClose(int result) {
    // A frame without a control interface has no say, so its window may always close.
    return !FCreatedFrame || FCreatedFrame->OnContainerCloseQuery(result);
}

void TfrmDetails::closeEvent(QCloseEvent *e) {
    // The title-bar close box: Cancel, as Escape.
    e->ignore();
    // The event is ignored first because reject() ends in done(), and only done() may close the
    // window; if the frame refuses, the window stays open.
    reject();
}

void TfrmDetails::done(int r) {
    // The frame's answer may come from code that itself tries to close the window. The flag drops
    // such a nested call, so the frame is not asked a second time while it is still answering.
    if (m_closing) return;
    m_closing = true;
    const bool ok = mayClose(r);
    m_closing = false;
    if (ok) TVtxThemeForm::done(r);
}

QWidget *ShownMainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmTvxMainMenu") && w->isVisible()) return w;
    return nullptr;
}

int ViewDetails(int kind, bool inAddMode) {
    TdtmTarvex *t = dtmTarvex;
    int result = 0;
    auto host = std::make_unique<TfrmDetails>();
    frmDetails = host.get();
    try {
        host->LoadedFrame = kind;
        host->FInAddMode = inAddMode;
        host->FCreatedFrame = nullptr;
        host->resize(1024, 740);
        // On a screen wider than that, the record's lists and boxes take its room.
        ui::widenOver(host.get(), ShownMainWindow());
        db::DataSet *data = kindDataSet(kind);
        if (!data) {
            // Not a kind of record the host shows.
        } else if (!(kind == kTransport && inAddMode) && (!data->isActive() || data->isEmpty())) {
            // Adding a movement skips this check, as it needs no existing row; the other kinds
            // need an open dataset with a row even in add mode.
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
        } else if (!registry().contains(kind) && kind != kVisitor) {
            // Its editor comes with a later part of the program: say so, change nothing.
            ui::MessageBox::information(QString::fromLatin1(kDetailNotAvailableText));
        } else {
            // The entry is copied, so its callbacks stay valid if the registry changes during the
            // modal loop. A visitor passes without a registration and then gets an empty entry.
            const TDetailFrameEntry entry = registry().value(kind);
            TfrmDetails &h = *host;
            switch (kind) {
            case kVisitor: {
                // A juvenile visitor is not looked up for a user without the juvenile right.
                const bool refused = juvenilepersons::RowMasked(*data);
                {
                    // This inner block writes the log row for a refused attempt as well as for a
                    // real view, and ends the wait cursor before a message box can appear.
                    ui::WaitCursor wait;
                    db::DataSet *booking = t->xsJailTableInUse;
                    const QString action = QStringLiteral("View Visitor Record");
                    t->WriteTarvexTransLog(text(booking, "BOOKNO"), text(booking, "KORVID"),
                                           VisitorPersonNo(*t),
                                           refused ? NotDoneText(action, TransAttempt::Refused) : action,
                                           QStringLiteral("TVXVISIT"), etView);
                }
                if (refused)
                    ui::MessageBox::information(QStringLiteral(
                        "Only users with appropriate security rights can view juvenile records."));
                else
                    t->UpdateVisitorRecordWithMNIData(text(data, "VKORVID"), t->xsTvxUserName);
                break;
            }
            case kVictims:
                // The answer of Prepare is not used for this kind, so the result stays 0.
                if (entry.Prepare) entry.Prepare(h, inAddMode);
                break;
            default: {
                // Stays empty for a case and for a movement being added; the window title is then
                // left as it is.
                QString caption;
                switch (kind) {
                case kProperty:
                    t->xsPROPERTYNO = text(data, "PROPERTYNO");
                    caption = DetailCaption(QStringLiteral("Property Record # ["), t->xsPROPERTYNO);
                    CaptionFollowsNumber(&h, data, QStringLiteral("Property Record # ["),
                                         QStringLiteral("PROPERTYNO"));
                    break;
                case kMedical:
                    t->xsTvxMEDNO = text(data, "MEDICALNO");
                    caption = DetailCaption(QStringLiteral("Medical Screening Record # ["), t->xsTvxMEDNO);
                    CaptionFollowsNumber(&h, data, QStringLiteral("Medical Screening Record # ["),
                                         QStringLiteral("MEDICALNO"));
                    break;
                case kEvent: {
                    // Set before the queries below are reopened, because the discipline and ticket
                    // lists take it as a parameter.
                    t->xsTvxEVNNO = text(data, "EVENTNO");
                    ReopenWithParam(t->qryTvxDispln, QStringLiteral("BookNo;EventNo"),
                                    QVariantList{t->xsTvxNO, t->xsTvxEVNNO});
                    // A copied event shows the persons of the event it was copied from.
                    const QString link = text(data, "LINK_TO_TVXEVNPER").trimmed();
                    // With key B and link A the persons of A are listed; with a blank link, those
                    // of B itself.
                    t->xsEVNT_UNIQUEKEY = link.isEmpty() ? text(data, "UNIQUEKEY") : link;
                    ReopenWithParam(t->qryEvnPer, QStringLiteral("EVNT_UNIQUEKEY"), t->xsEVNT_UNIQUEKEY);
                    ReopenWithParam(t->qryTvxTickets, QStringLiteral("BookNo;EventNo"),
                                    QVariantList{t->xsTvxNO, t->xsTvxEVNNO});
                    caption = DetailCaption(QStringLiteral("Event Record # ["), t->xsTvxEVNNO);
                    CaptionFollowsNumber(&h, data, QStringLiteral("Event Record # ["),
                                         QStringLiteral("EVENTNO"));
                    break;
                }
                case kTransport:
                    // An added movement was let past the row check, so there may be no row from
                    // which to read MOVENO.
                    if (!inAddMode)
                        caption =
                            DetailCaption(QStringLiteral("Transportation Record # ["), text(data, "MOVENO"));
                    break;
                default:
                    break;
                }
                if (!caption.isEmpty()) h.setWindowTitle(caption);
                if (entry.Prepare && !entry.Prepare(h, inAddMode)) {
                    // The break leaves the outer switch, so the window is not shown and the steps
                    // after exec() are skipped.
                    result = 2; // the user declined (adding a movement)
                    break;
                }
                QWidget *frame = entry.Create ? entry.Create(h, inAddMode, h.FCreatedFrame) : nullptr;
                // A case frame places itself through OnContainerSetup(); another frame is put into
                // the layout here unless Create has already done so.
                if (kind == kCase && h.FCreatedFrame)
                    h.FCreatedFrame->OnContainerSetup(&h);
                else if (frame && !h.HostedFrame)
                    h.ParentFrame(frame);
                result = h.exec();
                if (kind == kCase && h.FCreatedFrame) h.FCreatedFrame->OnContainerAfterHide();
                if (entry.AfterShow) entry.AfterShow(h);
                switch (kind) {
                case kProperty:
                    // The dataset belongs to the booking module and outlives the window, so an
                    // unposted edit must not stay pending on it.
                    cancelIfEditing(t->qryProperty);
                    break;
                case kEvent:
                    cancelIfEditing(t->qryEvent);
                    cancelIfEditing(t->qryEvnPer);
                    t->qryEvnPer->close();
                    t->qryTvxDispln->close();
                    t->qryTvxTickets->close();
                    break;
                case kTransport:
                    ReopenKeepPosition(t->qryTvxMove);
                    break;
                default:
                    break;
                }
            }
            }
        }
    } catch (const std::exception &e) {
        // Whatever the checks, callbacks or queries throw as a standard exception ends here as one
        // warning and result 2.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: frmDetails.ViewDetails"));
        result = 2;
    }
    // A separate try, so the table is closed after success and failure alike and a problem here
    // does not change the result.
    try {
        if (dtmJAILCFG && dtmJAILCFG->tblCfgRelationship->isActive()) dtmJAILCFG->tblCfgRelationship->close();
    } catch (const std::exception &) {
        // Closing a code table cannot lose work.
    }
    host.reset();
    frmDetails = nullptr;
    return result;
}
