#include "app/log/LogFile.h"
#include "app/log/Logging.h"

#include "platform/ini/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LogFile, TurnsOverAtItsSizeAndKeepsTheNewestOldFiles)
{
    TempDir dir;
    const std::string path = dir.file("state/oculon/oculon.log");
    {
        LogFile log(path, 100, 3);
        EXPECT_TRUE(log.problem().empty());
        // The folder is made, for the owner only; the file too.
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("state/oculon").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // 40 bytes a line: two fit in 100, the third turns the file over.
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(log.write("line " + std::to_string(i) + std::string(33 - (i >= 10 ? 1 : 0), '.')));
    }
    EXPECT_EQ(contents(path), "line 10" + std::string(32, '.') + "\nline 11" + std::string(32, '.') + "\n");
    EXPECT_NE(contents(path + ".1").find("line 8."), std::string::npos);
    EXPECT_NE(contents(path + ".3").find("line 4."), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".4"));
    EXPECT_FALSE(fs::exists(path + ".0"));

    // Opened again, it goes on after what is there and turns over by the size.
    LogFile again(path, 100, 3);
    const std::string next = "next" + std::string(35, '.');
    ASSERT_TRUE(again.write(next));
    EXPECT_EQ(contents(path), next + "\n");
    EXPECT_NE(contents(path + ".1").find("line 11"), std::string::npos);
}

TEST(LogFile, WritesNowhereElseAndTellsWhyNot)
{
    TempDir dir;
    // A link planted where the log goes is not followed.
    const std::string target = dir.file("elsewhere");
    std::ofstream(target) << "keep\n";
    const std::string planted = dir.file("oculon.log");
    ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0);
    LogFile linked(planted);
    EXPECT_FALSE(linked.write("x"));
    EXPECT_NE(linked.problem().find(planted), std::string::npos);
    EXPECT_EQ(contents(target), "keep\n");

    // A folder in the way of the file.
    fs::create_directories(dir.file("busy/oculon.log"));
    LogFile folder(dir.file("busy/oculon.log"));
    EXPECT_FALSE(folder.write("x"));
    EXPECT_FALSE(folder.problem().empty());

    LogFile nowhere("");
    EXPECT_FALSE(nowhere.write("x"));
    EXPECT_NE(nowhere.problem().find("HOME"), std::string::npos);
}

TEST(LogFile, DefaultPathFollowsTheBaseDirectoryRules)
{
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string state = oldState ? oldState : "";
    ::setenv("HOME", "/home/op", 1);
    ::setenv("XDG_STATE_HOME", "/var/state-of-op", 1);
    EXPECT_EQ(LogFile::defaultPath(), "/var/state-of-op/oculon/oculon.log");
    ::setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored
    EXPECT_EQ(LogFile::defaultPath(), "/home/op/.local/state/oculon/oculon.log");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(LogFile::defaultPath(), "/home/op/.local/state/oculon/oculon.log");
    ::unsetenv("HOME");
    EXPECT_EQ(LogFile::defaultPath(), "");
    ::setenv("HOME", home.c_str(), 1);
    if (oldState)
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
}

TEST(Logging, LinesCarryTimeCategoryAndLevelAndMaskWhatLooksLikeASecret)
{
    const QDateTime when(QDate(2026, 12, 8), QTime(13, 5, 1, 123));
    EXPECT_EQ(logging::formatLine(QtInfoMsg, "oculon.camera", "Camera 3 lost", when),
              "2026-12-08 13:05:01.123 oculon.camera: Camera 3 lost");
    EXPECT_EQ(logging::formatLine(QtWarningMsg, "oculon.disk", "full", when),
              "2026-12-08 13:05:01.123 oculon.disk warning: full");
    EXPECT_EQ(logging::formatLine(QtCriticalMsg, nullptr, "x", when), "2026-12-08 13:05:01.123 default error: x");
    EXPECT_EQ(logging::formatLine(QtInfoMsg, "strovix.session", "http://boss:Pw-s3cret@10.0.0.5:81/x: refused", when),
              "2026-12-08 13:05:01.123 strovix.session: http://boss:***@10.0.0.5:81/x: refused");
    EXPECT_EQ(logging::formatLine(QtDebugMsg, "strovix.session", "sent Authorization: Basic Ym9zczpQdy1zM2NyZXQ=", when),
              "2026-12-08 13:05:01.123 strovix.session debug: sent Authorization: ***");
    // An address without a password is left as it is.
    EXPECT_EQ(logging::formatLine(QtInfoMsg, "c", "http://10.0.0.5:81 and a:b", when),
              "2026-12-08 13:05:01.123 c: http://10.0.0.5:81 and a:b");
}

// Through the handler: every category to the file, debug lines only when
// verbose, and the settings files once each.
TEST(Logging, TheHandlerWritesEveryCategoryToTheFile)
{
    TempDir dir;
    const std::string file = dir.file("log/oculon.log");
    for (const bool verbose : {false, true}) {
        logging::start({verbose, file, false});
        qCInfo(diskLog, "the clean-up deleted /rec/a.avi to make room");
        qCDebug(cameraLog, "a detail");
        const std::string settings = dir.file("config.ini");
        platform::ini::writeString(settings, "App", "A", "1");
        platform::ini::writeString(settings, "App", "B", "2");
        platform::ini::readString(settings, "App", "A", "");
        platform::ini::readString(settings, "App", "B", "");
        logging::logSettingsFiles();
        platform::ini::writeString(settings, "App", "C", "3");
        platform::ini::writeString(settings, "App", "D", "4");
        platform::ini::readString(settings, "App", "A", "");
        platform::ini::setFileObserver({});
        logging::stop();
        const std::string text = contents(file);
        EXPECT_NE(text.find(" oculon.disk: the clean-up deleted /rec/a.avi to make room\n"), std::string::npos);
        EXPECT_EQ(text.find("a detail") != std::string::npos, verbose);
        size_t written = 0, read = 0;
        for (size_t at = 0; (at = text.find("settings written to " + settings, at)) != std::string::npos; ++at)
            ++written;
        for (size_t at = 0; (at = text.find("settings read from " + settings, at)) != std::string::npos; ++at)
            ++read;
        EXPECT_EQ(written, verbose ? 2u : 1u) << text;
        EXPECT_EQ(read, verbose ? 2u : 1u) << text;
    }
}

} // namespace
