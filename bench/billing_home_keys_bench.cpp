// Every key of the billing home, at a busy shop's size and on a new shop's:
// the real dashboard at 1366x768 (or the size asked for) with the program's
// theme and key rules, on stores of 20 bills (20 products), 100,000 bills
// (20,000 products) and 550,000 bills (50,000 products). Each key is sent as
// the window system sends it (the shortcut check, the press, the release) to
// whatever has the focus, and timed as the UI thread's own CPU time from the
// press until the events it caused are handled: the draft save's rebuild
// when that save lands, the suggestions when their search lands, and every
// frame the key made the window draw. A frame counts until the window has
// drawn nothing for a quiet spell (--quiet, 150 ms): the short animations of
// a slot tile's selection draw ten frames or so after the key itself is
// done, and a shop's machine draws each of them. The idle wait for that
// spell is not counted: a key's time ends where its last frame was drawn.
// The cursor of a text field does not blink here, as its blinking is no
// key's doing. So a loaded machine, which delays the thread, does not blur
// the figures.
//
// The floor is a key nothing takes: what any key costs to deliver and to
// wait out.
//
// A scanner types faster than a search of the catalogue answers: a scanned
// code, its characters and Enter queued at once, is timed until its line
// shows, and so is a code no product has until it is refused. A scanner at
// its real pace sends a character about every 8 ms: that scan is timed from
// its first character until its line shows, with the longest stretch of
// UI-thread work it caused beside it (what a shop sees as a stall).
//
// Tools, then "Switch to light mode" (or dark): the whole window restyled,
// the old look fading out over the new one as the program's root view
// does it, until its last frame.
//
// Ctrl+M and Enter on a slot tile are also measured twice in a program of
// their own: alone, the first key after the floor, and after a thousand
// presses of the other keys. A key must cost no more after them: whatever
// the earlier keys leave behind (connections, widgets, filters, style
// sheets, caches) shows as the difference.
//
// Last, a held key that came faster than it was drawn: a burst of Alt+Up
// presses waiting in the queue with a scanned barcode behind them, timed
// until the scanned line shows.
//
//   build/bench/billing_home_keys_bench [--presses=100] [--stores=20,100000,550000]
//                                       [--window=1366x768] [--reverse-l] [--quiet=150]
//                                       [--keys=slot-enter,character,...] [--paints] [--light]
//
// The program starts in the dark appearance, as a new shop's does; --light
// starts it in the light one.
//
// --keys= measures only the keys named (see kKeyOptions) beside the floor,
// and no burst: for a profiler's run of one key. --paints lists what each
// key drew: its frames and the widgets painted in them, per press.
//
// Offscreen by default; on a real X server with a window manager, as a
// shop's machine draws, for example under Xvfb with openbox:
//
//   Xvfb :87 -screen 0 1920x1080x24 -nolisten tcp &
//   DISPLAY=:87 openbox &
//   DISPLAY=:87 QT_QPA_PLATFORM=xcb build/bench/billing_home_keys_bench
//
// Both draw the same regions through the same raster paint engine; xcb
// also hands each frame to the X server. The platform is printed with the
// table.
//
// Each store runs in a child process of its own; its file is built once
// and cached (see store_files.h), the rest goes into temporary folders,
// removed at the end. Linux only (it reads the thread's CPU clock and
// forks).

#include "components/key_rules.h"
#include "components/overlay_message.h"
#include "components/scroll_wheel_guard.h"
#include "components/theme/app_theme.h"
#include "main/root_view.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_home_page.h"
#include "screens/billing_dashboard/home/current_bill_panel.h"
#include "screens/billing_dashboard/shared/logic/item_entry.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/shell/appearance_service.h"

#include "dashboard_support.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The shortcut check a window system's key press goes through first (QtGui).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace fs = std::filesystem;
using namespace pelmar_bench;

