#pragma once

#include "services/remote_config.h"

#include <QWidget>

#include <optional>

class ModuleCard;
class QVBoxLayout;
class RemoteNoticeBanner;

// The mode chooser, the first screen of a PC that is set up: logo, build,
// the backend's notice when there is one, and one card per mode. After its
// first frame it fetches the remote configuration once and offers a newer
// build (at most once per run). The chosen mode is not remembered. Drawn in
// fixed dark colours whatever the appearance.
class StartupScreen : public QWidget
{
    Q_OBJECT
public:
    // The column is at most this wide on windows wider than kNarrowWidth.
    static constexpr int kColumnMaxWidth = 520;
    static constexpr int kNarrowWidth = 560;

    explicit StartupScreen(QWidget* parent = nullptr);

    // "Build 2.1.10+84".
    static QString buildText();

    // None until the fetch after the first frame has ended.
    const std::optional<AppRuntimeConfig>& runtimeConfig() const { return runtimeConfig_; }
    // Set from a click on Billing Mode until billing mode has closed again.
    bool isOpeningBilling() const { return openingBilling_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadRuntimeConfigAndCheckUpdates();
    void showNotice(const RemoteNoticeConfig& notice);
    void openTokenMode();
    void openBillingMode();
    void setOpeningBilling(bool opening);

    std::optional<AppRuntimeConfig> runtimeConfig_;
    bool configRequested_ = false;
    bool openingBilling_ = false;

    QVBoxLayout* column_;
    RemoteNoticeBanner* banner_ = nullptr;
    ModuleCard* tokenCard_;
    ModuleCard* billingCard_;
    QWidget* busyLayer_;
};
