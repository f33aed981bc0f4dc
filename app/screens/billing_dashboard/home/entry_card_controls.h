#pragma once

#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include <QFrame>
#include <QLabel>

#include <map>
#include <optional>
#include <utility>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace billing_dashboard_screen {

// A small key-shaped label naming a keyboard shortcut ("F2", "Enter").
class ShortcutKeyCap : public QLabel
{
    Q_OBJECT
public:
    ShortcutKeyCap(const QString& label, bool inlineCap, QWidget* parent = nullptr);
    // The colours of the cap on a button of this background.
    void setColors(const QColor& background, const QColor& foreground);
};

class ToneLabel;
class ToneButton;

// The scanner machine mode toggle: "Ready" (on) or "Machine" (off), a help
// button and a switch. Object names: scanModeToggle, scanModeSwitch,
// scanModeHelpButton.
class ScanModeToggle : public QFrame
{
    Q_OBJECT
public:
    explicit ScanModeToggle(QWidget* parent = nullptr);
    void setMode(bool on);
    QString word() const;
    QToolButton* helpButton() const;
    QCheckBox* modeSwitch() const { return switch_; }

signals:
    void changeRequested(bool on);
    void helpRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_;
    // The colours the toggle was last drawn in.
    QColor fore_;
    QColor back_;
    ToneLabel* word_;
    ToneButton* help_;
    QCheckBox* switch_;
};

// "Scanner Machine Setup": five steps and "Got it".
void showScannerMachineSetupDialog(QWidget* parent);

// The one-line status under the product field; takes no room when there is
// nothing to say. Object name: productEntryStatus.

class ProductEntryStatusLine : public QFrame
{
    Q_OBJECT
public:
    explicit ProductEntryStatusLine(QWidget* parent = nullptr);
    void setStatus(const std::optional<billing_home::ProductEntryStatusText>& status);
    QString text() const;
    QColor textColor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QLabel* icon_;
    // What the icon last showed, and in what colour.
    int iconKind_ = -1;
    QColor iconColor_;
    std::map<std::pair<int, QRgb>, QPixmap> icons_;
    ToneLabel* text_;
    QString fullText_;
    QColor color_;
    // What the label's text was elided from, at what width and in what font.
    QString elidedFrom_;
    int elidedWidth_ = -1;
    QFont elidedFont_;
};

// The desktop quantity stepper: minus, the quantity field and plus.
// Object names: entryQuantityField, entryQuantityDecrease,
// entryQuantityIncrease.
class DesktopQuantityStepper : public QFrame
{
    Q_OBJECT
public:
    explicit DesktopQuantityStepper(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QToolButton* decreaseButton() const { return decrease_; }
    QToolButton* increaseButton() const { return increase_; }

signals:
    void decreaseRequested();
    void increaseRequested();

private:
    QLineEdit* field_;
    QToolButton* decrease_;
    QToolButton* increase_;
};

QStringList toQStringList(const std::vector<std::string>& texts);

} // namespace billing_dashboard_screen
