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
// Each press asks the PIN again, so backing out of the token home never
// leaves token mode open without it.
class TokenModeSelectionScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TokenModeSelectionScreen(std::shared_ptr<TokenPrinter> printer = {}, QWidget* parent = nullptr);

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

    std::shared_ptr<TokenPrinter> printer_;
    bool busy_ = false;
    QString busyMessage_ = QStringLiteral("Please wait...");
    bool guideStarted_ = false;

    QPushButton* tokenModeButton_;
    QPushButton* tokenOffButton_;
    QWidget* busyLayer_;
    QLabel* busyText_;
};
