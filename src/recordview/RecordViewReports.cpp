// The record view's Reports menu and the File menu's Forms and Identifications submenus: the
// per-inmate report modules fed from the scratch datasets of the booking module, the report
// windows, and the printouts other parts of the program register by their handler's name.
#include "PropertyPrintouts.h"
#include "RecordViewPrintouts.h"
#include "ScreeningLaunchers.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/KvxReportOutput.h"
#include "foundation/config/ReportParams.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/SealedCases.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxInmRecView.h"
#include "frmTvxInmRecView.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

// The one set of printouts, held as a function-local static so it is built on first use, whichever
// source file asks first. Every member starts as an empty std::function, which is what the menu
// builder tests as "not registered".
TRecordViewPrintouts &printouts() {
    static TRecordViewPrintouts p;
    return p;
}

// The entries of the menus that print through a launch registered by the handler's name.
struct TLaunchEntry {
    // String literals: `name` becomes the action's object name, `caption` the menu text, and
    // `handler` the key under which the launch is looked up. The key must match the registered
    // name exactly or the entry stays greyed.
    const char *name, *caption, *handler;
};

// Compares pointers, so the booking counts as released exactly when the history data source is the
// one in use. The table name, the report type and the signature choice all follow from this
// answer.
bool historyInUse() {
    return dtmTarvex->xsJailDataSourceInUse == dtmTarvex->dtsJailHistory;
}

// The data source in use wins; the table pointer is the fallback when no source is set. The result
// can be null, so code that calls the dataset directly must test it first, as
// actPrintCompleteInmateRecordExecute does.
db::DataSet *rowInUse() {
    TdtmTarvex *t = dtmTarvex;
    return t->xsJailDataSourceInUse ? t->xsJailDataSourceInUse->dataSet() : t->xsJailTableInUse;
}

// A failure of a warning-box handler: " / Procedure : TfrmTvxInmRecView." and its name.
void warnProcedure(const std::exception &e, const char *handler) {
    // The cursor goes back to the arrow before the box opens, because the handler may have failed
    // under the wait cursor. The failure ends here: the caller carries on after its catch block.
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / Procedure : TfrmTvxInmRecView.") +
                            QLatin1String(handler));
}

// A failure of a re-raising handler: its message with the handler's name, raised again.
[[noreturn]] void raiseReport(const std::exception &e, const char *handler) {
    // Unlike warnProcedure this shows nothing itself; the message travels on to whoever catches
    // db::Error. The cursor is restored first because the lines after the caller's catch block are
    // not reached.
    ui::setScreenCursor(Qt::ArrowCursor);
    throw db::Error(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmTvxInmRecView.") +
                    QLatin1String(handler));
}

} // namespace

// Replaces the whole set, it does not merge: a second call drops every printout the first one gave
// unless the new set carries it too.
void SetRecordViewPrintouts(TRecordViewPrintouts p) {
    printouts() = std::move(p);
}

// Hands out the live set, not a copy, so a click handler that asks again at click time gets what
// is registered then.
const TRecordViewPrintouts &RecordViewPrintouts() {
    return printouts();
}