namespace {

// The window the dashboard opens in; 1366x768 shows the wide layout,
// 1024x768 the narrow one, or with the slots as a reverse L the path and
// its rail.
QSize windowSize(1366, 768);
bool reverseL = false;
// The stored appearance the program starts in: dark, as a new shop's.
bool startsLight = false;
// How long the window must draw nothing before a key's frames are over.
int quietMs = 150;

struct StoreSize
{
    int bills;
    int products;
};

enum KeyKind
{
    kFloor,
    kAltUp,
    kAltDown,
    kCtrlM,
    kLinePlus,
    kLineMinus,
    kSlotEnter,
    kSlotArrow,
    kTypedCharacter,
    kScannedCode,
    kUnknownCode,
    kPacedScan,
    kAppearance,
    // The same key measured alone, the first after the floor in a program
    // of its own, and in the same program after a thousand other presses.
    kCtrlMAlone,
    kCtrlMAfter,
    kSlotEnterAlone,
    kSlotEnterAfter,
    kKeyKinds
};

const char* const kKeyNames[kKeyKinds] = {
    "a key nothing takes (floor)", "Alt+Up (entry quantity)",  "Alt+Down (entry quantity)",
    "Ctrl+M (scanner mode)",       "+ of a bill line",         "- of a bill line",
    "Enter on a slot tile",        "Arrow between slot tiles", "character in product field",
    "scanned code, line shown",    "unknown code scanned",     "scan at 8 ms a character",
    "Tools: light/dark switch",    "Ctrl+M alone",             "Ctrl+M after 1,000 presses",
    "slot tile Enter alone",       "slot Enter after 1,000 presses",
};

// The names --keys= takes, in the order above.
const char* const kKeyOptions[kKeyKinds] = {
    "floor", "alt-up", "alt-down", "ctrl-m", "line-plus", "line-minus", "slot-enter", "slot-arrow", "character",
    "scan", "unknown-scan", "paced-scan", "appearance", "ctrl-m-growth", "ctrl-m-growth", "slot-enter-growth",
    "slot-enter-growth",
};

// The keys measured twice, alone and after a thousand other presses, each
// in a program of its own: the kind of the key, its two rows.
struct GrowthKey
{
    KeyKind key;
    KeyKind alone;
    KeyKind after;
};
constexpr GrowthKey kGrowthKeys[] = {{kCtrlM, kCtrlMAlone, kCtrlMAfter}, {kSlotEnter, kSlotEnterAlone, kSlotEnterAfter}};
// The other presses between a key's two measurements.
constexpr int kOtherPresses = 1000;
// The light/dark switch is measured this many times at most (an even
// count, so the store's appearance is back at the end).
constexpr int kAppearancePresses = 20;

// With --paints, what each key drew: the widgets painted, by class and
// object name, and the frames, added up over its presses.
bool paintsListed = false;
int keyListed = -1;
std::map<std::string, int> paintsOf[kKeyKinds];
int framesOf[kKeyKinds];
// The widgets each frame of a key's last press painted, in their order.
std::vector<std::vector<std::string>> pressFrames;
std::vector<std::vector<std::string>> lastPressFrames[kKeyKinds];
// The UI thread's CPU time of each of those frames, in ms.
std::vector<double> pressFrameTimes;
std::vector<double> lastPressFrameTimes[kKeyKinds];
// The press's whole time, for the share its frames took.
double lastPressTime[kKeyKinds];
// Over all presses: the time of the n-th frame of each, and the whole.
std::vector<double> frameTimesOf[kKeyKinds];
double pressTimesOf[kKeyKinds];

// The keys measured: all but the held burst when --keys= names some. The
// floor is always measured, as every figure is read beside it.
bool measuredKeys[kKeyKinds] = {true, true, true, true, true, true, true, true, true,
                                true, true, true, true, true, true, true, true};
bool burstMeasured = true;

struct KeyFigure
{
    double median = 0;
    double p95 = 0;
    int samples = 0;
};

// What a child hands back: plain figures, copied through a pipe.
struct StoreFigures
{
    char platform[32] = {};
    KeyFigure keys[kKeyKinds];
    // The floor of the program that measured each growth key.
    KeyFigure growthFloor[std::size(kGrowthKeys)];
    int burstPresses = 0;
    double burstCpu = 0;
    double burstWall = 0;
    bool burstApplied = false;
    // The scans at a scanner's pace: the longest stretch of UI-thread work
    // (events less than 1 ms apart taken as one), in ms of CPU, and how
    // many stretches went past a frame.
    double pacedLongestStretch = 0;
    int pacedStretchesPastFrame = 0;
};

// While a paced scan is measured: the UI thread's stretches of work.
bool stretchesWatched = false;
double stretchCpu = 0;
double longestStretch = 0;
int stretchesPastFrame = 0;
std::chrono::steady_clock::time_point stretchEnd;

// A painted widget as --paints lists it: its class and object name, and
// for a widget with no name the nearest named one it is in.
std::string widgetName(const QObject* widget)
{
    std::string name = std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString();
    if (widget->objectName().isEmpty())
        for (const QObject* in = widget->parent(); in; in = in->parent())
            if (!in->objectName().isEmpty()) {
                name += "in " + in->objectName().toStdString();
                break;
            }
    return name;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

KeyFigure figureOf(std::vector<double> samples)
{
    KeyFigure figure;
    figure.samples = int(samples.size());
    if (samples.empty())
        return figure;
    std::sort(samples.begin(), samples.end());
    figure.median = median(samples);
    const std::size_t at = std::size_t(std::ceil(0.95 * double(samples.size()))) - 1;
    figure.p95 = samples[std::min(at, samples.size() - 1)];
    return figure;
}

// Notes where the UI thread's CPU clock stood, and when, each time the
// window has finished drawing: a frame, an exposure, or a widget painted
// outside them (its repaint at once). The widgets' paints inside a frame
// are not read one by one: the clock is read by a system call, which would
// weigh on what is measured.
class MeasuredApplication : public QApplication
{
public:
    using QApplication::QApplication;

    double lastDrawnCpu = 0;
    std::chrono::steady_clock::time_point lastDrawn = std::chrono::steady_clock::now();

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool frame = type == QEvent::UpdateRequest || type == QEvent::Expose;
        const bool drawn = frame || (type == QEvent::Paint && framesUnderWay_ == 0);
        if (keyListed >= 0) {
            if (type == QEvent::Paint) {
                ++paintsOf[keyListed][widgetName(receiver)];
                if (pressFrames.empty() || framesUnderWay_ == 0)
                    pressFrames.emplace_back();
                pressFrames.back().push_back(widgetName(receiver));
            } else if (frame && framesUnderWay_ == 0) {
                ++framesOf[keyListed];
                pressFrames.emplace_back();
            }
        }
        const bool timedFrame = keyListed >= 0 && frame && framesUnderWay_ == 0;
        const double frameStart = timedFrame ? threadCpuMs() : 0;
        const bool stretch = stretchesWatched && depth_ == 0;
        const auto itemStart = stretch ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        const double itemCpu = stretch ? threadCpuMs() : 0;
        framesUnderWay_ += frame ? 1 : 0;
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        framesUnderWay_ -= frame ? 1 : 0;
        if (stretch) {
            const double spent = threadCpuMs() - itemCpu;
            const bool pastFrameBefore = stretchCpu > 16;
            stretchCpu = itemStart - stretchEnd < std::chrono::milliseconds(1) ? stretchCpu + spent : spent;
            stretchEnd = std::chrono::steady_clock::now();
            longestStretch = std::max(longestStretch, stretchCpu);
            if (stretchCpu > 16 && !pastFrameBefore)
                ++stretchesPastFrame;
        }
        if (timedFrame && !pressFrames.empty())
            pressFrameTimes.resize(pressFrames.size(), 0), pressFrameTimes.back() += threadCpuMs() - frameStart;
        if (drawn) {
            lastDrawnCpu = threadCpuMs();
            lastDrawn = std::chrono::steady_clock::now();
        }
        return handled;
    }

private:
    int framesUnderWay_ = 0;
    int depth_ = 0;
};

MeasuredApplication* measured()
{
    return static_cast<MeasuredApplication*>(QCoreApplication::instance());
}

// Runs the event loop, sleeping between events, until the window has drawn
// nothing for the quiet spell: the frames of animations a key started are
// drawn by then.
void waitOutFrames(std::optional<int> quiet = std::nullopt)
{
    static QTimer* wake = [] {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        return timer;
    }();
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        const auto quietFrom = std::max(started, measured()->lastDrawn);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            quietFrom + std::chrono::milliseconds(quiet.value_or(quietMs)) - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        wake->start(int(left.count()) + 1);
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
        handlePending();
    }
}

