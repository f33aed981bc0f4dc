// The bills page on a busy day, offscreen at 1366x768: 1,500 and 20,000
// bills of the active date, newest first. Down, PageDown, End and Home, each
// from the key to the frame that shows its row, with the view at the top, the
// middle and the end of the list and the keys on the lowest row in sight that
// has a row after it (so Down and PageDown must scroll). Beside them, the
// floor: one frame of the same page drawn with 10 bills. The program's theme
// (its palette and style sheet) is applied, as at the counter.
//
//   build/bench/bills_page_bench [--presses=50] [--sizes=1500,20000]

#include "bench_support.h"

#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/bills/bills_section.h"
#include "screens/billing_dashboard/bills/saved_bill_history_tile.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace billing_bills;

namespace {

constexpr std::int64_t kSecond = 1'000'000;

BillingBillItem line(const std::string& name, double quantity, double rate)
{
    BillingBillItem item;
    item.productId = "p-" + name;
    item.productName = name;
    item.quantity = quantity;
    item.rate = rate;
    item.quantityChanges = {{static_cast<std::int64_t>(quantity), "manual"}};
    return item;
}

// `count` bills spread over the active day, newest first as the store keeps
// them: one in twelve on credit to a borrower, some with a tip or a
// discount, one to four lines.
BillsSectionInputs dayOf(int count)
{
    const char* const names[] = {"Masala Tea", "Filter Coffee", "Veg Biryani", "Paneer Tikka", "Basmati Rice 5kg",
                                 "Toor Dal", "Lassi", "Samosa", "मसाला चाय", "Aashirvaad Atta 10kg"};
    const BillingDateTime day = billing_dashboard_screen::dateOnly(BillingDateTime::now());
    const std::int64_t step = 86'000 * kSecond / count;
    std::vector<BillingRecordPtr<BillingBill>> bills;
    bills.reserve(std::size_t(count));
    for (int n = count; n >= 1; --n) {
        BillingBill bill;
        bill.id = "bill-" + std::to_string(n);
        bill.billNumber = n;
        bill.slotNumber = 1 + n % 6;
        bill.createdAt = day.addMicroseconds(std::int64_t(n) * step);
        for (int l = 0; l <= n % 4; ++l)
            bill.items.push_back(line(names[(n + l * 3) % 10], 1 + (n + l) % 3, 20 + (n * 7 + l * 13) % 400));
        for (const BillingBillItem& item : bill.items)
            bill.subtotal += item.quantity * item.rate;
        bill.discountAmount = n % 9 == 0 ? 10 : 0;
        bill.total = bill.subtotal - bill.discountAmount;
        if (n % 12 == 0) {
            bill.status = "unpaid";
            bill.partyId = "meena";
            bill.partyName = "Meena Stores";
        } else {
            bill.status = "paid";
            bill.waiterTip = n % 10 == 0 ? 20 : 0;
            (n % 3 == 0 ? bill.upiPaid : bill.cashPaid) = bill.total + bill.waiterTip;
            bill.paidAt = bill.createdAt;
        }
        bills.push_back(std::make_shared<const BillingBill>(std::move(bill)));
    }
    BillsSectionInputs inputs;
    inputs.records.bills = makeRecordList<BillingBill>(std::move(bills));
    inputs.activeDate = day;
    inputs.requireStaffPermission = [](std::string_view, const QString&) { return true; };
    return inputs;
}

void settle()
{
    // Twice: what the first round posts (a zero timer, a paint) runs too;
    // and the rows let go, as the event loop would delete them.
    QApplication::processEvents();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QScrollArea* scrollOf(BillsSection& page)
{
    return page.findChild<QScrollArea*>("billsScroll");
}

// Where the view stands before a key.
enum class Place
{
    Top,
    Middle,
    End,
};

const char* placeName(Place place)
{
    return place == Place::Top ? "top" : place == Place::Middle ? "middle" : "end";
}

// Scrolls the view there and puts the keys on the lowest row in sight that
// has a row after it.
bool placeKeys(BillsSection& page, Place place)
{
    QScrollBar* bar = scrollOf(page)->verticalScrollBar();
    if (place == Place::End) {
        // The list may grow as its end comes near; follow it a while.
        for (int round = 0, before = -1; round < 200 && bar->maximum() != before; ++round) {
            before = bar->maximum();
            bar->setValue(bar->maximum());
            settle();
        }
    } else {
        bar->setValue(place == Place::Top ? 0 : bar->maximum() / 2);
        settle();
    }
    QWidget* viewport = scrollOf(page)->viewport();
    QWidget* lowest = nullptr;
    for (QWidget* row : page.historyRows()) {
        auto* bill = qobject_cast<SavedBillHistoryTile*>(row);
        if (!bill || bill->bill().billNumber <= 1 || !row->isVisible())
            continue;
        const int top = row->mapTo(viewport, QPoint(0, 0)).y();
        if (top >= 0 && top + row->height() <= viewport->height())
            lowest = row;
    }
    if (!lowest)
        return false;
    lowest->setFocus(Qt::OtherFocusReason);
    settle();
    return QApplication::focusWidget() == lowest;
}

double pressToShown(int key)
{
    QWidget* target = QApplication::focusWidget();
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    if (QWidget* now = QApplication::focusWidget())
        QApplication::sendEvent(now, &release);
    settle();
    return pelmar_bench::millisecondsSince(start);
}

double percentile99(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::size_t(std::ceil(0.99 * double(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

std::int64_t focusedBill()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* row = qobject_cast<SavedBillHistoryTile*>(w))
            return row->bill().billNumber;
    return -1;
}

void printRow(const std::string& what, const std::vector<double>& samples, const std::string& note = {})
{
    std::printf("| %-34s | %8.2f | %8.2f | %s\n", what.c_str(), pelmar_bench::median(samples), percentile99(samples),
                note.c_str());
    std::fflush(stdout);
}

void measureDay(int count, int presses)
{
    BillsSection page(dayOf(count));
    page.resize(1366, 768);
    page.show();
    settle();
    const struct
    {
        int key;
        const char* name;
    } keys[] = {{Qt::Key_Down, "Down"}, {Qt::Key_PageDown, "PageDown"}, {Qt::Key_End, "End"}, {Qt::Key_Home, "Home"}};
    for (const auto& key : keys) {
        for (Place place : {Place::Top, Place::Middle, Place::End}) {
            std::vector<double> samples;
            std::int64_t from = -1;
            std::int64_t to = -1;
            for (int n = 0; n < presses; ++n) {
                if (!placeKeys(page, place))
                    break;
                from = focusedBill();
                samples.push_back(pressToShown(key.key));
                to = focusedBill();
            }
            const std::string what = std::to_string(count) + " bills, " + key.name + " at " + placeName(place);
            printRow(what, samples,
                     "bill #" + std::to_string(from) + " -> #" + std::to_string(to) + ", "
                         + std::to_string(page.historyRows().size()) + " rows built");
        }
    }
}

void measureFrame(int presses)
{
    BillsSection page(dayOf(10));
    page.resize(1366, 768);
    page.show();
    settle();
    std::vector<double> samples;
    for (int n = 0; n < presses; ++n) {
        const auto start = std::chrono::steady_clock::now();
        page.update();
        settle();
        samples.push_back(pelmar_bench::millisecondsSince(start));
    }
    printRow("10 bills, one frame (floor)", samples);
}

std::vector<int> parseSizes(const char* text)
{
    std::vector<int> sizes;
    for (const char* at = text; *at;) {
        sizes.push_back(std::atoi(at));
        const char* comma = std::strchr(at, ',');
        if (!comma)
            break;
        at = comma + 1;
    }
    return sizes;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own look: its style sheet is what every row is polished with.
    app_main::applyPelmarTheme(true);
    int presses = 50;
    std::vector<int> sizes{1500, 20000};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--presses=", 10) == 0)
            presses = std::max(1, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--sizes=", 8) == 0)
            sizes = parseSizes(argv[i] + 8);
    }
    std::printf("| %-34s | %8s | %8s | %s\n", "key (milliseconds, key to frame)", "median", "p99", "where");
    measureFrame(presses);
    for (int count : sizes)
        measureDay(count, presses);
    return 0;
}
