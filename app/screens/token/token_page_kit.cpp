/*
 * Supplies the shared look and small building blocks of the token pages: a style sheet made from
 * the current dashboard colours, an app bar, cards, a status pill and helpers for emptying layouts
 * and closing pages. Widgets and style sheet meet through object names and dynamic properties, so
 * a name or property changed in one place must be changed in the other. followAppearance() ties a
 * page to the sheet and sets it again whenever the appearance changes.
 */
#include "screens/token/token_page_kit.h"

#include "components/navigation/app_navigator.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"
#include "models/billing_formatters.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace token_page_kit {

using namespace billing_dashboard_screen;

namespace {

// Written as #AARRGGBB, which Qt style sheets accept, so a colour with transparency keeps it.
QString css(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

QString pageStyleSheet()
{
    const DashboardColors c = dashboardColors();
    const QColor danger = c.light ? QColor("#B91C1C") : QColor("#F87171");
    // Rules of equal weight are settled by order, the later one winning. The outlined and danger
    // buttons therefore come after the general ones, and their own disabled rules after them;
    // moved up, they would lose their transparent background when disabled.
    return QStringLiteral(
               "QWidget#tokenPage { background-color: %1; }"
               "QWidget#tokenPage QLabel { color: %2; }"
               "QWidget#tokenPage QLabel[muted=\"true\"] { color: %3; }"
               "QWidget#tokenPage QLabel[danger=\"true\"] { color: %7; }"
               "QWidget#tokenPage QScrollArea, QWidget#tokenPage QScrollArea > QWidget > QWidget { background: transparent; }"
               "QWidget#tokenAppBar { background-color: %6; border-bottom: 1px solid %5; }"
               "QWidget#tokenPage QLineEdit, QWidget#tokenPage QComboBox { background-color: %4; color: %2;"
               " border: 1px solid %5; border-radius: 8px; padding: 8px 10px; }"
               "QWidget#tokenPage QLineEdit:focus { border-color: %8; }"
               "QWidget#tokenPage QListWidget { background-color: %4; color: %2; border: 1px solid %5;"
               " border-radius: 8px; selection-background-color: %8; selection-color: %9; }"
               "QWidget#tokenPage QListWidget::item:selected { background-color: %8; color: %9; }"
               "QFrame[tokenCard=\"true\"] { background-color: %4; border: 1px solid %5; border-radius: 12px; }"
               "QFrame[tokenCard=\"true\"][voided=\"true\"] { background-color: %10; border-color: %7; }"
               "QWidget#tokenPage QPushButton { background-color: %8; color: %9; border: 1px solid %8;"
               " border-radius: 8px; padding: 9px 18px; font-weight: bold; }"
               "QWidget#tokenPage QPushButton:disabled { background-color: %11; color: %3; border-color: %5; }"
               "QWidget#tokenPage QPushButton[outlined=\"true\"] { background: transparent; color: %8; border-color: %8; }"
               "QWidget#tokenPage QPushButton[outlined=\"true\"]:disabled { color: %3; border-color: %5; }"
               "QWidget#tokenPage QPushButton[danger=\"true\"] { background: transparent; color: %7; border-color: %7; }"
               "QWidget#tokenPage QPushButton[danger=\"true\"]:disabled { color: %3; border-color: %5; }"
               "QWidget#tokenPage QToolButton { background: transparent; border: none; color: %2; }"
               "QFrame[tokenDivider=\"true\"] { border: none; background-color: %5; min-height: 1px; max-height: 1px; }"
               "QWidget#tokenPage QListWidget::item { padding: 7px 8px; }")
        .arg(css(c.canvas), css(c.text), css(c.mutedText), css(c.surface), css(c.sectionBorder), css(c.header),
             css(danger), css(c.accentStrong), css(c.light ? QColor(Qt::white) : QColor("#04201D")))
               .arg(css(c.light ? QColor("#FEF2F2") : QColor("#2A1215")), css(c.surfaceAlt))
           + app_main::dropDownArrowRules(QStringLiteral("QWidget#tokenPage QComboBox"), c.light);
}

// An unnamed page is named tokenPage so that the sheet's rules reach it. A page with another name
// keeps it and matches only the rules not tied to tokenPage, such as those for cards and dividers.
void followAppearance(QWidget* page)
{
    page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("tokenPage") : page->objectName());
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(pageStyleSheet());
    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed and the captured pointer is not used after that. Call this once per page, as each
    // call adds another connection.
    QObject::connect(&AppearanceService::instance(), &AppearanceService::changed, page,
                     [page] { page->setStyleSheet(pageStyleSheet()); });
}

QIcon icon(DashboardIcon kind, const QColor& color)
{
    return dashboardIconSet(kind, color);
}

QIcon icon(DashboardIcon kind)
{
    return dashboardIconSet(kind, kIconColor);
}

// An empty onBack is allowed and leaves the back button without effect. The title takes all spare
// width, which pushes whatever addAction() appends to the right edge, in the order added.
AppBar::AppBar(const QString& title, const QString& backTooltip, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("tokenAppBar");
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    back_ = new QToolButton(this);
    back_->setObjectName("backButton");
    back_->setToolTip(backTooltip);
    back_->setIcon(icon(DashboardIcon::ArrowBack));
    back_->setIconSize(QSize(22, 22));
    back_->setFixedSize(40, 40);
    connect(back_, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(back_);
    title_ = new QLabel(title, this);
    title_->setObjectName("appBarTitle");
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    title_->setFont(font);
    // An explicit minimum replaces the one the label derives from its text, so a long title is cut
    // off in a narrow window instead of forcing the page wider.
    title_->setMinimumWidth(40);
    row->addWidget(title_, 1);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(0);
    row->addLayout(actions_);
}

void AppBar::addAction(QWidget* action)
{
    actions_->addWidget(action);
}

QLabel* cyclePill(bool closed, QWidget* parent)
{
    auto* pill = new QLabel(parent);
    pill->setObjectName("cyclePill");
    setCyclePill(pill, closed);
    return pill;
}

// Also usable on an existing pill when its cycle changes state, since text and colours are both
// replaced. The tint is built from the text colour: closed, #DC2626, becomes rgba(220, 38, 38,
// 0.16). The sheet is set on the label itself, which in Qt outranks the page's own QLabel colour.
void setCyclePill(QLabel* pill, bool closed)
{
    const QColor color = closed ? QColor("#DC2626") : QColor("#16A34A");
    pill->setText(closed ? QStringLiteral("CLOSED") : QStringLiteral("OPEN"));
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: rgba(%2, %3, %4, 0.16);"
                                       " border: 1px solid %1; border-radius: 10px; padding: 2px 10px;"
                                       " font-weight: bold; }")
                            .arg(color.name())
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue()));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFrame* card(QWidget* parent, const QString& objectName)
{
    auto* frame = new QFrame(parent);
    if (!objectName.isEmpty())
        frame->setObjectName(objectName);
    // The style sheet finds cards by this property, not by name, which leaves objectName free for
    // the caller. A caller that also sets the property voided to true gets the sheet's voided
    // colours.
    frame->setProperty("tokenCard", true);
    frame->setAttribute(Qt::WA_StyledBackground);
    return frame;
}

// Takes items from the front until none is left, so the layout itself stays and can be filled
// again. Spacers have no widget and are simply deleted.
void clearRows(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden first, so that losing its parent does not leave it on screen as a window of
            // its own. Detaching takes it out of the page at once, while deleteLater() waits for
            // the event loop, so a row's button may trigger the rebuild that removes it.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// Pops only while this page is the current one, so a repeated or late call does not close the page
// beneath or one opened above. Outside a navigator it does nothing.
void closePage(QWidget* page)
{
    if (AppNavigator* navigator = AppNavigator::of(page); navigator && navigator->currentPage() == page)
        navigator->pop();
}

QString moneyText(double amount)
{
    return QString::fromStdString(billing_formatters::formatRupees(amount));
}

} // namespace token_page_kit
