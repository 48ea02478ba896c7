/*
 * Decides whether the inmate on a booking row may be released, by running two lists of rules over
 * that row. RunReleaseChecks builds and validates the error rules first, and only a row that
 * passes them gets the warning rules, which the officer can override. InmateCanBeReleased drives
 * the interactive path and goes on to registration and print verification, while ValidateRelease
 * runs the same rules without windows and returns captions. The rules hold a pointer to the
 * dataset and read it when validated, so it must stay open on the same row. Several of them ask
 * dtmTarvex, whose own state must belong to the same booking.
 */
#include "ReleaseValidation.h"
#include "booking/CheckInOutInterfaces.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/ValidationTools.h"
#include "fraTvxInmRecView.h"
#include "frmReleaseValidation.h"
#include "frmTvxInmRecView.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/os/LocalTime.h"
#include "platform/ui/MessageBox.h"
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>

namespace {

// An unknown field, a null and a text of blanks all come back empty, so the "not set" rules treat
// them alike. A misspelled field name therefore raises no error here: its rule would simply fail
// for every booking.
QString fieldTextOf(db::DataSet &b, const char *field) {
    const db::Field *f = b.findField(QLatin1String(field));
    // A null value is an empty control, whatever the field's display text for it.
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// A field the dataset lacks counts as unchecked, so a release flag missing from the row can
// neither satisfy the reason rule nor trigger a hold.
bool isChecked(db::DataSet &b, const char *field) {
    const db::Field *f = b.findField(QLatin1String(field));
    return f && f->asBoolean();
}

// The lookup goes by object name through all levels below the given widget. A null parent gives
// null, which is how ValidateRelease builds the same rules with nothing to mark. Renaming a
// control in the form breaks the link without a compile error.
QWidget *markableControl(QWidget *below, const char *name) {
    return below ? below->findChild<QWidget *>(QLatin1String(name)) : nullptr;
}

// The eleven reasons of a release: Escape, Time Served, Other, ROR/PTR/OTHER, Court Order,
// Transferred, Demanding Agency, Extradited To, Care Center, Bond Out Payment, Furlough Person.
constexpr const char *kReleaseReasons[] = {"RELESCAPE",     "RELTIMESERVED", "RELOTH",          "RELROR",
                                           "RELCOURTORDER", "RELTXR",        "RELDEMANDAGENCY", "RELEXT",
                                           "RELCARECENTER", "BONDOUT",       "RELFUR"};

// The moment the date field's day and the time field's time of day name (in the hour the clock
// repeats, the latest that has come: a booking at 01:50 before the change precedes a release at
// 01:10 after it).
QDateTime dayAndTime(db::DataSet &b, const char *dateField, const char *timeField) {
    // Both parts are needed: if either field is absent or null the result is an invalid QDateTime,
    // and callers must test isValid() before comparing.
    const db::Field *d = b.findField(QLatin1String(dateField));
    const db::Field *t = b.findField(QLatin1String(timeField));
    if (!d || !t || d->isNull() || t->isNull()) return {};
    return os::localMoment(QDateTime(d->asDate(), t->asTime()), TdtmTarvex::Now());
}

// An absent field gives a default Money instead of an error. The bond rule rules out a blank
// amount before it gets here.
db::Money moneyOf(db::DataSet &b, const char *field) {
    const db::Field *f = b.findField(QLatin1String(field));
    return f ? db::Money::fromVariant(f->value()) : db::Money();
}

using Check = std::function<bool(db::DataSet &)>; // true: the rule fails

// Wraps a yes/no check as a validation rule. `mark` is the control that MarkFailedRuleControls may
// paint, while `field` is the one handed to SetFieldObject; a rule may have either, both or
// neither.
void addRule(TValidationList &list, db::DataSet &booking, const QString &caption, const QString &message,
             QObject *mark, Check fails, QObject *field = nullptr) {
    // The lambda outlives this call, so it keeps a pointer to the dataset and its own copy of
    // `fails`. The dataset must live at least until the list has been validated for the last time.
    db::DataSet *b = &booking;
    auto *rule = new TValidationRule(caption, message, mark, [b, fails](TValidationRule &r) {
        // The status is reset to passed on each run, so validating the list again after the row
        // has changed does not keep an old failure.
        r.Status = vsPassed;
        if (fails(*b)) r.Status = vsFailed;
    });
    rule->SetFieldObject(field);
    list.Add(rule);
}

// Collects captions in the list's error order. The walk moves the list's own error cursor, the
// same one MarkFailedRuleControls uses, so the two walks must not be nested. Validate() has to run
// first.
QStringList failedCaptions(TValidationList &list) {
    QStringList captions;
    for (list.FirstError(); !list.EndOfErrors(); list.NextError())
        if (const TValidationRule *r = list.CurrentError()) captions << r->ErrorCaption();
    return captions;
}

} // namespace

// Each rule is added whatever the others find, so one run can report several problems together.
// Controls are looked up now, while field values and the two "is required" settings are read only
// when the list is validated.
void AddReleaseErrorRules(TValidationList &list, db::DataSet &booking, QWidget *rc) {
    addRule(list, booking, QStringLiteral("Jurisdiction Not Set"),
            QStringLiteral("Inmate Jurisdiction is required."), nullptr,
            [](db::DataSet &b) {
                // A blank jurisdiction is accepted unless the site's setting demands one; the
                // inmate status rule below works in the same way.
                return BookingIniProvider::GetJurisdictionIsRequired() &&
                       fieldTextOf(b, "JURISDICTION").isEmpty();
            },
            markableControl(rc, "btnJurisdiction"));
    addRule(list, booking, QStringLiteral("Inmate Status Not Set"),
            QStringLiteral("Inmate Status is required."), nullptr,
            [](db::DataSet &b) {
                return BookingIniProvider::GetInmateStatusIsRequired() &&
                       fieldTextOf(b, "INMATESTATUS").isEmpty();
            },
            markableControl(rc, "lkplstInmateStatus"));
    addRule(list, booking, QStringLiteral("Release Reason Not Set"),
            QStringLiteral("You must select a reason for release!"), nullptr,
            [](db::DataSet &b) {
                // One ticked reason is enough and the search stops there; several ticked reasons
                // pass as well. The rule fails only when none of the listed fields is set.
                for (const char *reason : kReleaseReasons)
                    if (isChecked(b, reason)) return false;
                return true;
            },
            markableControl(rc, "chkRelEscape"));
    addRule(list, booking, QStringLiteral("Do Not Release Set"),
            QStringLiteral("This inmate record is marked \"Do Not Release\"."), nullptr,
            [](db::DataSet &b) { return isChecked(b, "DONOTREL"); }, markableControl(rc, "chkDoNotRelease"));
    addRule(list, booking, QStringLiteral("Release Date Not Set"),
            QStringLiteral("A release date is needed."), markableControl(rc, "edtReleaseDate"),
            [](db::DataSet &b) { return fieldTextOf(b, "RELDATE").isEmpty(); });
    addRule(list, booking, QStringLiteral("Release Time Not Set"),
            QStringLiteral("A release time is needed."), markableControl(rc, "edtReleaseTime"),
            [](db::DataSet &b) { return fieldTextOf(b, "RELTIME").isEmpty(); });
    // Compares full moments, not days. A booking at 14:30 with a release at 14:30 the same day
    // passes, because equal moments are not "before"; a release at 14:29 fails.
    addRule(list, booking, QStringLiteral("Release Before Booking"),
            QStringLiteral("The release date/time cannot be before the booking date/time."),
            markableControl(rc, "edtReleaseDate"), [](db::DataSet &b) {
                const QDateTime released = dayAndTime(b, "RELDATE", "RELTIME");
                const QDateTime booked = dayAndTime(b, "BOOKDATE", "BOOKTIME");
                // An incomplete date or time lets this rule pass. A blank release date or time is
                // already reported by the two rules above, so the officer does not get a second,
                // misleading message for it.
                return released.isValid() && booked.isValid() && released < booked;
            });
    addRule(list, booking, QStringLiteral("Supervisor Not Set"),
            QStringLiteral("The supervisors name has not been entered."),
            markableControl(rc, "dlkpReleaseSupervisor"),
            [](db::DataSet &b) { return fieldTextOf(b, "RELSUPNAME").isEmpty(); });
    addRule(list, booking, QStringLiteral("Releasing Officer Name Not Set"),
            QStringLiteral("The officers name has not been entered."),
            markableControl(rc, "dlkpReleaseOfficer"),
            [](db::DataSet &b) { return fieldTextOf(b, "RELOFFNAME").isEmpty(); });
    addRule(list, booking, QStringLiteral("Hold on Inmate"),
            QStringLiteral("This inmate is checked to be kept on hold. Uncheck to release."), nullptr,
            [](db::DataSet &b) { return isChecked(b, "HOLD"); }, markableControl(rc, "chkHold"));
    // This check ignores the row it is given and relies on what dtmTarvex holds, so the module
    // must be on the booking being released.
    addRule(list, booking, QStringLiteral("No Bond Cases"),
            QStringLiteral("This inmate has no bond cases and can't be released."), nullptr,
            [](db::DataSet &) { return dtmTarvex->AnyCaseNoBond(); });
    // Applies only to a bond release, and only to a blank amount. The next rule judges an amount
    // that has been entered.
    addRule(list, booking, QStringLiteral("Empty Bond Amount"),
            QStringLiteral("Inmate Check For Bond Out but amount or Power No. had not been entered"),
            markableControl(rc, "edtBondOutAmount"), [](db::DataSet &b) {
                return isChecked(b, "BONDOUT") && fieldTextOf(b, "BONDOUTAMOUNT").isEmpty();
            });
    addRule(list, booking, QStringLiteral("Insufficient Bond Amount"),
            QStringLiteral("Bond Out Amount entered will not cover bond.  Inmate cannot be released."),
            markableControl(rc, "edtBondOutAmount"), [](db::DataSet &b) {
                // A blank amount is left to the rule above, so the two bond rules cannot both fail
                // for one booking.
                if (!isChecked(b, "BONDOUT") || fieldTextOf(b, "BONDOUTAMOUNT").isEmpty()) return false;
                const db::Money total = RecordViewBondTotal(fieldTextOf(b, "BOOKNO"), fieldTextOf(b, "KORVID"));
                // Only a shortfall fails. With a bond total of 1500, an entered 1000 fails, while
                // 1500 or 2000 passes. Comparing units() on both sides keeps the test on one
                // scale.
                return total.units() > moneyOf(b, "BONDOUTAMOUNT").units();
            });
    addRule(list, booking, QStringLiteral("No Destination for Extradition"),
            QStringLiteral("This inmate is checked to be extradited, but information regarding the place of "
                           "extradition has not been entered."),
            markableControl(rc, "edtExtraditedTo"),
            [](db::DataSet &b) { return isChecked(b, "RELEXT") && fieldTextOf(b, "RELEXTTO").isEmpty(); });
    // The tick box and the description are separate fields with different spellings,
    // RELDEMANDAGENCY and RELDEMANDAGNCYDESC. Keep both exactly as they are, since a name that is
    // not found reads as unchecked or blank.
    addRule(list, booking, QStringLiteral("No Demanding Agency"),
            QStringLiteral("A demanding agency is indicated, but no demanding agency is defined."),
            markableControl(rc, "edtDemandingAgency"), [](db::DataSet &b) {
                return isChecked(b, "RELDEMANDAGENCY") && fieldTextOf(b, "RELDEMANDAGNCYDESC").isEmpty();
            });
    addRule(list, booking, QStringLiteral("No Destination for Extradition Hold"),
            QStringLiteral("This inmate is checked to be held for extradition, but information regarding the "
                           "place of extradition has not been entered."),
            markableControl(rc, "edtExtraditedTo"), [](db::DataSet &b) {
                // Either text is enough for an extradition hold: the rule fails only when both the
                // destination and the demanding agency are blank. The extradition rule above asks
                // for the destination alone.
                return isChecked(b, "HOLDEXT") && fieldTextOf(b, "RELEXTTO").isEmpty() &&
                       fieldTextOf(b, "RELDEMANDAGNCYDESC").isEmpty();
            });
}

// Building this list costs little; the queries behind the rules run when it is validated. That is
// why callers settle the error rules first and reach this list only when none failed.
void AddReleaseWarningRules(TValidationList &list, db::DataSet &booking) {
    // The setting is read while the list is built, so with verification off the rule is absent
    // from the list and does not merely pass.
    if (BookingIniProvider::GetVerifyObts()) {
        // The site may give the number its own name, which then serves both as the rule's caption
        // and inside the message. Without the shared settings module the label is "OBTS".
        const QString label = dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("UserStrings"),
                                                                          QStringLiteral("FingerPrintLabel"),
                                                                          QStringLiteral("OBTS"))
                                           : QStringLiteral("OBTS");
        addRule(list, booking, label,
                QStringLiteral("There are cases without the ") + label +
                    QStringLiteral(" number entered. Do you wish to continue with the ") +
                    QStringLiteral("Release Process?"),
                nullptr, [](db::DataSet &b) {
                    // COALESCE makes a null number count like an empty one. NOLOCK lets the count
                    // run without waiting for other users' locks, at the price of seeing
                    // uncommitted rows. If no value comes back, the empty QVariant converts to 0
                    // and the rule passes.
                    return dtmTarvex
                               ->ScratchFirstRow(
                                   QStringLiteral("SELECT COUNT(*) AS Counted FROM TvxCase (NOLOCK) WHERE "
                                                  "BookNo = :BOOKNO AND COALESCE(OBTS, '') = ''"),
                                   {{QStringLiteral("BOOKNO"), fieldTextOf(b, "BOOKNO")}}, "Counted")
                               .value_or(QVariant())
                               .toLongLong() > 0;
                });
    }
    addRule(list, booking, QStringLiteral("Pending Warrants"),
            QStringLiteral("This inmate has pending warrants. Do you still want to release?"), nullptr,
            [](db::DataSet &b) { return dtmTarvex->InmateHasWarrants(fieldTextOf(b, "KORVID")); });
    addRule(
        list, booking, QStringLiteral("Notify Victims"),
        QStringLiteral("This inmate has victims that need to be notified.  Do you still want to release?"),
        nullptr,
        [](db::DataSet &b) { return !dtmTarvex->InmateVictimsNeedToBeNotify(fieldTextOf(b, "BOOKNO")); });
    addRule(list, booking, QStringLiteral("Current Visitors"),
            QStringLiteral(
                "This inmate has visitors currently visiting.  The visitors will be updated to checked "
                "out if the release is continued.  Do you still want to release?"),
            nullptr, [](db::DataSet &b) {
                return dtmTarvex->InmateVisitorsAreCurrentlyVisiting(fieldTextOf(b, "BOOKNO"));
            });
    // Like the bond case rule, this one takes no booking number and depends on the booking
    // dtmTarvex is on.
    addRule(list, booking, QStringLiteral("Cases Pending"),
            QStringLiteral("This inmate has cases pending. Do you still want to release?"), nullptr,
            [](db::DataSet &) { return dtmTarvex->CheckIfCasesPending(); });
    addRule(
        list, booking, QStringLiteral("Inmate Property"),
        QStringLiteral("Inmate property has not been released. Do you still want to release? If you release "
                       "this inmate, property will automatically be released to the inmate."),
        nullptr, [](db::DataSet &b) {
            // The property check is a callback that may not be set; without it the rule passes and
            // no property warning appears. When it is set, false means the property is still held
            // and raises the warning.
            const auto &released = CheckInOutLink().InmatePropertyReleased;
            return released && !released(fieldTextOf(b, "BOOKNO"));
        });
    addRule(
        list, booking, QStringLiteral("Issued Property"),
        QStringLiteral("Issued property has not been returned. Do you still want to release? If you release "
                       "this inmate, property will automatically be set as returned."),
        nullptr, [](db::DataSet &b) { return !dtmTarvex->IssuedPropertyReturned(fieldTextOf(b, "BOOKNO")); });
}

