/*
 * Builds and colours the sheet that explains one action. The constructor turns the given texts
 * into a body with a header and optional bullet rows, adds a footer with one button, and hands
 * both to the base sheet. Colours and icon pixmaps are left to applyColors(), which the
 * constructor calls once the widgets exist. showGuideInfoSheet() joins the two steps a caller
 * needs: construct, then open.
 */
#include "screens/billing_dashboard/shared/guide_sheet.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing_dashboard_screen {
namespace {

constexpr int kHeaderIconSize = 28;
constexpr int kBulletIconSize = 18;

QColor checkGreen()
{
    // A deeper green when pcLightMode() is true and a brighter one otherwise; it is looked up on
    // each call, so a later applyColors() picks up a changed mode.
    return pcLightMode() ? QColor(0x16, 0xA3, 0x4A) : QColor(0x4A, 0xDE, 0x80);
}

} // namespace

GuideInfoSheet::GuideInfoSheet(QWidget* context, const GuideInfo& info)
    : DashboardBottomSheet(context, kHeightFraction, Sizing::FitContent), info_(info)
{
    setObjectName("guideInfoSheet");

    auto* body = new QWidget;
    body->setObjectName("guideSheetBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    icon_ = new QLabel(body);
    icon_->setObjectName("guideSheetIcon");
    icon_->setFixedSize(kHeaderIconSize, kHeaderIconSize);
    header->addWidget(icon_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(info_.title, body);
    title->setObjectName("guideSheetTitle");
    title->setWordWrap(true);
    auto* description = new QLabel(info_.description, body);
    description->setObjectName("guideSheetDescription");
    description->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(description);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Without bullets the container is not created at all, so the column gains no extra 12 px gap,
    // and bulletIcons_ stays empty, which the loop in applyColors() handles.
    if (!info_.bullets.isEmpty()) {
        auto* bullets = new QWidget(body);
        bullets->setObjectName("guideSheetBullets");
        auto* list = new QVBoxLayout(bullets);
        list->setContentsMargins(0, 4, 0, 0);
        list->setSpacing(10);
        for (int i = 0; i < info_.bullets.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* check = new QLabel(bullets);
            check->setObjectName(QStringLiteral("guideSheetBulletIcon%1").arg(i));
            check->setFixedSize(kBulletIconSize, kBulletIconSize);
            // Kept because the check mark itself is only drawn in applyColors(); until then the
            // label is an empty box of fixed size.
            bulletIcons_.append(check);
            auto* text = new QLabel(info_.bullets.at(i), bullets);
            text->setObjectName(QStringLiteral("guideSheetBullet%1").arg(i));
            // The style sheet selects bullet texts by this property, since their object names
            // differ by index. It has to be set before the style is applied, because Qt does not
            // restyle a widget when a property changes later.
            text->setProperty("guideBullet", true);
            text->setWordWrap(true);
            row->addWidget(check, 0, Qt::AlignTop);
            row->addWidget(text, 1);
            list->addLayout(row);
        }
        column->addWidget(bullets);
    }
    // Takes up spare height, so the content stays at the top.
    column->addStretch(1);
    setBody(body);

    auto* footer = new QWidget;
    footer->setObjectName("guideSheetFooter");
    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    gotIt_ = new QPushButton(QStringLiteral("Got it"), footer);
    gotIt_->setObjectName("guideSheetGotItButton");
    gotIt_->setDefault(true);
    buttons->addWidget(gotIt_);
    setFooter(footer);
    connect(gotIt_, &QPushButton::clicked, this, &QDialog::accept);

    // Has to come after the widgets are made: it dereferences icon_ and gotIt_, which have no
    // initial value.
    applyColors();
}

void GuideInfoSheet::applyColors()
{
    // The base runs first, because the rules below are appended to whatever style sheet panel()
    // holds by then.
    DashboardBottomSheet::applyColors();
    const DashboardColors c = dashboardColors();
    const qreal ratio = devicePixelRatioF();
    icon_->setPixmap(dashboardIconPixmap(DashboardIcon::Help, c.accent, kHeaderIconSize, ratio));
    for (QLabel* check : bulletIcons_)
        check->setPixmap(dashboardIconPixmap(DashboardIcon::CheckCircle, checkGreen(), kBulletIconSize, ratio));
    // The title and the bullets share %1, the text colour; the two-argument arg() fills every
    // marker in one pass.
    panel()->setStyleSheet(panel()->styleSheet()
                           + QStringLiteral("#guideSheetTitle { font-weight: bold; font-size: 17px; color: %1; }"
                                            "#guideSheetDescription { color: %2; }"
                                            "QLabel[guideBullet=\"true\"] { color: %1; }")
                                 .arg(cssColor(c.text), cssColor(c.mutedText)));
    gotIt_->setStyleSheet(filledButtonStyle());
}

GuideInfoSheet* showGuideInfoSheet(QWidget* context, const GuideInfo& info, std::function<void()> onClosed)
{
    auto* sheet = new GuideInfoSheet(context, info);
    sheet->openSheet(std::move(onClosed));
    return sheet;
}

} // namespace billing_dashboard_screen
