// Signed printouts kept on the Attachments tab hold what the printout showed: one that shows what a
// right guards (the medical screening, cases while one is sealed, juvenile persons) reaches only a
// user with that right, in the tab's list and through every read of the attachment store.
#include "DesktopFileCatcher.h"
#include "RecordViewFixture.h"
#include "SignedPrintouts.h"
#include "capture/dtmAttachments.h"
#include "capture/fraAttachments.h"
#include "foundation/data/UniqueKey.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DataSetModel.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

using namespace rvtest;

namespace {

class SignedAttachmentsTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        previousPreview = report::setPreviewHandler(
            [this](const report::Document &, const report::PreviewOptions &) { ++previews; });
        cfg = site->open(QStringLiteral("CFG"));
    }
    void TearDown() override {
        report::setPreviewHandler(previousPreview);
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    // An attachment of B1 with that content; its marks as given (-1: none), with a signature row
    // when it is a signed printout.
    QString attach(const QString &fileName, int medical, int cases, int juveniles, bool signedPrintout) {
        const QString key = NewUniqueKey();
        auto mark = [](int m) { return m < 0 ? QVariant() : QVariant(m); };
        jail->execute(
            QStringLiteral("INSERT INTO TvxAttachments (AttachedToFKey, FileName, DateAdded, Attachment, "
                           "UniqueKey, HoldsMedical, HoldsCases, HoldsJuveniles) VALUES ('B1', :F, :D, :A, "
                           ":K, :M, :C, :J)"),
            {{QStringLiteral("F"), fileName},
             {QStringLiteral("D"), QDateTime::currentDateTime()},
             {QStringLiteral("A"), QByteArray("%PDF-1.4 ") + fileName.toUtf8()},
             {QStringLiteral("K"), key},
             {QStringLiteral("M"), mark(medical)},
             {QStringLiteral("C"), mark(cases)},
             {QStringLiteral("J"), mark(juveniles)}});
        if (signedPrintout)
            jail->execute(QStringLiteral("INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey, Pos, "
                                         "SignatureType) VALUES (:U, :K, 1, 1)"),
                          {{QStringLiteral("U"), NewUniqueKey()}, {QStringLiteral("K"), key}});
        return key;
    }
    // The Attachments tab of B1 in the record view, for `step`.
    void onAttachments(const std::function<void(TfraAttachments &)> &step) {
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabAttachments);
            auto *frame = dynamic_cast<TfraAttachments *>(rv->fraTvxInmRecView1->fraAttachments);
            EXPECT_NE(frame, nullptr);
            if (frame) step(*frame);
            w.click("btnCloseCancel");
        });
    }
    // The file names the tab lists, sorted.
    static QStringList listed(TfraAttachments &frame) {
        QStringList out;
        const int column = frame.Model->columnOf(QStringLiteral("FileName"));
        for (int r = 0; r < frame.Model->rowCount(); ++r)
            out << frame.Model->data(frame.Model->index(r, column)).toString();
        out.sort();
        return out;
    }
    // Signs the printout of that record view entry, every box, and answers the stored document's key.
    QString signFromRecordView(const char *entry) {
        QString key;
        const QStringList before = storedKeys();
        ui::ScriptedResponder boxes;
        [&] {
            ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
            viewSelected([&](ui::ModalWindow &w) {
                ui::ModalDriver driver;
                driver.then("frmSignatureReporting",
                            [&](ui::ModalWindow &s) { SignedPrintouts::SignAndSave(s, boxes, 2); });
                w.find<QAction>(QLatin1String(entry))->trigger();
                driver.verify();
                w.click("btnCloseCancel");
            });
        }();
        boxes.verify();
        for (const QString &k : storedKeys())
            if (!before.contains(k)) key = k;
        return key;
    }
    QStringList storedKeys() {
        QStringList out;
        for (const auto &r : jail->rows(QStringLiteral("SELECT UniqueKey FROM TvxAttachments")))
            out << r[0].toString();
        return out;
    }
    QString marks(const QString &key) {
        const auto r =
            jail->rows(QStringLiteral("SELECT HoldsMedical, HoldsCases, HoldsJuveniles FROM TvxAttachments "
                                      "WHERE UniqueKey = :K"),
                       {{QStringLiteral("K"), key}});
        if (r.isEmpty()) return QStringLiteral("no row");
        QString out;
        for (const QVariant &v : r[0])
            out += v.isNull() ? QStringLiteral("-") : QString::number(v.toInt());
        return out;
    }
    QString fileName(const QString &key) {
        return jail
            ->scalar(QStringLiteral("SELECT FileName FROM TvxAttachments WHERE UniqueKey = :K"),
                     {{QStringLiteral("K"), key}})
            .toString();
    }
    std::unique_ptr<db::Connection> cfg;
    report::PreviewHandler previousPreview;
    int previews = 0;
};