// Expects a validated list and reads the `mark` of each failed rule, so rules added with a null
// mark leave the form unchanged.
void MarkFailedRuleControls(TValidationList &list) {
    for (list.FirstError(); !list.EndOfErrors(); list.NextError()) {
        const TValidationRule *r = list.CurrentError();
        auto *w = r ? qobject_cast<QWidget *>(r->NotificationObject()) : nullptr;
        // Only input fields are painted. QDateTimeEdit derives from QAbstractSpinBox, so the
        // release date and time editors are covered by the last test.
        if (!w || !(qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                    qobject_cast<QAbstractSpinBox *>(w)))
            continue;
        // Two failed rules can share a control: with RELEXT and HOLDEXT both ticked and the texts
        // blank, both point at edtExtraditedTo. A second pass would save the yellow palette as the
        // original and connect another handler. The property also covers a repeated run on a
        // control nobody has changed yet.
        if (w->property("tvxReleaseMarked").toBool()) continue;
        const QPalette before = w->palette();
        QPalette yellow = before;
        yellow.setColor(QPalette::Base, Qt::yellow);
        w->setPalette(yellow);
        w->setProperty("tvxReleaseMarked", true);
        // The mark goes away with the officer's first change.
        QPointer<QWidget> guard(w);
        // The handler stays connected after the first change, and the property turns its later
        // calls into no-ops. The original palette is captured by value because the widget's own
        // palette is yellow by then.
        auto unmark = [guard, before] {
            if (!guard || !guard->property("tvxReleaseMarked").toBool()) return;
            guard->setPalette(before);
            guard->setProperty("tvxReleaseMarked", false);
        };
        // textEdited fires for the user's typing and not for setText, so filling the line from
        // code keeps the mark. The combo box and date signals also fire when code changes the
        // value.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            QObject::connect(e, &QLineEdit::textEdited, w, unmark);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            QObject::connect(c, &QComboBox::currentTextChanged, w, unmark);
        else if (auto *d = qobject_cast<QDateTimeEdit *>(w))
            QObject::connect(d, &QDateTimeEdit::dateTimeChanged, w, unmark);
    }
}

