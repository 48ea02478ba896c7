// The released tab's archive commands and the expungement of a released booking's person.
// Archiving only sets TVXHISTO.ARCHIVED, so that the released tab hides the booking; it deletes
// nothing and un-archiving brings the booking back.
#include "booking/dtmTarvex.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmDateRangeEntry.h"
#include "InmateListQuery.h"
#include "frmTvxMainMenu.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QMenu>

namespace {

// Gives an empty text for a null, closed or empty dataset, so the log calls below can use it
// without checking for a current row first.
QString archiveRowText(const db::DataSet *d, const char *field) {
    return d && d->isActive() && !d->isEmpty() ? CurrentRowText(d, field) : QString();
}

// One date-range command: the prompt's caption, the date column, what it sets and the texts.
struct RangeCommand {
    const char *caption;
    const char *column; // BOOKDATE or RELDATE
    // Decides both the value written to ARCHIVED and which rows rangeCondition picks.
    bool archive;
    const char *none; // followed by the two dates
    // The action text for the transaction log, written whether or not any row was changed.
    const char *note;
};

// The position in this table is the command number that buildArchiveMenus passes to
// archiveDateRange, whose handlers array follows the same order. Adding or moving an entry means
// changing all three together.
const RangeCommand kRangeCommands[] = {
    {"Archive by Book Date Range", "BOOKDATE", true,
     "There are no inmates to be archived that were booked betweeen ", "Archive By Book Date"},
    {"Archive by Release Date Range", "RELDATE", true,
     "There are no inmates to be archived that were released betweeen ", "Archive By Release Date"},
    {"Un-Archive by Book Date Range", "BOOKDATE", false,
     "There are no inmates to be unarchived that were booked betweeen ", "Un-Archive By Book Date"},
    {"Un-Archive by Release Date Range", "RELDATE", false,
     "There are no inmates to be unarchived that were released betweeen ", "Un-Archive By Release Date"},
};

// The rows a command changes: the facility's released bookings of the range that are not yet in
// the state it sets (a NULL ARCHIVED counts as not archived and is left by un-archiving).
QString rangeCondition(const RangeCommand &c) {
    const QString col = QLatin1String(c.column);
    // For the first command this gives (dbo.JustTheDate(BOOKDATE) BETWEEN :BOOKDATE AND
    // :BOOKDATE2) AND FACICODE = :FACICODE, followed by the ARCHIVED test. Both end dates are
    // included. The column name has to be part of the text, since a name cannot be bound, and it
    // doubles as the parameter name that archiveDateRange must bind.
    return QStringLiteral("(dbo.JustTheDate(") + col + QStringLiteral(") BETWEEN  :") + col + QStringLiteral(" AND :") +
           col + QStringLiteral("2) AND FACICODE = :FACICODE AND ") +
           (c.archive ? QStringLiteral("(ARCHIVED <> 1 OR ARCHIVED IS NULL)") : QStringLiteral("ARCHIVED <> 0 "));
}

} // namespace

