// A stand-in for the outside report libraries of the record view ("&Print Inmate Record" and
// "Cases and Charges"), so that both print at every site: each call is handed, with the values of
// the parameter object, to the report modules of the program that loaded the library (the object
// it registers among the application object's children). REPORT_KIND names the report this build
// prints. Test builds: REPORTPRINT_REQUIRED_ONLY exports only the required entries,
// REPORTPRINT_TEST_PARAMS adds three parameters, the second without a name.
#include "foundation/config/ReportParams.h"
#include <QCoreApplication>
#include <QFrame>
#include <QMetaObject>
#include <QPointer>
#include <QVariantMap>
#include <cstring>

#define REPORT_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef REPORT_KIND
#define REPORT_KIND "InmateCases"
#endif

namespace {

QPointer<QWidget> g_owner;
QPointer<QFrame> g_previewer;

QString text(const char *s) {
    return s ? QString::fromLatin1(s) : QString();
}

// Hands the print to the program; false when there is none to print it or it did not print.
bool run(const char *number, const char *user, bool isCopy, TReportParams *params, const QString &device,
         const QString &fileName = QString()) {
    QObject *host = qApp ? qApp->findChild<QObject *>(QLatin1String(ReportLibraryHost::kObjectName),
                                                      Qt::FindDirectChildrenOnly)
                         : nullptr;
    if (!host) return false;
    namespace K = ReportLibraryHost;
    QVariantMap request{{K::kReport, QStringLiteral(REPORT_KIND)},
                        {K::kReportNumber, text(number)},
                        {K::kUserName, text(user)},
                        {K::kIsCopy, isCopy},
                        {K::kDevice, device},
                        {K::kFileName, fileName}};
    // The libraries of the jail take its parameter object.
    if (const auto *p = static_cast<const TJailReportParams *>(params)) {
        request.insert(K::kReportType, int(p->ReportType()));
        request.insert(K::kUseSignature, p->UseSignature());
        request.insert(K::kCaseNumber, p->CaseNumber());
        request.insert(K::kSealedAccess, p->HasViewSealedAccess());
    }
    bool printed = false;
    QMetaObject::invokeMethod(host, K::kMethod, Qt::DirectConnection, Q_RETURN_ARG(bool, printed),
                              Q_ARG(QVariantMap, request));
    return printed;
}

} // namespace

REPORT_EXPORT void Initialize(void *applicationWindow) {
    g_owner = static_cast<QWidget *>(applicationWindow);
}

REPORT_EXPORT void *CreatePreviewer() {
    if (!g_previewer) {
        g_previewer = new QFrame(g_owner);
        g_previewer->setObjectName(QStringLiteral("pnlReportPreviewer"));
    }
    return g_previewer.data();
}

REPORT_EXPORT void FreePreviewer() {
    delete g_previewer.data();
}

REPORT_EXPORT void ResetPreview() {}

REPORT_EXPORT void PrintReport(const char *number, const char *user, bool isCopy, TReportParams *params) {
    run(number, user, isCopy, params, QStringLiteral("Print"));
}

REPORT_EXPORT void PreviewReport(const char *number, const char *user, bool isCopy, TReportParams *params) {
    run(number, user, isCopy, params, QStringLiteral("Preview"));
}

REPORT_EXPORT void Uninitialize() {
    delete g_previewer.data();
    g_owner = nullptr;
}

#ifndef REPORTPRINT_REQUIRED_ONLY
REPORT_EXPORT void PreviewReport2(const char *number, const char *user, bool isCopy, TReportParams *params,
                                  bool usePreviewer) {
    run(number, user, isCopy, params, usePreviewer ? QStringLiteral("Preview") : QStringLiteral("Print"));
}

REPORT_EXPORT void PreviewReport3(const char *number, const char *user, bool isCopy, TReportParams *params,
                                  bool usePreviewer, bool *wasPrinted) {
    const bool printed =
        run(number, user, isCopy, params, usePreviewer ? QStringLiteral("Preview") : QStringLiteral("Print"));
    if (wasPrinted && !printed) *wasPrinted = false;
}

REPORT_EXPORT void SaveReportToPDF(const char *fileName, const char *number, const char *user, bool isCopy,
                                   TReportParams *params) {
    run(number, user, isCopy, params, QStringLiteral("PDF"), text(fileName));
}

REPORT_EXPORT void SetReportID(const char *) {}
#endif

#ifdef REPORTPRINT_TEST_PARAMS
namespace {
const char *const kNames[3] = {"FirstParam", "", "ThirdParam"};
QString g_values[3] = {QStringLiteral("one"), QString(), QStringLiteral("three")};
} // namespace

REPORT_EXPORT int GetParamCount() {
    return 3;
}

REPORT_EXPORT void GetParamNames(char **names, int count, int maxLength) {
    for (int i = 0; i < count && i < 3; ++i) {
        std::strncpy(names[i], kNames[i], std::size_t(maxLength));
        names[i][maxLength] = '\0';
    }
}

REPORT_EXPORT void GetParamValue(const char *name, char16_t *buffer, int maxLength) {
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(name, kNames[i]) == 0) {
            const QString v = g_values[i].left(maxLength);
            std::memcpy(buffer, v.utf16(), std::size_t(v.size()) * sizeof(char16_t));
            buffer[v.size()] = u'\0';
        }
}

REPORT_EXPORT void SetParamValue(const char *name, const char *value) {
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(name, kNames[i]) == 0) g_values[i] = QString::fromLatin1(value);
}
#endif
