// A stand-in for the outside sentencing library: its sentence window shows what the program handed
// over for the booking (so the road from the record view runs here) and computes nothing. Built
// with the five entry points the program binds; SENTENCING_WITHOUT_RETURNANUMBER builds one that
// lacks ReturnANumber, which the program must refuse.
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>

#define SENTENCING_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString text(const char16_t *s) {
    return s ? QString::fromUtf16(s) : QString();
}

// The whole part counts the days from 1899-12-30, the fraction is the time of day (on a day before
// it too: -1.25 is 12/29 06:00); no zone is involved.
QString dayCountText(double days) {
    if (!std::isfinite(days) || std::abs(days) > 3e6) return {};
    const double whole = std::trunc(days);
    qint64 ms = qRound64(std::abs(days - whole) * 86400000.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    if (ms >= 86400000) { // rounded up to the next midnight
        date = date.addDays(1);
        ms = 0;
    }
    return date.toString(QStringLiteral("MM/dd/yyyy ")) +
           QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm"));
}

QString yesNo(bool b) {
    return b ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

SENTENCING_EXPORT void ShowSentenceForm(const char16_t *bookNo, const char16_t *personNo,
                                        const char16_t *fullName, double bookTimeStamp,
                                        const char16_t *userName, bool viewOnly, bool released) {
    QDialog d;
    d.setObjectName(QStringLiteral("frmSentence"));
    d.setWindowTitle(QStringLiteral("Sentence [Book No # %1 ]").arg(text(bookNo)));
    auto *layout = new QVBoxLayout(&d);
    auto *form = new QFormLayout;
    const struct {
        const char *name, *title;
        QString value;
    } rows[] = {{"lblBookNo", "Book No", text(bookNo)},
                {"lblPersonNo", "MNI No", text(personNo)},
                {"lblFullName", "Name", text(fullName)},
                {"lblBookTimeStamp", "Booked", dayCountText(bookTimeStamp)},
                {"lblUserName", "User", text(userName)},
                {"lblViewOnly", "View Only", yesNo(viewOnly)},
                {"lblReleased", "Released", yesNo(released)}};
    for (const auto &r : rows) {
        auto *l = new QLabel(r.value, &d);
        l->setObjectName(QLatin1String(r.name));
        form->addRow(QLatin1String(r.title), l);
    }
    layout->addLayout(form);
    auto *note = new QLabel(QStringLiteral("The site's sentencing library computes the sentence here."), &d);
    layout->addWidget(note);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    d.exec();
}

SENTENCING_EXPORT void AddAdjustment(std::int32_t, const char16_t *, const char16_t *, const char16_t *) {}

#ifndef SENTENCING_WITHOUT_RETURNANUMBER
SENTENCING_EXPORT int ReturnANumber() {
    return 0;
}
#endif

SENTENCING_EXPORT void UpdateAllCaseValues() {}

SENTENCING_EXPORT void UpdateAllInmateValues() {}
