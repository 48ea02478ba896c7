/*
 * Supplies the container lists of a storage location and turns item rows into display lines with a
 * reason for refusal. TdmPropertyCommon owns the two list queries; they are created without a
 * connection, so SetConnection has to come before OpenContainers. The static item methods need no
 * instance: both read the current row through itemFacts and then apply their own refusal rules.
 * PropertyLocationHasContainer runs the same SQL as the lists, which keeps its answer in line with
 * what they show.
 */
#include "PropertyItemCommon.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include <QRegularExpression>

TdmPropertyCommon *dmPropertyCommon = nullptr;

namespace {

// The two lists differ only in which containers they keep; the order is chosen when opened.
const char *const kInmateContainersSql =
    "SELECT c.CONTAINER, c.CONTAINERID, c.UNIQUEKEY FROM CFGPROPC c (READUNCOMMITTED) WHERE EXISTS (SELECT 1 "
    "FROM TVXPITEMS i (READUNCOMMITTED) WHERE i.CONTAINERID = c.CONTAINERID AND i.BOOKNO = :BookingNumber "
    "AND "
    "i.LOCKEY = :locationId AND (i.RELEASE = 0 OR i.RELEASE IS NULL))";
// The inner query names neither booking nor location, so an unreleased item of any booking takes
// the container off this list. A RELEASE of NULL counts as unreleased, as it does in the inmate
// list.
const char *const kAvailableContainersSql =
    "SELECT c.CONTAINER, c.CONTAINERID, c.UNIQUEKEY FROM CFGPROPC c (READUNCOMMITTED) WHERE c.LOCKEY = "
    ":locationId AND NOT EXISTS (SELECT 1 FROM TVXPITEMS i (READUNCOMMITTED) WHERE i.CONTAINERID = "
    "c.CONTAINERID AND (i.RELEASE = 0 OR i.RELEASE IS NULL))";
// Digit names in numeric order (shorter first), or every name as text.
const char *const kNumericOrder = " ORDER BY LENGTH(TRIM(c.CONTAINER)), TRIM(c.CONTAINER)";
const char *const kTextOrder = " ORDER BY c.CONTAINER";

// A missing column reads as empty text here and as false in itemFlag, so a dataset without one of
// the item fields still gives a line.
QString itemText(const db::DataSet &d, const char *field) {
    const db::Field *f = d.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

bool itemFlag(const db::DataSet &d, const char *field) {
    const db::Field *f = d.findField(QLatin1String(field));
    return f && f->asBoolean();
}

// The item's line and the error that keeps it from being processed, shared by both walks.
struct ItemFacts {
    bool cash, inAccount, released, kept;
    QString itemLine, cashLine, releasedOn;
};

// Prepares both the item and the cash wording whatever the row holds; the caller picks one.
// releasedOn is filled for unreleased items too, so test released before using it.
ItemFacts itemFacts(db::DataSet &d) {
    ItemFacts f;
    f.cash = itemFlag(d, "CASH");
    f.inAccount = itemFlag(d, "InInmateAccount");
    f.released = itemFlag(d, "Release");
    f.kept = itemFlag(d, "KeptByInmate");
    const db::Field *qty = d.findField(QStringLiteral("Qty"));
    f.itemLine = TdmPropertyCommon::GetItemLine(qty ? int(qty->asInteger()) : 0, itemText(d, "Description"),
                                                itemText(d, "Type"), itemText(d, "Location"), f.kept);
    const db::Field *amount = d.findField(QStringLiteral("CashAmount"));
    f.cashLine = TdmPropertyCommon::GetCashLine(
        amount ? db::Money::fromVariant(amount->value()) : db::Money(), itemText(d, "Location"),
        itemText(d, "Description"), f.kept, f.inAccount);
    const db::Field *when = d.findField(QStringLiteral("ReleasedDateTime"));
    f.releasedOn = QStringLiteral("Item released on %1.")
                       .arg(when ? db::dateTimeToString(when->asDateTime()) : QString());
    return f;
}

} // namespace

// Raises when unset because the stored 0 could also be a real value; ask HasValue first.
int TIntegerId::Value() const {
    if (!m_has) throw std::runtime_error("Nullable value not set.");
    return m_value;
}

// The new state is stored before the callback runs, so a listener reads the new value. Setting 0
// on an unset id counts as a change, while setting 5 over 5 stays silent.
void TIntegerId::SetValue(int value) {
    const bool changed = !m_has || m_value != value;
    m_has = true;
    m_value = value;
    if (changed && OnValueChanged) OnValueChanged();
}

// Clearing an id that is already unset does not notify.
void TIntegerId::ClearValue() {
    const bool had = m_has;
    m_has = false;
    m_value = 0;
    if (had && OnValueChanged) OnValueChanged();
}

bool PropertyLocationHasContainer(db::Connection &c, int locationId, const QString &bookingNumber) {
    // The second query runs only when the location has no free container.
    return !c.rows(QLatin1String(kAvailableContainersSql), {{QStringLiteral("locationId"), locationId}})
                .isEmpty() ||
           !c.rows(QLatin1String(kInmateContainersSql), {{QStringLiteral("locationId"), locationId},
                                                         {QStringLiteral("BookingNumber"), bookingNumber}})
                .isEmpty();
}

TdmPropertyCommon::TdmPropertyCommon(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dmPropertyCommon"));
    qryInmateContainers = NewModuleQuery(this, "qryInmateContainers", nullptr);
    qryAvailableContainers = NewModuleQuery(this, "qryAvailableContainers", nullptr);
    for (TKvxMSQuery *q : {qryInmateContainers, qryAvailableContainers})
        q->readOnly = true;
    dtsInmateContainers = new db::DataSource(this, qryInmateContainers);
    dtsAvailableContainers = new db::DataSource(this, qryAvailableContainers);
    // The newest instance takes over the global pointer. The destructor clears it only if it still
    // points to itself, so an older dialog closing late leaves a newer one's pointer alone.
    dmPropertyCommon = this;
}

TdmPropertyCommon::~TdmPropertyCommon() {
    if (dmPropertyCommon == this) dmPropertyCommon = nullptr;
}

void TdmPropertyCommon::SetConnection(db::Connection *connection) {
    qryInmateContainers->setConnection(connection);
    qryAvailableContainers->setConnection(connection);
}

void TdmPropertyCommon::OpenContainers(int locationId, const QString &bookingNumber) {
    db::Connection *c = qryAvailableContainers->connection();
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]+\\s*$"));
    // Looks at every container of the location, not just the listed ones, so both lists get the
    // same order. Names 2, 10 and 9 have lengths 1, 2 and 1 and sort as 2, 9, 10; one more
    // container named A1 switches both lists to text order, where 10 comes before 2.
    bool allNumeric = true;
    for (const QVariantList &r : c->rows(
             QStringLiteral("SELECT CONTAINER FROM CFGPROPC (READUNCOMMITTED) WHERE LOCKEY = :locationId"),
             {{QStringLiteral("locationId"), locationId}}))
        if (!digits.match(r.value(0).toString()).hasMatch()) allNumeric = false;
    const QLatin1String order(allNumeric ? kNumericOrder : kTextOrder);
    qryInmateContainers->close();
    qryInmateContainers->setSql(QLatin1String(kInmateContainersSql) + order);
    qryInmateContainers->setParam(QStringLiteral("locationId"), locationId);
    qryInmateContainers->setParam(QStringLiteral("BookingNumber"), bookingNumber);
    qryInmateContainers->open();
    qryAvailableContainers->close();
    qryAvailableContainers->setSql(QLatin1String(kAvailableContainersSql) + order);
    qryAvailableContainers->setParam(QStringLiteral("locationId"), locationId);
    qryAvailableContainers->open();
}

