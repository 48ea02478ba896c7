#pragma once
// "Persons": the officer chooses whether an inmate, an officer or a visitor is added to an event,
// finds him in a search list and adds him to the event's persons.
#include "booking/EventRecords.h"
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class QRadioButton;

class TfrmEvnPersonsSelection : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmEvnPersonsSelection(QWidget *owner = nullptr);

    QString xsEvent_UniqueKey; // the event that receives the person
    QRadioButton *rbInmate = nullptr, *rbOfficer = nullptr, *rbVisitor = nullptr;
    QPushButton *Button1 = nullptr, *btnCancel = nullptr;

    TEventPersonType ChosenType() const;
    // The OK step: the search of the chosen type; a confirmed person not yet listed is added and
    // the dialog closes.
    void Button1Click();

private:
    bool PersonAlreadyOnList(const QString &personNo);
    void fail(const std::exception &e, const char *procedure);
};

// Shows the dialog for the event and answers its modal result.
int ViewEventPersonsSelection(const QString &eventKey);
