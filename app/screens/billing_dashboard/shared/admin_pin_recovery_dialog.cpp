/*
 * Collects the store owner's email and password and a new admin PIN, then hands them to the
 * caller's onVerify_ action. submit checks the fields locally, starts the action and locks the
 * form while its future is open. A message in the answer unlocks the form and is shown for another
 * try; no message closes the dialog as accepted, which show turns into true. busy_ blocks a second
 * submit, and finished_ drops an answer that arrives after closing.
 */
#include "screens/billing_dashboard/shared/admin_pin_recovery_dialog.h"

#include "components/busy_button.h"
#include "components/pin_dialog_parts.h"
#include "screens/billing_dashboard/shared/admin_dialog_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace billing_dashboard_screen {

namespace admin_parts = admin_dialog_parts;
namespace pin_parts = pin_dialog_parts;

namespace {

// Upper width of the form and of the error text; the form may shrink to 40 less, which is 380.
constexpr int kColumnWidth = 420;

// Enter in `field` moves on to `next`.
void chainReturn(QLineEdit* field, QWidget* next)
{
    // With next as context the connection ends when next is destroyed, so the lambda cannot use a
    // dead pointer.
    QObject::connect(field, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
}

} // namespace

bool AdminPinRecoveryDialog::show(QWidget* context, const QString& initialEmail, VerifyAction onVerify)
{
    QPointer<AdminPinRecoveryDialog> dialog = new AdminPinRecoveryDialog(context, initialEmail, std::move(onVerify));
    const bool reset = dialog->exec() == QDialog::Accepted;
    // Does nothing if the parent already destroyed the dialog during exec, since the QPointer is
    // then null.
    delete dialog;
    return reset;
}

AdminPinRecoveryDialog::AdminPinRecoveryDialog(QWidget* parent, const QString& initialEmail, VerifyAction onVerify)
    : ModalDialog(parent), onVerify_(std::move(onVerify))
{
    setObjectName("adminPinRecoveryDialog");
    setWindowTitle(QStringLiteral("Reset Admin PIN"));

    // Has no parent yet; makeScrollingColumn passes it to a QScrollArea, which takes ownership.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* intro = new QLabel(QStringLiteral("Verify the store owner account, then set a new Admin PIN."), body);
    intro->setObjectName("adminPinRecoveryIntro");
    intro->setWordWrap(true);
    column->addWidget(intro);
    const QString email = initialEmail.trimmed();
    // The address comes from the caller and may be long, so the note is cut after three lines.
    column->addWidget(admin_parts::makeNote(body, "adminPinRecoveryAccount",
                                      email.isEmpty()
                                          ? QStringLiteral("Account session was not found. Enter the owner email "
                                                           "manually.")
                                          : QStringLiteral("Account: ") + email,
                                      3));

    emailField_ = pin_parts::makeOwnerEmailField(body, "adminRecoveryEmailField", initialEmail);
    column->addWidget(pin_parts::captioned(body, QStringLiteral("Store owner email"), emailField_));

    // The call fills passwordToggle_ through its last argument, so it must run before the toggle
    // is connected below.
    passwordField_ = pin_parts::makeOwnerPasswordField(body, "adminRecoveryPasswordField",
                                                       QStringLiteral("Store account password"),
                                                       "adminRecoveryPasswordToggle", &passwordToggle_);
    column->addWidget(pin_parts::captioned(body, QStringLiteral("Store account password"), passwordField_));

    newPinField_ = admin_parts::makeAdminPinField(body, "adminRecoveryNewPinField", QStringLiteral("New Admin PIN"));
    column->addWidget(pin_parts::captioned(body, QStringLiteral("New Admin PIN"), newPinField_));
    confirmPinField_ =
        admin_parts::makeAdminPinField(body, "adminRecoveryConfirmPinField", QStringLiteral("Confirm Admin PIN"));
    column->addWidget(pin_parts::captioned(body, QStringLiteral("Confirm Admin PIN"), confirmPinField_));


    const QScreen* screen = parent ? parent->screen() : this->screen();
    // An available height of 900 gives a limit of 600; without a screen the limit is 560.
    const int maxHeight = screen ? screen->availableGeometry().height() * 2 / 3 : 560;

    // The column takes its full width on any window wide enough for it.
    body->setMinimumWidth(kColumnWidth - 40);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(pin_parts::makeHeading(this, "adminPinRecoveryTitle", QStringLiteral("Reset Admin PIN")));
    // Reads the body's minimum width and size hint, so the fields must be in place and the minimum
    // set before this call.
    layout->addWidget(admin_parts::makeScrollingColumn(this, body, kColumnWidth, maxHeight));
    // Outside the scrolling column, so a message never hides below the fold.
    error_ = new QLabel(this);
    error_->setObjectName("adminRecoveryError");
    error_->setWordWrap(true);
    error_->setMaximumWidth(kColumnWidth);
    error_->setStyleSheet(QStringLiteral("color: #E57373; font-weight: 600;"));
    error_->hide();
    layout->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName("adminRecoveryCancelButton");
    cancelButton_->setProperty("variant", "text");
    cancelButton_->setAutoDefault(false);
    resetButton_ = new BusyButton(QStringLiteral("Reset Admin PIN"), this);
    resetButton_->setObjectName("adminRecoveryResetButton");
    resetButton_->setProperty("variant", "filled");
    resetButton_->setIcon(admin_parts::verifiedUserIcon());
    // Enter moves from field to field and submits only from the last one.
    resetButton_->setAutoDefault(false);
    actions->addWidget(cancelButton_);
    actions->addWidget(resetButton_);
    layout->addLayout(actions);

    chainReturn(emailField_, passwordField_);
    chainReturn(passwordField_, newPinField_);
    chainReturn(newPinField_, confirmPinField_);
    connect(confirmPinField_, &QLineEdit::returnPressed, this, &AdminPinRecoveryDialog::submit);
    connect(passwordToggle_, &QAction::triggered, this, &AdminPinRecoveryDialog::togglePasswordVisibility);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(resetButton_, &QPushButton::clicked, this, &AdminPinRecoveryDialog::submit);
    (email.isEmpty() ? emailField_ : passwordField_)->setFocus();
}

void AdminPinRecoveryDialog::done(int result)
{
    finished_ = true;
    ModalDialog::done(result);
}

// Reached from the Reset button and from Enter in the last field. The checks run in field order
// and stop at the first problem, so a new PIN of "123" gets the length message even if the
// confirmation differs too. onVerify_ is not called until they have all passed.
void AdminPinRecoveryDialog::submit()
{
    if (busy_ || finished_)
        return;
    const QString email = emailField_->text().trimmed();
    // Passed on exactly as typed, since blanks can belong to a password; trimming serves only the
    // emptiness test below.
    const QString password = passwordField_->text();
    const QString newPin = newPinField_->text().trimmed();
    const QString confirm = confirmPinField_->text().trimmed();

    QString problem;
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        problem = QStringLiteral("Enter the store owner email address.");
    else if (password.trimmed().isEmpty())
        problem = QStringLiteral("Enter the store account password.");
    else if (!admin_parts::isAdminPinEntry(newPin))
        problem = QStringLiteral("New Admin PIN must be at least 4 digits.");
    else if (newPin != confirm)
        problem = QStringLiteral("Admin PIN confirmation does not match.");
    if (!problem.isEmpty()) {
        setError(problem);
        return;
    }

    setError({});
    setBusy(true);
    QFuture<std::optional<std::string>> verified;
    // A throw from the action itself is turned into a failed future, so it ends in the same
    // handler as a failure that comes later.
    try {
        verified = onVerify_(email.toStdString(), password.toStdString(), newPin.toStdString());
    } catch (...) {
        verified = QtFuture::makeExceptionalFuture<std::optional<std::string>>(std::current_exception());
    }
    // Both handlers run in the dialog's thread because this is their context. A cancelled future
    // skips the first one and arrives at onCanceled.
    verified
        .then(this,
              [this](QFuture<std::optional<std::string>> answer) {
                  if (finished_)
                      return;
                  std::optional<std::string> message;
                  try {
                      // result() rethrows a failure stored in the future, which then becomes a
                      // general message.
                      message = answer.result();
                  } catch (const std::exception&) {
                      message = "Unable to verify store account.";
                  }
                  // Both no value and an empty string mean success.
                  if (!message || message->empty()) {
                      accept();
                      return;
                  }
                  setBusy(false);
                  setError(QString::fromStdString(*message));
              })
        .onCanceled(this, [this] {
            if (finished_)
                return;
            // A cancelled check is reported like a failed one, so the form does not simply go
            // quiet.
            setBusy(false);
            setError(QStringLiteral("Unable to verify store account."));
        });
}

void AdminPinRecoveryDialog::togglePasswordVisibility()
{
    if (busy_)
        return;
    passwordHidden_ = !passwordHidden_;
    pin_parts::setPasswordHidden(passwordField_, passwordToggle_, passwordHidden_);
}

void AdminPinRecoveryDialog::setBusy(bool busy)
{
    busy_ = busy;
    resetButton_->setBusy(busy);
    setControlsEnabled({emailField_, passwordField_, newPinField_, confirmPinField_, cancelButton_, resetButton_},
                       !busy);
    // The toggle is an action rather than a widget, so it is switched separately.
    passwordToggle_->setEnabled(!busy);
}

// An empty text clears and hides the label, which then takes no space in the layout; submit relies
// on that before each new try.
void AdminPinRecoveryDialog::setError(const QString& text)
{
    errorText_ = text;
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

} // namespace billing_dashboard_screen