// Whether an entry is on is worked out once, here, from what is registered at this moment.
// SetRecordViewPrintouts and the property and screening registrations must therefore have run
// before the menu is built.
void TfrmTvxInmRecView::buildReportsMenu() {
    const TPropertyPrintouts &p = PropertyPrintouts();
    const TRecordViewPrintouts &r = RecordViewPrintouts();
    // One function prints all the per-inmate modules, so the Face Sheet, Case Adjustments,
    // Movements, Events, Visitor List and Classification entries are enabled or greyed together.
    const bool modules = bool(r.InmateReport);
    using H = void (TfrmTvxInmRecView::*)();
    // Every entry of the menu in its place: the record view's own handler, or a printout that
    // another part registers by the handler's name. Those whose printout is not part of the
    // program are greyed, and so is the menu while none has one.
    const struct {
        // A null `handler` is how an entry says its printout is absent; the loop below still adds
        // the action, so the menu keeps its order and length whatever is registered.
        const char *name, *caption;
        H handler;          // the window's own
        const char *launch; // else the registered launch of that name
    } entries[] = {
        {"miFaceSheet", "Face Sheet", modules ? H(&TfrmTvxInmRecView::miFaceSheetClick) : nullptr, nullptr},
        {"mmMedicalScreenPrint", "Medical Screening",
         ScreeningLaunchers().MedicalScreeningReport && MedicalScreeningRight()
             ? H(&TfrmTvxInmRecView::mmMedicalScreenPrintClick)
             : nullptr,
         nullptr},
        {"Cases2", "Cases and Charges", H(&TfrmTvxInmRecView::Cases2Click), nullptr},
        {"CaseAdjustments1", "Case Adjustment(s)",
         modules ? H(&TfrmTvxInmRecView::CaseAdjustments1Click) : nullptr, nullptr},
        {"Movement1", "Movements", modules ? H(&TfrmTvxInmRecView::Movement1Click) : nullptr, nullptr},
        {"Events1", "Events", modules ? H(&TfrmTvxInmRecView::Events1Click) : nullptr, nullptr},
        {"Property1", "Property", p.PropertyReport ? H(&TfrmTvxInmRecView::Property1Click) : nullptr,
         nullptr},
        {"miIssuedProperty", "Issued Property",
         r.IssuedProperty ? H(&TfrmTvxInmRecView::miIssuedPropertyClick) : nullptr, nullptr},
        {"VisitorsList1", "Visitor List", modules ? H(&TfrmTvxInmRecView::VisitorsList1Click) : nullptr,
         nullptr},
        {"lassification1", "Classification", modules ? H(&TfrmTvxInmRecView::lassification1Click) : nullptr,
         nullptr},
        {"ReleaseSheet1", "Release Sheet",
         p.ReleaseSheet ? H(&TfrmTvxInmRecView::ReleaseSheet1Click) : nullptr, nullptr},
        {"ReleatedOfficerLog2", "Related Officer Log",
         r.RelatedOfficerLog ? H(&TfrmTvxInmRecView::ReleatedOfficerLog2Click) : nullptr, nullptr},
        {"miDaysWorked", "Days Worked", r.DaysWorked ? H(&TfrmTvxInmRecView::miDaysWorkedClick) : nullptr,
         nullptr}};
    bool any = false;
    for (const auto &e : entries) {
        QAction *a = mmReports->addAction(QLatin1String(e.caption));
        a->setObjectName(QLatin1String(e.name));
        bool on = e.handler != nullptr;
        if (e.handler) {
            connect(a, &QAction::triggered, this, e.handler);
        } else if (e.launch) {
            const QString handler = QLatin1String(e.launch);
            on = KvxReportLaunchRegistered(handler);
            connect(a, &QAction::triggered, this, [this, handler] { runLaunch(handler, 0); });
        }
        a->setEnabled(on);
        any = any || on;
    }
    mmReports->menuAction()->setEnabled(any);
}

