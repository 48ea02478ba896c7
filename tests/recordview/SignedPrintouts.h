#pragma once
// Signed printouts of the record view: a signature report configured with its boxes, the scripted
// pads, and the signing of every box of the window on top.
#include "../support/SharedIniRows.h"
#include "capture/SignaturePads.h"
#include "capture/fraSignatureTopaz1By5.h"
#include "capture/frmSignatureReporting.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rvtest {

// Report `key` used for signatures with a box per (caption, signature type), and capture on;
// scripted pads and a private temporary folder while it lives.
class SignedPrintouts {
public:
    SignedPrintouts(db::Connection &cfg, const QString &key, const QList<std::pair<QString, int>> &boxes) {
        cfg.execute(QStringLiteral("INSERT INTO CfgSignatureReports (UniqueKey, ReportName, ExportType, "
                                   "ReportDesigner, Used) VALUES (:K, 'Signed', 0, 'R', 1)"),
                    {{QStringLiteral("K"), key}});
        int pos = 0;
        for (const auto &[caption, type] : boxes) {
            ++pos;
            cfg.execute(QStringLiteral("INSERT INTO CfgSignatureFields (UniqueKey, ReportTypeFKey, Pos, Caption, "
                                       "DeviceType, SignatureField, BindingField, SignatureType, ComPort, "
                                       "Capture) VALUES (:U, :K, :P, :C, 0, 'SignatureImage', 'BindingInfo', :T, "
                                       "1, 1)"),
                        {{QStringLiteral("U"), key + QLatin1Char('-') + QString::number(pos)},
                         {QStringLiteral("K"), key},
                         {QStringLiteral("P"), pos},
                         {QStringLiteral("C"), caption},
                         {QStringLiteral("T"), type}});
        }
        SetCapture(cfg, true);
        TfrmSignatureReporting::SetTemporaryFolderForTests(tmp.path());
        previousPads =
            SetSignaturePadFactory([](int) { return std::make_shared<capture::ScriptedSignaturePad>(true); });
    }
    ~SignedPrintouts() {
        SetSignaturePadFactory(previousPads);
        TfrmSignatureReporting::SetTemporaryFolderForTests(QString());
    }
    static void SetCapture(db::Connection &cfg, bool on) {
        tvxtest::StoreSetting(cfg, QStringLiteral("JailReports"), QStringLiteral("CaptureSignatures"),
                              on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Signs every box of the signing window `w` and saves, closing it at the question that follows.
    // `printedSignatures` receives the signature images (element names, sorted) that the signed
    // output carries, `signedOutput` that output.
    static void SignAndSave(ui::ModalWindow &w, ui::ScriptedResponder &boxes, int expectedBoxes,
                            QStringList *printedSignatures = nullptr, report::Document *signedOutput = nullptr) {
        EXPECT_EQ(w.title(), "Jail Signature Reports");
        auto *form = qobject_cast<TfrmSignatureReporting *>(w.widget());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->Boxes.size(), expectedBoxes);
        for (int i = 0; i < form->Boxes.size(); ++i) {
            auto *box = static_cast<TfraSignatureTopaz1By5 *>(form->Boxes[i]);
            box->pbEditing->click();
            static_cast<capture::ScriptedSignaturePad *>(box->Pad())->sign(30 + i);
            box->pbAccept->click();
        }
        boxes.expect(QStringLiteral("The file has been successfully created and saved as an attachment.  Do you "
                                    "want to close this form?"),
                     ui::Yes);
        w.click("pbSave");
        if (printedSignatures) *printedSignatures = PrintedSignatures(form->RenderedReport());
        if (signedOutput) *signedOutput = form->RenderedReport();
        // TVX_SIGNED_PDF_DIR names a folder that receives each signed output as a PDF, to be looked at.
        if (const QString dir = qEnvironmentVariable("TVX_SIGNED_PDF_DIR"); !dir.isEmpty()) {
            static int n = 0;
            report::writePdf(form->RenderedReport(), QStringLiteral("%1/signed%2.pdf").arg(dir).arg(++n));
        }
    }
    // The signature images a document prints (image items of elements named "img...Sig..."), sorted.
    static QStringList PrintedSignatures(const report::Document &doc) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(doc))
            if (e.element.startsWith(QLatin1String("img")) && e.element.contains(QLatin1String("Sig")) &&
                e.text.startsWith(QLatin1String("image ")))
                out << e.element;
        out.sort();
        return out;
    }
    // The stored attachments' keys of booking `bookNo`, with the signature types of each one's rows.
    static QList<std::pair<QString, QList<int>>> Stored(db::Connection &jail, const QString &bookNo) {
        QList<std::pair<QString, QList<int>>> out;
        for (const auto &d : jail.rows(QStringLiteral("SELECT UniqueKey FROM TvxAttachments WHERE AttachedToFKey = :B"),
                                       {{QStringLiteral("B"), bookNo}})) {
            QList<int> types;
            for (const auto &s : jail.rows(QStringLiteral("SELECT SignatureType FROM AttachmentSignatures WHERE "
                                                          "AttachmentFKey = :K ORDER BY Pos"),
                                           {{QStringLiteral("K"), d[0]}}))
                types << s[0].toInt();
            out.append({d[0].toString(), types});
        }
        return out;
    }

private:
    QTemporaryDir tmp;
    TSignaturePadFactory previousPads;
};

} // namespace rvtest
