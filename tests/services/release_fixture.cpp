// The update tests' signing key and local update service.
#include "tests/services/release_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include <QSettings>

#include "app/services/update_checker.h"
#include "tests/support/program_folder.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

/// Runs a command and gives what it printed, without the final line break.
std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, got);
        }
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

}  // namespace

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string serviceScript(const char* name)
{
    return cad::test::besideProgram(std::string(KCAD_SERVICES_TEST_SCRIPTS) + "/" + name);
}

ReleaseKey::ReleaseKey()
{
    publicKey_ = output("/usr/bin/python3 " + quoted(serviceScript("release_keys.py")) + " keygen " +
                        quoted((folder_ / "release.pem").string()));
    EXPECT_EQ(publicKey_.size(), 44u) << "python3-cryptography is installed by scripts/setup.sh";
}

SignedFile ReleaseKey::sign(const std::string& path) const
{
    const std::string text =
        output("/usr/bin/python3 " + quoted(serviceScript("release_keys.py")) + " sign " +
               quoted((folder_ / "release.pem").string()) + " " + quoted(path));
    const Json signedFile = Json::parse(text, nullptr, false);
    if (!signedFile.is_object()) {
        ADD_FAILURE() << "release_keys.py sign gave " << text;
        return {};
    }
    return {signedFile.value("sha256", ""), signedFile.value("signature", "")};
}

UpdateServer::UpdateServer()
{
    std::filesystem::create_directories(folder_ / "files");
    process_.setProgram("/usr/bin/python3");
    process_.setArguments({QString::fromStdString(serviceScript("update_server.py")),
                           QString::fromStdString(folder_.path().string())});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(cad::test::kStateWaitMs) ||
        !process_.waitForReadyRead(cad::test::kStateWaitMs)) {
        ADD_FAILURE() << "the update server did not start";
        return;
    }
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    EXPECT_TRUE(line.startsWith("port ")) << line.toStdString();
    base_ = QStringLiteral("http://127.0.0.1:%1").arg(line.mid(5));
}

UpdateServer::~UpdateServer()
{
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void UpdateServer::answer(int status, const std::string& body, const std::string& location)
{
    Json answer{{"status", status}, {"body", body}};
    if (!location.empty()) {
        answer["location"] = location;
    }
    writeFile(folder_ / "answer.json", answer.dump());
}

std::string UpdateServer::serve(const std::string& name, const QByteArray& bytes)
{
    writeFile(folder_ / "files" / name, bytes.toStdString());
    return base_.toStdString() + "/files/" + name;
}

void UpdateServer::pace(int chunk, double delay)
{
    if (chunk <= 0) {
        std::filesystem::remove(folder_ / "pace.json");
        return;
    }
    writeFile(folder_ / "pace.json", Json{{"chunk", chunk}, {"delay", delay}}.dump());
}

std::vector<Json> UpdateServer::requests() const
{
    std::vector<Json> lines;
    std::ifstream log(folder_ / "requests.jsonl");
    std::string line;
    while (std::getline(log, line)) {
        lines.push_back(Json::parse(line, nullptr, false));
    }
    return lines;
}

void UpdateServer::forgetRequests()
{
    std::filesystem::remove(folder_ / "requests.jsonl");
}

Json releaseJson(const std::string& version, const std::string& url)
{
    return Json{{"version", version}, {"date", "2026-11-02"}, {"url", url}};
}

QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

void ReleaseService::reset()
{
    server.answer(404, "");
    server.pace(0, 0);
    server.forgetRequests();
    QSettings().remove("updates");
    QSettings().setValue(kUpdateKeySetting, QString::fromStdString(key.publicKey()));
}

Json ReleaseService::signedRelease(const std::string& version, const QByteArray& bytes,
                                   const std::string& name)
{
    const std::string url = server.serve(name, bytes);
    const SignedFile signedFile = key.sign(server.filesFolder() + "/" + name);
    Json release = releaseJson(version, url);
    release["size"] = bytes.size();
    release["sha256"] = signedFile.sha256;
    release["signature"] = signedFile.signature;
    return release;
}

}  // namespace cad::ui::test
