#pragma once
// The one rule by which stored attachments reach a user. A signed printout is kept as an
// attachment of its booking and holds whatever the printout showed; when it is stored it is marked
// with what a right guards in it, and a marked attachment reaches only a user with that right:
//   HoldsMedical    the medical screening: the medical right (ADD_SCREENING "FA");
//   HoldsCases      the booking's cases: while one of them is sealed, the view-sealed right
//                   (VIEW_SEALED "FA"), also for a case sealed after the printout was signed;
//   HoldsJuveniles  persons who may be juveniles: the juvenile right (VIEWJUV not "XX").
// A signed printout that carries no marks (stored before they were kept, or by an older program)
// counts as holding all three. Each statement that lists or reads attachments puts `Visible` on
// its rows and binds the user's rights when it runs, so that nothing guarded leaves the database
// for anyone else.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace db {
class Connection;
class DataSet;
class Params;
} // namespace db

namespace confidentialattachments {

struct Marks {
    bool medical = false, cases = false, juveniles = false;
    bool operator==(const Marks &) const = default;
};

// What a signed printout of that signature report holds (the report keys of CfgSignatureReports).
// The printouts leave juveniles out for a user without the juvenile right, so only a signer with
// it can have printed one; a report the program does not know holds everything.
Marks SignedReportMarks(const QString &reportKey, bool signerSeesJuveniles);

// The parameters the condition reads (the sealed right: sealedcases::kParam).
inline constexpr char kMedicalParam[] = "SEESMEDICAL";
inline constexpr char kJuvenileParam[] = "SEESJUVENILE";

// An attachment row (table alias `a`, of TvxAttachments) this user may see.
QString Visible(const QString &a);

struct Rights {
    bool medical = false, sealed = false, juveniles = false;
};
// The signed-in user's rights, read afresh (rights are never kept); none without a user.
Rights UserRights();
void Bind(db::DataSet &d, const Rights &rights);
void Bind(db::Params &p, const Rights &rights);
// The signed-in user's rights are bound each time the dataset opens.
void BindWhenOpened(db::DataSet &d);

// Writes the marks of the stored attachment with that key (in the caller's transaction).
void Mark(db::Connection &jail, const QString &attachmentKey, const Marks &marks);

// The name a signed printout of that report is stored under: "Face Sheet Signed 260203140509.pdf".
QString SignedFileName(const QString &reportName, const QDateTime &when, const QString &extension);

// Signed printouts stored without marks get those of the report whose name their file name
// carries (`reports`: key and name of each signature report); those of no known report keep none
// and so stay hidden from users without every right. Answers the rows marked.
int MarkStoredSignedPrintouts(db::Connection &jail, const QList<QPair<QString, QString>> &reports);

} // namespace confidentialattachments
