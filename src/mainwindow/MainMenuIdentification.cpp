// The Identification menu: count cards, ID cards in a chosen template and arm bands or labels on a configured
// label stock, for the present inmates of the facility or the selected one. The printouts belong
// to the reports; start-up registers them by the handlers' names, and an entry without one is
// greyed.
#include "InmateListQuery.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "frmTvxMainMenu.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QMenu>
#include <QTabWidget>

namespace {

// Gives the book number of the list's current row, or an empty string when the list is closed or
// has no rows. The isActive test comes first, so a closed list is not asked whether it is empty.
// The card count and both ID card launches pass the result on as it is, so an empty string reaches
// them when nothing is selected.
QString selectedBookNo() {
    const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    return list->isActive() && !list->isEmpty() ? CurrentRowText(list, "BOOKNO") : QString();
}

} // namespace

// Makes the actions as children of the window and hangs them under IDs1. The arm band submenu gets
// no entries here. This has to run before updateIdentificationActions can do anything.
void TfrmTvxMainMenu::buildIdentificationMenu() {
    actCardCount = new QAction(QStringLiteral("Card Count"), this);
    actCardCount->setObjectName(QStringLiteral("actCardCount"));
    IDs1->addAction(actCardCount);
    connect(actCardCount, &QAction::triggered, this, &TfrmTvxMainMenu::actCardCountExecute);
    miIDCards = IDs1->addMenu(QStringLiteral("ID Cards"));
    miIDCards->setObjectName(QStringLiteral("miIDCards"));
    actPrintIDCardsWithCardPrinter = new QAction(QStringLiteral("For Card Printer"), this);
    actPrintIDCardsWithCardPrinter->setObjectName(QStringLiteral("actPrintIDCardsWithCardPrinter"));
    actHorzIDTags = new QAction(QStringLiteral("For Deskjet/Laser Printer"), this);
    actHorzIDTags->setObjectName(QStringLiteral("actHorzIDTags"));
    miIDCards->addAction(actPrintIDCardsWithCardPrinter);
    miIDCards->addAction(actHorzIDTags);
    miIDTagsArmBand = IDs1->addMenu(QStringLiteral("Arm Bands or Labels"));
    miIDTagsArmBand->setObjectName(QStringLiteral("miIDTagsArmBand"));
    connect(actPrintIDCardsWithCardPrinter, &QAction::triggered, this,
            &TfrmTvxMainMenu::actPrintIDCardsWithCardPrinterExecute);
    connect(actHorzIDTags, &QAction::triggered, this, &TfrmTvxMainMenu::actHorzIDTagsExecute);
}

void TfrmTvxMainMenu::updateIdentificationActions() {
    // A null actHorzIDTags stands for a menu that is not built yet. The other pointers used below
    // are not tested, so they must be made in the same build step as this one.
    if (!actHorzIDTags) return;
    // Nothing of it is for released inmates.
    const bool current = pgctrlInmates->currentIndex() != itReleased;
    // The string is the key of the registration, and actCardCountExecute launches by the same key.
    // A spelling changed in one place only would make the greying answer for a different report
    // than the one that is launched.
    actCardCount->setEnabled(current && KvxReportLaunchRegistered(QStringLiteral("actCardCountExecute")));
    actPrintIDCardsWithCardPrinter->setEnabled(
        current && KvxReportLaunchRegistered(QStringLiteral("actPrintIDCardsWithCardPrinterExecute")));
    actHorzIDTags->setEnabled(current && KvxReportLaunchRegistered(QStringLiteral("actHorzIDTagsExecute")));
    // The submenu depends on the tab alone; no registration is asked for here.
    miIDTagsArmBand->setEnabled(current);
}

// Hands the report the user, the facility, a zero index and the selected book number. Exceptions
// derived from std::exception end in warn instead of leaving a Qt slot, and the arrow cursor is
// set after success and failure alike.
void TfrmTvxMainMenu::actCardCountExecute() {
    try {
        RunKvxReportLaunch(QStringLiteral("actCardCountExecute"),
                           {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, selectedBookNo()});
    } catch (const std::exception &e) {
        warn(e, "actCardCountExecute");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfrmTvxMainMenu::actPrintIDCardsWithCardPrinterExecute() {
    try {
        RunKvxReportLaunch(QStringLiteral("actPrintIDCardsWithCardPrinterExecute"),
                           {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, selectedBookNo()});
    } catch (const std::exception &e) {
        warn(e, "ForIDCardClick");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfrmTvxMainMenu::actHorzIDTagsExecute() {
    try {
        RunKvxReportLaunch(QStringLiteral("actHorzIDTagsExecute"),
                           {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, selectedBookNo()});
    } catch (const std::exception &e) {
        warn(e, "actHorzIDTagsExecute");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}

// Prints on the stock at position index of FDynamicMenus. With three stocks, 0 to 2 are accepted,
// while -1 and 3 return without a message.
void TfrmTvxMainMenu::actArmBandExecute(int index) {
    try {
        if (index < 0 || index >= FDynamicMenus.size()) return;
        // The tab rule that greys the submenu is checked again at the moment of the click, so it
        // holds even if the menu's state has not been refreshed.
        if (pgctrlInmates->currentIndex() == itReleased) {
            ui::MessageBox::information(QStringLiteral("Arm bands or labels cannot be printed for released inmates."));
            return;
        }
        const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        // Unlike the card reports, which are launched with an empty book number, this one stops
        // when there is no row to print.
        if (!list->isActive() || list->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records to print."));
            return;
        }
        // The stock's key; the launch prints for the selected row of the list.
        RunKvxReportLaunch(QStringLiteral("actArmBandExecute"),
                           {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, index, FDynamicMenus[index]});
    } catch (const std::exception &e) {
        warn(e, "actArmBandExecute");
    }
    ui::setScreenCursor(Qt::ArrowCursor);
}
