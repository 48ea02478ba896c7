// A site whose signed printouts were stored before they carried the marks of what a right guards in
// them (jail schema 21) is upgraded in place: each signed printout is marked by the report its
// file name names; one of no configured report, and a file of the officer's own that only looks
// like one, are left unmarked.
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "support/QtPrint.h"
#include "support/TestSite.h"
#include <QTextStream>
#include <gtest/gtest.h>

using db::Backend;

namespace {

// Takes a fresh site on each backend back to an attachment table without marks, fills it with
// signed and unsigned files, and runs the upgrade command twice. The first run must mark the right
// rows and the second must report none. Expected results sit beside each input row as a
// three-character string, which the read-back rebuilds from the three mark columns.
class SignedPrintoutUpgradeTest : public ::testing::TestWithParam<Backend> {};

TEST_P(SignedPrintoutUpgradeTest, StoredSignedPrintoutsAreMarkedByTheirReport) {
    tvxtest::TestSite site(GetParam());
    site::loadSchemas();
    auto jail = site.open("JAIL");
    auto cfg = site.open("CFG");
    // The attachment table as schema 21 made it: no marks.
    db::DatabaseDef old;
    // The definition is copied by value, so cutting it down below leaves the registered schema as
    // it was.
    for (const db::DatabaseDef &d : db::registeredSchemas())
        if (d.name.compare("Jail", Qt::CaseInsensitive) == 0) old = d;
    ASSERT_FALSE(old.name.isEmpty());
    old.version = 21;
    const db::TableDef *attachments = old.table("TvxAttachments");
    ASSERT_NE(attachments, nullptr);
    // The pointer came from this same definition. The braces copy the table before the list is
    // replaced, and the pointer must not be used afterwards.
    old.tables = {*attachments};
    old.tables[0].columns.removeIf([](const db::ColumnDef &c) { return c.name.startsWith("Holds"); });
    jail->execute("DROP TABLE TvxAttachments");
    // The recorded version has to go back along with the table, because the site was created at
    // the current one.
    jail->execute("UPDATE SchemaInfo SET Version = 21 WHERE DatabaseName = 'Jail'");
    db::buildSchema(*jail, old);
    // Confirms the starting point: if the columns were still there, the upgrade would not be shown
    // to add them.
    ASSERT_FALSE(jail->tableColumns("TvxAttachments").contains("HoldsMedical", Qt::CaseInsensitive));

    const struct {
        const char *key, *name;
    } reports[] = {{"1", "Medical Screening"},
                   {"6", "Property Report"},
                   {"10", "Release Sheet"},
                   {"8", "Classification/Keep From"}};
    for (const auto &r : reports)
        cfg->execute(
            "INSERT INTO CfgSignatureReports (UniqueKey, ReportName, ExportType, ReportDesigner, Used) "
            "VALUES (:K, :N, 0, 'R', 1)",
            {{"K", r.key}, {"N", r.name}});
    // A4 has an underscore where the report name has a slash, and A5 differs from its report only
    // in case; both must still match. A6 names no report inserted above, A7 has no signature row,
    // and A8 has "notes" where the others have twelve digits.
    const struct {
        const char *key, *file;
        bool signatures;
        const char *marks; // medical, cases, juveniles after the upgrade; "---": none
    } rows[] = {
        {"A1", "Medical Screening Signed 240301101500.pdf", true, "100"},
        {"A2", "Property Report Signed 240301101600.pdf", true, "000"},
        {"A3", "Release Sheet Signed 240301101700.rtf", true, "010"},
        {"A4", "Classification_Keep From Signed 240301101800.pdf", true, "001"},
        {"A5", "medical screening signed 240301101900.PDF", true, "100"},
        {"A6", "Renamed Report Signed 240301102000.pdf", true, "---"},
        {"A7", "Medical Screening Signed 240301102100.pdf", false, "---"},
        {"A8", "Medical Screening Signed notes.pdf", true, "---"},
    };
    for (const auto &r : rows) {
        jail->execute(
            "INSERT INTO TvxAttachments (AttachedToFKey, FileName, UniqueKey) VALUES ('B1', :F, :K)",
            {{"F", r.file}, {"K", r.key}});
        if (r.signatures)
            jail->execute(
                "INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey, Pos, SignatureType) VALUES "
                "(:U, :K, 1, 1)",
                {{"U", QStringLiteral("S") + r.key}, {"K", r.key}});
    }

    QString log, err;
    QTextStream out(&log), errs(&err);
    ASSERT_EQ(site::runCommand({"upgrade", "--site", site.siteDir()}, out, errs), 0) << s(err);
    // The five are A1 to A5. A2 counts although all its marks are zero.
    EXPECT_TRUE(log.contains("Signed printouts: 5 marked by their report")) << s(log);
    jail = site.open("JAIL");
    EXPECT_GT(jail->scalar("SELECT Version FROM SchemaInfo WHERE DatabaseName = 'Jail'").toInt(), 21);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        const auto got =
            jail->rows("SELECT HoldsMedical, HoldsCases, HoldsJuveniles FROM TvxAttachments WHERE "
                       "UniqueKey = :K",
                       {{"K", r.key}});
        ASSERT_EQ(got.size(), 1);
        QString marks;
        // Null becomes a dash and a stored zero becomes 0, so "000" (matched, nothing guarded)
        // stays distinct from "---" (never marked).
        for (const QVariant &v : got[0])
            marks += v.isNull() ? QStringLiteral("-") : QString::number(v.toInt());
        EXPECT_EQ(marks, QLatin1String(r.marks));
    }
    // A second upgrade finds nothing more to mark.
    QString again;
    QTextStream outAgain(&again);
    ASSERT_EQ(site::runCommand({"upgrade", "--site", site.siteDir()}, outAgain, errs), 0) << s(err);
    // A6, A7 and A8 still hold nulls here, so rows that match no report must not bring the message
    // back.
    EXPECT_FALSE(again.contains("Signed printouts:")) << s(again);
}

INSTANTIATE_TEST_SUITE_P(Backends, SignedPrintoutUpgradeTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
