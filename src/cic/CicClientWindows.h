#pragma once
// The CIC client's own windows: the query window (prefilled from the parameter dictionary; "Send"
// posts the query and closes it with OK), the message window (the full text of one message) and
// the wait window shown while an answer is slow to come (its Cancel gives up the request).
#include "cic/ClrFacade.h"
#include <QDialog>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmCicQueryView : public QDialog {
    Q_OBJECT
public:
    TfrmCicQueryView(QWidget *parent, const QMap<QString, QString> &values);
    // The texts as sent: "Name", "BirthDate", "SexCode" as the officer left them.
    QMap<QString, QString> Values() const;
    QString Subject() const;

    std::function<void()> Send; // raises when the query could not be sent
    TClrObject Query;           // the query sent
    QString Error;              // why sending failed (the window then closes cancelled)

    QLineEdit *edtName, *edtBirthDate, *edtSexCode;
    QPushButton *btnSend, *btnCancel;

private:
    void sendClick();
};

class TfrmCicMessageView : public QDialog {
    Q_OBJECT
public:
    TfrmCicMessageView(QWidget *parent, const QString &text);
    QPlainTextEdit *memMessage;
    QPushButton *btnClose;
};

class TfrmCicWait : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCicWait(QWidget *parent);
    QPushButton *btnCancel;
};
