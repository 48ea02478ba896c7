// Commissary vendors that synchronise through a library of their own (CFGVENDOR rows with
// INTERFACETYPE "Synch"): each library gets the booking's current data and writes its vendor's file.
#include "dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/libs/SharedLibrary.h"
#include "platform/ui/MessageBox.h"

namespace {

// The vendor library's entry point: 2 + 18 texts (zero-terminated UTF-16, null when empty), the cell
// key, five date-times as day counts and three flags.
using GenerateVendorTextFileProc = void (*)(const char16_t *, const char16_t *, const char16_t *,
                                            const char16_t *, const char16_t *, const char16_t *,
                                            const char16_t *, const char16_t *, const char16_t *,
                                            const char16_t *, const char16_t *, const char16_t *,
                                            const char16_t *, const char16_t *, const char16_t *,
                                            const char16_t *, const char16_t *, const char16_t *,
                                            const char16_t *, const char16_t *, qint32, double, double,
                                            double, double, double, bool, bool, bool);

// The pointer is borrowed from the string's own buffer, so the string must outlive the call it is
// passed to and must not change during it. An empty text becomes null, not a pointer to a lone
// terminator.
const char16_t *vendorText(const QString &s) {
    return s.isEmpty() ? nullptr : reinterpret_cast<const char16_t *>(s.utf16());
}

} // namespace