// The medical screening signed by an officer with the medical right is stored marked as medical: for
// an officer without the right it is neither listed on the Attachments tab nor opened, saved or
// read by its key, while the booking's other attachments stay with him; with the right back it is
// all there again.
TEST_P(SignedAttachmentsTest, ASignedMedicalScreeningReachesOnlyTheMedicalRight) {
    jail->execute(QStringLiteral("INSERT INTO TVXMEDI (BOOKNO, MEDICALNO, MEDICALINT, KORVID, MEDALLERGICTO, "
                                 "UNIQUEKEY) VALUES ('B1', 'MED0001', 1, 'MB1', 'PENICILLIN', 'MD1')"));
    attach(QStringLiteral("warrant.pdf"), -1, -1, -1, false);
    SignedPrintouts signing(*cfg, QStringLiteral("1"),
                            {{QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}});
    ASSERT_NO_FATAL_FAILURE(start());
    const QString doc = signFromRecordView("mmMedicalScreenPrint");
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_EQ(previews, 0) << "signed, not previewed";
    EXPECT_EQ(marks(doc), QStringLiteral("100"));
    const QString signedName = fileName(doc);
    QTemporaryDir out;
    tvxtest::DesktopFileCatcher opened;
    for (const char *right : {"FA", "XX", "FA"}) {
        SCOPED_TRACE(right);
        setRight("TARVEX", "ADD_SCREENING", right);
        const bool medical = QLatin1String(right) == QLatin1String("FA");
        onAttachments([&](TfraAttachments &frame) {
            EXPECT_EQ(listed(frame),
                      medical ? (QStringList{signedName, "warrant.pdf"}) : QStringList{"warrant.pdf"});
            TdtmAttachments *store = frame.dtmAttachments();
            const QString copy = out.filePath(QStringLiteral("copy-%1.pdf").arg(QLatin1String(right)));
            opened.opened.clear();
            if (medical) {
                store->OpenAttachment(doc);
                EXPECT_EQ(opened.opened.size(), 1);
                EXPECT_TRUE(store->ReadAttachment(doc).startsWith("%PDF"));
                EXPECT_TRUE(store->SaveAttachmentToFile(doc, copy));
            } else {
                EXPECT_THROW(store->OpenAttachment(doc), db::Error);
                EXPECT_TRUE(opened.opened.isEmpty());
                EXPECT_THROW(store->ReadAttachment(doc), db::Error);
                EXPECT_FALSE(store->SaveAttachmentToFile(doc, copy));
                EXPECT_FALSE(QFile::exists(copy));
                EXPECT_FALSE(store->SaveAttachmentsToFolder(QStringList{doc}, out.path(), {}, false));
                EXPECT_FALSE(QFile::exists(out.filePath(signedName)));
            }
        });
    }
}

// The rule as a table: each kind of stored printout against each right taken away. A printout that
// shows cases is kept from a user without the view-sealed right only while one of the booking's
// cases is sealed; one signed before the marks were kept counts as holding everything.
TEST_P(SignedAttachmentsTest, EachMarkIsKeptFromTheUserWithoutItsRight) {
    attach(QStringLiteral("plain.txt"), -1, -1, -1, false);
    attach(QStringLiteral("screening.pdf"), 1, 0, 0, true);
    attach(QStringLiteral("cases.pdf"), 0, 1, 0, true);
    attach(QStringLiteral("visitors.pdf"), 0, 0, 1, true);
    attach(QStringLiteral("property.pdf"), 0, 0, 0, true);
    attach(QStringLiteral("older.pdf"), -1, -1, -1, true);
    jail->execute(
        QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, SEAL, UNIQUEKEY) VALUES "
                       "('B1', 'C1', 1, 'MB1', 0, 'KC1')"));
    const QStringList all{"cases.pdf",    "older.pdf",     "plain.txt",
                          "property.pdf", "screening.pdf", "visitors.pdf"};
    const struct {
        const char *name, *module, *section, *level;
        bool sealedCase;
        QStringList shown;
    } cases[] = {
        {"every right", "TARVEX", "RUN", "FA", true, all},
        {"no medical right",
         "TARVEX",
         "ADD_SCREENING",
         "XX",
         false,
         {"cases.pdf", "plain.txt", "property.pdf", "visitors.pdf"}},
        {"limited medical right",
         "TARVEX",
         "ADD_SCREENING",
         "LA",
         false,
         {"cases.pdf", "plain.txt", "property.pdf", "visitors.pdf"}},
        {"no sealed right, nothing sealed", "TARVEX", "VIEW_SEALED", "XX", false, all},
        {"no sealed right, a case sealed",
         "TARVEX",
         "VIEW_SEALED",
         "XX",
         true,
         {"plain.txt", "property.pdf", "screening.pdf", "visitors.pdf"}},
        {"no juvenile right",
         "ALL_APPS",
         "VIEWJUV",
         "XX",
         false,
         {"cases.pdf", "plain.txt", "property.pdf", "screening.pdf"}},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        jail->execute(QStringLiteral("UPDATE TVXCASE SET SEAL = :S"),
                      {{QStringLiteral("S"), c.sealedCase ? 1 : 0}});
        setRight(c.module, c.section, c.level);
        onAttachments([&](TfraAttachments &frame) {
            EXPECT_EQ(listed(frame), c.shown);
            // A refresh asks again.
            frame.actRefreshExecute();
            EXPECT_EQ(listed(frame), c.shown);
        });
        setRight(c.module, c.section, "FA");
    }
}

// A visitor list leaves juvenile visitors out for a signer without the juvenile right, so only one
// signed by an officer with it is marked as holding juveniles.
TEST_P(SignedAttachmentsTest, AVisitorListHoldsJuvenilesOnlyWhenItsSignerCouldSeeThem) {
    jail->execute(
        QStringLiteral("INSERT INTO TVXVISIT (INM_BOOKNO, INM_KORVID, VKORVID, LNAME, FNAME, UNIQUEKEY) "
                       "VALUES ('B1', 'MB1', 'MV1', 'VANCE', 'VAL', 'V1')"));
    SignedPrintouts signing(*cfg, QStringLiteral("7"),
                            {{QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}});
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto &[level, expected] : {std::pair{"FA", "001"}, std::pair{"XX", "000"}}) {
        SCOPED_TRACE(level);
        setRight("ALL_APPS", "VIEWJUV", level);
        const QString doc = signFromRecordView("VisitorsList1");
        ASSERT_FALSE(doc.isEmpty());
        EXPECT_EQ(marks(doc), QString::fromLatin1(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SignedAttachmentsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
