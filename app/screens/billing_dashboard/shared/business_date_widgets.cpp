/*
 * Draws the date chip of the dashboard and runs the calendar dialog behind the billing date and
 * the date filters. The chip holds finished strings: setBusinessDate() formats them, sizeHint()
 * measures them and paintEvent() draws them, with the same fonts and spacing constants. The picker
 * functions share runPicker(), which limits the calendar to a range derived from today.
 * openBillingDatePicker() puts the permission check and the active-bill check before the picker
 * and the save after it. Dialogs run nested event loops in which widgets can be destroyed, so
 * guarded pointers are tested afterwards.
 */
#include "screens/billing_dashboard/shared/business_date_widgets.h"

#include "components/pin_dialog_parts.h"
#include "components/snack_bar.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/staff_permission_gate.h"
#include "models/billing_formatters.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace billing_dashboard_screen {

namespace {

// sizeHint() adds these up from left to right and paintEvent() advances x by the same values, so a
// change has to suit both. The fixed part of the width is 12 + 18 + 8 + 10 + 14 = 62 pixels; the
// widths of the two texts come on top.
constexpr int kChipHeight = 34;
constexpr int kChipPaddingLeft = 12;
constexpr int kChipPaddingRight = 14;
constexpr int kDateIconSize = 18;
constexpr int kIconGap = 8;
constexpr int kStatusGap = 10;

using dialog_kit::qText;

// The red of a closed day: the theme's error colour, which reads on both
// appearances.
QColor warningRed()
{
    return app_main::pelmarTheme(pcLightMode()).error;
}

QFont dateFont(const QFont& base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

// Scales the widget's point size, for example 10 to 9.2. Measuring needs the `closed` flag as much
// as painting does, since bold changes the width of the text.
QFont statusFont(const QFont& base, bool closed)
{
    QFont font = base;
    font.setPointSizeF(font.pointSizeF() * 0.92);
    if (closed)
        font.setWeight(QFont::Bold);
    return font;
}

// A calendar page with two rings on top; crossed out for a closed day.
void drawCalendarIcon(QPainter& painter, const QRectF& box, const QColor& color, bool crossed)
{
    painter.save();
    painter.translate(box.topLeft());
    // The icon is laid out in a 24-unit square and the scale applies to the pen too: in an
    // 18-pixel box the factor is 0.75 and the 1.9 line becomes about 1.4 pixels wide.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    painter.setPen(QPen(color, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
    painter.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
    painter.drawLine(QPointF(8, 3), QPointF(8, 6.5));
    painter.drawLine(QPointF(16, 3), QPointF(16, 6.5));
    if (crossed) {
        painter.drawLine(QPointF(2.5, 2.5), QPointF(21.5, 21.5));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QPointF& dot : {QPointF(8, 13.5), QPointF(12, 13.5), QPointF(16, 13.5), QPointF(8, 17)})
            painter.drawEllipse(dot, 1.1, 1.1);
    }
    painter.restore();
}

QDate toQDate(const BillingDateTime& date)
{
    return QDate(date.year(), date.month(), date.day());
}

// The way back from toQDate(), which drops the time of day: a date that went through the calendar
// does not get its earlier time back.
BillingDateTime fromQDate(const QDate& date)
{
    return BillingDateTime::local(date.year(), date.month(), date.day());
}

QString calendarStyleSheet(const DashboardColors& c)
{
    // The hover tint is partly transparent, so it is written with HexArgb; the plain name() would
    // lose the alpha.
    QColor tint = c.accent;
    tint.setAlphaF(0.16);
    return QStringLiteral(
               "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: %1; border-radius: 8px; }"
               "QCalendarWidget QToolButton { color: %2; background: transparent; border: none; font-weight: 600;"
               " padding: 4px 10px; border-radius: 6px; }"
               "QCalendarWidget QToolButton:hover { background-color: %3; }"
               "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }"
               "QCalendarWidget QSpinBox { color: %2; background-color: %1; border: 1px solid %4;"
               " border-radius: 4px; padding: 2px 4px; }"
               "QCalendarWidget QMenu { color: %2; }"
               "QCalendarWidget QAbstractItemView { outline: 0; border: none; }")
        .arg(cssColor(c.surfaceAlt), cssColor(c.text), tint.name(QColor::HexArgb), cssColor(c.slotBorder));
}

// The day grid draws from the palette: the days of the neighbouring months
// take the disabled text colour.
QPalette calendarPalette(QPalette palette, const DashboardColors& c, const QColor& outside)
{
    // Both groups get the same colours, so the calendar keeps its look when its window loses the
    // focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, c.surface);
        palette.setColor(group, QPalette::Window, c.surface);
        palette.setColor(group, QPalette::Text, c.text);
        palette.setColor(group, QPalette::Highlight, c.accentStrong);
        palette.setColor(group, QPalette::HighlightedText, c.light ? QColor(Qt::white) : c.header);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, outside);
    return palette;
}

