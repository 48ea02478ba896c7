/*
 * Prints arm bands or labels, ID cards and count cards for one inmate or for all present inmates
 * of a facility. A print takes its choices from the user, then opens booking rows and binds them
 * to a report module; the ID card prints instead hand the table and booking number to a tag
 * module. Labels and count cards share one scratch query, qryGeneric of the booking module, so it
 * must stay open until the report is done, and a scope object closes it on the way out. Standard
 * exceptions end in a message box here and do not reach the caller.
 */
#include "IdentificationPrints.h"
#include "booking/dtmTarvex.h"
#include "dmCardCount.h"
#include "dmInmateIDLabelsForDeskjet.h"
#include "dmInmateTags.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmMakeADecision.h"
#include "platform/db/DataSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QRegularExpression>
#include <memory>
#include <utility>

namespace {

const char *const kInvalidNumber = "Please Enter A Valid Number";
const char *const kAborted = "Printing process aborted by user.";
const char *const kNoStock =
    "The associated configuration was not found.  Please ensure the jail configuration has not been changed.";
const char *const kNoInmates = "There are no inmates to print.";
// Goes straight after SELECT for the label rows. BOOKNO, KORVID and the three name columns are
// also read by name for the confirmation text and the audit keys, so they must stay in the list.
const char *const kLabelColumns =
    "LNAME,FNAME,MNAME,TITLE,KORVID,BOOKNO,BOOKDATE,BOOKTIME,INMPICTURE,INSNUMBER, InmatePhonePinNumber";

// The whole text must be digits: an empty text, a sign, a decimal point or an inner space fails.
bool allDigits(const QString &s) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(s).hasMatch();
}

// One count question, asked until a number is given; false when cancelled.
bool askCount(const QString &caption, const QString &label, const QString &empty, int maximum, int &value) {
    for (;;) {
        QString text;
        if (!ui::MessageBox::prompt(caption, label, text)) return false;
        text = text.trimmed();
        // A blank answer takes the caller's default, which then passes the same checks as a typed
        // one.
        if (text.isEmpty()) text = empty;
        // At most six digits keeps the value at 999999 or below, so toInt cannot overflow. The
        // length counts, not the value: 0000001 is refused.
        if (!allDigits(text) || text.size() > 6) {
            ui::MessageBox::error(QLatin1String(kInvalidNumber));
            continue;
        }
        const int n = text.toInt();
        // A negative maximum means no upper limit. With a maximum of 9, the answer 9 is taken and
        // 10 asks again. The message names the 9 itself, so a caller with another limit needs
        // another text.
        if (maximum >= 0 && n > maximum) {
            ui::MessageBox::information(QStringLiteral("You can only skip 9 labels."));
            continue;
        }
        value = n;
        return true;
    }
}

// The booking the record view shows and the table it lives in.
struct ShownBooking {
    QString table, bookNo, korvid;
};
ShownBooking shownBooking() {
    TdtmTarvex *t = dtmTarvex;
    // The null check comes first so that two null pointers do not compare equal and pass for a
    // released booking; without a data source in use the table is TARVEX.
    const bool released = t->xsJailDataSourceInUse && t->xsJailDataSourceInUse == t->dtsJailHistory;
    const db::DataSet *row = t->xsJailTableInUse;
    ShownBooking b;
    b.table = released ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
    // Without an open table that has a row, both texts stay empty at this point.
    if (row && row->isActive() && !row->isEmpty()) {
        b.bookNo = CurrentRowText(row, "BOOKNO");
        b.korvid = CurrentRowText(row, "KORVID");
    }
    // Falls back on the number the booking module holds. There is no such fallback for korvid, so
    // it can be empty while bookNo is set.
    if (b.bookNo.isEmpty()) b.bookNo = t->xsTvxNO.trimmed();
    return b;
}

