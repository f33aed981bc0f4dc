#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class TokenPrinter;

// The door of token mode: two buttons that both open the token home page
// once the app PIN is verified; the first also notes that printing works
// separately on this PC. The first visit on a PC runs a two-step guide.
// When the chooser has just verified the PIN, the buttons do not ask again.
class TokenModeSelectionScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TokenModeSelectionScreen(bool pinAlreadyVerified = false, std::shared_ptr<TokenPrinter> printer = {},
                                      QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    QString busyMessage() const { return busyMessage_; }
    QPushButton* tokenModeButton() const { return tokenModeButton_; }
    QPushButton* tokenOffButton() const { return tokenOffButton_; }

    void enterPinAndProceed(bool showNotice);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBusy(bool busy, const QString& message);

    bool pinAlreadyVerified_;
    std::shared_ptr<TokenPrinter> printer_;
    bool busy_ = false;
    QString busyMessage_ = QStringLiteral("Please wait...");
    bool guideStarted_ = false;

    QPushButton* tokenModeButton_;
    QPushButton* tokenOffButton_;
    QWidget* busyLayer_;
    QLabel* busyText_;
};