// A QCalendarWidget in a dialog: the title, the month grid limited to the
// range, Cancel and OK. Double-click or Enter on a day chooses it.
class BillingDatePickerDialog : public QDialog
{
public:
    BillingDatePickerDialog(QWidget* parent, const QString& title, const BillingDateRange& range,
                            const BillingDateTime& initial)
        : QDialog(parent)
    {
        setObjectName("billingDatePickerDialog");
        setWindowTitle(title);
        setModal(true);
        const DashboardColors colors = dashboardColors();

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 18, 20, 14);
        layout->setSpacing(12);
        layout->addWidget(pin_dialog_parts::makeHeading(this, "billingDatePickerTitle", title));

        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName("billingDateCalendar");
        calendar_->setGridVisible(false);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        calendar_->setDateRange(toQDate(range.first), toQDate(range.last));
        // The opening day is moved into the range first. With today at 5 March 2026 the range
        // starts on 1 January 2024, and a business date of 6 March 2026 opens on 5 March.
        calendar_->setSelectedDate(toQDate(clampToBillingDateRange(initial, range)));
        calendar_->setStyleSheet(calendarStyleSheet(colors));
        // Weekends are ordinary business days here, not red.
        calendar_->setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
        calendar_->setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
        // Days outside the range cannot be chosen; the calendar only stops
        // them, so they are greyed here. The grid shows at most six weeks
        // around the first and the last month.
        QTextCharFormat outsideFormat;
        QColor outside = colors.mutedText;
        outside.setAlphaF(0.45);
        outsideFormat.setForeground(outside);
        // For a range from 1 January 2024 to 5 March 2026 this greys 31 December back to 20
        // November 2023, and 6 March on to 16 April 2026.
        for (int day = 1; day <= 42; ++day) {
            calendar_->setDateTextFormat(toQDate(range.first).addDays(-day), outsideFormat);
            calendar_->setDateTextFormat(toQDate(range.last).addDays(day), outsideFormat);
        }
        calendar_->setPalette(calendarPalette(calendar_->palette(), colors, outside));
        QTextCharFormat headerFormat;
        headerFormat.setForeground(colors.mutedText);
        headerFormat.setFontWeight(QFont::DemiBold);
        calendar_->setHeaderTextFormat(headerFormat);
        QTextCharFormat todayFormat;
        todayFormat.setForeground(colors.accent);
        todayFormat.setFontWeight(QFont::Bold);
        // The range ends today, so its last day is the one to mark. The loop above starts one day
        // outside the range and leaves this day's format alone.
        calendar_->setDateTextFormat(toQDate(range.last), todayFormat);
        calendar_->setMinimumSize(340, 260);
        layout->addWidget(calendar_, 1);

        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName("billingDatePickerCancelButton");
        cancel->setProperty("variant", "text");
        // An auto-default button takes over Enter while it has the focus; with this off, OK stays
        // the default button.
        cancel->setAutoDefault(false);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName("billingDatePickerOkButton");
        ok->setProperty("variant", "filled");
        ok->setDefault(true);
        actions->addWidget(cancel);
        actions->addWidget(ok);
        layout->addLayout(actions);

        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
        // With the focus here from the start, the arrow keys move the day at once and Enter
        // chooses it.
        calendar_->setFocus();
    }

    BillingDateTime selectedDate() const { return fromQDate(calendar_->selectedDate()); }

private:
    // Owned by the dialog as its child. selectedDate() reads from it, so the date must be fetched
    // before the dialog is deleted.
    QCalendarWidget* calendar_;
};

// Returns none on Cancel and also when the dialog was destroyed while it ran. exec() handles
// events, so the parent can go away during it and take the dialog along; the QPointer is then
// null, and the function returns before it reads the date or deletes the dialog.
std::optional<BillingDateTime> runPicker(QWidget* parent, const QString& title, const BillingDateTime& initial,
                                         const BillingDateTime& today)
{
    QPointer<BillingDatePickerDialog> dialog =
        new BillingDatePickerDialog(parent, title, billingDatePickerRange(today), initial);
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    std::optional<BillingDateTime> date;
    if (chosen)
        date = dialog->selectedDate();
    delete dialog;
    return date;
}

} // namespace