// The label module for one print, set up from the stock; freed with its owner's scope.
struct LabelModule {
    // The module is kept in the global pointer, through which operator-> reaches it. Only one
    // LabelModule may therefore exist at a time: a second would overwrite the pointer and the
    // first module could no longer be freed here.
    LabelModule(const TKvxReportLaunchContext &c) {
        dtmInmateIDLabelsForDeskJet = new TdtmInmateIDLabelsForDeskJet(QCoreApplication::instance());
        dtmInmateIDLabelsForDeskJet->xsTvxUserName = c.UserName;
        dtmInmateIDLabelsForDeskJet->xsFacilityID = c.FacilityID;
    }
    // Runs on each return and on exceptions. When an exception is thrown, this has finished before
    // the catch block shows its message.
    ~LabelModule() {
        // The global is cleared before the delete, so code that runs meanwhile finds null and not
        // a dying object. The module goes before the query is closed, because its pipeline refers
        // to that query.
        delete std::exchange(dtmInmateIDLabelsForDeskJet, nullptr);
        if (dtmTarvex) dtmTarvex->qryGeneric->close();
        ui::setScreenCursor(Qt::ArrowCursor);
    }
    TdtmInmateIDLabelsForDeskJet *operator->() const { return dtmInmateIDLabelsForDeskJet; }
};

// Opens booking rows on the booking module's scratch query: the columns of one booking of the
// facility, or of every present inmate of it, by name.
void openBookingRows(const QString &columns, const QString &table, const QString &facility, const QString *bookNo) {
    db::DataSet *q = dtmTarvex->qryGeneric;
    q->close();
    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // must come from constants in the code; facility and booking number are bound. A single
    // booking is found whatever its NAMERELEAS value, so a released one can be printed too.
    q->setSql(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table +
              (bookNo ? QStringLiteral(" (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO")
                      : QStringLiteral(" (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND NAMERELEAS = :NAMERELEAS")) +
              QStringLiteral(" ORDER BY LNAME, FNAME"));
    // The parameters set from here on must follow the branch taken above: BOOKNO occurs in the
    // statement only with a bookNo, NAMERELEAS only without one.
    q->setParam(QStringLiteral("FACICODE"), facility.trimmed());
    if (bookNo)
        q->setParam(QStringLiteral("BOOKNO"), *bookNo);
    else
        q->setParam(QStringLiteral("NAMERELEAS"), false);
    q->open();
}

// A null bookNo asks for all present inmates.
void openLabelRows(const QString &table, const QString &facility, const QString *bookNo) {
    openBookingRows(QLatin1String(kLabelColumns), table, facility, bookNo);
}

// The template the officer picks; false when none was chosen.
struct IdTemplate {
    QString title, layout;
    QColor color;
    double top = 0, bottom = 0, left = 0, right = 0;
};
// Reads the template from the row the query stands on after the dialog closes. The dialog works on
// the same query object, so nothing may move it in between. When the answer is false, t is left as
// it was.
bool chooseTemplate(IdTemplate &t) {
    TKvxMSQuery templates(nullptr, dtmTarvex->dbJAIL);
    templates.setObjectName(QStringLiteral("tblCFGInmatesIDTemplates"));
    templates.readOnly = true;
    templates.setSql(QStringLiteral("SELECT TITLE, IDLAYOUT, ColorValue, MarginTop, MarginBottom, MarginLeft, "
                                    "MarginRight, UNIQUEKEY FROM CFGINMATEIDTEMPLATES (READUNCOMMITTED) ORDER BY TITLE"));
    templates.open();
    templates.first();
    ui::LookupDialog dlg(&templates, QStringLiteral("Select an ID template layout"),
                         {{QStringLiteral("TITLE"), QStringLiteral("Title"), 50},
                          {QStringLiteral("IDLAYOUT"), QStringLiteral("Layout"), 12}},
                         false, QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("dlgInmateIDTemplates"));
    ui::setScreenCursor(Qt::ArrowCursor);
    // An accepted dialog over an empty template list has no row to read, so it counts as no
    // choice.
    if (dlg.exec() != QDialog::Accepted || templates.isEmpty()) return false;
    // A margin that is null in the table becomes 0.
    auto number = [&templates](const char *f) {
        const db::Field *x = templates.fieldByName(QLatin1String(f));
        return x->isNull() ? 0.0 : x->value().toDouble();
    };
    t.title = templates.fieldByName(QStringLiteral("TITLE"))->asString().trimmed();
    t.layout = templates.fieldByName(QStringLiteral("IDLAYOUT"))->asString().trimmed();
    t.color = ColorFromColorValue(templates.fieldByName(QStringLiteral("ColorValue"))->value().toLongLong());
    t.top = number("MarginTop");
    t.bottom = number("MarginBottom");
    t.left = number("MarginLeft");
    t.right = number("MarginRight");
    return true;
}

