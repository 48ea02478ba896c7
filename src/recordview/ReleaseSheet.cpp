// The release sheet of the record view's Reports menu, which the release prints inside its
// transaction as well.
#include "PropertyPrintouts.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/signin/SealedCases.h"
#include "frmTvxInmRecView.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

void TfrmTvxInmRecView::ReleaseSheet1Click() {
    TdtmTarvex *t = dtmTarvex;
    TScratchPrint print(m_idle);
    try {
        if (!PropertyPrintouts().ReleaseSheet)
            throw db::Error(QStringLiteral("The release sheet is not part of this program."));
        // During a release the row is still in TARVEX, about to move, whatever the window shows.
        const bool history = t->xsJailDataSourceInUse == t->dtsJailHistory && !xbCallOnInmateRelease;
        const QString table = history ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
        db::DataSet *inUse = t->xsJailDataSourceInUse ? t->xsJailDataSourceInUse->dataSet() : nullptr;
        const QString bookNo = CurrentRowText(inUse, "BOOKNO");

        // Unless it is signed, the sheet goes to the printer, or to the preview when the officer asks
        // for it during a release: the question comes only once the sheet is known not to be signed.
        std::function<bool()> askPreview;
        if (xbCallOnInmateRelease)
            askPreview = [] {
                ui::setScreenCursor(Qt::ArrowCursor);
                const bool yes =
                    ui::MessageBox::confirm(QStringLiteral("Show release information report preview?"));
                // Repaint what the question uncovered, taking no input while the release is under way.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                ui::setScreenCursor(Qt::WaitCursor);
                return yes;
            };

        OpenBookingHeader(*t->qryGeneric, history, bookNo);
        // The detail queries name the table in use from the two fixed names above only.
        // Cases sealed from the officer, their charges and dispositions are left out.
        const struct {
            TKvxMSQuery *q;
            QString sql;
        } details[] = {
            {t->qryGeneric2,
             QStringLiteral(
                 "SELECT c.* FROM TVXCASE c (READUNCOMMITTED) WHERE c.BOOKNO IN (SELECT j.BOOKNO FROM "
                 "%1 j (READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO) AND %2 ORDER BY c.CASENO")
                 .arg(table, sealedcases::CaseVisible(QStringLiteral("c")))},
            {t->qryGeneric3,
             QStringLiteral(
                 "SELECT ch.* FROM TVXCHARGE ch (READUNCOMMITTED) WHERE ch.BOOKNO IN (SELECT c.BOOKNO "
                 "FROM TVXCASE c (READUNCOMMITTED) WHERE c.BOOKNO IN (SELECT j.BOOKNO FROM %1 j "
                 "(READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO)) AND %2 ORDER BY ch.CASENO, ch.CHARGENO")
                 .arg(table, sealedcases::OfCaseVisible(QStringLiteral("ch")))},
            {t->qryGeneric4,
             QStringLiteral("SELECT d.* FROM TVXDISPO d (READUNCOMMITTED) WHERE d.BOOKNO IN (SELECT c.BOOKNO "
                            "FROM TVXCASE c (READUNCOMMITTED) WHERE c.BOOKNO IN (SELECT j.BOOKNO FROM %1 j "
                            "(READUNCOMMITTED) WHERE j.BOOKNO = :BOOKNO)) AND %2 ORDER BY d.CASENO")
                 .arg(table, sealedcases::OfCaseVisible(QStringLiteral("d")))},
        };
        const bool seesSealed = sealedcases::UserSees();
        for (const auto &d : details) {
            d.q->close();
            d.q->setSql(d.sql);
            d.q->setParam(QStringLiteral("BOOKNO"), bookNo);
            sealedcases::Bind(*d.q, seesSealed);
            d.q->open();
        }
        t->WriteTarvexTransLog(bookNo, CurrentRowText(inUse, "KORVID"), QString(),
                               QStringLiteral("Inmate Reports, Release Sheet"), QStringLiteral("TARVEX"),
                               etPrint);
        print.PauseIdle();
        // Window messages run, taking no input while a release may be under way; the idle updates,
        // which reuse the scratch datasets, wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        PropertyPrintouts().ReleaseSheet(*t->qryGeneric, *t->qryGeneric2, *t->qryGeneric3, *t->qryGeneric4,
                                         askPreview, history ? QString() : bookNo);
        RefreshAttachments();
    } catch (const std::exception &e) {
        throw db::Error(QString::fromUtf8(e.what()) +
                        QStringLiteral(" / procedure: TfrmTvxInmRecView.ReleaseSheet1Click"));
    }
}
