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
#include <cstdint>

#define SENTENCING_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString text(const char16_t *s) {
    return s ? QString::fromUtf16(s) : QString();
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
    const QDateTime booked =
        QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(bookTimeStamp * 86400000.0 + 0.5));
    const struct {
        const char *name, *title;
        QString value;
    } rows[] = {{"lblBookNo", "Book No", text(bookNo)},
                {"lblPersonNo", "MNI No", text(personNo)},
                {"lblFullName", "Name", text(fullName)},
                {"lblBookTimeStamp", "Booked", booked.toString(QStringLiteral("MM/dd/yyyy hh:mm"))},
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