// Walks the active "Synch" vendors and, for each, loads its library, reads the booking afresh and
// hands the values over. A library that cannot be loaded skips only its own vendor; a standard
// exception ends the walk, is shown as a warning and is not passed on to the caller.
void TdtmTarvex::SynchInmateInfoForCommissaryVendor(const QString &sBookno, const QString &sMNINo,
                                                    bool bTriggerByInmateCheckout) {
    // Both queries are shared by the module. qryGeneric stays open for the whole loop, so code
    // called inside the loop must not reuse it; the booking is read through qryGeneric2 for that
    // reason.
    TKvxMSQuery *vendors = qryGeneric;
    TKvxMSQuery *inmate = qryGeneric2;
    try {
        vendors->close();
        vendors->setSql(QStringLiteral(
            "SELECT [VENDORNO], [VENDORNAME], [STREET], [CITY],[STATE], [ZIP], [PHONENO], [EMAIL], "
            "[COMMISSION], [VENDORTAX], [PRIMARYVENDOR],[INTERFACETYPE], [INTERFACE_DLL], [ACTIVE], "
            "[FILEPATH], [UNIQUEKEY] FROM CFGVENDOR (READUNCOMMITTED) WHERE ACTIVE = :ACTIVE AND "
            "INTERFACETYPE = :INTERFACETYPE"));
        vendors->setParam(QStringLiteral("ACTIVE"), true);
        vendors->setParam(QStringLiteral("INTERFACETYPE"), QStringLiteral("Synch"));
        vendors->open();
        for (vendors->first(); !vendors->eof(); vendors->next()) {
            const QString filePath = vendors->fieldByName(QStringLiteral("FILEPATH"))->asString();
            const QString keySetting =
                dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("Commissary"),
                                                            QStringLiteral("SendXKeyToVendorFile"),
                                                            QStringLiteral("MNINO"))
                             : QStringLiteral("MNINO");
            // Only the exact text MNINO, after trimming, selects sMNINo. " MNINO " does so too,
            // while "mnino", "BOOKNO" or an empty setting selects sBookno.
            const QString key = keySetting.trimmed() == QLatin1String("MNINO") ? sMNINo : sBookno;
            const QString dll = vendors->fieldByName(QStringLiteral("INTERFACE_DLL"))->asString();
            // Only a bare file name from the library folder: a configured path is not followed.
            libs::SharedLibrary lib;
            const QString file = libs::platformFileName(dll);
            // Both the configured name and the name derived from it must be bare. The tests run
            // from left to right, so load is not reached when either one fails.
            if (!libs::isBareFileName(dll.trimmed()) || !libs::isBareFileName(file) ||
                !lib.load(GetLibPath(), file)) {
                ui::MessageBox::error(QStringLiteral("Error loading ") + dll +
                                      QStringLiteral(" - GenerateVendorTextFile. A vendor text file will not "
                                                     "be generated."));
                continue;
            }
            // The cast cannot be checked at run time: the library has to export exactly this
            // signature, with 20 texts, one 32-bit integer, five doubles and three flags in this
            // order. Changing one side alone would scramble the arguments.
            auto generate =
                reinterpret_cast<GenerateVendorTextFileProc>(lib.resolve("GenerateVendorTextFile"));
            // A library without this entry point is unloaded and passed over without a message,
            // and the next vendor follows.
            if (!generate) {
                lib.unload();
                continue;
            }
            try {
                inmate->close();
                inmate->setSql(QStringLiteral(
                    "SELECT [LNAME], [FNAME], [MNAME], [FACICODE], [FLOOR],[POD], [BED], [CELLKEY], [SEX], "
                    "[RACE], [EYES], [HAIR], [HEIGHT],[WEIGHT], [PHYSICALADDRESS], [CITY], [STATE], [ZIP], "
                    "[PHONENO],[SSN], [DOB], [BOOKDATE], [BOOKTIME], [RELDATE], [RELTIME], [FEDERAL], "
                    "[TRUSTY] FROM  TARVEX (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO"));
                inmate->setParam(QStringLiteral("BOOKNO"), sBookno);
                inmate->open();
                // With no row for the booking the vendor library is not called.
                if (!inmate->isEmpty()) {
                    const auto f = [inmate](const char *name) {
                        return inmate->fieldByName(QLatin1String(name));
                    };
                    QStringList texts;
                    // The order here fixes the indexes used in the call: texts[0] is LNAME,
                    // texts[4] is BED and texts[16] is SSN. These 17 texts follow the file path,
                    // the key and sMNINo, which makes the 20 of the signature. A name inserted in
                    // the middle would shift the arguments after it.
                    for (const char *name :
                         {"LNAME", "FNAME", "MNAME", "FACICODE", "BED", "SEX", "RACE", "EYES", "HAIR",
                          "HEIGHT", "WEIGHT", "PHYSICALADDRESS", "CITY", "STATE", "ZIP", "PHONENO", "SSN"})
                        texts << f(name)->asString();
                    // The named list keeps the text buffers alive for the length of the call,
                    // which the raw pointers depend on.
                    generate(vendorText(filePath), vendorText(key), vendorText(sMNINo), vendorText(texts[0]),
                             vendorText(texts[1]), vendorText(texts[2]), vendorText(texts[3]),
                             vendorText(texts[4]), vendorText(texts[5]), vendorText(texts[6]),
                             vendorText(texts[7]), vendorText(texts[8]), vendorText(texts[9]),
                             vendorText(texts[10]), vendorText(texts[11]), vendorText(texts[12]),
                             vendorText(texts[13]), vendorText(texts[14]), vendorText(texts[15]),
                             vendorText(texts[16]), qint32(f("CELLKEY")->asInteger()),
                             libs::dayCount(f("DOB")->asDateTime()),
                             libs::dayCount(f("BOOKDATE")->asDateTime()),
                             libs::dayCount(f("BOOKTIME")->asDateTime()),
                             libs::dayCount(f("RELDATE")->asDateTime()),
                             libs::dayCount(f("RELTIME")->asDateTime()), f("FEDERAL")->asBoolean(),
                             f("TRUSTY")->asBoolean(), bTriggerByInmateCheckout);
                }
                inmate->close();
            } catch (...) {
                // The library is released on this path as well, before the error goes on to the
                // outer handler and ends the vendor loop.
                lib.unload();
                throw;
            }
            lib.unload();
        }
        vendors->close();
    } catch (const std::exception &e) {
        // Both shared queries are closed before the message opens, so that they are free while the
        // user reads it.
        vendors->close();
        inmate->close();
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" On TfrmTvxInmRecView.acAddInmateExecute -> \r\n"
                                               "CreateVendorBookingTextFiles. Please let your supervisor \r\n"
                                               "know about this error"));
    }
}
