// The start-up walk of 100 kept reports to a local stand-in report service
// (tests/services/scripts/report_server.py), beside the same 100 posts made with one bare Qt
// network manager. Aim: the walk well under 5 s.
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include "app/services/report_queue.h"
#include "app/services/service_transport.h"
#include "tests/support/program_folder.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
constexpr int kReports = 100;

struct LocalService {
    cad::test::TemporaryFolder folder{"kcad-bench-report"};
    QProcess process;
    std::string base;
    LocalService()
    {
        process.setProgram("/usr/bin/python3");
        process.setArguments({QString::fromStdString(cad::test::besideProgram(KCAD_REPORT_SERVER)),
                              QString::fromStdString(folder.path().string())});
        process.start();
        process.waitForReadyRead(20000);
        base = "http://127.0.0.1:" + QString::fromUtf8(process.readLine()).trimmed().mid(5).toStdString() +
               "/ok";
    }
    ~LocalService()
    {
        process.closeWriteChannel();
        process.waitForFinished(5000);
    }
};

const nlohmann::json& sampleReport()
{
    static const nlohmann::json report{{"kind", "bug"},
                                       {"title", "A kept report"},
                                       {"description", std::string(2000, 'd')},
                                       {"attachments", nlohmann::json::array()}};
    return report;
}

void BM_StartupWalk(benchmark::State& state)
{
    LocalService service;
    cad::test::TemporaryFolder data{"kcad-bench-data"};
    ::setenv("KESTRAVACAD_DATA_DIR", data.path().c_str(), 1);
    const auto transport = cad::makeServiceServer(service.base, "KestravaCAD/0.9.4");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kReports; ++i) {
            cad::keepReport(cad::pendingReportsFolder(), sampleReport());
        }
        state.ResumeTiming();
        if (cad::sendPendingReports(transport.get()) != kReports) {
            state.SkipWithError("not every report was sent");
        }
    }
    ::unsetenv("KESTRAVACAD_DATA_DIR");
}
BENCHMARK(BM_StartupWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartupWalk_BareQtBaseline(benchmark::State& state)
{
    LocalService service;
    const QByteArray body = QByteArray::fromStdString(sampleReport().dump());
    QNetworkAccessManager manager;
    for (auto _ : state) {
        for (int i = 0; i < kReports; ++i) {
            QNetworkRequest request(QUrl(QString::fromStdString(service.base + "/api/report")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            QNetworkReply* reply = manager.post(request, body);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            benchmark::DoNotOptimize(reply->readAll());
            reply->deleteLater();
        }
    }
}
BENCHMARK(BM_StartupWalk_BareQtBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