// Handles the events a key caused until `done` holds, sleeping (not
// spinning) while work on other threads is under way.
void finishKey(const std::function<bool()>& done)
{
    handlePending();
    while (!done()) {
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
        handlePending();
    }
}

void send(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

// A key as the window system sends it, to whatever has the focus.
void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        std::fprintf(stderr, "no widget has the focus\n");
        std::exit(5);
    }
    if (!qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text, false, 1))
        send(target, QEvent::KeyPress, key, modifiers, text);
    if (QWidget* now = QApplication::focusWidget())
        send(now, QEvent::KeyRelease, key, modifiers, text);
}

// The UI thread's CPU time for one key and what it caused, up to its last
// frame.
double timedKey(const std::function<void()>& press, const std::function<bool()>& done)
{
    const auto pressed = std::chrono::steady_clock::now();
    const double start = threadCpuMs();
    press();
    finishKey(done);
    const double handled = threadCpuMs();
    waitOutFrames();
    const double end = measured()->lastDrawn > pressed ? std::max(handled, measured()->lastDrawnCpu) : handled;
    return end - start;
}

// Under callgrind (valgrind --tool=callgrind --collect-atstart=no), only
// the timed keys are counted, and each key's presses are written out as a
// part of their own, named after the key.
int profiledKind = -1;

void endProfiledKeys()
{
    if (profiledKind >= 0)
        CALLGRIND_DUMP_STATS_AT(kKeyNames[profiledKind]);
    profiledKind = -1;
}

void profiledKey(int kind)
{
    if (kind != profiledKind)
        endProfiledKeys();
    profiledKind = kind;
}

// timedKey, with what the key drew listed under `kind` when --paints asks.
double timedKeyOf(int kind, const std::function<void()>& press, const std::function<bool()>& done)
{
    keyListed = paintsListed ? kind : -1;
    pressFrames.clear();
    pressFrameTimes.clear();
    profiledKey(kind);
    CALLGRIND_TOGGLE_COLLECT;
    const double time = timedKey(press, done);
    CALLGRIND_TOGGLE_COLLECT;
    keyListed = -1;
    lastPressFrames[kind] = pressFrames;
    lastPressFrameTimes[kind] = pressFrameTimes;
    lastPressFrameTimes[kind].resize(pressFrames.size(), 0);
    lastPressTime[kind] = time;
    pressTimesOf[kind] += time;
    std::size_t at = 0;
    for (std::size_t frame = 0; frame < pressFrames.size(); ++frame) {
        if (pressFrames[frame].empty())
            continue;
        if (frameTimesOf[kind].size() <= at)
            frameTimesOf[kind].resize(at + 1, 0);
        frameTimesOf[kind][at++] += lastPressFrameTimes[kind][frame];
    }
    return time;
}

