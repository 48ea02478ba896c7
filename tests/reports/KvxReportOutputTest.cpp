// The wrapper of the record view's outside report libraries over the shipped stand-in and two
// variants (only the required entries; three parameters, one without a name): loading, the
// entries' fallbacks and refusals, the parameter names and values, and the print request the
// library hands to the program with the parameter object's values.
#include "foundation/config/KvxReportOutput.h"
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/ReportParams.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Stands where the program's report modules would: records each request, answers `printed`.
class RequestCatcher : public QObject {
    Q_OBJECT
public:
    explicit RequestCatcher(QObject *parent) : QObject(parent) {
        setObjectName(QLatin1String(ReportLibraryHost::kObjectName));
    }
    QList<QVariantMap> requests;
    bool printed = true;
    Q_INVOKABLE bool PrintReport(const QVariantMap &request) {
        requests << request;
        return printed;
    }
};

class KvxReportOutputTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        for (const char *variant :
             {"TvxInmateCasesPrint", "ReportPrintRequiredOnly", "ReportPrintWithParams", "Crystal"}) {
            const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(variant));
            QFile::remove(GetLibPath() + file);
            ASSERT_TRUE(QFile::copy(QStringLiteral(TVX_INDEXLIB_DIR "/") + file, GetLibPath() + file));
        }
        catcher = new RequestCatcher(qApp);
    }
    void TearDown() override {
        delete catcher;
        SiteFixture::TearDown();
    }
    static std::unique_ptr<TkvxReportOutput> output(const char *library) {
        auto o = std::make_unique<TkvxReportOutput>();
        o->SetLibraryFileName(QLatin1String(library));
        return o;
    }
    static QString failure(const std::function<void()> &f) {
        try {
            f();
        } catch (const db::Error &e) {
            return e.message();
        }
        return QStringLiteral("(no failure)");
    }
    RequestCatcher *catcher = nullptr;
};

// Names: a bare name is the library folder's file; a name with a folder stays as given and is
// refused; nothing loads until enabled, and a load failure leaves the wrapper disabled.
TEST_P(KvxReportOutputTest, LoadingAndRefusals) {
    TkvxReportOutput fresh;
    EXPECT_EQ(fresh.LibraryFileName(), "OffenseReportPrint.dll");
    EXPECT_FALSE(fresh.Enabled());
    fresh.SetEnabled(false); // nothing to unload

    const struct {
        const char *name;
        QString file, error;
    } cases[] = {
        {"TvxInmateCasesPrint.dll", GetLibPath() + "libTvxInmateCasesPrint.so", QString()},
        {"Missing.dll", GetLibPath() + "libMissing.so", GetLibPath() + "libMissing.so could not be loaded."},
        {"/tmp/TvxInmateCasesPrint.dll", "/tmp/TvxInmateCasesPrint.dll",
         "/tmp/TvxInmateCasesPrint.dll could not be loaded."},
        {"Crystal.dll", GetLibPath() + "libCrystal.so",
         "Procedure Initialize not found in " + GetLibPath() + "libCrystal.so."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = output(c.name);
        EXPECT_EQ(o->LibraryFileName(), c.file);
        EXPECT_EQ(failure([&] { o->SetEnabled(true); }), c.error.isEmpty() ? "(no failure)" : c.error);
        EXPECT_EQ(o->Enabled(), c.error.isEmpty());
    }
    // Enabling twice loads once: the library's preview panel made after the first load survives
    // (an unload would free it).
    auto o = output("TvxInmateCasesPrint.dll");
    o->SetEnabled(true);
    QPointer<QWidget> panel = o->CreatePreviewer();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->objectName(), "pnlReportPreviewer");
    o->SetEnabled(true);
    EXPECT_TRUE(panel);
    o->SetEnabled(false);
    EXPECT_FALSE(panel) << "unloading uninitialises the library";
    EXPECT_EQ(failure([&] { o->Preview(); }),
              "The report library " + o->LibraryFileName() + " is not loaded.");
}