// Prints the cards of the template's layout on that kind of printer; answers whether it printed.
bool printCards(bool cardPrinter, const IdTemplate &t, const TKvxReportLaunchContext &c, const QString &table,
                const QString &bookNo, bool allInmates) {
    // Only the exact text LANDSCAPE selects the horizontal modules; any other layout, an empty one
    // included, prints vertically. Together with the kind of printer this picks one of four
    // modules behind the common TdtmInmateTag base.
    const bool horizontal = t.layout == QLatin1String("LANDSCAPE");
    std::unique_ptr<TdtmInmateTag> module;
    if (horizontal)
        module = cardPrinter ? std::unique_ptr<TdtmInmateTag>(new TdtmInmateTagHorzForIDCardPrinter)
                             : std::unique_ptr<TdtmInmateTag>(new TdtmInmateTagHorzForDeskjet);
    else
        module = cardPrinter ? std::unique_ptr<TdtmInmateTag>(new TdtmInmateTagVertForIDCardPrinter)
                             : std::unique_ptr<TdtmInmateTag>(new TdtmInmateTagVertForDeskjet);
    module->xsTvxUserName = c.UserName;
    module->xsFacilityID = c.FacilityID;
    // PrintTags is given the table and booking number and not open rows, so no query is opened
    // here beforehand.
    return module->PrintTags(table, bookNo, t.title, t.color, t.top, t.bottom, t.left, t.right, allInmates);
}

} // namespace

// Cancelling the second question returns false with labelsToSkip already set, so callers may use
// the two values only when the answer is true.
bool AskLabelCounts(int &labelsToSkip, int &numLabels) {
    ui::setScreenCursor(Qt::ArrowCursor);
    if (!askCount(QStringLiteral("Please enter number of labels to skip before printing starts.(If none is "
                                 "specified, printing will start on first label on page.)"),
                  QStringLiteral("Labels to skip:"), QStringLiteral("0"), 9, labelsToSkip))
        return false;
    // The -1 lifts the upper limit and leaves only the six-digit check: 500 is accepted here,
    // where the skip question would refuse it.
    return askCount(QStringLiteral("Please enter number of labels to be printed."), QStringLiteral("Number Of Labels:"),
                    QStringLiteral("1"), -1, numLabels);
}

// The stock is read first, so a missing configuration ends the print before the user has answered
// anything. c.Key is the key of that stock, which is why the selected booking has to come from the
// main grid.
void PrintMainMenuArmBands(const TKvxReportLaunchContext &c) {
    try {
        TLabelStock stock;
        if (!ReadLabelStock(*dtmTarvex->dbJAIL, c.Key, stock)) {
            ui::MessageBox::information(QLatin1String(kNoStock));
            return;
        }
        LabelModule module(c);
        // All present inmates are opened even if only one will be printed; the selected one is
        // then looked up among these rows.
        openLabelRows(QStringLiteral("TARVEX"), c.FacilityID, nullptr);
        int skip = 0, count = 1;
        if (!AskLabelCounts(skip, count)) {
            ui::MessageBox::information(QLatin1String(kAborted));
            return;
        }
        // True is taken as the first of the two captions, so caption order and variable must
        // change together. The ID card and card count prints put All Inmates first and name their
        // result accordingly.
        const bool selectedOne = MakeADecision(
            QStringLiteral("What do you want to do?"),
            QStringLiteral("Do you want to print labels for all active inmates or a selected one?"),
            QStringLiteral("Selected One"), QStringLiteral("All Inmates"));
        module->SetupFromStock(stock, skip, count);
        db::DataSet *rows = dtmTarvex->qryGeneric;
        report::Pipeline &pp = *module->ppTarvex;
        pp.dataSet = rows;
        QString key1, key2;
        if (selectedOne) {
            // Only a present inmate of the facility gets a label.
            const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
            const QString bookNo =
                list->isActive() && !list->isEmpty() ? CurrentRowText(list, "BOOKNO") : QString();
            // A successful locate also moves the scratch query onto the booking. The confirmation
            // text, the CurrentRecord range and the audit keys all rely on that position.
            if (bookNo.isEmpty() || !rows->locate(QStringLiteral("BOOKNO"), bookNo)) {
                ui::MessageBox::information(QLatin1String(kNoInmates));
                return;
            }
            const QString text = QStringLiteral("An arm band will be printed for Inmate [ ") + bookNo + ':' +
                                 CurrentRowText(rows, "LNAME") + QStringLiteral(", ") + CurrentRowText(rows, "FNAME") +
                                 ' ' + CurrentRowText(rows, "MNAME") + QStringLiteral(" ]") +
                                 QStringLiteral("\r\n Do you want to continue?");
            if (!ui::MessageBox::confirm(text)) return;
            pp.range = report::Pipeline::Range::CurrentRecord;
            // Both keys stay empty when all inmates are printed, since one audit row then stands
            // for many bookings.
            key1 = CurrentRowText(rows, "BOOKNO");
            key2 = CurrentRowText(rows, "KORVID");
        } else {
            if (rows->isEmpty()) {
                ui::MessageBox::information(QLatin1String(kNoInmates));
                return;
            }
            rows->first();
            pp.range = report::Pipeline::Range::AllRecords;
        }
        if (module->PrintReport())
            dtmTarvex->WriteTarvexTransLog(key1, key2, QString(),
                                           QStringLiteral("Jail Reports, Identification, Arm Bands or Labels"),
                                           QStringLiteral("Tarvex"), etPrint);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxMainMenu.actArmBandExecute"));
    }
}