// What --paints lists: per press, the frames and each widget's paints, the
// most painted first.
void listPaints(const std::vector<double> (&samples)[kKeyKinds])
{
    for (int kind = 0; kind < kKeyKinds; ++kind) {
        if (samples[kind].empty())
            continue;
        const double presses = double(samples[kind].size());
        std::vector<std::pair<int, std::string>> widgets;
        int paints = 0;
        for (const auto& [name, count] : paintsOf[kind]) {
            widgets.emplace_back(count, name);
            paints += count;
        }
        std::sort(widgets.rbegin(), widgets.rend());
        std::printf("\n%s: per press %.1f frames, %.1f widgets painted\n", kKeyNames[kind],
                    framesOf[kind] / presses, paints / presses);
        double drawing = 0;
        std::printf("  UI-thread CPU per press, ms: %.2f in all; frames that drew, in turn:",
                    pressTimesOf[kind] / presses);
        for (const double frame : frameTimesOf[kind]) {
            std::printf(" %.2f", frame / presses);
            drawing += frame;
        }
        std::printf("; outside them %.2f\n", (pressTimesOf[kind] - drawing) / presses);
        for (const auto& [count, name] : widgets)
            std::printf("  %6.2f  %s\n", count / presses, name.c_str());
        std::printf("  the last press, %.2f ms, frame by frame (ms of it, widgets painted):\n", lastPressTime[kind]);
        for (std::size_t at = 0; at < lastPressFrames[kind].size(); ++at) {
            const auto& frame = lastPressFrames[kind][at];
            if (frame.empty())
                continue;
            std::printf("   %5.2f", lastPressFrameTimes[kind][at]);
            for (const std::string& name : frame)
                std::printf(" [%s]", name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1)
                                         .c_str());
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}

// A step between keys (the focus put on a control), with its frames, so
// that none of them is counted with the next key.
void untimed(const std::function<void()>& step)
{
    step();
    handlePending();
    waitOutFrames();
}

BillingRecordPtr<BillingProduct> productNamed(const BillingDashboardScreen& screen, int index)
{
    const std::string id = storeProductId(index);
    for (const auto& product : *screen.store().products)
        if (product->id == id)
            return product;
    std::fprintf(stderr, "the store has no %s\n", id.c_str());
    std::exit(6);
}

// Slot 1 with five lines, slot 2 with three and slot 3 with two, as a busy
// counter holds them.
void ringUpOpenBills(BillingDashboardScreen& screen)
{
    int next = 1;
    for (const auto& [slot, lines] : std::vector<std::pair<int, int>>{{3, 2}, {2, 3}, {1, 5}}) {
        screen.selectSlot(slot);
        for (int line = 0; line < lines; ++line) {
            const auto product = productNamed(screen, next++);
            screen.addItemToSelectedSlot(
                billing_home::buildEntryLine(product.get(), product->name, 1, product->salePrice, {}),
                billing_home::kManualQuantitySource);
        }
        settle(screen);
    }
}

// The window the root view restyles when the appearance changes: the
// dashboard, which stands for the program's whole window here.
QPointer<QWidget> appearanceRoot;

std::unique_ptr<BillingDashboardScreen> openActiveDashboard(const fs::path& folder)
{
    // Today's backup counts as made: its writing is not what is measured.
    const std::vector<std::pair<std::string_view, BillingJson>> preferences{
        {"billingVerticalSlots", reverseL},
        {BillingBackupService::kAutoBackupLastDateKey, billing_backup_service::detail::dateKey(BillingDateTime::now())},
        {AppearanceService::kLightModeKey, startsLight}};
    // The program starts in the stored appearance, the dashboard's colours
    // and the theme alike.
    useShopFolder(folder, preferences);
    AppearanceService::instance().load();
    app_main::applyPelmarTheme(AppearanceService::instance().isLightMode());
    auto screen = openDashboard(folder, windowSize, preferences);
    appearanceRoot = screen.get();
    screen->activateWindow();
    waitUntil([&] {
        return QApplication::activeWindow() == screen.get() && screen->windowHandle()
            && screen->windowHandle()->isExposed();
    });
    return screen;
}

// The billing home as the keys find it, and each key of it, pressed as the
// window system sends it. A key is timed under its kind, or pressed as one
// of the other presses before a measurement when the kind is none: those
// wait out their frames for a short spell only.
struct Home
{
    std::unique_ptr<BillingDashboardScreen> screen;
    fs::path folder;
    BillingHomePage* page = nullptr;
    QLineEdit* product = nullptr;
    bool wide = true;

    static constexpr int kUntimed = -1;
    static constexpr int kOtherPressQuietMs = 30;

    double key(int kind, const std::function<void()>& press, const std::function<bool()>& done)
    {
        if (kind != kUntimed)
            return timedKeyOf(kind, press, done);
        press();
        finishKey(done);
        waitOutFrames(kOtherPressQuietMs);
        return 0;
    }

    void productFocused()
    {
        if (!product->hasFocus())
            untimed([&] { product->setFocus(Qt::OtherFocusReason); });
    }

    // The tile shown: the strip a reverse L does not show keeps its own.
    QWidget* tileOf(int slot) const
    {
        const QString name = (wide ? QStringLiteral("desktopSlotTile_%1") : QStringLiteral("slotTile_%1")).arg(slot);
        for (QWidget* tile : screen->findChildren<QWidget*>(name))
            if (tile->isVisible())
                return tile;
        std::fprintf(stderr, "no tile of slot %d is shown\n", slot);
        std::exit(7);
    }

    double floor(int kind)
    {
        productFocused();
        return key(kind, [] { pressKey(Qt::Key_F20); }, [] { return true; });
    }

    double altArrow(int kind, bool up)
    {
        productFocused();
        return key(kind, [up] { pressKey(up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier); }, [] { return true; });
    }

    double ctrlM(int kind)
    {
        productFocused();
        return key(kind, [] { pressKey(Qt::Key_M, Qt::ControlModifier); }, [this] { return product->hasFocus(); });
    }

    // A line's + and -, from the keys on them: the step, then the rebuild
    // when the drafts save lands.
    double lineStep(int kind, bool increase)
    {
        const auto tiles = page->billPanel()->tiles();
        QWidget* button = increase ? tiles.front()->increaseButton() : tiles.front()->decreaseButton();
        if (QApplication::focusWidget() != button)
            untimed([button] { button->setFocus(Qt::TabFocusReason); });
        return key(kind, [] { pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); },
                   [this] { return screen->isStoreIdle(); });
    }

    // Enter on the tile of another slot, back and forth between slots 1
    // and 2: the slot switches and the entry takes the keys.
    double slotEnter(int kind)
    {
        const int target = screen->selectedSlot() == 1 ? 2 : 1;
        untimed([&] { tileOf(target)->setFocus(Qt::TabFocusReason); });
        return key(kind, [] { pressKey(Qt::Key_Return); },
                   [this, target] { return screen->selectedSlot() == target && product->hasFocus(); });
    }

    // The arrows between tiles, right and back.
    double slotArrow(int kind, int n)
    {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !focused->objectName().contains(QStringLiteral("lotTile_")))
            untimed([&] { tileOf(1)->setFocus(Qt::TabFocusReason); });
        return key(kind, [n] { pressKey(n % 2 ? Qt::Key_Left : Qt::Key_Right); }, [] { return true; });
    }

    // The n-th character of names and barcodes typed one after another,
    // each until its suggestions are current; the field is cleared before
    // each word.
    double character(int kind, int n)
    {
        static const QString words[] = {QStringLiteral("product 1234"), QStringLiteral("prodct 77"),
                                        QStringLiteral("8900000000123"), QStringLiteral("category 12")};
        int at = n;
        int word = 0;
        while (at >= words[word % 4].size())
            at -= int(words[word++ % 4].size());
        productFocused();
        if (at == 0)
            untimed([&] { product->clear(); });
        const QChar character = words[word % 4][at];
        const int key = character.isLetter() ? Qt::Key_A + (character.toUpper().unicode() - 'A')
            : character.isDigit()            ? Qt::Key_0 + (character.unicode() - '0')
                                             : Qt::Key_Space;
        return this->key(kind, [key, character] { pressKey(key, Qt::NoModifier, character); },
                         [this] { return page->entryCard()->matchesAreCurrent(); });
    }

    // Tools, then "Switch to light mode" or "Switch to dark mode": the
    // menu's entry, as Enter on it runs it, until the appearance has
    // changed and its last frame is drawn.
    double appearanceSwitch(int kind)
    {
        auto* entry = screen->findChild<QAction*>(QStringLiteral("toolsAppearanceAction"));
        if (!entry) {
            std::fprintf(stderr, "the tools have no appearance switch\n");
            std::exit(8);
        }
        const bool light = !AppearanceService::instance().isLightMode();
        return key(kind, [entry] { entry->trigger(); },
                   [light] { return AppearanceService::instance().isLightMode() == light; });
    }

    // Presses of the other keys, `skipped` left out, a thousand in all; the
    // bills shown, the entry, the slot and the scanner mode are as they
    // were after them.
    void otherPresses(KeyKind skipped)
    {
        int pressed = 0;
        const auto some = [&](int count, const std::function<void(int)>& press) {
            for (int n = 0; n < count; ++n, ++pressed)
                press(n);
        };
        some(200, [&](int) { altArrow(kUntimed, true); });
        some(200, [&](int) { altArrow(kUntimed, false); });
        // On a bill the measured key does not show: a line's steps stay in
        // its history, and a line with a history is a taller tile.
        const int slot = screen->selectedSlot();
        untimed([&] { screen->selectSlot(3); });
        some(100, [&](int) { lineStep(kUntimed, true); });
        some(100, [&](int) { lineStep(kUntimed, false); });
        untimed([&] { screen->selectSlot(slot); });
        some(200, [&](int n) { character(kUntimed, n); });
        untimed([&] { product->clear(); });
        some(100, [&](int n) { slotArrow(kUntimed, n); });
        if (skipped == kSlotEnter)
            some(100, [&](int) { ctrlM(kUntimed); });
        else
            some(100, [&](int) { slotEnter(kUntimed); });
        productFocused();
        if (pressed != kOtherPresses) {
            std::fprintf(stderr, "%d other presses, not %d\n", pressed, kOtherPresses);
            std::exit(9);
        }
    }
};