BusinessDateChip::BusinessDateChip(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName("businessDateChip");
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip but a click does not focus it, so the border that depends on hasFocus()
    // follows the keyboard.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the chip when the pointer enters or leaves, which the underMouse() colours
    // in paintEvent() depend on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// On a closed day `rebuiltAt` is not used and the status is the word "Closed". text() is empty
// until the first call, so that call goes through whatever the strings are.
void BusinessDateChip::setBusinessDate(const BillingDateTime& businessDate, bool closed,
                                       const BillingDateTime& rebuiltAt)
{
    const QString dateText = QString::fromStdString(billing_formatters::formatDateOnly(businessDate));
    const QString statusText =
        closed ? QStringLiteral("Closed") : QString::fromStdString(billing_formatters::formatTimeOnly(rebuiltAt));
    // The dashboard states the date on every refresh, mostly unchanged: the
    // chip is measured and drawn again only when what it shows changed.
    if (dateText == dateText_ && statusText == statusText_ && closed == closed_ && !text().isEmpty())
        return;
    dateText_ = dateText;
    statusText_ = statusText;
    closed_ = closed;
    // paintEvent() draws the two strings separately; the joined text serves the accessible name
    // and shows that a date has been set.
    setText(dateText_ + QLatin1Char(' ') + statusText_);
    setAccessibleName(QStringLiteral("Billing date ") + text());
    // The size policy is fixed, so the layout must ask for sizeHint() again when the texts change.
    updateGeometry();
    update();
}

QSize BusinessDateChip::sizeHint() const
{
    // These must be the fonts paintEvent() uses, or the status text is cut off or leaves a gap at
    // the right.
    const QFontMetrics dateMetrics(dateFont(font()));
    const QFontMetrics statusMetrics(statusFont(font(), closed_));
    const int width = kChipPaddingLeft + kDateIconSize + kIconGap + dateMetrics.horizontalAdvance(dateText_) + kStatusGap
                      + statusMetrics.horizontalAdvance(statusText_) + kChipPaddingRight;
    return {width, kChipHeight};
}

void BusinessDateChip::paintEvent(QPaintEvent*)
{
    const DashboardColors c = dashboardColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Inset by half a pixel so that the one-pixel outline falls on whole pixels inside the widget.
    // At a height of 34 the frame is 33 high and the radius 16.5, which makes both ends half
    // circles.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = frame.height() / 2;
    // Pressed wins over hovered. The fill gets darker in light mode and lighter in dark mode, so
    // the change shows on either ground.
    QColor fill = c.surfaceAlt;
    if (isDown())
        fill = c.light ? fill.darker(106) : fill.lighter(125);
    else if (underMouse())
        fill = c.light ? fill.darker(103) : fill.lighter(115);
    const QColor border = (hasFocus() || underMouse()) ? c.accentStrong : c.slotBorder;
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, radius, radius);

    const QColor red = warningRed();
    qreal x = kChipPaddingLeft;
    // Centred vertically: (34 - 18) / 2 puts the icon 8 pixels from the top. The closed state
    // changes both its colour and its shape.
    drawCalendarIcon(painter, QRectF(x, (height() - kDateIconSize) / 2.0, kDateIconSize, kDateIconSize),
                     closed_ ? red : c.accent, closed_);
    x += kDateIconSize + kIconGap;

    const QFont date = dateFont(font());
    painter.setFont(date);
    painter.setPen(c.text);
    // The rectangle is one pixel wider than the measured text, but x moves on by the measured
    // width alone, so the total still agrees with sizeHint().
    const int dateWidth = QFontMetrics(date).horizontalAdvance(dateText_);
    painter.drawText(QRectF(x, 0, dateWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, dateText_);
    x += dateWidth + kStatusGap;

    painter.setFont(statusFont(font(), closed_));
    painter.setPen(closed_ ? red : c.mutedText);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, statusText_);
}

std::optional<BillingDateTime> showBillingDatePicker(QWidget* parent, const BillingDateTime& businessDate,
                                                     const BillingDateTime& today)
{
    return runPicker(parent, qText(kBillingDatePickerTitle), businessDate, today);
}

std::optional<BillingDateTime> showBillingDateFilterPicker(QWidget* parent, const QString& title,
                                                           const BillingDateTime& initialDate,
                                                           const BillingDateTime& today)
{
    return runPicker(parent, title, initialDate, today);
}

// The refusals come before the picker opens, the date is stored before it is announced, and the
// caller gets a date only when storing succeeded. The context pointer is tested again after the
// permission check, the picker and the callback, since the dashboard can be gone by then.
std::optional<BillingDateTime> openBillingDatePicker(
    StaffPermissionGate& gate, const BillingDateTime& businessDate, bool hasActiveBills,
    const std::function<bool(const BillingDateTime& date)>& saveActiveBillingDate, const BillingDateTime& today)
{
    // The gate goes with the dashboard; what is needed afterwards is kept
    // on the stack.
    const QPointer<QWidget> context = gate.context();
    if (!gate.requireStaffPermission(kChangeBillingDatePermissionKey, kChangeBillingDateActionText) || !context)
        return std::nullopt;
    if (hasActiveBills) {
        showSnackBar(context, qText(kSaveActiveBillsFirstMessage));
        return std::nullopt;
    }
    const std::optional<BillingDateTime> chosen = showBillingDatePicker(context, businessDate, today);
    if (!chosen || !context)
        return std::nullopt;
    // Reduced to the day before it is stored, announced and returned, so all three use the same
    // value.
    const BillingDateTime date = dateOnly(*chosen);
    // An empty callback counts as stored. The call comes before the snack bar because its result
    // chooses the message.
    const bool stored = !saveActiveBillingDate || saveActiveBillingDate(date);
    // Only the message depends on the context still being there; a stored date is returned even
    // when the dashboard has gone.
    if (context)
        showSnackBar(context, stored ? QString::fromStdString(billingDateSetMessage(date))
                                     : qText(kBillingDateNotSavedMessage));
    if (!stored)
        return std::nullopt;
    return date;
}

} // namespace billing_dashboard_screen