// Passing no controls means nothing is looked up or painted, so this can run without a form.
TReleaseValidation ValidateRelease(db::DataSet &booking) {
    TReleaseValidation v;
    TValidationList errors;
    AddReleaseErrorRules(errors, booking, nullptr);
    errors.Validate();
    v.Errors = failedCaptions(errors);
    // Returning here leaves Warnings empty, which means "not asked" and not "none found". It also
    // spares the warning queries.
    if (!v.Errors.isEmpty()) return v;
    TValidationList warnings;
    AddReleaseWarningRules(warnings, booking);
    warnings.Validate();
    v.Warnings = failedCaptions(warnings);
    return v;
}

// Warnings that all pass return true without a question. The final confirmation appears only after
// the officer has chosen to go on despite warnings.
bool RunReleaseChecks(db::DataSet &booking, QWidget *releaseControls, const QString &inmateName,
                      const std::function<void(QWidget *)> &showField) {
    auto notReleased = [&inmateName] {
        ui::MessageBox::ask(ui::BoxIcon::Question,
                            QStringLiteral("Inmate [") + inmateName + QStringLiteral("] was not released."),
                            {ui::Ok});
    };
    try {
        {
            TValidationList errors;
            AddReleaseErrorRules(errors, booking, releaseControls);
            errors.Validate();
            if (!errors.AllRulesPassed()) {
                // The chosen field is kept until the marks are painted and the closing message is
                // gone; moving the focus earlier would put the officer in a field behind an open
                // message box.
                QWidget *field = ShowReleaseValidationErrors(inmateName, &errors);
                MarkFailedRuleControls(errors);
                notReleased();
                // `showField` defaults to an empty function, and calling an empty std::function
                // throws, hence the test.
                if (field && showField) showField(field);
                return false;
            }
        }
        TValidationList warnings;
        AddReleaseWarningRules(warnings, booking);
        warnings.Validate();
        if (warnings.AllRulesPassed()) return true;
        if (!ShowReleaseValidationWarnings(inmateName, &warnings)) {
            notReleased();
            return false;
        }
        if (!ui::MessageBox::confirm(QStringLiteral("Release this inmate?  Are you sure?"))) {
            notReleased();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        // The exception type changes to db::Error and the original text is kept in front of the
        // suffix. Exceptions not derived from std::exception pass through unchanged.
        throw db::Error(QString::fromUtf8(e.what()) +
                        QStringLiteral(" / procedure: TfrmTvxInmRecView.InmateCanBeReleased"));
    }
}

// The separators are added whatever the parts hold: without a middle name the result ends in a
// space, and with all three names blank it is a comma and two spaces.
QString ReleaseInmateName(db::DataSet &booking) {
    return fieldTextOf(booking, "LNAME") + QStringLiteral(", ") + fieldTextOf(booking, "FNAME") +
           QLatin1Char(' ') + fieldTextOf(booking, "MNAME");
}

bool TfrmTvxInmRecView::InmateCanBeReleased() {
    // The windows name the inmate of the row being released, whatever the module held before.
    dtmTarvex->xsInmateName = ReleaseInmateName(*booking());
    if (!RunReleaseChecks(*booking(), fraTvxInmRecView1, dtmTarvex->xsInmateName,
                          [this](QWidget *field) { ShowField(field); }))
        return false;
    // This step has its own try because RunReleaseChecks already appends the same suffix; one try
    // around both would add it twice to a failed check.
    try {
        releaseRegistration();
    } catch (const std::exception &e) {
        throw db::Error(QString::fromUtf8(e.what()) +
                        QStringLiteral(" / procedure: TfrmTvxInmRecView.InmateCanBeReleased"));
    }
    // Runs only after the checks have passed and registration has returned without an exception.
    // Its result is the final answer, and an exception from it leaves without the suffix.
    return VerifyReleasePrints();
}