// Shared by the launched entries. An `option` below zero asks for the released flag, so -1 becomes
// 1 on a released booking and 0 on a current one, while 0 is passed as it is. An empty `key`
// stands for the number of the booking shown; a filled one takes its place.
void TfrmTvxInmRecView::runLaunch(const QString &handler, int option, const QString &key) {
    TdtmTarvex *t = dtmTarvex;
    try {
        const bool released = historyInUse();
        // The option of an entry with one item is whether the booking is a released one.
        RunKvxReportLaunch(handler,
                           {t->xsTvxUserName, t->xsFacilityID.trimmed(), option < 0 ? int(released) : option,
                            key.isEmpty() ? CurrentRowText(rowInUse(), "BOOKNO") : key});
        // Reached only when the launch did not throw, so the attachment list is reread after a
        // finished launch and left alone after a failure.
        RefreshAttachments();
    } catch (const std::exception &e) {
        // The temporary made by toLatin1 lives until the end of the full statement, so the pointer
        // stays valid for the whole call. Splitting this into a stored pointer and a later call
        // would leave it dangling.
        warnProcedure(e, handler.toLatin1().constData());
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

// Must run once, after the arm band menu has its printer items: those present are wired here, and
// a second run would add the entries again and connect each printer item twice.
void TfrmTvxInmRecView::buildFormsMenus() {
    // The printable forms and the identifications print through launches registered by their
    // handler's name; an entry without one is greyed.
    const TLaunchEntry forms[] = {{"ClassificationInterview1", "Classification Interview", "ClassificationInterview1Click"},
                                  {"InmateVisitorsForm1", "Inmate Visitation Form", "InmateVisitorsForm1Click"},
                                  {"PhisicalInfoForms1", "Physical Information", "PhisicalInfoForms1Click"},
                                  {"MedicalReceivingScreening1", "Medical Receiving Screening",
                                   "MedicalReceivingScreening1Click"},
                                  {"IntakeReleaseInformation1", "Intake/Release Information",
                                   "IntakeReleaseInformation1Click"}};
    // Adds one launched entry and answers whether it is on, so the caller can grey a submenu with
    // nothing to offer. The handler name is captured by value because the lambda outlives this
    // function. The option of -1 lets runLaunch put in the released flag.
    auto add = [this](QMenu *menu, const TLaunchEntry &e) {
        QAction *a = menu->addAction(QLatin1String(e.caption));
        a->setObjectName(QLatin1String(e.name));
        const QString handler = QLatin1String(e.handler);
        a->setEnabled(KvxReportLaunchRegistered(handler));
        connect(a, &QAction::triggered, this, [this, handler] { runLaunch(handler, -1); });
        return a->isEnabled();
    };
    bool anyForm = false;
    // The call to `add` stands left of the `||` on purpose. The other way round, the first
    // registered form would short-circuit the rest and they would never be added to the menu.
    for (const TLaunchEntry &e : forms)
        anyForm = add(miForms, e) || anyForm;
    QMenu *placement = miForms->addMenu(QStringLiteral("Confinement Placement"));
    placement->setObjectName(QStringLiteral("ConfinementPlacement1"));
    bool anyPlacement = false;
    for (const TLaunchEntry &e : {TLaunchEntry{"Protective1", "Protective", "Protective1Click"},
                                  TLaunchEntry{"Administrative1", "Administrative", "Administrative1Click"}})
        anyPlacement = add(placement, e) || anyPlacement;
    placement->menuAction()->setEnabled(anyPlacement);
    // The placement submenu counts too: with none of the five plain forms registered but
    // "Protective" available, Forms must stay open or that entry could not be reached.
    miForms->menuAction()->setEnabled(anyForm || anyPlacement);

    // Identifications: the ID cards, the arm band of each label printer (the item carries the
    // printer row's key), and the card count.
    QMenu *idCard = new QMenu(QStringLiteral("ID Card"), miIdentifications);
    idCard->setObjectName(QStringLiteral("IDCard1"));
    miIdentifications->insertMenu(miArmBand->menuAction(), idCard);
    bool anyCard = false;
    for (const TLaunchEntry &e : {TLaunchEntry{"ForIDCardPrinter2", "For Card Printer", "ForIDCardPrinter2Click"},
                                  TLaunchEntry{"ForDeskjetLaserPrinter2", "For Deskjet/Laser Printer",
                                               "ForDeskjetLaserPrinter2Click"}})
        anyCard = add(idCard, e) || anyCard;
    idCard->menuAction()->setEnabled(anyCard);
    const QString armBand = QStringLiteral("InmateTagArm1Click");
    const bool armBands = KvxReportLaunchRegistered(armBand);
    // The arm band items exist already, one for each label printer, so they are switched and
    // connected here instead of being added. They share one launch, hence one enabled state.
    for (QAction *a : miArmBand->actions()) {
        a->setEnabled(armBands);
        const QString stock = a->data().toString();
        // The printer row's key goes in the place where other launches receive the booking number,
        // and the option is a plain 0, not the released flag.
        connect(a, &QAction::triggered, this, [this, armBand, stock] { runLaunch(armBand, 0, stock); });
    }
    miArmBand->menuAction()->setEnabled(armBands);
    const bool cards = add(miIdentifications, {"CardCount1", "Card Count", "CardCount1Click"});
    // The menu's present state is part of the condition, so this line can switch Identifications
    // on but never off. Entries placed in it before this function stay reachable even with no
    // launch registered.
    miIdentifications->menuAction()->setEnabled(anyCard || armBands || cards ||
                                                miIdentifications->menuAction()->isEnabled());
}

// Common path of the module reports: open the header in the first scratch query, then each detail
// in the next one, check for empty results, log, print. Answers false when it stopped before
// printing, true once the module has returned; failures are thrown to the click handler. `table`
// and `action` serve the log entry alone.
bool TfrmTvxInmRecView::printInmateReport(TInmateReport report, const QString &table, const QString &action,
                                          const QList<TInmateReportQuery> &details, bool headerRequired) {
    TdtmTarvex *t = dtmTarvex;
    // The position is the contract with the report modules: slot 0 is the header, and slots 1 to 3
    // take the details in the order given. These queries are shared, so whatever another print
    // left in them is replaced.
    TKvxMSQuery *const scratch[] = {t->qryGeneric, t->qryGeneric2, t->qryGeneric3, t->qryGeneric4};
    TScratchPrint print(m_idle);
    const bool history = historyInUse();
    const QString inUse = history ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
    db::DataSet *b = rowInUse();
    const QString bookNo = CurrentRowText(b, "BOOKNO");
    // The face sheet needs columns from the name index, so it builds its own header here; the
    // other reports take the common one from OpenBookingHeader. Both branches leave the header in
    // qryGeneric.
    if (report == TInmateReport::FaceSheet) {
        // The booking with the person's birth place and current address from the name index.
        TKvxMSQuery *q = t->qryGeneric;
        q->close();
        // Both joins are outer joins, and CURRENTADD = 1 stands in the join condition, not in the
        // WHERE clause. A booking whose person has no name index row or no current address is
        // still returned, with those columns null; moved to the WHERE clause, the test would drop
        // it. `%1` is one of the two fixed table names, while user data goes in as parameters.
        q->setSql(QStringLiteral("SELECT T.*, M.B_CITY, M.B_COUNTY, M.B_STATE, MA.HOUSENU AS ADDR_HOUSENU, MA.QUAD AS ADDR_QUAD, MA.STREET AS "
                                 "ADDR_STREET, MA.CITY AS ADDR_CITY, MA.STATE AS ADDR_STATE, MA.ZIP AS ADDR_ZIP, "
                                 "MA.HouseSU AS ADDR_HOUSESU FROM %1 T (READUNCOMMITTED) LEFT OUTER JOIN MNI..MNI M (READUNCOMMITTED) "
                                 "ON M.KORVID = T.KORVID LEFT OUTER JOIN MNI..MNI_ADD MA (READUNCOMMITTED) ON "
                                 "MA.KORVID = T.KORVID AND MA.CURRENTADD = 1 WHERE T.FACICODE = :FACICODE AND "
                                 "T.BOOKNO = :BOOKNO")
                      .arg(inUse));
        q->setParam(QStringLiteral("FACICODE"), t->xsFacilityID.trimmed());
        q->setParam(QStringLiteral("BOOKNO"), bookNo);
        q->open();
    } else {
        OpenBookingHeader(*t->qryGeneric, history, bookNo);
    }
    // Nothing has been logged at this point and no message is shown, so a caller that wants to
    // explain a missing header must check for it beforehand, as CaseAdjustments1Click does.
    if (headerRequired && t->qryGeneric->isEmpty()) return false;
    QList<db::DataSet *> data{t->qryGeneric};
    // The limit of three matches the scratch queries left after the header. A fourth detail would
    // be ignored, so a report that needs one needs another query in `scratch` and a higher limit.
    for (int i = 0; i < details.size() && i < 3; ++i) {
        TKvxMSQuery *q = scratch[i + 1];
        // Closed before its text changes, since the query may still be open on the rows of an
        // earlier print.
        q->close();
        // The queries name the table in use from the two fixed names above only; those that do
        // not name it are taken as they are.
        const QString &sql = details[i].sql;
        // The test for the placeholder matters because QString::arg on a text without one prints a
        // runtime warning. With it, "%1 j" becomes "TVXHISTO j" for a released booking and "TARVEX
        // j" for a current one.
        q->setSql(sql.contains(QLatin1String("%1")) ? sql.arg(inUse) : sql);
        q->setParam(QStringLiteral("BOOKNO"), bookNo);
        // The sealed-case parameter is bound just for the queries that name it, and the juvenile
        // one below likewise. Both must be set before open, because the rows the user may see are
        // chosen by the query itself.
        if (sql.contains(QLatin1String(":") + QLatin1String(sealedcases::kParam)))
            sealedcases::Bind(*q, sealedcases::UserSees());
        if (juvenilepersons::Reads(sql)) juvenilepersons::Bind(*q, juvenilepersons::UserSees());
        q->open();
        // A null `emptyText` means an empty detail is acceptable and the report prints without
        // those rows. With a text, the user is told and the print stops: later details are not
        // opened and no log entry is made.
        if (details[i].emptyText && q->isEmpty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QLatin1String(details[i].emptyText));
            return false;
        }
        data << q;
    }
    // Comes after all the checks, so a report stopped for lack of rows does not appear in the log
    // as printed.
    t->WriteTarvexTransLog(bookNo, CurrentRowText(b, "KORVID"), QString(), action, table, etPrint);
    print.PauseIdle();
    // A released booking passes an empty number, which keeps its printout from being offered for
    // signing. `data` points at the shared scratch queries, so nothing may reopen them until the
    // call returns.
    RecordViewPrintouts().InmateReport(report, data, history ? QString() : bookNo);
    RefreshAttachments();
    return true;
}

// Passes no details, since one header row carries all that the sheet gets from here. A failure is
// shown in a warning box and goes no further.
void TfrmTvxInmRecView::miFaceSheetClick() {
    try {
        printInmateReport(TInmateReport::FaceSheet, QStringLiteral("TARVEX"), QStringLiteral("Inmate Reports, Face Sheet"),
                          {});
    } catch (const std::exception &e) {
        warnProcedure(e, "miFaceSheetClick");
    }
}

namespace {

// The booking shown, to a library that prints it: released or current, signed where the site
// captures signatures on a current booking's printouts (the signing window asks only when the
// report's key is configured), sealed cases as the user may see them.
void fillLibraryParams(TJailReportParams &params) {
    // Released decides two things: which report type the library prints, and that no signature is
    // asked, whatever the setting says. For a current booking the signature also needs the shared
    // settings module and its CaptureSignatures value, which counts as false when absent.
    const bool released = historyInUse();
    params.SetReportType(released ? jrInactiveInmates : jrActiveInmates);
    params.SetUseSignature(!released && dtmSharedINI &&
                           dtmSharedINI->GetBooleanValue(QStringLiteral("JailReports"),
                                                         QStringLiteral("CaptureSignatures"), false));
    params.SetHasViewSealedAccess(JailPermissionsReader::HasViewSealedFullAccess());
}

// One preview through a library's wrapper, loaded on first use; the parameter object lives for
// the call only.
void previewThrough(TkvxReportOutput &output, TJailReportParams &params, const QString &userName,
                    const QString &bookNo) {
    // Enabling is left to the first preview, so opening the window does not pay for a library that
    // is not used. Later calls find it enabled and skip this.
    if (!output.Enabled()) output.SetEnabled(true);
    // Clears the pointer however the function is left, by return or by exception. `params` is a
    // local of the caller, and the output object outlives it, so a pointer left behind would
    // dangle.
    struct Unset {
        TkvxReportOutput &o;
        ~Unset() { o.Params = nullptr; }
    } unset{output};
    output.Params = &params;
    output.UserName = userName;
    output.ReportNumber = bookNo;
    output.Preview();
}

} // namespace

// Prints through the cases library, not through the scratch queries, so the sealed-case right
// travels in the parameters. The user name is empty when the access module does not exist.
void TfrmTvxInmRecView::Cases2Click() {
    try {
        TJailReportParams params;
        fillLibraryParams(params);
        previewThrough(*FInmateCasesReport, params, dtmAccess ? dtmAccess->UserName() : QString(),
                       CurrentRowText(rowInUse(), "BOOKNO"));
        // Attachments are reread just for a print that could be signed, as a signed copy may have
        // been added to them.
        if (params.UseSignature()) RefreshAttachments();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfrmTvxInmRecView::actPrintCompleteInmateRecordExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        db::DataSet *b = booking();
        db::DataSet *row = rowInUse();
        // The tests run from left to right and depend on it: the field may be read only once the
        // dataset is known to exist, be open and hold a row. A row with a null KORVID has no
        // person assigned and counts as nothing to print.
        if (!row || !row->isActive() || row->isEmpty() || row->fieldByName(QStringLiteral("KORVID"))->isNull()) {
            ui::MessageBox::message(QStringLiteral("No inmate has been assigned yet. There is no data to print."));
            return;
        }
        const QString bookNo = CurrentRowText(row, "BOOKNO");
        t->WriteTarvexTransLog(bookNo, CurrentRowText(row, "KORVID"), QString(), QStringLiteral("Print Inmate Record"),
                               QStringLiteral("TARVEX"), etPrint);
        // Keep-from comments typed but not saved: the printout reads the stored row.
        if (b && b->isActive() && !b->isEmpty()) {
            db::Field *comments = b->fieldByName(QStringLiteral("KPFROMCOMMENTS"));
            const QString typed = comments->asString().trimmed();
            // The field's text is trimmed before it is compared with the last saved one, so added
            // blanks at either end do not by themselves bring up the question.
            if (typed != RecordViewSavedKeepFromComments()) {
                if (ui::MessageBox::confirm(QStringLiteral("You have entered or changed data in the KEEP FROM COMMENTS "
                                                           "section, but have not saved the data.\r\nDo you want "
                                                           "to SAVE the data?"))) {
                    SetRecordViewSavedKeepFromComments(typed);
                    t->SaveInmateRecord();
                } else {
                    // A field can be set only while its dataset is in edit mode, so that is
                    // entered when needed. Putting back the saved text makes the screen agree with
                    // the stored row that is about to be printed.
                    if (!b->isEditing()) b->edit();
                    comments->setValue(RecordViewSavedKeepFromComments());
                }
            }
        }
        TJailReportParams params;
        fillLibraryParams(params);
        previewThrough(*KvxReports, params, t->xsTvxUserName, bookNo);
        if (params.UseSignature()) RefreshAttachments();
    } catch (const std::exception &e) {
        raiseReport(e, "actPrintCompleteInmateRecordExecute");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfrmTvxInmRecView::CaseAdjustments1Click() {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        TdtmTarvex *t = dtmTarvex;
        // Opens the header once ahead of the real print, because printInmateReport would return
        // false without a word when it is empty. The result is kept in `none` before the query is
        // closed, and printInmateReport then opens it again.
        OpenBookingHeader(*t->qryGeneric, historyInUse(), CurrentRowText(rowInUse(), "BOOKNO"));
        const bool none = t->qryGeneric->isEmpty();
        t->qryGeneric->close();
        if (none) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("No active inmates were found."));
            return;
        }
        // The order is cases, links, adjustments. An adjustment linked to sealed case A and
        // visible case B stays, since one visible link is enough; one linked to A alone is
        // dropped; one with no links passes through the NOT EXISTS branch. The first query alone
        // names the table in use, and the third may be empty.
        printInmateReport(
            TInmateReport::CaseAdjustments, QStringLiteral("TVXCASE"),
            QStringLiteral("Inmate Reports, Case Adjustments"),
            // Cases sealed from the officer, and their links to adjustments, are left out.
            {{QStringLiteral(
                  "SELECT c.* FROM TVXCASE c (READUNCOMMITTED) WHERE c.BOOKNO IN (SELECT j.BOOKNO FROM "
                  "%1 j (READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO) AND ") +
                  sealedcases::CaseVisible(QStringLiteral("c")) + QStringLiteral(" ORDER BY c.CASENO"),
              "No cases were found for any active inmates."},
             {QStringLiteral(
                  "SELECT l.ADJUSTMENTID, l.BOOKNO, l.CASENO, l.UNIQUEKEY FROM SENTENCEADJCASELIST l "
                  "(READUNCOMMITTED) WHERE l.BOOKNO = :BOOKNO AND ") +
                  sealedcases::OfCaseVisible(QStringLiteral("l")) +
                  QStringLiteral(
                      " AND EXISTS (SELECT 1 FROM SENTENCEADJUSTMENTS a (READUNCOMMITTED) WHERE a.BOOKNO "
                      "= l.BOOKNO AND a.ADJUSTMENTID = l.ADJUSTMENTID) ORDER BY l.CASENO, l.ADJUSTMENTID"),
              "No adjustments were found for any active inmates."},
             // An adjustment of sealed cases alone goes with them.
             {QStringLiteral(
                  "SELECT a.BOOKNO, a.AdjusterId, a.AdjusterName, a.AdjustmentAmount, "
                  "a.AdjustmentComments, a.ADJUSTMENTID, a.AdjustmentKind, a.AdjustmentTime, a.UNIQUEKEY "
                  "FROM SENTENCEADJUSTMENTS a (READUNCOMMITTED) WHERE a.BOOKNO = :BOOKNO AND (NOT EXISTS "
                  "(SELECT 1 FROM SENTENCEADJCASELIST l (READUNCOMMITTED) WHERE l.BOOKNO = a.BOOKNO AND "
                  "l.ADJUSTMENTID = a.ADJUSTMENTID) OR EXISTS (SELECT 1 FROM SENTENCEADJCASELIST l "
                  "(READUNCOMMITTED) WHERE l.BOOKNO = a.BOOKNO AND l.ADJUSTMENTID = a.ADJUSTMENTID AND ") +
                  sealedcases::OfCaseVisible(QStringLiteral("l")) +
                  QStringLiteral(")) ORDER BY a.AdjustmentTime"),
              nullptr}});
    } catch (const std::exception &e) {
        warnProcedure(e, "CaseAdjustments1Click");
    }
}