// The counts are asked before the label module is made, so cancelling leaves the scratch query
// untouched. c.Key names the stock, and the booking comes from shownBooking.
void PrintRecordViewArmBand(const TKvxReportLaunchContext &c) {
    try {
        TLabelStock stock;
        if (!ReadLabelStock(*dtmTarvex->dbJAIL, c.Key, stock)) {
            ui::MessageBox::information(QLatin1String(kNoStock));
            return;
        }
        int skip = 0, count = 1;
        if (!AskLabelCounts(skip, count)) {
            ui::MessageBox::information(QLatin1String(kAborted));
            return;
        }
        LabelModule module(c);
        module->SetupFromStock(stock, skip, count);
        const ShownBooking b = shownBooking();
        // The table can be the history one, so a released inmate's booking is found as well.
        openLabelRows(b.table, c.FacilityID, &b.bookNo);
        if (dtmTarvex->qryGeneric->isEmpty()) {
            ui::MessageBox::information(QLatin1String(kNoInmates));
            return;
        }
        module->ppTarvex->dataSet = dtmTarvex->qryGeneric;
        // The query was opened for the shown booking alone, so the full range prints nobody else.
        module->ppTarvex->range = report::Pipeline::Range::AllRecords;
        if (module->PrintReport())
            dtmTarvex->WriteTarvexTransLog(b.bookNo, b.korvid, QString(),
                                           QStringLiteral("Inmate Reports, Identifications, Inmate Tag Arm"),
                                           QStringLiteral("TARVEX"), etPrint);
    } catch (const std::exception &e) {
        // The error is logged before the message box, so it is on record while the box still waits
        // for the user.
        LogError(QStringLiteral("N/A"),
                 messageOf(e) + QStringLiteral(" / Procedure : TfrmTvxInmRecView.InmateTagArm1Click"));
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TfrmTvxInmRecView.InmateTagArm1Click"));
    }
}

// Here c.Key is a booking number, and it is used only when the user chooses a single inmate.
void PrintMainMenuIDCards(bool cardPrinter, const TKvxReportLaunchContext &c) {
    try {
        IdTemplate t;
        if (!chooseTemplate(t)) return;
        // This must stay the same test as in printCards, or the question and the audit text would
        // name a different direction from the one printed.
        const bool horizontal = t.layout == QLatin1String("LANDSCAPE");
        const bool all = MakeADecision(
            QStringLiteral("What do you want to do?"),
            horizontal ? QStringLiteral("Do you want to print Horizontal ID Tags for all active inmates or a selected one?")
                       : QStringLiteral("Do you want to print Vertical ID Tags for all active inmates or a selected one?"),
            QStringLiteral("All Inmates"), QStringLiteral("Selected One"));
        // For all inmates the number is left empty and the flag passed to printCards carries the
        // choice.
        const QString bookNo = all ? QString() : c.Key.trimmed();
        if (printCards(cardPrinter, t, c, QStringLiteral("TARVEX"), bookNo, all))
            dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(),
                                           horizontal ? QStringLiteral("Jail Reports, Identification, ID Tags, Horizontal")
                                                      : QStringLiteral("Jail Reports, Identification, ID Tags, Vertical"),
                                           QStringLiteral("TARVEX"), etPrint);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + (cardPrinter ? QStringLiteral(" / procedure: TfrmTvxMainMenu.ForIDCardClick")
                                                            : QStringLiteral(" / procedure: TfrmTvxMainMenu.actHorzIDTagsExecute")));
    }
}

