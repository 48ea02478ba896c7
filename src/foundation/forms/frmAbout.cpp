/*
 * Builds the about box as two pages in one stack: the program's details and the list of loaded
 * libraries. The details come from the registered provider, or from DefaultAboutInfo when there is
 * none, and are read once in the constructor, so a provider has to be registered before the box is
 * created. FormShow turns them into label texts whenever the box is shown. The library list is
 * filled when its page is asked for, and SortFileList reorders it on header clicks, keeping column
 * and direction in m_sortColumn and m_sortOrder.
 */
#include "foundation/forms/frmAbout.h"
#include "foundation/forms/frmSplash.h"
#include "platform/os/VersionResource.h"
#include "platform/ui/Desktop.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The static is constructed on first use, so a provider can be registered even during another
// file's static initialisation. It starts out empty, which the constructor of the box takes as no
// provider.
AboutInfoProvider &provider() {
    static AboutInfoProvider p;
    return p;
}

// File list rows compare without regard to case.
class FileItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Less-than is enough for both directions, as the tree swaps the operands for descending
    // order. An item that is in no tree compares by its first column.
    bool operator<(const QTreeWidgetItem &other) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
    }
};

// The text can be selected with the mouse for copying, and long values wrap because the box has a
// fixed width. The parent owns the label.
QLabel *valueLabel(QWidget *parent, const QString &name) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}
} // namespace

// Takes effect for boxes created afterwards. An empty function brings DefaultAboutInfo back.
void SetAboutInfoProvider(AboutInfoProvider p) {
    provider() = std::move(p);
}

// The long names and the configuration file are left empty: FormShow then falls back to
// ProductName and FileDescription, and the configuration value stays blank. Without a version
// resource, fixed names and the Qt application version are used.
TAboutInfo DefaultAboutInfo() {
    TAboutInfo i;
    const os::VersionResource v = os::readVersionResource(GetProgramPath());
    i.ProductName = v.found ? v.ProductName : QStringLiteral("Tarvex");
    i.FileDescription = v.found ? v.FileDescription : QStringLiteral("Tarvex Module");
    i.FileVersion = v.found ? v.FileVersion : QCoreApplication::applicationVersion();
    i.DataAccessMethod = QStringLiteral("SQLite / PostgreSQL");
    i.ModuleFile = QCoreApplication::applicationFilePath();
    i.Notice1 = QStringLiteral("  Copyright (C) the Tarvex developers. All rights reserved.  ");
    i.Notice2 =
        QStringLiteral("Warning: this program is protected by copyright law.\nUnauthorized reproduction or "
                       "distribution of this program,\nor any portion of it, is not permitted.");
    return i;
}

