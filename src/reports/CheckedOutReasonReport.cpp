/*
 * Asks for check-out reasons and a date range, then previews a report of the inmates checked out
 * for those reasons. The constructor fills the checklist from the database. PrintClick turns the
 * ticks into a query condition, binds the facility and dates, opens the query and wraps it in a
 * pipeline. buildLayout then creates the report on that pipeline, and the report module previews
 * it while the query is still open. SetupCheckedOutReport is the entry point, which checks its
 * arguments and runs the dialog modally.
 */
#include "CheckedOutReasonReport.h"
#include "KvxReportModule.h"
#include "booking/BookingInterfaces.h"
#include "foundation/config/dtmMastCfg.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// The display text of a reason: the system codes by their fixed names.
const char *const kReasonText =
    "CASE R.CheckInOutReasonCode WHEN -1 THEN 'Booked' WHEN -2 THEN 'Released' WHEN -3 THEN 'In For Weekend' "
    "WHEN -4 THEN 'Out For Weekend' ELSE R.CheckInOutReasonString END";

// Both queries use the same CASE text, so the headings in the report read like the entries in the
// checklist. The &Where macro takes the reason condition that PrintClick sets, and the inner join
// to the reasons table leaves out check-outs whose code has no row there. The sort starts with the
// reason text because the report's outer group breaks on it.
QString inmatesSql() {
    return QStringLiteral(
               "SELECT T.lname, T.fname, T.mname, T.title, T.dob, T.sex, T.bookno, co.CheckOutTime, "
               "co.CheckInTime, %1 AS CheckInOutReasonStringTranslation "
               "FROM TARVEX T (READUNCOMMITTED) INNER JOIN CheckOutIn co ON co.BookNo = T.BookNo "
               "INNER JOIN CfgCheckInOutReasons R ON R.CheckInOutReasonCode = co.CheckOutReasonCode "
               "WHERE T.Facicode = :Facicode AND co.CheckOutTime BETWEEN :RangeStart AND :RangeEnd &Where "
               "ORDER BY CheckInOutReasonStringTranslation, T.lname, co.CheckOutTime DESC")
        .arg(QLatin1String(kReasonText));
}

// Blank dates are not allowed, and the picker starts at today, so PrintClick reads both dates
// without testing for an empty one.
ui::DateTimeEdit *datePicker(QWidget *owner, const char *name) {
    auto *d = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, owner);
    d->setObjectName(QLatin1String(name));
    d->setSiteFormat(QStringLiteral("ddddd"));
    d->setAllowNull(false);
    d->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    return d;
}

} // namespace

// Builds the controls, prepares the two datasets and loads the checklist. Master is used here
// without a test, so it must not be null; the agency provider and the user information are tested
// before each use in PrintClick and buildLayout.
TfrmCheckedOutReport::TfrmCheckedOutReport(IReportMaster *Master, IUserInformation *UserInfo,
                                           IPrimaryAgencyInfoProvider *AgencyProvider, QWidget *owner)
    : QDialog(owner), PrimaryAgencyProvider(AgencyProvider), ReportMaster(Master), FUserInfo(UserInfo),
      FFrame(std::make_unique<TKvxReportModule>()) {
    setObjectName(QStringLiteral("frmCheckedOutReport"));
    setWindowTitle(QStringLiteral("Checked Out Report Options"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("Checked Out Reasons"), this));
    clbCheckedOutReasons = new QListWidget(this);
    clbCheckedOutReasons->setObjectName(QStringLiteral("clbCheckedOutReasons"));
    main->addWidget(clbCheckedOutReasons);
    auto *dates = new QHBoxLayout;
    dtpStartingDate = datePicker(this, "dtpStartingDate");
    dtpEndingDate = datePicker(this, "dtpEndingDate");
    dates->addWidget(new QLabel(QStringLiteral("Starting Date"), this));
    dates->addWidget(dtpStartingDate);
    dates->addWidget(new QLabel(QStringLiteral("Ending Date"), this));
    dates->addWidget(dtpEndingDate);
    main->addLayout(dates);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Qt makes push buttons in a dialog auto-default, which lets Enter press one of them; this
        // turns that off.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnSelectAll = button("btnSelectAll", QStringLiteral("Select All"));
    btnClearAll = button("btnClearAll", QStringLiteral("Clear All"));
    buttons->addStretch();
    btnPrint = button("btnPrint", QStringLiteral("&Print"));
    btnClose = button("btnClose", QStringLiteral("Close"));
    main->addLayout(buttons);
    connect(btnSelectAll, &QPushButton::clicked, this, &TfrmCheckedOutReport::SelectAllClick);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmCheckedOutReport::ClearAllClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmCheckedOutReport::PrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 380);

    // Both datasets run on the report master's connection and have this dialog as their owner.
    db::Connection *c = ReportMaster->GetDatabaseConnection();
    qryCheckedOutReasons = new db::DataSet(c, this);
    qryCheckedOutReasons->setObjectName(QStringLiteral("qryCheckedOutReasons"));
    qryCheckedOutReasons->setSql(
        QStringLiteral("SELECT R.CheckInOutReasonCode, %1 AS CheckInOutReasonStringTranslation "
                       "FROM CfgCheckInOutReasons R WHERE R.ReasonIsForCheckIn = 0 "
                       "ORDER BY CheckInOutReasonStringTranslation")
            .arg(QLatin1String(kReasonText)));
    qryCheckedOutInmates = new db::DataSet(c, this);
    qryCheckedOutInmates->setObjectName(QStringLiteral("qryCheckedOutInmates"));
    qryCheckedOutInmates->setSql(inmatesSql());

    // The reasons are read once, while the dialog is built, and the query is closed again. A
    // reason added later shows up when the dialog is next opened.
    qryCheckedOutReasons->open();
    for (qryCheckedOutReasons->first(); !qryCheckedOutReasons->eof(); qryCheckedOutReasons->next()) {
        auto *item = new QListWidgetItem(
            qryCheckedOutReasons->value(QStringLiteral("CheckInOutReasonStringTranslation"))
                .toString()
                .trimmed(),
            clbCheckedOutReasons);
        // The code travels with the item, so PrintClick can filter by number while the user sees
        // the text.
        item->setData(Qt::UserRole,
                      qryCheckedOutReasons->value(QStringLiteral("CheckInOutReasonCode")).toInt());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is also what makes the check box appear, as Qt draws none for an item
        // without one.
        item->setCheckState(Qt::Unchecked);
    }
    qryCheckedOutReasons->close();
}