// A library with the required entries only: previews through PreviewReport, leaves WasPrinted
// set, only informs on Design and SetLabels, and refuses the optional operations by name.
TEST_P(KvxReportOutputTest, RequiredEntriesOnly) {
    auto o = output("ReportPrintRequiredOnly.dll");
    o->SetEnabled(true);
    EXPECT_FALSE(o->ParamsEditable());
    TJailReportParams params;
    o->Params = &params;
    o->ReportNumber = "B1";
    catcher->printed = false;
    bool wasPrinted = false;
    o->PreviewEx(wasPrinted);
    EXPECT_TRUE(wasPrinted) << "without PreviewReport3 nothing can say it was not printed";
    ASSERT_EQ(catcher->requests.size(), 1);
    EXPECT_EQ(catcher->requests[0].value("Device").toString(), "Preview");
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, "This report does not support designing.");
        boxes.expect(ui::BoxIcon::Information, "DLLSetLabels was not assigned.");
        o->Design();
        o->SetLabels();
        boxes.verify();
    }
    const QString path = o->LibraryFileName() + ".";
    const struct {
        std::function<void()> call;
        const char *entry;
    } refused[] = {{[&] { o->SaveToPDF("/tmp/x.pdf"); }, "SaveReportToPDF"},
                   {[&] { o->GetParamCount(); }, "GetParamCount"},
                   {[&] {
                        QStringList names;
                        o->GetParamNames(names);
                    },
                    "GetParamNames"},
                   {[&] { o->GetParamValue("A"); }, "GetParamValue"},
                   {[&] { o->SetParamValue("A", 1); }, "SetParamValue"}};
    for (const auto &r : refused)
        EXPECT_EQ(failure(r.call), "Procedure " + QLatin1String(r.entry) + " not found in " + path);
    o->SetReportID("R1"); // no entry: nothing to do
}

// The parameters a library reports: names with an empty one left out, each followed by "=";
// values read and written as text, a null written as empty.
TEST_P(KvxReportOutputTest, ParameterNamesAndValues) {
    auto o = output("ReportPrintWithParams.dll");
    o->SetEnabled(true);
    EXPECT_TRUE(o->ParamsEditable());
    EXPECT_EQ(o->ParamCount(), 3);
    QStringList names{"stale="};
    o->GetParamNames(names);
    EXPECT_EQ(names, (QStringList{"FirstParam=", "ThirdParam="}));
    EXPECT_EQ(o->GetParamValue("FirstParam").toString(), "one");
    o->SetParamValue("ThirdParam", QVariant());
    EXPECT_EQ(o->GetParamValue("ThirdParam").toString(), "");
    o->SetParamValue("ThirdParam", 42);
    EXPECT_EQ(o->GetParamValue("ThirdParam").toString(), "42");
}

// The shipped library hands each print to the program with the common arguments and the
// parameter object's values, and reports through PreviewReport3 whether it printed.
TEST_P(KvxReportOutputTest, PrintRequestCarriesTheParameters) {
    auto o = output("TvxInmateCasesPrint.dll");
    o->SetEnabled(true);
    TJailReportParams params;
    params.SetReportType(jrInactiveInmates);
    params.SetUseSignature(true);
    params.SetHasViewSealedAccess(true);
    params.SetCaseNumber("CASE0002");
    o->Params = &params;
    o->ReportNumber = "B7";
    o->UserName = "SGT ÅSA"; // Latin-1 text crosses as such
    o->IsCopy = true;
    const struct {
        std::function<void()> call;
        bool printed;
        const char *device;
        bool wasPrinted;
    } cases[] = {{[&] { o->Preview(); }, true, "Preview", true},
                 {[&] { o->Print(); }, true, "Print", true},
                 {[&] {
                      o->UsePreviewer = false;
                      o->Preview();
                      o->UsePreviewer = true;
                  },
                  true, "Print", true},
                 {[&] { o->SaveToPDF("/tmp/out.pdf"); }, true, "PDF", true},
                 {nullptr, false, "Preview", false},
                 {nullptr, true, "Preview", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        catcher->requests.clear();
        catcher->printed = c.printed;
        bool wasPrinted = true;
        if (c.call)
            c.call();
        else
            o->PreviewEx(wasPrinted);
        EXPECT_EQ(wasPrinted, c.wasPrinted);
        ASSERT_EQ(catcher->requests.size(), 1);
        const QVariantMap &r = catcher->requests[0];
        EXPECT_EQ(r.value("Report").toString(), "InmateCases");
        EXPECT_EQ(r.value("Device").toString(), c.device);
        EXPECT_EQ(r.value("ReportNumber").toString(), "B7");
        EXPECT_EQ(r.value("UserName").toString(), "SGT ÅSA");
        EXPECT_TRUE(r.value("IsCopy").toBool());
        EXPECT_EQ(r.value("ReportType").toInt(), int(jrInactiveInmates));
        EXPECT_TRUE(r.value("UseSignature").toBool());
        EXPECT_TRUE(r.value("HasViewSealedAccess").toBool());
        EXPECT_EQ(r.value("CaseNumber").toString(), "CASE0002");
        EXPECT_EQ(r.value("FileName").toString(), qstrcmp(c.device, "PDF") == 0 ? "/tmp/out.pdf" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, KvxReportOutputTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace

#include "KvxReportOutputTest.moc"
