#pragma once

#include <QWidget>

#include <functional>

class BusinessProfileSelector;
class BusyButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

// The first screen of a PC that is not bound to a store: create an owner
// account with a new store, or log in to an existing store. All account work
// goes through StoreService; the screen only collects, checks and reports.
//
// Network calls run asynchronously; while one runs, a single busy flag
// disables the controls of both tabs and the main buttons show a progress
// ring. A result that arrives after the screen has gone is dropped.
class StoreSetupScreen : public QWidget
{
    Q_OBJECT
public:
    // `onDone` runs once, after a login or a creation has bound the PC to a
    // store, while the screen is still shown.
    explicit StoreSetupScreen(std::function<void()> onDone, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }

private:
    struct PasswordField
    {
        QLineEdit* field = nullptr;
        QAction* toggle = nullptr;
    };

    QWidget* buildAppBar();
    QWidget* buildNewStoreTab();
    QWidget* buildLoginTab();
    QWidget* buildAgreementRow(QWidget* parent);
    QWidget* buildLoginLinksRow(QWidget* parent);
    QLineEdit* makeField(QWidget* parent, const char* objectName, const QString& label);
    PasswordField makePasswordField(QWidget* parent, const char* objectName, const char* toggleName,
                                    const QString& label);
    QPushButton* makeLink(QWidget* parent, const char* objectName, const QString& text);

    void submitNewStore();
    void submitLogin();
    void forgotPassword();
    // Whether the chosen profile was stored.
    bool saveBusinessProfile();
    void openTermsAndConditions();
    void openPrivacyPolicy();

    void setBusy(bool busy);
    void setNewStoreError(const QString& message);
    void setLoginError(const QString& message);
    void flipPasswordVisibility(const PasswordField& password);
    void showPasswordState(const PasswordField& password);
    void applyAppearance();
    void finish();

    std::function<void()> onDone_;
    bool busy_ = false;
    bool done_ = false;

    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QList<QLabel*> glyphLabels_;
    QList<QAction*> leadingIcons_;

    // New store tab.
    QLineEdit* storeNameField_ = nullptr;
    BusinessProfileSelector* profileSelector_ = nullptr;
    QLineEdit* newStoreEmailField_ = nullptr;
    PasswordField newStorePassword_;
    PasswordField newStoreConfirm_;
    QLabel* newStoreError_ = nullptr;
    QCheckBox* agreementCheckBox_ = nullptr;
    QPushButton* newStoreTermsLink_ = nullptr;
    QPushButton* newStorePrivacyLink_ = nullptr;
    BusyButton* createStoreButton_ = nullptr;

    // Login tab.
    QLineEdit* loginEmailField_ = nullptr;
    PasswordField loginPassword_;
    QPushButton* forgotPasswordButton_ = nullptr;
    QLabel* loginError_ = nullptr;
    QPushButton* loginTermsLink_ = nullptr;
    QPushButton* loginPrivacyLink_ = nullptr;
    BusyButton* loginButton_ = nullptr;
};