TfrmAbout::TfrmAbout(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    pcAbout = new QStackedWidget(this);
    pcAbout->setObjectName(QStringLiteral("pcAbout"));

    tsAbout = new QWidget(pcAbout);
    tsAbout->setObjectName(QStringLiteral("tsAbout"));
    lblProgramGroup = valueLabel(tsAbout, QStringLiteral("lblProgramGroup"));
    QFont big = lblProgramGroup->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 2);
    lblProgramGroup->setFont(big);
    lblModuleName = valueLabel(tsAbout, QStringLiteral("lblModuleName"));
    QFont bold = lblModuleName->font();
    bold.setBold(true);
    lblModuleName->setFont(bold);
    lblVersion = valueLabel(tsAbout, QStringLiteral("lblVersion"));
    lblConfiguration = valueLabel(tsAbout, QStringLiteral("lblConfiguration"));
    lblDataAccess = valueLabel(tsAbout, QStringLiteral("lblDataAccess"));
    lblParentApplicationCaption = new QLabel(QStringLiteral("Parent Application:"), tsAbout);
    lblParentApplicationCaption->setObjectName(QStringLiteral("lblParentApplicationCaption"));
    lblParentApplication = valueLabel(tsAbout, QStringLiteral("lblParentApplication"));
    lblNotice1 = valueLabel(tsAbout, QStringLiteral("lblNotice1"));
    lblNotice2 = valueLabel(tsAbout, QStringLiteral("lblNotice2"));
    btnFileVersions = new QPushButton(QStringLiteral("File &Versions"), tsAbout);
    btnFileVersions->setObjectName(QStringLiteral("btnFileVersions"));
    btnOK = new QPushButton(QStringLiteral("OK"), tsAbout);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto *grid = new QGridLayout(tsAbout);
    grid->setContentsMargins(14, 14, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // The counter moves on only when the value label is added, so a caption and its value share a
    // row.
    int row = 0;
    grid->addWidget(lblProgramGroup, row++, 0, 1, 2);
    grid->addWidget(lblModuleName, row++, 0, 1, 2);
    auto caption = [&](const QString &name, const QString &text) {
        auto *l = new QLabel(text, tsAbout);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    grid->addWidget(caption(QStringLiteral("lblVersionCaption"), QStringLiteral("Version:")), row, 0);
    grid->addWidget(lblVersion, row++, 1);
    grid->addWidget(caption(QStringLiteral("lblConfigurationCaption"), QStringLiteral("Configuration:")), row,
                    0);
    grid->addWidget(lblConfiguration, row++, 1);
    grid->addWidget(caption(QStringLiteral("lblDataAccessCaption"), QStringLiteral("Database Access:")), row,
                    0);
    grid->addWidget(lblDataAccess, row++, 1);
    grid->addWidget(lblParentApplicationCaption, row, 0);
    grid->addWidget(lblParentApplication, row++, 1);
    grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(lblNotice1, row++, 0, 1, 2);
    grid->addWidget(lblNotice2, row++, 0, 1, 2);
    // This empty row takes up the spare height of the fixed-size window and so keeps the buttons
    // at the bottom.
    grid->setRowStretch(row++, 1);
    auto *aboutButtons = new QHBoxLayout;
    aboutButtons->addWidget(btnFileVersions);
    aboutButtons->addStretch();
    aboutButtons->addWidget(btnOK);
    grid->addLayout(aboutButtons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    tsFileVersions = new QWidget(pcAbout);
    tsFileVersions->setObjectName(QStringLiteral("tsFileVersions"));
    lvFileVersions = new QTreeWidget(tsFileVersions);
    lvFileVersions->setObjectName(QStringLiteral("lvFileVersions"));
    lvFileVersions->setRootIsDecorated(false);
    lvFileVersions->setUniformRowHeights(true);
    lvFileVersions->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Path")});
    lvFileVersions->header()->setSectionsClickable(true);
    // Needed for the sorting too: while the indicator is hidden, sortColumn(), which FileItem
    // relies on, answers -1 instead of a column.
    lvFileVersions->header()->setSortIndicatorShown(true);
    lvFileVersions->setColumnWidth(0, 220);
    lvFileVersions->setColumnWidth(1, 80);
    lvFileVersions->setTextElideMode(Qt::ElideMiddle);
    btnVersionsOK = new QPushButton(QStringLiteral("OK"), tsFileVersions);
    btnVersionsOK->setObjectName(QStringLiteral("btnVersionsOK"));
    auto *vv = new QVBoxLayout(tsFileVersions);
    vv->setContentsMargins(10, 10, 10, 10);
    vv->addWidget(lvFileVersions, 1);
    auto *vb = new QHBoxLayout;
    vb->addStretch();
    vb->addWidget(btnVersionsOK);
    vv->addLayout(vb);

    pcAbout->addWidget(tsAbout);
    pcAbout->addWidget(tsFileVersions);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pcAbout);
    setFixedSize(600, 300);

    // The module is the program file itself; the About page comes first.
    m_info = provider() ? provider()() : DefaultAboutInfo();
    // FormShow compares this file name with the executable's. Left empty, it would differ and the
    // parent application row would appear.
    if (m_info.ModuleFile.isEmpty()) m_info.ModuleFile = QCoreApplication::applicationFilePath();
    pcAbout->setCurrentWidget(tsAbout);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnFileVersions, &QPushButton::clicked, this, &TfrmAbout::btnFileVersionsClick);
    // OK on the list page goes back to the details and leaves the box open.
    connect(btnVersionsOK, &QPushButton::clicked, this, [this] { pcAbout->setCurrentWidget(tsAbout); });
    connect(lvFileVersions->header(), &QHeaderView::sectionClicked, this, &TfrmAbout::SortFileList);
    lvFileVersions->sortItems(0, Qt::AscendingOrder);
    lvFileVersions->header()->setSortIndicator(0, Qt::AscendingOrder);
}