Home openHome(const StoreSize& size)
{
    Home home;
    home.folder = copiedStoreFile(size.bills, size.products);
    home.screen = openActiveDashboard(home.folder);
    ringUpOpenBills(*home.screen);
    home.page = home.screen->findChild<BillingHomePage*>();
    if (!home.page) {
        std::fprintf(stderr, "the billing home is not shown\n");
        std::exit(4);
    }
    home.wide = home.page->currentLayout() == BillingHomeLayout::Wide;
    home.product = home.page->entryCard()->productField();
    return home;
}

void closeHome(Home& home)
{
    home.product->clear();
    handlePending();
    settle(*home.screen);
    home.screen.reset();
    QThreadPool::globalInstance()->waitForDone();
    fs::remove_all(home.folder);
}

void measureStore(const StoreSize& size, int presses, StoreFigures& figures)
{
    Home home = openHome(size);
    auto* screen = home.screen.get();
    auto* page = home.page;
    QLineEdit* product = home.product;
    std::vector<double> samples[kKeyKinds];

    for (int n = 0; n < presses; ++n)
        samples[kFloor].push_back(home.floor(kFloor));
    for (int n = 0; measuredKeys[kAltUp] && n < presses; ++n)
        samples[kAltUp].push_back(home.altArrow(kAltUp, true));
    for (int n = 0; measuredKeys[kAltDown] && n < presses; ++n)
        samples[kAltDown].push_back(home.altArrow(kAltDown, false));
    for (int n = 0; measuredKeys[kCtrlM] && n < presses; ++n)
        samples[kCtrlM].push_back(home.ctrlM(kCtrlM));
    // Back in the mode the store opened in: the steps below type and scan
    // in it, and an odd count of presses would leave the other one on.
    if (measuredKeys[kCtrlM] && presses % 2 != 0)
        home.ctrlM(Home::kUntimed);

    for (int n = 0; measuredKeys[kLinePlus] && n < presses; ++n)
        samples[kLinePlus].push_back(home.lineStep(kLinePlus, true));
    for (int n = 0; measuredKeys[kLineMinus] && n < presses; ++n)
        samples[kLineMinus].push_back(home.lineStep(kLineMinus, false));
    for (int n = 0; measuredKeys[kSlotEnter] && n < presses; ++n)
        samples[kSlotEnter].push_back(home.slotEnter(kSlotEnter));
    for (int n = 0; measuredKeys[kSlotArrow] && n < presses; ++n)
        samples[kSlotArrow].push_back(home.slotArrow(kSlotArrow, n));
    for (int n = 0; measuredKeys[kTypedCharacter] && n < presses; ++n)
        samples[kTypedCharacter].push_back(home.character(kTypedCharacter, n));

    // A barcode scanner types a code and its Enter faster than any search
    // over the catalogue answers: the characters and the Enter wait in the
    // queue together, each delivered to whatever has the focus as it comes,
    // and the scan is timed from the first character until the line shows
    // its new quantity and the drafts' save has landed. Eight products in
    // turn: the first scan of each adds its line, the others add to it.
    const auto postedScan = [](const QString& code) {
        for (QChar character : code) {
            const int key = character.isDigit() ? Qt::Key_0 + (character.unicode() - '0')
                                                : Qt::Key_A + (character.toUpper().unicode() - 'A');
            QCoreApplication::postEvent(QApplication::focusWidget(),
                                        new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, character));
            QCoreApplication::postEvent(QApplication::focusWidget(),
                                        new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, character));
        }
        QCoreApplication::postEvent(QApplication::focusWidget(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(QApplication::focusWidget(),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    };
    if (measuredKeys[kScannedCode] || measuredKeys[kUnknownCode])
        untimed([&] {
            product->clear();
            product->setFocus(Qt::OtherFocusReason);
        });
    // The line of the n-th scanned product shows its quantity one up, and
    // the drafts' save has landed.
    const auto scannedLineShown = [&](int n) -> std::pair<BillingRecordPtr<BillingProduct>, std::function<bool()>> {
        const auto scanned = productNamed(*screen, 12 + n % 8);
        const auto quantityOnBill = [screen, scanned]() -> std::optional<double> {
            const auto draft = screen->drafts().find(screen->selectedSlot());
            if (draft != screen->drafts().end())
                for (const auto& item : draft->second.items)
                    if (item.productId() == scanned->id)
                        return item.quantity();
            return std::nullopt;
        };
        const double wanted = quantityOnBill().value_or(0) + page->state().entryQuantity;
        const QString detail = QStringLiteral("Qty %1 x").arg(wanted);
        return {scanned, [screen, page, scanned, quantityOnBill, wanted, detail] {
                    if (quantityOnBill() != wanted || !screen->isStoreIdle())
                        return false;
                    for (const auto* tile : page->billPanel()->tiles()) {
                        const auto* name = tile->findChild<QWidget*>("billItemName");
                        const auto* quantity = tile->findChild<QWidget*>("billItemDetail");
                        if (name && quantity
                            && name->property("text").toString() == QString::fromStdString(scanned->name)
                            && quantity->property("text").toString().startsWith(detail))
                            return true;
                    }
                    return false;
                }};
    };
    for (int n = 0; measuredKeys[kScannedCode] && n < presses; ++n) {
        const auto [scanned, shown] = scannedLineShown(n);
        samples[kScannedCode].push_back(
            timedKeyOf(kScannedCode, [&] { postedScan(QString::fromStdString(scanned->barcode)); }, shown));
    }
    // A code no saved product has, scanned the same way: refused with its
    // message once the search of the code has answered, the code left in
    // the field to be put right.
    for (int n = 0; measuredKeys[kUnknownCode] && n < presses; ++n) {
        untimed([&] {
            product->clear();
            product->setFocus(Qt::OtherFocusReason);
        });
        const QString code = QStringLiteral("zqxj%1").arg(4'000'000 + n);
        samples[kUnknownCode].push_back(timedKeyOf(kUnknownCode, [&] { postedScan(code); }, [&] {
            return product->hasFocus() && product->text() == code && page->entryCard()->matchesAreCurrent()
                && currentOverlayMessage() == QStringLiteral("No saved product found for this barcode.");
        }));
    }
    untimed([&] { product->clear(); });

    // A scanner at its own pace: the characters about 8 ms apart, then
    // Enter, each to whatever has the focus when its time comes; timed from
    // the first character until the line shows. Only the UI thread's CPU
    // counts, not the waits between characters.
    if (measuredKeys[kPacedScan])
        untimed([&] {
            product->clear();
            product->setFocus(Qt::OtherFocusReason);
        });
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(8);
    std::vector<int> pacedKeys;
    QString pacedText;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (pacedKeys.empty()) {
            pace.stop();
            return;
        }
        const int key = pacedKeys.front();
        pacedKeys.erase(pacedKeys.begin());
        const QString text = key == Qt::Key_Return ? QString() : pacedText.left(1);
        if (key != Qt::Key_Return)
            pacedText.remove(0, 1);
        pressKey(key, Qt::NoModifier, text);
    });
    stretchesWatched = measuredKeys[kPacedScan];
    for (int n = 0; measuredKeys[kPacedScan] && n < presses; ++n) {
        const auto [scanned, shown] = scannedLineShown(n);
        samples[kPacedScan].push_back(timedKeyOf(
            kPacedScan,
            [&, code = QString::fromStdString(scanned->barcode)] {
                pacedText = code;
                pacedKeys.clear();
                for (QChar character : code)
                    pacedKeys.push_back(character.isDigit() ? Qt::Key_0 + (character.unicode() - '0')
                                                            : Qt::Key_A + (character.toUpper().unicode() - 'A'));
                pacedKeys.push_back(Qt::Key_Return);
                pace.start();
            },
            shown));
    }
    stretchesWatched = false;
    figures.pacedLongestStretch = longestStretch;
    figures.pacedStretchesPastFrame = stretchesPastFrame;

    untimed([&] { product->clear(); });

    // The light/dark switch restyles the whole window; its frames are
    // those of the old look fading out over the new one.
    const int appearancePresses = std::min(kAppearancePresses, presses + presses % 2);
    for (int n = 0; measuredKeys[kAppearance] && n < appearancePresses; ++n)
        samples[kAppearance].push_back(home.appearanceSwitch(kAppearance));

    endProfiledKeys();
    for (int kind = 0; kind < kKeyKinds; ++kind)
        if (!samples[kind].empty())
            figures.keys[kind] = figureOf(samples[kind]);
    if (paintsListed)
        listPaints(samples);
    if (!burstMeasured) {
        closeHome(home);
        return;
    }

    // A held Alt+Up whose repeats came faster than they were drawn, then a
    // scanned barcode: every press waits in the queue at once.
    const int before = page->state().entryQuantity;
    // A product not on the bill yet.
    const auto scanned = productNamed(*screen, 11);
    const QString code = QString::fromStdString(scanned->barcode);
    const int burst = std::min(presses * 3, 990);
    for (int n = 0; n < burst; ++n) {
        QCoreApplication::postEvent(product, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier));
        QCoreApplication::postEvent(product, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Up, Qt::AltModifier));
    }
    for (QChar digit : code) {
        const int key = Qt::Key_0 + (digit.unicode() - '0');
        QCoreApplication::postEvent(product, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, digit));
        QCoreApplication::postEvent(product, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, digit));
    }
    QCoreApplication::postEvent(product, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(product, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    const auto shown = [&] {
        for (const auto* tile : page->billPanel()->tiles())
            if (const auto* name = tile->findChild<QWidget*>("billItemName");
                name && name->property("text").toString() == QString::fromStdString(scanned->name))
                return true;
        return false;
    };
    finishKey(shown);
    figures.burstCpu = threadCpuMs() - cpuStart;
    figures.burstWall = millisecondsSince(wallStart);
    figures.burstPresses = burst;
    const auto line = screen->drafts().find(screen->selectedSlot());
    figures.burstApplied = false;
    if (line != screen->drafts().end())
        for (const auto& item : line->second.items) {
            if (item.productName() == scanned->name && item.quantity() == std::min(before + burst, 999))
                figures.burstApplied = true;
        }
    closeHome(home);
}

// One key alone, the first after the floor, then after a thousand presses
// of the other keys, in the same program: what the earlier keys leave
// behind shows as the difference.
void measureGrowth(const StoreSize& size, int presses, const GrowthKey& growth, StoreFigures& figures)
{
    Home home = openHome(size);
    std::vector<double> samples[kKeyKinds];
    const auto press = [&](int kind) {
        return growth.key == kCtrlM ? home.ctrlM(kind) : home.slotEnter(kind);
    };
    for (int n = 0; n < presses; ++n)
        samples[kFloor].push_back(home.floor(kFloor));
    for (int n = 0; n < presses; ++n)
        samples[growth.alone].push_back(press(growth.alone));
    if (growth.key == kCtrlM && presses % 2 != 0)
        press(Home::kUntimed);
    home.otherPresses(growth.key);
    for (int n = 0; n < presses; ++n)
        samples[growth.after].push_back(press(growth.after));
    endProfiledKeys();
    const std::size_t which = std::size_t(&growth - kGrowthKeys);
    figures.growthFloor[which] = figureOf(samples[kFloor]);
    figures.keys[growth.alone] = figureOf(samples[growth.alone]);
    figures.keys[growth.after] = figureOf(samples[growth.after]);
    if (paintsListed)
        listPaints(samples);
    closeHome(home);
}

// The offscreen platform's notes on every window's size hints and on the
// raise of a floating message say nothing here.
void quietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("propagateSizeHints")) || message.contains(QStringLiteral("support raise()")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

StoreFigures inChild(const std::function<void(StoreFigures&)>& measure)
{
    return figuresFromChild<StoreFigures>([&] {
        int argc = 1;
        char name[] = "billing_home_keys_bench";
        char* argv[] = {name, nullptr};
        StoreFigures figures;
        qInstallMessageHandler(quietPlatformNotes);
        {
            MeasuredApplication application(argc, argv);
            // A blinking cursor draws twice a second whatever the keys do.
            QGuiApplication::styleHints()->setCursorFlashTime(0);
            std::snprintf(figures.platform, sizeof figures.platform, "%s",
                          qPrintable(QGuiApplication::platformName()));
            installScrollWheelGuard();
            installKeyRules();
            // The root view restyles the window when the appearance
            // changes, before any screen hears of it.
            QObject::connect(&AppearanceService::instance(), &AppearanceService::changed, &application, [] {
                app_main::fadeToPelmarTheme(appearanceRoot, AppearanceService::instance().isLightMode(),
                                            PelmarApp::kThemeChangeMs);
            });
            measure(figures);
        }
        return figures;
    });
}

std::vector<StoreSize> parseStores(const char* text)
{
    std::vector<StoreSize> stores;
    for (const char* at = text; *at;) {
        const int bills = std::atoi(at);
        stores.push_back({bills, bills <= 20 ? 20 : bills > 100'000 ? 50'000 : kStoreProducts});
        const char* comma = std::strchr(at, ',');
        if (!comma)
            break;
        at = comma + 1;
    }
    return stores;
}

std::string storeTitle(const StoreSize& size)
{
    return std::to_string(size.bills) + " bills, " + std::to_string(size.products) + " products";
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int presses = 100;
    std::vector<StoreSize> stores{{20, 20}, {100'000, 20'000}, {550'000, 50'000}};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--presses=", 10) == 0)
            presses = std::max(1, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--stores=", 9) == 0)
            stores = parseStores(argv[i] + 9);
        else if (std::strncmp(argv[i], "--quiet=", 8) == 0)
            quietMs = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--keys=", 7) == 0) {
            burstMeasured = false;
            for (int kind = 1; kind < kKeyKinds; ++kind)
                measuredKeys[kind] = false;
            for (const char* at = argv[i] + 7; *at;) {
                const char* comma = std::strchr(at, ',');
                const std::string name(at, comma ? std::size_t(comma - at) : std::strlen(at));
                for (int kind = 0; kind < kKeyKinds; ++kind)
                    if (name == kKeyOptions[kind])
                        measuredKeys[kind] = true;
                if (!comma)
                    break;
                at = comma + 1;
            }
        } else if (std::strcmp(argv[i], "--paints") == 0)
            paintsListed = true;
        else if (std::strcmp(argv[i], "--light") == 0)
            startsLight = true;
        else if (std::strcmp(argv[i], "--reverse-l") == 0)
            reverseL = true;
        else if (std::strncmp(argv[i], "--window=", 9) == 0) {
            const char* height = std::strchr(argv[i], 'x');
            windowSize = QSize(std::atoi(argv[i] + 9), height ? std::atoi(height + 1) : 768);
        }
    }
    // The store files first, so that no child builds one while measured.
    for (const StoreSize& size : stores)
        cachedStoreFile(size.bills, size.products);

    // The main program measures every key but the growth rows; each growth
    // key has a program of its own.
    bool mainKeys = false;
    for (int kind = 1; kind < kKeyKinds; ++kind)
        mainKeys = mainKeys || (measuredKeys[kind] && kind < kCtrlMAlone);
    mainKeys = mainKeys || burstMeasured;
    std::vector<StoreFigures> results;
    for (const StoreSize& size : stores) {
        std::printf("measuring %s ...\n", storeTitle(size).c_str());
        std::fflush(stdout);
        StoreFigures figures;
        if (mainKeys)
            figures = inChild([&](StoreFigures& out) { measureStore(size, presses, out); });
        for (const GrowthKey& growth : kGrowthKeys) {
            if (!measuredKeys[growth.alone])
                continue;
            const StoreFigures grown = inChild([&](StoreFigures& out) { measureGrowth(size, presses, growth, out); });
            const std::size_t which = std::size_t(&growth - kGrowthKeys);
            figures.growthFloor[which] = grown.growthFloor[which];
            figures.keys[growth.alone] = grown.keys[growth.alone];
            figures.keys[growth.after] = grown.keys[growth.after];
            std::memcpy(figures.platform, grown.platform, sizeof figures.platform);
        }
        results.push_back(figures);
    }

    std::printf("\nUI-thread CPU per key in ms up to its last frame, median / p95 (median / the same run's floor),"
                " %d presses each (the light/dark switch %d), window %dx%d%s, platform %s, quiet spell %d ms,"
                " started %s\n\n",
                presses, std::min(kAppearancePresses, presses + presses % 2), windowSize.width(), windowSize.height(),
                reverseL ? ", slots as a reverse L" : "", results.empty() ? "-" : results.front().platform, quietMs,
                startsLight ? "light" : "dark");
    std::printf("| %-30s |", "key");
    for (const StoreSize& size : stores)
        std::printf(" %-27s |", storeTitle(size).c_str());
    std::printf("\n|%s|", std::string(32, '-').c_str());
    for (std::size_t i = 0; i < stores.size(); ++i)
        std::printf("%s|", std::string(29, '-').c_str());
    std::printf("\n");
    const auto floorOf = [](const StoreFigures& figures, int kind) {
        for (const GrowthKey& growth : kGrowthKeys)
            if (kind == growth.alone || kind == growth.after)
                return figures.growthFloor[std::size_t(&growth - kGrowthKeys)].median;
        return figures.keys[kFloor].median;
    };
    for (int kind = 0; kind < kKeyKinds; ++kind) {
        if (!measuredKeys[kind] || (kind == kFloor && !mainKeys))
            continue;
        std::printf("| %-30s |", kKeyNames[kind]);
        for (const StoreFigures& figures : results) {
            const double floor = floorOf(figures, kind);
            std::printf(" %7.2f / %7.2f (%5.1fx) |", figures.keys[kind].median, figures.keys[kind].p95,
                        floor > 0 ? figures.keys[kind].median / floor : 0.0);
        }
        std::printf("\n");
    }
    for (const GrowthKey& growth : kGrowthKeys) {
        if (!measuredKeys[growth.alone])
            continue;
        std::printf("| %-30s |", (std::string("floor, ") + kKeyOptions[growth.alone] + " run").c_str());
        for (const StoreFigures& figures : results) {
            const KeyFigure& floor = figures.growthFloor[std::size_t(&growth - kGrowthKeys)];
            std::printf(" %7.2f / %7.2f          |", floor.median, floor.p95);
        }
        std::printf("\n");
    }
    if (measuredKeys[kPacedScan]) {
        std::printf("\nScans at 8 ms a character: the longest stretch of UI-thread work (events less than 1 ms apart"
                    " taken as one), ms of CPU, and the stretches longer than a frame (16 ms)\n\n");
        for (std::size_t i = 0; i < stores.size(); ++i)
            std::printf("  %-30s longest %7.2f ms, past a frame %d times in %d scans\n", storeTitle(stores[i]).c_str(),
                        results[i].pacedLongestStretch, results[i].pacedStretchesPastFrame,
                        results[i].keys[kPacedScan].samples);
    }
    if (!burstMeasured)
        return 0;
    std::printf("\nA burst of held Alt+Up presses queued at once, then a scanned barcode and Enter: until the "
                "scanned line shows\n\n");
    for (std::size_t i = 0; i < stores.size(); ++i)
        std::printf("  %-30s %4d presses: UI-thread CPU %9.1f ms, wall %9.1f ms, every press applied: %s\n",
                    storeTitle(stores[i]).c_str(), results[i].burstPresses, results[i].burstCpu,
                    results[i].burstWall, results[i].burstApplied ? "yes" : "NO");
    return 0;
}