void TfrmTvxInmRecView::Movement1Click() {
    try {
        // The inner SELECT ties the movements to the table in use: a booking number not found
        // there yields no rows and so brings up the message.
        printInmateReport(TInmateReport::Movements, QStringLiteral("TVXMOVE"), QStringLiteral("Inmate Reports, Movements"),
                          {{"SELECT m.* FROM TVXMOVE m (READUNCOMMITTED) WHERE m.BOOKNO IN (SELECT j.BOOKNO FROM "
                            "%1 j (READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO) ORDER BY m.MOVEINT",
                            "This inmate does not have any movement records."}});
    } catch (const std::exception &e) {
        raiseReport(e, "Movement1Click");
    }
}

void TfrmTvxInmRecView::Events1Click() {
    try {
        // The events twice: one copy for the groups, one for each event's use-of-force details.
        const char *events = "SELECT e.* FROM TVXEVENT e (READUNCOMMITTED) WHERE e.BOOKNO IN (SELECT j.BOOKNO FROM %1 j "
                             "(READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO) ORDER BY e.EVENTNO";
        // Both copies hold the same rows, so the empty check on the first covers the second, which
        // has no text. Two separate queries are needed because each keeps its own current row, and
        // the module can walk one without moving the other.
        printInmateReport(TInmateReport::Events, QStringLiteral("TVXINCIDE"), QStringLiteral("Inmate Reports, Incidents"),
                          {{events, "No events were found for this inmate."}, {events, nullptr}});
    } catch (const std::exception &e) {
        raiseReport(e, "Events1Click");
    }
}

