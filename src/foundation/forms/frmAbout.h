#pragma once
// The about box: the program's group, name, version, configuration file and database access, and a
// page listing every library loaded in the process.
#include "foundation/forms/VtxThemeForm.h"
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// What the about box shows of the program. Start-up registers a provider with the application
// identity and the configuration file; the default describes the running executable.
struct TAboutInfo {
    QString LongGroupName;
    QString LongName;
    QString ProductName;
    QString FileDescription;
    QString FileVersion;
    QString DataAccessMethod = QStringLiteral("Value Not Available");
    QString ModuleFile; // the program file
    QString ConfigurationFile;
    QString Notice1;
    QString Notice2;
};
using AboutInfoProvider = std::function<TAboutInfo()>;
void SetAboutInfoProvider(AboutInfoProvider provider);
TAboutInfo DefaultAboutInfo();

class TfrmAbout : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *owner = nullptr);

    QStackedWidget *pcAbout;
    QWidget *tsAbout;
    QWidget *tsFileVersions;
    QLabel *lblProgramGroup;
    QLabel *lblModuleName;
    QLabel *lblVersion;
    QLabel *lblConfiguration;
    QLabel *lblDataAccess;
    QLabel *lblParentApplicationCaption;
    QLabel *lblParentApplication;
    QLabel *lblNotice1;
    QLabel *lblNotice2;
    QPushButton *btnFileVersions;
    QPushButton *btnOK;
    QTreeWidget *lvFileVersions;
    QPushButton *btnVersionsOK;

    // Sorts the file list by a column: ascending, or reversed when it is sorted by it already.
    void SortFileList(int column);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void btnFileVersionsClick();

    TAboutInfo m_info;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

void ShowAboutBox();
