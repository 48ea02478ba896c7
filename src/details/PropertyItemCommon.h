#pragma once
// What the property screens hand each other: the property record an item dialog works on, an
// item as a release or a container switch sees it, the chosen recipient and container; and the
// container lists of a storage location (the containers this booking uses there and those nobody
// uses), which belong to whichever item dialog is open.
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include <QObject>
#include <QString>
#include <functional>

class TKvxMSQuery;
namespace db {
class Connection;
class DataSource;
} // namespace db

struct TPropertyGroup {
    QString GroupNumber;    // PROPERTYNO of the record
    QString PropertyNumber; // not filled by the property frame
    QString BookingNumber;
    QString MniNumber;
    QString InmateName;
    int LocationId = 0; // LOCKEY of the storage location
    QString LocationCode;
    QString LocationDescription;
};

struct TItemForRelease {
    QString ItemDescription;
    QString ErrorMessage; // empty: the item may be processed
    db::Bookmark BookMark = 0;
};

struct TMniResult {
    QString MniNumber;
    QString PersonName;
};

class TContainerInfo {
public:
    TContainerInfo(int id, const QString &description) : ContainerId(id), Description(description) {}
    int ContainerId = 0;
    QString Description;
};

// A nullable integer that tells when its value changes.
class TIntegerId {
public:
    TIntegerId() = default;
    explicit TIntegerId(int value) : m_has(true), m_value(value) {}
    bool HasValue() const { return m_has; }
    int Value() const; // raises "Nullable value not set." when unset
    void SetValue(int value);
    void ClearValue();
    std::function<void()> OnValueChanged;

private:
    bool m_has = false;
    int m_value = 0;
};

class TdmPropertyCommon : public QObject {
    Q_OBJECT
public:
    explicit TdmPropertyCommon(QObject *owner = nullptr);
    ~TdmPropertyCommon() override;

    // Fields CONTAINER, CONTAINERID, UNIQUEKEY. The containers of :locationId that hold an
    // unreleased item of :BookingNumber there, and those that hold no unreleased item of anyone.
    TKvxMSQuery *qryInmateContainers = nullptr, *qryAvailableContainers = nullptr;
    db::DataSource *dtsInmateContainers = nullptr, *dtsAvailableContainers = nullptr;

    void SetConnection(db::Connection *connection);
    // Opens both lists for the location (and booking); names that are all digits sort as
    // numbers, unless any container of the location has another name.
    void OpenContainers(int locationId, const QString &bookingNumber);

    // One line per item, for the release and container-switch dialogs.
    static QString GetItemLine(int quantity, const QString &description, const QString &itemType,
                               const QString &container, bool keptByInmate);
    static QString GetCashLine(db::Money amount, const QString &container, const QString &description,
                               bool keptByInmate, bool inInmateAccount);
    // The current item row of a dataset with the fields of the record's item list.
    static TItemForRelease GetItemForRelease(db::DataSet &item);
    static TItemForRelease GetItemForContainerSwap(db::DataSet &item);
};

extern TdmPropertyCommon *dmPropertyCommon;

// Whether an item of the booking can go into a container of the location: one the booking already
// uses there, or one that holds nobody's unreleased item (the item dialog's two lists).
bool PropertyLocationHasContainer(db::Connection &c, int locationId, const QString &bookingNumber);