void TfrmTvxInmRecView::VisitorsList1Click() {
    try {
        // A juvenile visitor is left out for a user without the juvenile right.
        printInmateReport(
            TInmateReport::Visitors, QStringLiteral("TVXVISIT"),
            QStringLiteral("Inmate Reports, Visitor List"),
            {{QStringLiteral(
                  "SELECT JV.*, M.WARACT AS WARRANT FROM TVXVISIT JV (READUNCOMMITTED) LEFT OUTER JOIN "
                  "MNI..MNI M (READUNCOMMITTED) ON M.KORVID = JV.VKORVID WHERE JV.INM_BOOKNO IN (SELECT "
                  "j.BOOKNO FROM %1 j (READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO) AND ") +
                  juvenilepersons::Visible(QString(), QStringLiteral("JV.VKORVID")) +
                  QStringLiteral(" ORDER BY JV.LNAME, JV.FNAME, JV.VKORVID"),
              "This inmate does not have a visitors list."}});
    } catch (const std::exception &e) {
        raiseReport(e, "VisitorsList1Click");
    }
}

// The rows are found through the person's KORVID, not the booking number. The null text and the
// final false let the report print with an empty keep-from list, and even without a header row.
void TfrmTvxInmRecView::lassification1Click() {
    try {
        // The keep-from list is the booking's, as the Classification tab shows it; a juvenile kept
        // from is left out for a user without the juvenile right.
        printInmateReport(
            TInmateReport::Classification, QStringLiteral("TARVEX"),
            QStringLiteral("Inmate Reports, Classification"),
            {{QStringLiteral("SELECT k.* FROM TVXKPFROM k (READUNCOMMITTED) WHERE k.KORVID IN (SELECT "
                             "j.KORVID FROM %1 j (READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO) AND ") +
                  juvenilepersons::Visible(QStringLiteral("k.KPF_BOOKNO"), QStringLiteral("k.KPF_MNINO")) +
                  QStringLiteral(" ORDER BY k.KPF_MNINO, k.LNAME, k.FNAME"),
              nullptr}},
            false);
    } catch (const std::exception &e) {
        raiseReport(e, "lassification1Click");
    }
}

