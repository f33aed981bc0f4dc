// One drag step of the template designer: the layout handed to the canvas
// again and the page painted, for the built-in bill layout with a camera
// photo (4000 by 3000 JPEG) as its logo. The floor is the same drag step on
// the same layout without the photo.

#include "bench_support.h"

#include "screens/designer/receipt_canvas.h"
#include "services/print_design/billing_print_design_layouts.h"
#include "services/print_design/billing_print_design_template.h"

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// Set by the first callback in main and read by billLayout, so it has to hold the folder before a
// layout with the photo is built.
std::filesystem::path folder;

// Both variants decode the same built-in layout, and the appended image element is their only
// difference, so the gap between the two timings is the cost of the photo.
Json billLayout(bool withPhoto)
{
    Json layout = BillingPrintDesignTemplate::decode(
        BillingPrintDesignLayouts::builtIn(BillingPrintDesignLayouts::Kind::billReceipt));
    if (withPhoto) {
        // Starting from newElement gives the element its other fields; only its size and the path
        // of the picture are set here.
        Json photo = BillingPrintDesignTemplate::newElement("image");
        photo["w"] = 120.0;
        photo["h"] = 80.0;
        photo["imagePath"] = (folder / "photo.jpg").string();
        layout["elements"].push_back(BillingPrintDesignTemplate::normalizeElement(photo));
    }
    return layout;
}

void dragSteps(benchmark::State& state, bool withPhoto)
{
    ReceiptCanvas canvas({});
    const Json layout = billLayout(withPhoto);
    // This first call stays outside the timing and comes before the target is made, because the
    // image takes its size from the canvas once it holds the content.
    canvas.setContent(layout, "58mm", std::string("shop"));
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The layout is the same on each pass, so the time covers handing over an unchanged layout
        // and painting it.
        canvas.setContent(layout, "58mm", std::string("shop"));
        canvas.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_DragStepWithPhoto(benchmark::State& state)
{
    dragSteps(state, true);
}
BENCHMARK(BM_DragStepWithPhoto)->Unit(benchmark::kMillisecond);

void BM_Floor_DragStepWithoutPhoto(benchmark::State& state)
{
    dragSteps(state, false);
}
BENCHMARK(BM_Floor_DragStepWithoutPhoto)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // it also replaces a value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return pelmar_bench::runBenchmarkProgram(
        argc, argv,
        [] {
            folder = pelmar_bench::makeTemporaryFolder("pelmar_designer_bench_");
            QImage photo(4000, 3000, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y) {
                // Format_RGB32 stores each pixel in 32 bits, which is what lets a scan line be
                // written as QRgb values.
                auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x)
                    line[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
            }
            photo.save(QString::fromStdString((folder / "photo.jpg").string()), "JPG", 90);
        },
        [] { std::filesystem::remove_all(folder); });
}
