// Two programs run against the real local cloud through
// `cloud/local-cloud.sh run`, as ./run.sh starts the program: the first
// starts the cloud, a second start while it runs (the program that only
// raises the running window and ends) finds it up and leaves it running, and
// only the end of the first stops it. Skipped only where Node.js is absent.

#include "support/free_port.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using pelmar_test::TempDir;

// The first run installs the emulators' packages.
constexpr int kFirstStartLimitMs = 25 * 60 * 1000;
constexpr int kSecondRunLimitMs = 5 * 60 * 1000;
constexpr int kStopLimitMs = 2 * 60 * 1000;

// A port chosen free can be taken before the emulators bind it (a test
// beside this one may choose it too); `run` then runs the program without a
// cloud, and the test starts it again on ports chosen afresh.
constexpr int kStartAttempts = 3;

bool waitForFile(const fs::path& file, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!fs::exists(file) && !deadline.hasExpired())
        QThread::msleep(100);
    return fs::exists(file);
}

class LocalCloudRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            GTEST_SKIP() << "Node.js is not installed, so the local cloud cannot run.";
        environment_ = QProcessEnvironment::systemEnvironment();
        authPort_ = pelmar_test::chooseLocalCloudPorts(environment_).auth;
        environment_.insert("PELMAR_CLOUD_STATE", PELMAR_TEST_STATE_DIR);
        for (const char* name : {"PELMAR_IDENTITY_URL", "PELMAR_TOKEN_URL", "PELMAR_FUNCTIONS_URL",
                                 "PELMAR_WEB_API_KEY", "PELMAR_CONNECTIVITY_PROBE_URL"})
            environment_.remove(name);
        (void)script({QStringLiteral("stop")});
    }

    void TearDown() override
    {
        pelmar_test::writeFile(release_, "");
        if (first_.state() != QProcess::NotRunning) {
            first_.terminate();
            first_.waitForFinished(kStopLimitMs);
        }
        // Whatever this test started is stopped by its own process id.
        (void)script({QStringLiteral("stop")});
    }

    // `cloud/local-cloud.sh` with the arguments, to its end.
    bool script(const QStringList& arguments)
    {
        QProcess process;
        start(process, arguments);
        if (!process.waitForFinished(kSecondRunLimitMs)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    void start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral(PELMAR_SOURCE_DIR "/cloud/local-cloud.sh")} + arguments);
    }

    // A program that writes the identity endpoint it was given into `seen`
    // and, when `release` is given, keeps running until that file exists.
    QStringList program(const fs::path& seen, const fs::path& release = {}) const
    {
        return {QStringLiteral("run"), QStringLiteral("bash"), QStringLiteral("-c"),
                QStringLiteral("printf '%s' \"$PELMAR_IDENTITY_URL\" >\"$1.part\" && mv \"$1.part\" \"$1\"; "
                               "[ -z \"$2\" ] || while [ ! -e \"$2\" ]; do sleep 0.1; done"),
                QStringLiteral("program"), QString::fromStdString(seen.string()),
                QString::fromStdString(release.string())};
    }

    // Whether the auth emulator answers its status page.
    bool cloudAnswers() const
    {
        QNetworkAccessManager client;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(authPort_)));
        request.setTransferTimeout(pelmar_test::kHangLimitMs);
        QNetworkReply* reply = client.get(request);
        pelmar_test::waitUntil([reply] { return reply->isFinished(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status == 200;
    }

    std::string expectedIdentityUrl() const
    {
        return "http://127.0.0.1:" + std::to_string(authPort_) + "/identitytoolkit.googleapis.com";
    }

    TempDir dir_;
    const fs::path release_ = dir_.file("release");
    QProcessEnvironment environment_;
    int authPort_ = 0;
    QProcess first_;
};

TEST_F(LocalCloudRunTest, ASecondStartLeavesTheCloudOfTheFirstRunning)
{
    const fs::path firstSeen = dir_.file("first.url");
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (attempt > 0) {
            pelmar_test::writeFile(release_, "");
            ASSERT_TRUE(first_.waitForFinished(kStopLimitMs));
            fs::remove(release_);
            fs::remove(firstSeen);
            authPort_ = pelmar_test::chooseLocalCloudPorts(environment_).auth;
        }
        start(first_, program(firstSeen, release_));
        ASSERT_TRUE(waitForFile(firstSeen, kFirstStartLimitMs)) << "the first program never ran";
        if (pelmar_test::readFile(firstSeen) == expectedIdentityUrl())
            break;
    }
    EXPECT_EQ(pelmar_test::readFile(firstSeen), expectedIdentityUrl());
    ASSERT_TRUE(cloudAnswers());

    // The second start reuses the running cloud, and its end stops nothing.
    const fs::path secondSeen = dir_.file("second.url");
    ASSERT_TRUE(script(program(secondSeen)));
    EXPECT_EQ(pelmar_test::readFile(secondSeen), expectedIdentityUrl());
    EXPECT_TRUE(cloudAnswers()) << "the second start's end stopped the first one's cloud";
    EXPECT_TRUE(fs::exists(fs::path(PELMAR_TEST_STATE_DIR) / "emulators.pid"));

    // The first program's end stops the cloud it started.
    pelmar_test::writeFile(release_, "");
    ASSERT_TRUE(first_.waitForFinished(kStopLimitMs));
    EXPECT_EQ(first_.exitCode(), 0);
    EXPECT_FALSE(fs::exists(fs::path(PELMAR_TEST_STATE_DIR) / "emulators.pid"));
    EXPECT_FALSE(cloudAnswers());
}

} // namespace