void PrintRecordViewIDCard(bool cardPrinter, const TKvxReportLaunchContext &c) {
    try {
        IdTemplate t;
        if (!chooseTemplate(t)) return;
        // Read after the template dialog, so the number is the one current when printing starts.
        // The booking may be a released one, in which case b.table is the history table.
        const ShownBooking b = shownBooking();
        printCards(cardPrinter, t, c, b.table, b.bookNo, false);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + (cardPrinter ? QStringLiteral(" / Procedure : TfrmTvxInmRecView.ForIDCardPrinter2Click")
                                                            : QStringLiteral(" / Procedure : TfrmTvxInmRecView.ForDeskjetLaserPrinter2Click")));
    }
}

namespace {

// The column list belongs to the card module, so a change made there reaches both card count
// prints.
void openCardRows(const QString &table, const QString &facility, const QString *bookNo) {
    openBookingRows(QLatin1String(TdmCardCount::Columns()), table, facility, bookNo);
}

// Prints the rows open on the scratch query, after the audit row.
void printCardRows(const TKvxReportLaunchContext &c, const QString &key1, const QString &key2, const QString &note) {
    // A local object, destroyed on return and so before the callers close the query its pipeline
    // is bound to.
    TdmCardCount module;
    module.xsTvxUserName = c.UserName;
    module.xsFacilityID = c.FacilityID;
    module.ppTarvex->dataSet = dtmTarvex->qryGeneric;
    // If writing the audit row throws, the cards are not printed.
    dtmTarvex->WriteTarvexTransLog(key1, key2, QString(), note, QStringLiteral("TARVEX"), etPrint);
    module.PrintCards();
}

} // namespace

void PrintMainMenuCardCount(const TKvxReportLaunchContext &c) {
    // Declared outside the try block, so it runs after the catch handler. The handler therefore
    // has to restore the cursor itself before it shows its message.
    struct Close {
        ~Close() {
            if (dtmTarvex) dtmTarvex->qryGeneric->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } close;
    try {
        const bool all = MakeADecision(QStringLiteral("What you want to do?"),
                                       QStringLiteral("Do you want to print Card Count for All Active Inmates or Selected One?"),
                                       QStringLiteral("All Inmates"), QStringLiteral("Selected One"));
        ui::setScreenCursor(Qt::WaitCursor);
        const QString bookNo = c.Key.trimmed();
        openCardRows(QStringLiteral("TARVEX"), c.FacilityID, all ? nullptr : &bookNo);
        // Also reached when c.Key matches no booking of the facility.
        if (dtmTarvex->qryGeneric->isEmpty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QLatin1String(kNoInmates));
            return;
        }
        printCardRows(c, QString(), QString(), QStringLiteral("Jail Reports, Identification, Card Count"));
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxMainMenu.actCardCountExecute"));
    }
}

// Follows the main menu print without its question: the shown booking is the only one, so its
// number and korvid go into the audit row.
void PrintRecordViewCardCount(const TKvxReportLaunchContext &c) {
    struct Close {
        ~Close() {
            if (dtmTarvex) dtmTarvex->qryGeneric->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } close;
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        const ShownBooking b = shownBooking();
        openCardRows(b.table, c.FacilityID, &b.bookNo);
        // An empty result ends without a message; the Close object still restores the cursor.
        if (dtmTarvex->qryGeneric->isEmpty()) return;
        printCardRows(c, b.bookNo, b.korvid, QStringLiteral("Inmate Reports, Identifications, Card Count"));
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.CardCount1Click"));
    }
}