// Defined here, where the headers of the held types are included, because a unique_ptr needs the
// complete type to delete its object.
TfrmCheckedOutReport::~TfrmCheckedOutReport() = default;

void TfrmCheckedOutReport::SelectAllClick() {
    for (int i = 0; i < clbCheckedOutReasons->count(); ++i)
        clbCheckedOutReasons->item(i)->setCheckState(Qt::Checked);
}

void TfrmCheckedOutReport::ClearAllClick() {
    for (int i = 0; i < clbCheckedOutReasons->count(); ++i)
        clbCheckedOutReasons->item(i)->setCheckState(Qt::Unchecked);
}

// Collects the ticked reasons, prepares the query, and previews the report or tells that nothing
// matched. The steps depend on each other: the SQL must be in place before its parameters are
// bound, and the query must be open before the layout reads from it.
void TfrmCheckedOutReport::PrintClick() {
    QList<int> codes;
    QStringList texts;
    for (int i = 0; i < clbCheckedOutReasons->count(); ++i)
        if (const QListWidgetItem *item = clbCheckedOutReasons->item(i); item->checkState() == Qt::Checked) {
            // Codes and texts are gathered side by side: the codes go into the query, the texts
            // into a label of the report.
            codes << item->data(Qt::UserRole).toInt();
            texts << item->text();
        }
    if (codes.isEmpty()) {
        ui::MessageBox::error(
            QStringLiteral("You must select at least one Checked Out Reason for the report."));
        return;
    }
    db::DataSet &q = *qryCheckedOutInmates;
    // Closed before its macro, text and parameters are changed.
    q.close();
    // Every reason ticked: no condition; otherwise the ticked codes, each a bound value.
    QStringList names;
    // With five reasons listed and two ticked, names becomes ":Reason0" and ":Reason1"; with all
    // five ticked it stays empty and no reason condition is added.
    if (codes.size() < clbCheckedOutReasons->count())
        for (int i = 0; i < codes.size(); ++i)
            names << QStringLiteral(":Reason%1").arg(i);
    // The macro is empty for no names, an equality for one and a list for more. Two ticks give "
    // and co.CheckOutReasonCode in (:Reason0,:Reason1)". The leading " and " is needed because the
    // macro follows the date condition directly.
    q.setMacro(QStringLiteral("Where"),
               names.isEmpty() ? QString()
               : names.size() == 1
                   ? QStringLiteral(" and co.CheckOutReasonCode = ") + names.first()
                   : QStringLiteral(" and co.CheckOutReasonCode in (") + names.join(',') + ')');
    q.setSql(inmatesSql()); // the parameters of this print's condition only
    // The index ties each name to its code: Reason0 gets codes[0], Reason1 gets codes[1]. With
    // every reason ticked the loop does nothing, as there are no such parameters.
    for (int i = 0; i < names.size(); ++i)
        q.setParam(QStringLiteral("Reason%1").arg(i), codes[i]);
    TFacilityInformation facility;
    // The facility supplies the filter value here and the name printed in the title further down.
    ReportMaster->GetFacility(facility);
    q.setParam(QStringLiteral("Facicode"), facility.FacilityId);
    FStartDate = dtpStartingDate->date();
    FEndDate = dtpEndingDate->date();
    // Dates entered the wrong way round are put in order: 10 May to 3 May is reported as 3 May to
    // 10 May. The members are swapped and the pickers keep what was entered; buildLayout prints
    // the members, so the heading agrees with the query.
    if (FEndDate < FStartDate) std::swap(FStartDate, FEndDate);
    // The range ends at 00:00 of the ending date.
    q.setParam(QStringLiteral("RangeStart"), QDateTime(FStartDate, QTime(0, 0)));
    q.setParam(QStringLiteral("RangeEnd"), QDateTime(FEndDate, QTime(0, 0)));
    // Closes the query on each way out of the method: after the empty-result message, after the
    // preview and after an exception. It must not close earlier, because the report reads its rows
    // through the pipeline.
    struct Close {
        db::DataSet &q;
        ~Close() { q.close(); }
    } closeAfter{q};
    try {
        q.open();
        if (q.isEmpty()) {
            ui::MessageBox::information(
                QStringLiteral("There are no check out records that match the report criteria."));
        } else {
            // The agency name is fetched on the first print that has rows and kept for later
            // prints; an empty answer is asked for again next time.
            if (FAgencyName.isEmpty() && PrimaryAgencyProvider)
                FAgencyName = PrimaryAgencyProvider->GetAgencyName();
            TUserInformation user;
            // Without user information the name stays at whatever a new TUserInformation holds.
            if (FUserInfo) FUserInfo->GetCurrentUser(user);
            FFrame->xsTvxUserName = user.UserName;
            // Must exist before buildLayout, which dereferences it and lets the report's texts
            // refer to it.
            ppCheckedOutInmates =
                std::make_unique<report::Pipeline>(QStringLiteral("ppCheckedOutInmates"), &q);
            buildLayout(texts.join(QStringLiteral("; ")));
            // buildLayout creates this label with an empty text, so it can be filled only
            // afterwards.
            rptCheckedOutReport->titleBand.find(QStringLiteral("txtFacility"))->text = facility.FacilityName;
            FFrame->Preview(*rptCheckedOutReport);
        }
    } catch (const std::exception &e) {
        // The arrow cursor is put back first, so that the warning is not shown under a busy cursor
        // left by the step that failed.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
    }
}

