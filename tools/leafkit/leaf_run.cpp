// SPDX-License-Identifier: BSD-3-Clause
#include "leaf_run.h"

#include "atomic_file.h"
#include "image_files.h"
#include "leaf_job.h"
#include "leaf_report.h"
#include "leaf_run_view.h"
#include "subcommand_registry.h"
#include "worker_pool.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace leafkit {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCsvName = "leaves.csv";
constexpr const char* kJsonName = "leaves.json";

int defaultJobs()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

// Writes the image's overview beside the tables; a failure fails the image.
void writeOverview(AnalysedImage& image, const fs::path& out, const std::string& name)
{
    try {
        writeFileAtomically(out / name, image.outcome.overviewPng);
        image.overview = name;
    } catch (const std::exception& e) {
        image.outcome.error = image.outcome.input + ": " + e.what();
    }
    image.outcome.overviewPng.clear();
}

ImageOutcome workerFailure(const std::string& input, const std::string& failure)
{
    ImageOutcome crashed;
    crashed.input = input;
    crashed.error = input + ": " + failure;
    return crashed;
}

}  // namespace

int runLeafJob(const LeafJobRequest& request)
{
    const auto start = std::chrono::steady_clock::now();
    const fs::path out = request.outDir;
    std::error_code error;
    fs::create_directories(out, error);
    if (error) throw std::runtime_error("cannot create the output folder " + out.string() + ": " + error.message());

    const ImageInputs inputs = findImageInputs(request.inputs, out);
    for (const std::string& message : inputs.errors) std::cerr << "leafkit: " << message << '\n';
    if (inputs.images.empty()) {
        std::cerr << "leafkit: no images to analyse\n";
        return kExitFailure;
    }

    RunReport report;
    if (request.pixelSizeMm > 0) report.pixelSizeMm = request.pixelSizeMm;
    report.images.resize(inputs.images.size());
    RunPresenter presenter(inputs.images.size(), report.pixelSizeMm, request.alwaysTables || isatty(STDOUT_FILENO));
    runInWorkerProcesses(
        inputs.images.size(), request.jobs > 0 ? request.jobs : defaultJobs(),
        [&](std::size_t i) { return leafhost::encodeOutcome(analyseImage(inputs.images[i].path)); },
        [&](std::size_t i, std::string result, const std::string& failure) {
            AnalysedImage& image = report.images[i];
            image.outcome = failure.empty() ? leafhost::decodeOutcome(result) : workerFailure(inputs.images[i].path, failure);
            if (image.outcome.error.empty() && request.adjustOutcome) request.adjustOutcome(image.outcome);
            if (image.outcome.error.empty()) writeOverview(image, out, leafhost::overviewFileName(inputs.images[i].name));
            presenter.show(i, image);
        });
    presenter.finish();
    report.runDate = utcTimestamp();
    writeFileAtomically(out / kCsvName, leafCsv(report));
    writeFileAtomically(out / kJsonName, leafJsonText(report));

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printSummary(report, inputs.errors.size(), out / kCsvName, out / kJsonName, seconds);
    const bool anyFailed = !inputs.errors.empty() || std::any_of(report.images.begin(), report.images.end(),
                                                                 [](const AnalysedImage& i) { return !i.outcome.error.empty(); });
    return anyFailed ? kExitFailure : 0;
}

}  // namespace leafkit
