#pragma once
// The base of every window: one look on every workstation. The window takes the system's message
// font limited to 8..9 points and carries its controls' own fonts along by the same size change
// (controls that follow the window's font are not shifted twice; a control in another face keeps
// its face and size); tree views get the explorer look; white calendar colours are replaced by the
// system's. The font rule runs once before the window is first shown (or when AfterConstruction()
// is called) and again whenever the desktop's font changes. A window shows with the focus in its
// first box (ui::focusFirstBox) unless its own showing put it elsewhere.
#include <QDialog>
#include <QFont>
#include <QMainWindow>
#include <functional>

class QMenuBar;

// The theming operations, shared by the dialog and main-window bases.
class VtxThemeSupport {
public:
    virtual ~VtxThemeSupport() = default;

    virtual void ApplyTreeViewTheme(QWidget *control);
    virtual void ScaleChildFonts(QWidget *parent, const QFont &oldFont, const QFont &newFont);
    virtual void RefreshMenuImages(QMenuBar *menu);
    virtual void HookComponents(QObject *component);
    virtual void ApplySystemFont();
    virtual void ApplyTheme();
    virtual void SetCalendarColors(QObject *component);
    virtual void ThemeChange();

    // Hooks and theme, then the font rule; runs once (later calls do nothing).
    void AfterConstruction();

    // The system message font, and a test hook to stand in for it.
    static QFont SystemMessageFont();
    static void SetSystemMessageFontProvider(std::function<QFont()> provider);
    // The font with its size brought into 8..9 points.
    static QFont ClampFont(const QFont &font);

protected:
    explicit VtxThemeSupport(QWidget *form) : m_form(form) {}
    // Called from the window's event(): construction before the first polish, the font rule
    // again on a desktop font change, the menu refresh on show.
    void HandleThemeEvent(QEvent *e);

private:
    static double pointSizeOf(const QFont &f);
    void shiftFont(QWidget *w, const QFont &oldFont, const QFont &newFont);

    QWidget *m_form;
    bool m_constructed = false;
};

// Modal results are those of the old windows: OK 1, Cancel 2 (closing the window or Escape), and
// so on (ui::StdButton).
class TVtxThemeForm : public QDialog, public VtxThemeSupport {
    Q_OBJECT
public:
    explicit TVtxThemeForm(QWidget *owner = nullptr, Qt::WindowFlags flags = {});

    void reject() override; // closes with Cancel (2)

protected:
    bool event(QEvent *e) override;
};

// The main window's base: a themed main window (menus, tool bars, status bar).
class TVtxMainThemeForm : public QMainWindow, public VtxThemeSupport {
    Q_OBJECT
public:
    explicit TVtxMainThemeForm(QWidget *owner = nullptr, Qt::WindowFlags flags = {});

protected:
    bool event(QEvent *e) override;
};

// The splash and sign-in windows: their own taskbar button while no main window is active.
class TVtxStartupForm : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TVtxStartupForm(QWidget *owner = nullptr, Qt::WindowFlags flags = {});

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // Only old desktops needed the application window's text set; never on ours.
    bool FSetAppWindowText = false;
};
