#include "frmGroupCheckOut.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "dmCheckInOut.h"
#include "dtmCell.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char *const kGroupListSql = "SELECT UniqueKey, CheckedIn, KORVID, BookNo, OCA_ID, NameReleas, "
                                  "Weekener, LName, FName, MName, CellKey, "
                                  "CellLocation, Phase, Floor, Bed, Tower, Pod, CellNo FROM TARVEX "
                                  "(READUNCOMMITTED) WHERE FACICODE = :FACICODE "
                                  "AND CHECKEDIN = :CHECKEDIN &UserFilter ORDER BY LName, FName, MName";

QString groupText(const db::DataSet *list, const char *field) {
    return CurrentRowText(list, field).trimmed();
}

// "B1 DOE, JOHN Q": a line of the run's messages for the list's current row.
QString inmateLine(const db::DataSet *list) {
    return groupText(list, "BookNo") + QStringLiteral(" ") + groupText(list, "LName") + QStringLiteral(", ") +
           groupText(list, "FName") + QStringLiteral(" ") + groupText(list, "MName");
}

} // namespace

TfrmGroupCheckOut::TfrmGroupCheckOut(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmGroupCheckOut"));
    setWindowTitle(QStringLiteral("Group Check Out"));
    resize(1024, 740);
    auto *layout = new QVBoxLayout(this);
    dgrInmates = new QTableView(this);
    dgrInmates->setObjectName(QStringLiteral("dgrInmates"));
    m_model = new ui::DataSetModel(dtmTarvex->qryGroupCheckInOut, dgrInmates);
    const int w = fontMetrics().averageCharWidth();
    const QList<ui::DataSetModel::Column> columns{
        {QStringLiteral("BookNo"), QStringLiteral("Booking No"), 22 * w},
        {QStringLiteral("LName"), QStringLiteral("Last Name"), 20 * w},
        {QStringLiteral("FName"), QStringLiteral("First Name"), 20 * w},
        {QStringLiteral("MName"), QStringLiteral("Middle Name"), 20 * w},
        {QStringLiteral("CellNo"), QStringLiteral("Cell"), 35 * w},
        {QStringLiteral("Weekener"), QStringLiteral("Weekender"), 10 * w}};
    m_model->setColumns(columns);
    dgrInmates->setModel(m_model);
    for (int c = 0; c < columns.size(); ++c)
        dgrInmates->setColumnWidth(c, columns[c].width);
    dgrInmates->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    dgrInmates->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgrInmates->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dgrInmates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgrInmates->verticalHeader()->hide();
    dgrInmates->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(dgrInmates, 1);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnSelectAll = button("btnSelectAll", QStringLiteral("&Select All"));
    btnClearSelected = button("btnClearSelected", QStringLiteral("C&lear Selected"));
    buttons->addStretch();
    btnCheckOut = button("btnCheckOut", QStringLiteral("C&heck Out"));
    btnClose = button("btnClose", QStringLiteral("&Close"));
    layout->addLayout(buttons);
    connect(btnSelectAll, &QPushButton::clicked, dgrInmates, &QTableView::selectAll);
    connect(btnClearSelected, &QPushButton::clicked, dgrInmates, &QTableView::clearSelection);
    connect(btnCheckOut, &QPushButton::clicked, this, &TfrmGroupCheckOut::btnCheckOutClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TfrmGroupCheckOut::SelectedBookNos() const {
    QStringList out;
    const db::DataSet *list = dtmTarvex->qryGroupCheckInOut;
    const db::Field *f = list->isActive() ? list->findField(QStringLiteral("BookNo")) : nullptr;
    if (!f) return out;
    for (const QModelIndex &i : dgrInmates->selectionModel()->selectedRows()) {
        const QString b = list->valueAt(i.row(), f->index()).toString().trimmed();
        if (!b.isEmpty() && !out.contains(b)) out << b;
    }
    out.sort();
    return out;
}

void TfrmGroupCheckOut::btnCheckOutClick() {
    db::DataSet *list = dtmTarvex->qryGroupCheckInOut;
    if (!list->isActive() || list->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no inmates available."));
        return;
    }
    if (SelectedBookNos().isEmpty()) {
        ui::MessageBox::information(QStringLiteral("Please select an inmate."));
        return;
    }
    bool done = false;
    {
        ui::WaitCursor wait;
        dgrInmates->setEnabled(false);
        done = GroupCheckOut();
        dgrInmates->setEnabled(true);
    }
    if (done) {
        accept();
        return;
    }
    const QString key = groupText(list, "UniqueKey");
    list->close();
    list->open();
    if (!key.isEmpty()) list->locate(QStringLiteral("UniqueKey"), key);
}

bool TfrmGroupCheckOut::GroupCheckOut() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qryGroupCheckInOut;
    const QStringList books = SelectedBookNos();
    TdmCheckInOut module;
    dmCheckInOut = &module;
    bool answer = false;
    try {
        const QString back = groupText(list, "UniqueKey");
        // The warnings: each names the inmates it concerns and may end the run.
        const struct {
            const char *heading;
            std::function<bool()> applies;
        } warnings[] = {
            {"The following inmate(s) have pending warrants: \r\n\r\n",
             [&] { return dtmJailMNI && dtmJailMNI->InmateHasWarrants(groupText(list, "KORVID")); }},
            {"The following inmate(s) have pending cases : \r\n\r\n",
             [&] { return t->CheckIfCasesPending(); }},
            {"The following inmate(s) have victims that need to be notified: \r\n\r\n",
             [&] { return !t->InmateVictimsNeedToBeNotify(t->xsTvxNO); }},
        };
        for (const auto &w : warnings) {
            QStringList lines;
            for (const QString &b : books) {
                if (!list->locate(QStringLiteral("BookNo"), b)) continue;
                t->xsTvxMNINO = groupText(list, "KORVID");
                t->xsTvxNO = b;
                if (w.applies()) lines << inmateLine(list);
            }
            if (!lines.isEmpty() &&
                ui::MessageBox::ask(ui::BoxIcon::Warning,
                                    QLatin1String(w.heading) + lines.join(QStringLiteral("\r\n")) +
                                        QStringLiteral("\r\n\r\nDo you want to continue the checkout?"),
                                    {ui::Yes, ui::No}) != ui::Yes)
                return false;
        }
        if (!back.isEmpty()) list->locate(QStringLiteral("UniqueKey"), back);
        TReasonInfo reason;
        if (!module.TryGetCheckOutReason(reason, this)) return false;
        QDateTime time;
        if (EnterTimeStampDefault(QStringLiteral("Check Out"), QStringLiteral("Set time for Check Out."),
                                  time, QDateTime::currentDateTime()) != 1)
            return false;
        // Every inmate's time first: nobody is checked out when one is refused.
        QString refused;
        for (const QString &b : books)
            if (list->locate(QStringLiteral("BookNo"), b) && module.CanCheckOutInmate(b, time) != cirOk)
                refused += inmateLine(list) + QStringLiteral("\r\n");
        if (!refused.isEmpty()) {
            ui::MessageBox::message(
                QStringLiteral("The check out time must be after the latest check in time. "
                               "Could not check out the following inmates: \r\n\r\n") +
                refused);
            return false;
        }
        bool askProperty = true, releaseProperty = false;
        for (const QString &b : books) {
            if (!list->locate(QStringLiteral("BookNo"), b)) continue;
            t->xsTvxMNINO = groupText(list, "KORVID");
            t->xsTvxNO = b;
            if (askProperty && dtmCell && !dtmCell->InmatePropertyReleased(b)) {
                const QString name = groupText(list, "LName") + QStringLiteral(", ") +
                                     groupText(list, "FName") + QStringLiteral(" ") +
                                     groupText(list, "MName");
                const int a = ui::MessageBox::ask(
                    ui::BoxIcon::Question,
                    QStringLiteral("Inmate's [") + name +
                        QStringLiteral(
                            "] property has not been released. Do you want to release property to "
                            "inmate? If you select Yes, property will automatically be released to "
                            "the inmate. If you select Yes To All, property will automatically be "
                            "released all inmates being released that have property."),
                    {ui::Yes, ui::No, ui::NoToAll, ui::YesToAll});
                releaseProperty = a == ui::Yes || a == ui::YesToAll;
                askProperty = a != ui::NoToAll && a != ui::YesToAll;
            }
            module.CheckOutInmate(list, reason, time, releaseProperty);
            answer = true;
        }
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmGroupCheckInOut.CheckOut"));
    }
    return answer;
}

void ViewGroupCheckOut() {
    TfrmGroupCheckOut window;
    db::DataSet *list = dtmTarvex->qryGroupCheckInOut;
    list->close();
    list->setSql(QString::fromLatin1(kGroupListSql));
    list->setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID);
    list->setParam(QStringLiteral("CHECKEDIN"), true);
    list->setMacro(QStringLiteral("UserFilter"), QString());
    list->open();
    struct Close {
        db::DataSet *list;
        ~Close() { list->close(); }
    } closeList{list};
    window.exec();
}