// Takes no booking, as the registered printout reads the one shown by the booking module. Should
// the function be empty, the call throws std::bad_function_call, which ends in the warning below.
void TfrmTvxInmRecView::miIssuedPropertyClick() {
    try {
        RecordViewPrintouts().IssuedProperty();
        RefreshAttachments();
    } catch (const std::exception &e) {
        warnProcedure(e, "miIssuedPropertyClick");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfrmTvxInmRecView::ReleatedOfficerLog2Click() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The empty second argument asks for the selection window; a log number there would print
        // that one entry at once.
        RecordViewPrintouts().RelatedOfficerLog(CurrentRowText(rowInUse(), "BOOKNO"), QString(), t->xsTvxUserName,
                                                historyInUse());
    } catch (const std::exception &e) {
        warnProcedure(e, "ReleatedOfficerLog2Click");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfrmTvxInmRecView::miDaysWorkedClick() {
    TdtmTarvex *t = dtmTarvex;
    try {
        TfrmDateTimeEntry prompt(this);
        prompt.SetDatesOnly(true);
        prompt.setWindowTitle(QStringLiteral("Select a Date Range"));
        // Cancelling leaves before any row is read or any cursor is changed.
        if (prompt.exec() != QDialog::Accepted) return;
        db::DataSet *b = rowInUse();
        auto text = [b](const char *f) { return CurrentRowText(b, f).trimmed(); };
        // Filled by position, so the values must follow the field order of TDaysWorked. The empty
        // string holds the place of the trusty description, which is looked up below.
        TDaysWorked w{text("BOOKNO"), text("FNAME"),       text("LNAME"),  text("MNAME"),
                      text("KORVID"), text("CELLNO"),      text("TRUSTYSTATUS"), QString(),
                      t->xsTvxUserName, prompt.xsDateStart, prompt.xsDateEnd};
        // The description is fetched only for an inmate who has a trusty status; a status not in
        // the table leaves it empty and the report still prints.
        if (!w.TrustyStatus.isEmpty() && dtmJAILCFG) {
            const auto desc = t->dbJAIL->rows(QStringLiteral("SELECT TRUSTY_STATUS_DESC FROM CFGTRUSTYSTATUS "
                                                             "(READUNCOMMITTED) WHERE TRUSTY_STATUS = :S"),
                                              {{QStringLiteral("S"), w.TrustyStatus}});
            if (!desc.isEmpty()) w.TrustyStatusDesc = desc.first().value(0).toString().trimmed();
        }
        // The answer is not used: when no days were worked, the printout has already given the
        // warning itself.
        RecordViewPrintouts().DaysWorked(w);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QString::fromUtf8(e.what()));
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}
