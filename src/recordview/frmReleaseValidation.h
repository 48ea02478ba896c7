#pragma once
// The windows that list the rules a release failed: errors (the release stops) and warnings (the
// officer may release anyway). One panel per failed rule, caption above message, stacked in a
// scroll box.
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QScrollArea;
class TValidationList;

class TfrmBaseValidation : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseValidation(QWidget *owner = nullptr);

    TValidationList *FValidationList = nullptr; // set by the opener, not owned
    int FTotalFailures = 0;
    int FNextTop = 0;

    QLabel *lblInmate = nullptr, *lblInmateName = nullptr, *lblFailureCount = nullptr;
    QScrollArea *sbxFailures = nullptr;
    QWidget *pnlScrollable = nullptr, *pnlFailureDisplay = nullptr, *pnlButtons = nullptr;
    QLabel *lblFailureCaption = nullptr, *lblFailureMessage = nullptr;
    // The field of the failure whose caption the officer clicked; that click closes the window.
    QPointer<QWidget> FChosenField;

protected:
    // Called once the window is built (both are the form's own).
    virtual void ShowFailureCount() = 0;
    virtual void SetValidationCaption() = 0;
    void init();
    void showEvent(QShowEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // The colour of the count and of the failure captions.
    virtual QColor CaptionColor() const = 0;

private:
    void showFailures();
    bool m_filled = false;
};

class TfrmReleaseValidationErrors : public TfrmBaseValidation {
    Q_OBJECT
public:
    explicit TfrmReleaseValidationErrors(QWidget *owner = nullptr);
    QPushButton *btnOK = nullptr;

protected:
    void ShowFailureCount() override;
    void SetValidationCaption() override;
    QColor CaptionColor() const override;
};

class TfrmReleaseValidationWarnings : public TfrmBaseValidation {
    Q_OBJECT
public:
    explicit TfrmReleaseValidationWarnings(QWidget *owner = nullptr);
    QPushButton *btnReleaseInmate = nullptr, *btnCancelRelease = nullptr;

protected:
    void ShowFailureCount() override;
    void SetValidationCaption() override;
    QColor CaptionColor() const override;
};

// The field of the error whose caption the officer clicked, else none.
QWidget *ShowReleaseValidationErrors(const QString &inmateName, TValidationList *list);
// True when the officer chose "Release Inmate".
bool ShowReleaseValidationWarnings(const QString &inmateName, TValidationList *list);