QString TdmPropertyCommon::GetItemLine(int quantity, const QString &description, const QString &itemType,
                                       const QString &container, bool keptByInmate) {
    if (keptByInmate)
        return QStringLiteral("%1 %2 %3 Kept By Inmate.").arg(quantity).arg(description, itemType);
    return QStringLiteral("%1 %2 %3 in Container %4.").arg(quantity).arg(description, itemType, container);
}

QString TdmPropertyCommon::GetCashLine(db::Money amount, const QString &container, const QString &description,
                                       bool keptByInmate, bool inInmateAccount) {
    const QString money = amount.toCurrencyText();
    // Kept by the inmate takes precedence over the account when both flags are set.
    if (keptByInmate) return QStringLiteral("%1 Cash Kept By Inmate. %2").arg(money, description);
    if (inInmateAccount) return QStringLiteral("%1 Cash In Inmate Account. %2").arg(money, description);
    return QStringLiteral("%1 Cash in Container %2. %3").arg(money, container, description);
}

TItemForRelease TdmPropertyCommon::GetItemForRelease(db::DataSet &item) {
    const ItemFacts f = itemFacts(item);
    TItemForRelease r;
    r.BookMark = item.bookmark();
    // Cash is refused whether or not it was released, so its release date is never reported here.
    // An item kept by the inmate is not refused, unlike in the container switch.
    if (f.cash) {
        r.ItemDescription = f.cashLine;
        r.ErrorMessage = QStringLiteral("Money can't be returned or released from here.");
    } else {
        r.ItemDescription = f.itemLine;
        if (f.released) r.ErrorMessage = f.releasedOn;
    }
    return r;
}

TItemForRelease TdmPropertyCommon::GetItemForContainerSwap(db::DataSet &item) {
    const ItemFacts f = itemFacts(item);
    TItemForRelease r;
    r.BookMark = item.bookmark();
    // Tests the account flag, not the cash flag: cash lying in a container may be switched and
    // gets the ordinary item line. For an item both released and kept, the release is the reason
    // given.
    if (f.inAccount) {
        r.ItemDescription = f.cashLine;
        r.ErrorMessage = QStringLiteral("Cash in inmate account.");
    } else {
        r.ItemDescription = f.itemLine;
        if (f.released)
            r.ErrorMessage = f.releasedOn;
        else if (f.kept)
            r.ErrorMessage = QStringLiteral("Item kept by inmate.");
    }
    return r;
}