// Creates the two submenus, their commands and the expunge action, all owned by the window, and
// connects them. Until this has run, updateArchiveActions has nothing to switch.
void TfrmTvxMainMenu::buildArchiveMenus() {
    miArchiveMenu = new QMenu(QStringLiteral("Archive"), this);
    miArchiveMenu->setObjectName(QStringLiteral("mhArchive"));
    miUnArchiveMenu = new QMenu(QStringLiteral("Un-Archive"), this);
    miUnArchiveMenu->setObjectName(QStringLiteral("mhUnArchive"));
    // The menu's own action is the entry that opens it, so enabling or disabling this one action
    // governs the whole submenu, and the commands inside need no switching of their own.
    miArchiveInmates = miArchiveMenu->menuAction();
    miArchiveInmates->setObjectName(QStringLiteral("miArchiveInmates"));
    miUnArchiveInmates = miUnArchiveMenu->menuAction();
    miUnArchiveInmates->setObjectName(QStringLiteral("miUnArchiveInmates"));
    // The window is made the parent because QMenu::addAction does not take ownership of an action
    // handed to it.
    auto item = [this](QMenu *menu, const char *name, const char *caption) {
        auto *a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    acAddCurrentSelection = item(miArchiveMenu, "acAddCurrentSelection", "Current Selection");
    acDateRangeByBookDate = item(miArchiveMenu, "acDateRangeByBookDate", "Date Range By Book Date");
    acDateRangeByReleaseDate = item(miArchiveMenu, "acDateRangeByReleaseDate", "Date Range By Release Date");
    acUnArchiveCurrentSelection = item(miUnArchiveMenu, "acUnArchiveCurrentSelection", "Current Selection");
    acUnArchiveDateRangeByBookDate =
        item(miUnArchiveMenu, "acUnArchiveDateRangeByBookDate", "Data Range By Book Date");
    acUnArchiveDateRangeByReleaseDate =
        item(miUnArchiveMenu, "acUnArchiveDateRangeByReleaseDate", "Date Range By Release Date");
    actExpungement = new QAction(QStringLiteral("Expunge Person"), this);
    actExpungement->setObjectName(QStringLiteral("actExpungement"));
    // Disabled until the released tab shows for a user with the right.
    miArchiveInmates->setEnabled(false);
    miUnArchiveInmates->setEnabled(false);
    actExpungement->setEnabled(false);

    connect(acAddCurrentSelection, &QAction::triggered, this, [this] { archiveCurrentSelection(true); });
    connect(acUnArchiveCurrentSelection, &QAction::triggered, this, [this] { archiveCurrentSelection(false); });
    // The numbers 0 to 3 are positions in kRangeCommands: 0 and 1 archive, 2 and 3 un-archive,
    // each pair by book date and then by release date.
    connect(acDateRangeByBookDate, &QAction::triggered, this, [this] { archiveDateRange(0); });
    connect(acDateRangeByReleaseDate, &QAction::triggered, this, [this] { archiveDateRange(1); });
    connect(acUnArchiveDateRangeByBookDate, &QAction::triggered, this, [this] { archiveDateRange(2); });
    connect(acUnArchiveDateRangeByReleaseDate, &QAction::triggered, this, [this] { archiveDateRange(3); });
    connect(actExpungement, &QAction::triggered, this, &TfrmTvxMainMenu::actExpungementExecute);
}

void TfrmTvxMainMenu::updateArchiveActions() {
    // actExpungement stands for the whole set made by buildArchiveMenus; while it is null the call
    // does nothing.
    if (!actExpungement) return;
    // The tab and the station lock apply to all three entries. When either rules them out, no
    // access right can enable them.
    const bool released = pgctrlInmates->currentIndex() == itReleased && !xbStationLock;
    // Only the level "FA" enables archiving, after trimming and ignoring case. Expungement has its
    // own right, so a user may have one without the other.
    const bool archive =
        released && dtmTarvex->xTvxsArchiveInmatesAccess.trimmed().toUpper() == QLatin1String("FA");
    miArchiveInmates->setEnabled(archive);
    miUnArchiveInmates->setEnabled(archive);
    actExpungement->setEnabled(released &&
                               dtmTarvex->xsExpungementAccess.trimmed().toUpper() == QLatin1String("FA"));
}

// Serves both directions. It compares the grid row's flag with the wanted state, asks, writes the
// flag to the booking in TVXHISTO, reads the list again and logs the answer, also when the user
// said no.
void TfrmTvxMainMenu::archiveCurrentSelection(bool archive) {
    const char *handler = archive ? "acAddCurrentSelectionExecute" : "acUnArchiveCurrentSelectionExecute";
    try {
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        if (!list->isActive() || list->isEmpty()) return;
        const QString name = archiveRowText(list, "FNAME") + QLatin1Char(' ') + archiveRowText(list, "LNAME");
        const db::Field *flag = list->findField(QStringLiteral("ARCHIVED"));
        // A missing column or a NULL flag counts as not archived. Un-archiving such a booking
        // therefore stops at the "already unarchived" warning, in line with rangeCondition, which
        // passes over NULL when un-archiving.
        const bool archived = flag && !flag->isNull() && flag->asBoolean();
        if (archived == archive) {
            ui::MessageBox::warning(name + (archive ? QStringLiteral(" is already archived.")
                                                    : QStringLiteral(" is already unarchived.")));
            return;
        }
        const bool confirmed =
            ui::MessageBox::ask(ui::BoxIcon::Warning,
                                name + (archive ? QStringLiteral(" will be archived.  Are you sure? ")
                                                : QStringLiteral(" will be unarchived.  Are you sure? ")),
                                {ui::Yes, ui::No}) == ui::Yes;
        if (confirmed) {
            // The booking's own row, under its record lock.
            TKvxMSQuery row(nullptr, dtmTarvex->dbJAIL);
            row.setSql(QStringLiteral("SELECT * FROM TVXHISTO WHERE UNIQUEKEY = :UNIQUEKEY"));
            // The grid row supplies only the key; the flag is changed on a fresh read of the
            // booking and not through the list dataset.
            row.setParam(QStringLiteral("UNIQUEKEY"), archiveRowText(list, "UNIQUEKEY"));
            row.open();
            if (!row.isEmpty()) {
                row.edit();
                row.fieldByName(QStringLiteral("ARCHIVED"))->setValue(archive);
                row.post();
            }
            row.close();
        }
        db::DataSet *inUse = dtmTarvex->xsJailTableInUse ? dtmTarvex->xsJailTableInUse : list;
        // Read before MainMenuFilter, because the list may stand on another row once it is
        // filtered again, for example when the booking just archived is now hidden. The dataset in
        // xsJailTableInUse goes before the list when it is set.
        const QString bookNo = archiveRowText(inUse, "BOOKNO"), korvid = archiveRowText(inUse, "KORVID");
        MainMenuFilter();
        const QString action = archive ? QStringLiteral("Archive - Current Selection")
                                       : QStringLiteral("UnArchive - Current Selection");
        dtmTarvex->WriteTarvexTransLog(bookNo, korvid, QString(),
                                       confirmed ? action : NotDoneText(action, TransAttempt::Declined),
                                       QStringLiteral("TARVEX"), etView);
    } catch (const std::exception &e) {
        warn(e, handler);
    }
}

// Runs one entry of kRangeCommands: it asks for the dates, counts the matching bookings, updates
// them if there are any, reports and logs. `command` is used unchecked as an index into two
// arrays, so it must be 0 to 3.
void TfrmTvxMainMenu::archiveDateRange(int command) {
    static const char *const handlers[] = {"acDateRangeByBookDateExecute", "acDateRangeByReleaseDateExecute",
                                           "acUnArchiveDateRangeByBookDateExecute",
                                           "acUnArchiveDateRangeByReleaseDateExecute"};
    const RangeCommand &c = kRangeCommands[command];
    QDate start, end;
    // A cancelled prompt returns before the try block, so nothing is logged and the list is not
    // read again.
    if (EnterDateRange(QLatin1String(c.caption), QString(), start, end) != 1) return;
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        const QString col = QLatin1String(c.column);
        // The prompt's dates as dates: compared with the date part of the column on either backend.
        const db::Params params{{col, QDateTime(start, QTime(0, 0))},
                                {col + QLatin1Char('2'), QDateTime(end, QTime(0, 0))},
                                {QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID.trimmed()}};
        const QString where = rangeCondition(c);
        // The count has to come before the update. Once ARCHIVED is set, the changed rows no
        // longer meet the condition and would count as 0. A query without a result also gives 0
        // and leads to the "no inmates" message.
        const int count =
            dtmTarvex
                ->ScratchFirstRow(QStringLiteral("Select count(*) as InmatesArchived from TVXHISTO WHERE ") + where,
                                  params, "InmatesArchived")
                .value_or(0)
                .toInt();
        const QString dateFormat = db::displayFormats().shortDateFormat;
        if (count > 0) {
            dtmTarvex->dbJAIL->execute(QStringLiteral("UPDATE TVXHISTO  SET ARCHIVED = ") +
                                           (c.archive ? QStringLiteral("1") : QStringLiteral("0")) +
                                           QStringLiteral(" WHERE ") + where,
                                       params);
            // The wait cursor is taken back before the message opens, since the box waits for the
            // user.
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QString::number(count) + (c.archive ? QStringLiteral(" inmates were archived ")
                                                                            : QStringLiteral(" inmates were unarchived ")));
        } else {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QLatin1String(c.none) +
                                        db::formatDateTime(dateFormat, QDateTime(start, QTime(0, 0))) +
                                        QStringLiteral(" - ") +
                                        db::formatDateTime(dateFormat, QDateTime(end, QTime(0, 0))));
        }
        db::DataSet *inUse = dtmTarvex->xsJailTableInUse ? dtmTarvex->xsJailTableInUse : dtmTarvex->qryTarvex_MainGrid;
        // One entry is written for each run that gets this far, also when nothing matched. The
        // booking and person numbers are those of the current row, not of the bookings in the
        // range, and are empty when there is no row.
        dtmTarvex->WriteTarvexTransLog(archiveRowText(inUse, "BOOKNO"), archiveRowText(inUse, "KORVID"), QString(),
                                       QLatin1String(c.note), QStringLiteral("TARVEX"), etView);
    } catch (const std::exception &e) {
        warn(e, handlers[command]);
    }
    // Outside the try block, so that the cursor is restored and the list read again after a
    // failure too.
    ui::setScreenCursor(Qt::ArrowCursor);
    MainMenuFilter();
}

