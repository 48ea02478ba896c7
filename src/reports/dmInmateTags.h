#pragma once
// Inmate identification cards: the agency's name and logos, a title on a band of the template's
// colour, the inmate's photograph, name, booking number and identification number (each also as a
// bar code), booking date and time and the inmate's signature. Horizontal or vertical, for an
// ID-card printer (one card per page) or on Letter paper of an ordinary printer.
#include "KvxReportModule.h"
#include <QColor>
#include <memory>

class TKvxMSQuery;

class TdtmInmateTag : public TKvxReportModule {
    Q_OBJECT
public:
    enum class Orientation { Horizontal, Vertical };
    enum class Printer { IDCard, Page };
    TdtmInmateTag(Orientation orientation, Printer printer, QObject *owner = nullptr);
    ~TdtmInmateTag() override;

    TKvxMSQuery *qryGeneric = nullptr;
    std::unique_ptr<report::Pipeline> ppGenericPipeline; // "GenericPipeline"
    std::unique_ptr<report::Report> rptIDTag;           // rptIDTagHorz or rptIDTagVert

    // Prints the cards of the booking (or of every present inmate of the facility when
    // `allInmates`) of `tableName` (TARVEX or TVXHISTO), with the template's title, colour and
    // margins (inches). An empty selection shows its text and prints nothing; a failure shows its
    // message with the module's and entry's names. Answers whether cards were printed.
    bool PrintTags(const QString &tableName, const QString &bookNo, const QString &title, const QColor &color,
                   double marginTop, double marginBottom, double marginLeft, double marginRight, bool allInmates);

    Orientation orientation() const { return m_orientation; }
    Printer printer() const { return m_printer; }

protected:
    QString m_className, m_entryName, m_emptyText;

private:
    void buildHorizontal();
    void buildVertical();
    void addCommon(report::Band &band);
    Orientation m_orientation;
    Printer m_printer;
};

class TdtmInmateTagHorzForIDCardPrinter : public TdtmInmateTag {
    Q_OBJECT
public:
    explicit TdtmInmateTagHorzForIDCardPrinter(QObject *owner = nullptr);
    bool InmateTagHorizontal(const QString &sTableName, const QString &sBookNo, const QString &sTitle,
                             const QColor &Color, double MarginTop, double MarginBottom, double MarginLeft,
                             double MarginRight, bool allInmates);
};

class TdtmInmateTagHorzForDeskjet : public TdtmInmateTag {
    Q_OBJECT
public:
    explicit TdtmInmateTagHorzForDeskjet(QObject *owner = nullptr);
    bool InmateTagHorizontal(const QString &sTableName, const QString &sBookNo, const QString &sTitle,
                             const QColor &Color, double MarginTop, double MarginBottom, double MarginLeft,
                             double MarginRight, bool allInmates);
};

class TdtmInmateTagVertForIDCardPrinter : public TdtmInmateTag {
    Q_OBJECT
public:
    explicit TdtmInmateTagVertForIDCardPrinter(QObject *owner = nullptr);
    bool InmateTagVertical(const QString &sTableName, const QString &sBookNo, const QString &sTitle,
                           const QColor &Color, double MarginTop, double MarginBottom, double MarginLeft,
                           double MarginRight, bool allInmates);
};

class TdtmInmateTagVertForDeskjet : public TdtmInmateTag {
    Q_OBJECT
public:
    explicit TdtmInmateTagVertForDeskjet(QObject *owner = nullptr);
    bool InmateTagVertical(const QString &sTableName, const QString &sBookNo, const QString &sTitle,
                           const QColor &Color, double MarginTop, double MarginBottom, double MarginLeft,
                           double MarginRight, bool allInmates);
};

// The template's colour value: a Windows colour number (0x00BBGGRR).
QColor ColorFromColorValue(qint64 value);