// Builds a new report for each print, so nothing from an earlier layout carries over. Fixed texts
// such as the title and dates are settled here, while the texts taken from rows are lambdas that
// read the pipeline when they are called. The pipeline must therefore live as long as the report.
void TfrmCheckedOutReport::buildLayout(const QString &reasons) {
    using report::ElementKind;
    rptCheckedOutReport = std::make_unique<report::Report>();
    report::Report &rpt = *rptCheckedOutReport;
    report::Pipeline &pp = *ppCheckedOutInmates;
    rpt.name = QStringLiteral("rptCheckedOutReport");
    rpt.pipeline = &pp;
    rpt.page.marginBottom = 6.35;
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    // Leaves 30 free on each side, which keeps the text clear of the logos: at a width of 200 the
    // label runs from 30 to 170, while the logos, each 22 wide, take 0 to 22 and 178 to 200.
    const auto centred = [&t, w](const char *name, double y, double h, const QString &text,
                                 const QFont &font) {
        auto *e = t.addLabel(QLatin1String(name), {30, y, w - 60, h}, text);
        e->font = font;
        e->alignment = Qt::AlignCenter;
        return e;
    };
    centred("lblAgencyName", 0, 6, FAgencyName.trimmed(), QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    centred("lblTitle", 6, 5.5, QStringLiteral("Checked Out Reason Report"),
            QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    centred("txtFacility", 11.5, 5, QString(), QFont(QStringLiteral("Arial"), 10));
    // Turned into text now and captured by value, so the heading does not depend on the members
    // once the layout is built.
    const QString start = ReportTexts::ShortDate(QDateTime(FStartDate, QTime(0, 0)));
    const QString end = ReportTexts::ShortDate(QDateTime(FEndDate, QTime(0, 0)));
    // The two caption and date pairs lie evenly around the middle. At a width of 200, Start takes
    // 50 to 90 and End takes 110 to 150.
    ReportLayout::Caption(t, QStringLiteral("lblStart"), w / 2 - 50, 17, 10, QStringLiteral("Start:"));
    ReportLayout::Text(t, QStringLiteral("txtStart"), w / 2 - 40, 17, 30, [start] { return start; });
    ReportLayout::Caption(t, QStringLiteral("lblEnd"), w / 2 + 10, 17, 10, QStringLiteral("End:"));
    ReportLayout::Text(t, QStringLiteral("txtEnd"), w / 2 + 20, 17, 30, [end] { return end; });
    // The list of chosen reasons goes into the report as a hidden label, so it takes part in the
    // title band without being printed.
    t.addLabel(QStringLiteral("lblReasons"), {0, 17, 20, 4}, reasons)->visible = false;
    // A missing provider, a null pointer and an empty image all lead to a title without logos.
    if (const QImage *logo = PrimaryAgencyProvider ? PrimaryAgencyProvider->GetLogoAsJpeg() : nullptr;
        logo && !logo->isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo->save(&buffer, "PNG");
        // The image is encoded once, and the same PNG bytes serve both corners.
        for (const auto &[name, x] : {std::pair{"imgLogoLeft", 0.0}, {"imgLogoRight", w - 22}})
            t.add(ElementKind::Image, QLatin1String(name), {x, 0, 22, 17})->imageData = png;
    }
    t.height = 22;
    FFrame->AddStandardFooter(rpt);

    // Outer group, one heading per reason text. It relies on the query sorting by this column
    // first, so that the rows of a reason arrive together.
    report::Group *reason =
        rpt.addGroup(QStringLiteral("Reason"), &pp, QStringLiteral("CheckInOutReasonStringTranslation"));
    report::Band &rh = reason->header;
    rh.add(ElementKind::Line, QStringLiteral("linReasonTop1"), {0, 1, w, 0.3})->penWidth = 0.3;
    rh.add(ElementKind::Line, QStringLiteral("linReasonTop2"), {0, 1.8, w, 0.3})->penWidth = 0.3;
    ReportLayout::Text(rh, QStringLiteral("txtReason"), 0, 2.6, w, [&pp] {
        return pp.text(QStringLiteral("CheckInOutReasonStringTranslation")).trimmed();
    })->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    rh.add(ElementKind::Line, QStringLiteral("linReasonBottom"), {0, 7.2, w, 0.3})->penWidth = 0.3;
    rh.height = 8;

    // Inner group: the header names the inmate, and the detail lines below it hold the check-outs.
    report::Group *inmate = rpt.addGroup(QStringLiteral("BookNo"), &pp, QStringLiteral("bookno"));
    inmate->keepTogether = true;
    report::Band &ih = inmate->header;
    ReportLayout::Text(ih, QStringLiteral("txtName"), 0, 1, 70, [&pp] {
        return ReportTexts::InmateName(pp);
    })->font = ReportLayout::Font(true);
    ReportLayout::Caption(ih, QStringLiteral("lblDOB"), 72, 1, 20, QStringLiteral("Date of Birth"));
    ReportLayout::Text(ih, QStringLiteral("txtDOB"), 92, 1, 20,
                       [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("dob"))); });
    // M and F are spelled out; any other value, a blank included, is printed as stored.
    ReportLayout::Text(ih, QStringLiteral("txtSex"), 115, 1, 15, [&pp] {
        const QString s = pp.text(QStringLiteral("sex")).trimmed();
        return s == QLatin1String("M")   ? QStringLiteral("Male")
               : s == QLatin1String("F") ? QStringLiteral("Female")
                                         : s;
    });
    ReportLayout::Text(ih, QStringLiteral("txtBookNo"), 135, 1, w - 135,
                       [&pp] { return pp.text(QStringLiteral("bookno")).trimmed(); });
    ih.height = 5.5;
    // One line for each row of the query, showing the time of that check-out.
    report::Band &d = rpt.detail;
    ReportLayout::Caption(d, QStringLiteral("lblCheckOutDate"), 10, 0.3, 25,
                          QStringLiteral("Check Out Date"));
    ReportLayout::Text(d, QStringLiteral("txtCheckOutDate"), 35, 0.3, 40, [&pp] {
        return ReportTexts::ShortDateTime(pp.value(QStringLiteral("CheckOutTime")));
    });
    d.height = 4.6;
}

// Stops with an exception before any window is built when the report master or the agency provider
// is missing. UserInfo may be null, as PrintClick tests it. The dialog lives on the stack, so
// exec() keeps this call waiting until the user closes it, and its datasets and last report go
// with it.
void SetupCheckedOutReport(IReportMaster *ReportMaster, IUserInformation *UserInfo,
                           IPrimaryAgencyInfoProvider *AgencyProvider) {
    if (!ReportMaster || !AgencyProvider)
        throw std::runtime_error("Invalid arguments. SetupCheckedOutReport");
    TfrmCheckedOutReport window(ReportMaster, UserInfo, AgencyProvider);
    window.exec();
}
