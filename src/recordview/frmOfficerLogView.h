#pragma once
// The officer log's read-only windows: one entry (over the booking module's qryOfficerLog), and
// the consulate notification of a foreign inmate's country.
#include "foundation/forms/VtxThemeForm.h"
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKvxMSQuery;
namespace db {
class DataSet;
}

class TfrmOfficerLogView : public TVtxThemeForm {
    Q_OBJECT
public:
    // The entry of qryOfficerLog's current row; "&Print Officer Log" prints it for `bookNo`.
    TfrmOfficerLogView(const QString &bookNo, bool released, QWidget *owner = nullptr);

    QList<QLineEdit *> Fields; // Log No. ... Officer Name, in the window's order
    QCheckBox *chkPriority = nullptr;
    QPlainTextEdit *memLogEntry = nullptr;
    QPushButton *btnPrint = nullptr, *btnClose = nullptr;

private:
    QString m_bookNo;
    bool m_released;
};

// The text stored as the log entry of a consulate notification: the country and its code, the
// consulate's contact and the result, one per line (CR LF), ending with a line break.
QString ConsulateNotificationText(const db::DataSet &country, bool successful);

class TfrmINSCountrySelection : public TVtxThemeForm {
    Q_OBJECT
public:
    // The country of `countryCode` (CFGINSCOUNTRYCODE); `store` records the notification with its
    // result and answers whether it was stored.
    TfrmINSCountrySelection(const QString &countryCode, std::function<bool(bool successful)> store,
                            QWidget *owner = nullptr);
    ~TfrmINSCountrySelection() override;

    TKvxMSQuery *qryCountry = nullptr;
    QPushButton *btnSuccessful = nullptr, *btnUnsuccessful = nullptr;

private:
    std::function<bool(bool)> m_store;
};