// Asks for confirmation with the booking's details, hands the person to ExpungmentOfInmate and
// logs what came of it. It relies on the list standing on the booking to be expunged.
void TfrmTvxMainMenu::actExpungementExecute() {
    try {
        // updateArchiveActions already disables the action on other tabs; this check also holds if
        // the handler is reached while its state is out of date.
        if (pgctrlInmates->currentIndex() != itReleased) {
            ui::MessageBox::information(QStringLiteral("Expugment Can Only Be Done On Release Inmate Records !"));
            return;
        }
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        if (!list->isActive() || list->isEmpty()) return;
        TdtmTarvex *t = dtmTarvex;
        // These are members of the shared data module, and this method does not put the old values
        // back, even when the user declines.
        t->xsTvxNO = archiveRowText(list, "BOOKNO");
        t->xsTvxMNINO = archiveRowText(list, "KORVID");
        const QString text =
            QStringLiteral("You have selected to expunge inmate [ ") + archiveRowText(list, "LNAME") + QStringLiteral(", ") +
            archiveRowText(list, "FNAME") + QLatin1Char(' ') + archiveRowText(list, "MNAME") + QStringLiteral(" ].") +
            QStringLiteral("\r\nExpunging an inmates record will remove any trace of that person on Booking #") +
            t->xsTvxNO + QStringLiteral("\r\nand should only be completed upon court order.") +
            QStringLiteral("\r\nAll Personal Information of this inmate will be replaced with the one that you "
                           "will select from MNI.") +
            QStringLiteral("\r\n\r\nPlease select a person from the MNI who\u2019s Last Name is \u201CExpunged\u201D "
                           "or a variation thereof.") +
            // Said before the look-up: a person without a date of birth is refused after it.
            QStringLiteral("\r\nThat person must have a Date of Birth; enter it when you add the person.") +
            QStringLiteral("\r\n\r\nNOTE : Do not continue if you are not completely sure what the implications "
                           "of this action will be!");
        const QString action = QStringLiteral("Expunge Inmate Record");
        // Copies taken before the work starts, so the log entry names this booking and person even
        // if the members change meanwhile.
        const QString bookNo = t->xsTvxNO, personNo = t->xsTvxMNINO;
        auto log = [&](const QString &note) {
            t->WriteTarvexTransLog(bookNo, personNo, QString(), note, QStringLiteral("TARVEX"), etAdd);
        };
        // Declining here ends the command without a log entry, unlike declining in
        // archiveCurrentSelection.
        if (!ui::MessageBox::confirm(text)) return;
        ui::setScreenCursor(Qt::WaitCursor);
        // Separates three results: success logs the plain action, failure with a value logs the
        // action with that reason, and failure without a value logs nothing here.
        std::optional<TransAttempt> notDone;
        if (t->ExpungmentOfInmate(personNo, &notDone))
            log(action);
        else if (notDone)
            log(NotDoneText(action, *notDone));
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        warn(e, "Expugment1Click");
    }
}
