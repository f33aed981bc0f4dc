/*
 * Covers the dashboard with a dimmed layer and a centred card holding a progress ring, a title and
 * a message. The constructor builds and colours the card; later the owner changes only the texts,
 * through setTitle() and setMessage(). The card gets its colours from a style sheet while the
 * dimming is painted in paintEvent(), so a change of appearance has to renew both.
 */
#include "screens/billing_dashboard/controller/print_progress_overlay.h"

#include "components/progress_ring.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/home/logic/print_progress_text.h"
#include "services/printer_service/printer_service.h"
#include "services/shell/appearance_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace billing_dashboard_screen {

QString printProgressText(PrinterService& service, std::string_view document)
{
    // With no printer selected an empty name is passed on, and printProgressMessage() settles the
    // wording for that case.
    const std::optional<PrinterDevice> printer = service.selectedPrinter();
    return QString::fromStdString(billing_home::printProgressMessage(document, printer ? printer->name : std::string()));
}

PrintProgressOverlay::PrintProgressOverlay(QWidget* parent) : QFrame(parent)
{
    setObjectName("printProgressOverlay");
    auto* centre = new QVBoxLayout(this);
    centre->setAlignment(Qt::AlignCenter);
    card_ = new QFrame(this);
    card_->setObjectName("printProgressCard");
    card_->setFixedWidth(360);
    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    auto* ring = new ProgressRing(card_, 32);
    row->addWidget(ring, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = new QLabel(QStringLiteral("Printing"), card_);
    title_->setObjectName("printProgressTitle");
    message_ = new QLabel(card_);
    // The message names a printer the user chose: plain text.
    message_->setTextFormat(Qt::PlainText);
    message_->setObjectName("printProgressMessage");
    message_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(message_);
    row->addLayout(texts, 1);
    centre->addWidget(card_);
    applyColors();
    // The style sheet reaches only the card; update() repaints the dimming, whose alpha depends on
    // the appearance too.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] {
        applyColors();
        update();
    });
}

void PrintProgressOverlay::setTitle(const QString& title)
{
    title_->setText(title);
}

int PrintProgressOverlay::dimAlpha()
{
    // Out of 255: 56 is about 22 % and 107 about 42 %.
    return pcLightMode() ? 56 : 107;
}

void PrintProgressOverlay::setMessage(const QString& message)
{
    message_->setText(message);
}

void PrintProgressOverlay::applyColors()
{
    // The rules with an object name outrank the plain QLabel rule, so the message takes the muted
    // %4 rather than %3.
    setDashboardStyleSheet(card_, [](const DashboardColors& c) {
        return QStringLiteral("QFrame#printProgressCard { background-color: %1; border: 1px solid %2;"
                              " border-radius: 14px; }"
                              "QLabel { background: transparent; color: %3; }"
                              "QLabel#printProgressTitle { font-weight: bold; font-size: 16px; }"
                              "QLabel#printProgressMessage { color: %4; }")
            .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.mutedText));
    });
}

void PrintProgressOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Child widgets are painted after their parent, so the card lies above this fill and is not
    // dimmed.
    painter.fillRect(rect(), QColor(0, 0, 0, dimAlpha()));
    QFrame::paintEvent(event);
}

// The dashboard under the overlay takes no pointer input while a job runs.
void PrintProgressOverlay::mousePressEvent(QMouseEvent* event)
{
    // Qt passes an ignored mouse or wheel event on to the parent widget; accepting it ends it
    // here.
    event->accept();
}

void PrintProgressOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PrintProgressOverlay::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace billing_dashboard_screen