void TfrmAbout::showEvent(QShowEvent *e) {
    FormShow();
    TVtxThemeForm::showEvent(e);
}

// Works only from m_info and the running application, so showing the box again gives the same
// texts. A long name wins over its fallback whenever it is filled.
void TfrmAbout::FormShow() {
    const QString group = !m_info.LongGroupName.isEmpty() ? m_info.LongGroupName : m_info.ProductName;
    const QString module = !m_info.LongName.isEmpty() ? m_info.LongName : m_info.FileDescription;
    setWindowTitle(QStringLiteral("About ") + module);
    lblProgramGroup->setText(group);
    lblModuleName->setText(module);
    // For example, a ModuleFile of "/opt/app/tarvex" with FileVersion "2.1.0" gives "tarvex
    // 2.1.0".
    lblVersion->setText(QFileInfo(m_info.ModuleFile).fileName() + QLatin1Char(' ') + m_info.FileVersion);
    lblConfiguration->setText(m_info.ConfigurationFile);
    // The literal is the default of TAboutInfo::DataAccessMethod, so a provider that leaves the
    // field alone gets "SQL Server" shown. The two literals must stay equal.
    lblDataAccess->setText(m_info.DataAccessMethod == QLatin1String("Value Not Available")
                               ? QStringLiteral("SQL Server")
                               : m_info.DataAccessMethod);
    lblNotice1->setText(m_info.Notice1.trimmed());
    QString n2 = m_info.Notice2.trimmed();
    // Carriage returns go first, so a CR LF pair ends up as one space. The label then breaks the
    // lines to its own width.
    n2.remove(QLatin1Char('\r'));
    n2.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lblNotice2->setText(n2);
    const QString exe = QCoreApplication::applicationFilePath();
    // Only the file names count, neither folder nor case. With the default information the module
    // is the executable itself, so the row is hidden.
    const bool other =
        QFileInfo(exe).fileName().compare(QFileInfo(m_info.ModuleFile).fileName(), Qt::CaseInsensitive) != 0;
    lblParentApplication->setText(other ? QFileInfo(exe).fileName() + QLatin1Char(' ') +
                                              QCoreApplication::applicationVersion()
                                        : QString());
    lblParentApplicationCaption->setVisible(other);
    lblParentApplication->setVisible(other);
}

void TfrmAbout::btnFileVersionsClick() {
    bool ok = false;
    const QList<ui::LoadedModule> modules = ui::loadedModules(&ok);
    if (!ok) return; // the About page stays
    // Cleared only after the modules were read, so a failed read leaves an earlier list as it was.
    lvFileVersions->clear();
    // The tree owns the items created with it as parent. The texts must follow the order of the
    // header labels.
    for (const ui::LoadedModule &m : modules)
        new FileItem(lvFileVersions, {m.name, m.version, m.path});
    // The remembered state has to be reset along with the list, or the next header click would be
    // judged against the previous sorting.
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    lvFileVersions->sortItems(0, Qt::AscendingOrder);
    lvFileVersions->header()->setSortIndicator(0, Qt::AscendingOrder);
    pcAbout->setCurrentWidget(tsFileVersions);
}

// After a fresh fill, a click on Name (0) turns the list to descending and a second click back to
// ascending, while a click on Path (2) starts ascending.
void TfrmAbout::SortFileList(int column) {
    if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    lvFileVersions->sortItems(m_sortColumn, m_sortOrder);
    // Set from the members so that the arrow agrees with the order just applied, whatever the
    // header did on the click.
    lvFileVersions->header()->setSortIndicator(m_sortColumn, m_sortOrder);
}

// exec() returns only when the box is closed, so the form can live on the stack. Each call builds
// a new box and asks the provider again.
void ShowAboutBox() {
    TfrmAbout frm;
    frm.exec();
}
