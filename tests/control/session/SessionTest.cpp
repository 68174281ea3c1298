#include "SessionTestSupport.h"

#include "control/session/ConnectionLimits.h"
#include "control/session/ThreadStart.h"
#include "control/session/VidMessages.h"
#include "platform/registry/Registry.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>

using namespace strovix;
using namespace sessiontest;
using strovix::test::RecordingSessionOwner;
using Clock = std::chrono::steady_clock;

namespace {

Session::Options options(const TempDir& dir)
{
    return {dir.file("url-settings"), std::make_shared<CredentialStore>("")};
}

} // namespace

TEST(Session, ConnectsLogsInAndAnnouncesPictures)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    // Outlives the session, which is destroyed below.
    PaneLog panes;
    auto session = std::make_unique<Session>(options(dir));
    session->setOwner(&panes);
    int newFrames = 0;
    bool framesValid = true;
    std::string versionSeen, capabilitySeen;
    std::vector<std::pair<uintptr_t, intptr_t>> imageInfo;
    session->setMessageHandler(WM_VID_NEWFRAME, [&](const VidMessageArgs&) {
        const Frame f = session->frame()->copy();
        framesValid = framesValid && f.size() > 4 && f[0] == 0xFF && f[1] == 0xD8 && f[f.size() - 1] == 0xD9;
        ++newFrames;
        return 0L;
    });
    session->setMessageHandler(WM_VID_CAMVER, [&](const VidMessageArgs&) {
        versionSeen = session->cameraVersion();
        return 0L;
    });
    session->setMessageHandler(WM_VID_CAPABILITY, [&](const VidMessageArgs&) {
        capabilitySeen = session->capabilityText();
        return 0L;
    });
    session->setMessageHandler(WM_VID_IMAGEINFO, [&](const VidMessageArgs& a) {
        imageInfo.emplace_back(a.wParam, a.lParam);
        return 0L;
    });
    session->setWindowReady(true);
    ASSERT_FALSE(session->setShowIntervalTime(0));

    ASSERT_EQ(session->setUrl(cam.url()), 0);
    ASSERT_TRUE(pumpUntil([&] { return session->framesAnnounced() >= 12; }, 10000));
    EXPECT_EQ(session->loginLevel(), 2);
    EXPECT_EQ(session->userName(), "administrator");
    EXPECT_EQ(versionSeen, "506");
    EXPECT_EQ(capabilitySeen, "Resolution = 36\nQuality = 3\n");
    EXPECT_TRUE(framesValid);
    EXPECT_GE(newFrames, 11);
    EXPECT_GT(session->frameRateX100(), 0u);
    EXPECT_EQ(session->frameRateWindow(), 10u);
    ASSERT_FALSE(imageInfo.empty());
    EXPECT_EQ(imageInfo[0].first, (3u << 16) | (2u << 8) | 120u);
    EXPECT_EQ(static_cast<uint32_t>(imageInfo[0].second), (130u << 24) | (140u << 16) | (150u << 8) | 160u);
    const std::vector<std::string> statuses = panes.statusBlocks();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses[0], streamtest::statusBlock());
    const auto targets = cam.server.requestTargets();
    ASSERT_GE(targets.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(targets.begin(), targets.begin() + 5),
              (std::vector<std::string>{"/GetStatus.cgi", "/GetMyself.cgi", "/GetVer.cgi?VName=Camera",
                                        "/GetCapability.cgi", "/GetData.cgi?Status=1"}));
    EXPECT_EQ(panes.of(6), (std::vector<std::string>{"Disconnecting ", "Disconnected.", "Connecting " + cam.url()}));
    EXPECT_EQ(panes.connectResets, 1);
    EXPECT_EQ(panes.logins.load(), 1);

    // Destruction while the stream runs ends the thread within its bound
    // (3 s, after which it would be left behind); the sound is stopped at
    // the put and at the destruction.
    const auto t = Clock::now();
    session.reset();
    EXPECT_LT(msSince(t), 2900);
    EXPECT_EQ(panes.audioStops, 2);
}

TEST(Session, LoginLevelByExactSpelling)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    cam.server.on("/GetData.cgi", Script().send(kStreamHead).hold());
    Session session(options(dir));
    const std::pair<const char*, int> cases[] = {
        {"administrator", 2}, {"Administrator", 2}, {"ADMINISTRATOR", 1}, {" administrator", 1}, {"guest", 1}};
    for (const auto& [name, level] : cases) {
        cam.setUser(name);
        ASSERT_EQ(session.setUrl(cam.url()), 0);
        ASSERT_TRUE(pumpUntil([&] { return session.loginLevel() != 0; }, 5000)) << name;
        EXPECT_EQ(session.loginLevel(), level) << name;
        EXPECT_EQ(session.userName(), name);
    }
}

TEST(Session, RetriesThenGivesUp)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    cam.server.on("/GetData.cgi", Script().send(ScriptedHttpServer::reply(503, "")));
    Session session(options(dir));
    PaneLog panes(session);
    session.setReconnectTryTime(0);
    session.setReconnectTryNum(0);
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    ASSERT_TRUE(pumpUntil([&] { return session.lastThreadResult() == 2; }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return panes.of(5).size() == 2; }, 5000));
    EXPECT_EQ(panes.of(5), (std::vector<std::string>{"Retry 1", "Disconnect"}));
    EXPECT_EQ(session.loginLevel(), 0);

    // With two attempts allowed the third failure ends it; a failure of the
    // stream keeps the login, so only version, capability and stream repeat.
    panes.entries.clear();
    session.setReconnectTryNum(2);
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    ASSERT_TRUE(pumpUntil([&] { return session.lastThreadResult() == 2; }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return panes.of(5).size() == 4; }, 5000));
    EXPECT_EQ(panes.of(5), (std::vector<std::string>{"Retry 1", "Retry 2", "Retry 3", "Disconnect"}));
    EXPECT_EQ(cam.count("/GetMyself.cgi"), 2u);
    EXPECT_EQ(cam.count("/GetData.cgi"), 1u + 3u);
}

TEST(Session, WritingReconnectTryTimeEndsTheRetryWait)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    cam.server.once("/GetData.cgi", Script().send(ScriptedHttpServer::reply(503, "")));
    Session session(options(dir));
    PaneLog panes(session);
    session.setWindowReady(true);
    session.setReconnectTryTime(30);
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    // The window thread must keep handling messages: the connection thread
    // sends the camera version and capability and waits for them.
    ASSERT_TRUE(pumpUntil([&] { return cam.count("/GetData.cgi") == 1; }, 5000));
    EXPECT_TRUE(panes.of(5).empty());
    // Without the write the wait would last 30 s.
    const auto t = Clock::now();
    session.setReconnectTryTime(30);
    ASSERT_TRUE(pumpUntil([&] { return !panes.of(5).empty(); }, 10000));
    EXPECT_EQ(panes.of(5), std::vector<std::string>{"Retry 1"});
    // The next attempt starts at once and pictures come.
    ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= 1; }, 10000));
    EXPECT_LT(msSince(t), 20000);
}

TEST(Session, FatalResultsEndTheConnectionAtOnceARefusedLoginIsRetried)
{
    app();
    TempDir dir;
    // Credentials asked for and none given (8), at login and at the stream:
    // attempts like any other failure, since the operator may still log in.
    for (const char* path : {"/GetMyself.cgi", "/GetData.cgi"}) {
        ScriptedCamera cam;
        cam.server.on(path, Script().send(ScriptedHttpServer::reply(401, "", true, "WWW-Authenticate: Basic realm=\"x\"\r\n")));
        Session session(options(dir));
        PaneLog panes(session);
        session.setReconnectTryTime(0);
        session.setReconnectTryNum(1);
        ASSERT_EQ(session.setUrl(cam.url()), 0) << path;
        ASSERT_TRUE(pumpUntil([&] { return session.lastThreadResult() == 2; }, 5000)) << path;
        ASSERT_TRUE(pumpUntil([&] { return panes.of(5).size() == 3; }, 5000)) << path;
        EXPECT_EQ(panes.of(5), (std::vector<std::string>{"Retry 1", "Retry 2", "Disconnect"})) << path;
        EXPECT_EQ(cam.count(path), 2u) << path;
    }
    // A camera that asks everything for credentials has still answered the
    // probe; an address that cannot be split has not.
    Session session(options(dir));
    PaneLog panes(session);
    EXPECT_EQ(session.setUrl("http://"), 1);
    EXPECT_EQ(session.setUrl("camera-without-scheme"), 1);
    EXPECT_EQ(session.url(), "camera-without-scheme");
    // Such an address ends its connection at once, without attempts.
    ASSERT_TRUE(pumpUntil([&] { return session.lastThreadResult() == 1; }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return !panes.of(6).empty(); }, 5000));
    EXPECT_EQ(panes.of(6).back(), "Disconnect");
    EXPECT_TRUE(panes.of(5).empty());
}

TEST(Session, SameUrlAgainReconnectsFully)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    Session session(options(dir));
    PaneLog panes(session);
    session.setWindowReady(true);
    session.setShowIntervalTime(0);
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= 3; }, 5000));
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    EXPECT_EQ(session.framesAnnounced(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= 3; }, 5000));
    EXPECT_EQ(cam.count("/GetStatus.cgi"), 2u);
    EXPECT_EQ(cam.count("/GetMyself.cgi"), 2u);
    EXPECT_EQ(cam.count("/GetData.cgi"), 2u);
    EXPECT_EQ(panes.of(6), (std::vector<std::string>{"Disconnecting ", "Disconnected.", "Connecting " + cam.url(),
                                                     "Disconnecting " + cam.url(), "Disconnect", "Disconnected.",
                                                     "Connecting " + cam.url()}));
}

// The put of URL holds the window thread only briefly, whatever the camera
// does; what the camera did not answer in that time the connection thread
// finds out, and it keeps trying by the reconnection rules.
TEST(Session, PutOfUrlNeverWaitsForTheCamera)
{
    app();
    TempDir dir;
    long slowestPutMs = 0;
    // Accepts and never answers: the put returns 0 with the question still
    // open. The question's own time-out then counts as a failed attempt.
    {
        ScriptedHttpServer silent;
        silent.setSilent(true);
        Session session(options(dir));
        PaneLog panes(session);
        session.setWindowReady(true);
        session.setReconnectTryTime(0);
        session.setReconnectTryNum(0);
        const auto t = Clock::now();
        EXPECT_EQ(session.setUrl(silent.url()), 0);
        slowestPutMs = std::max(slowestPutMs, msSince(t));
        EXPECT_EQ(session.url(), silent.url());
        EXPECT_EQ(panes.of(6).back(), "Connecting " + silent.url());
        ASSERT_TRUE(pumpUntil([&] { return session.lastThreadResult() == 2; }, 20000));
        ASSERT_TRUE(pumpUntil([&] { return panes.of(5).size() == 2; }, 5000));
        EXPECT_EQ(panes.of(5), (std::vector<std::string>{"Retry 1", "Disconnect"}));
    }
    // Refused: the put says so (1), and the attempts follow all the same.
    {
        Session session(options(dir));
        PaneLog panes(session);
        session.setReconnectTryTime(0);
        session.setReconnectTryNum(2);
        const std::string url = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
        const auto t = Clock::now();
        const int result = session.setUrl(url);
        EXPECT_TRUE(refusedPut(result, msSince(t)));
        slowestPutMs = std::max(slowestPutMs, msSince(t));
        ASSERT_TRUE(pumpUntil([&] { return session.lastThreadResult() == 2; }, 20000));
        ASSERT_TRUE(pumpUntil([&] { return panes.of(5).size() == 4; }, 5000));
        EXPECT_EQ(panes.of(5), (std::vector<std::string>{"Retry 1", "Retry 2", "Retry 3", "Disconnect"}));
    }
    // A bound on a hang, not a speed target: the wait itself is 200 ms.
    std::printf("slowest put of URL (silent, refused): %ld ms\n", slowestPutMs);
    EXPECT_LT(slowestPutMs, 2000);

    // Stalls inside the login and inside the stream: destruction returns
    // well within its bound.
    for (const char* path : {"/GetMyself.cgi", "/GetData.cgi"}) {
        ScriptedCamera cam;
        cam.server.on(path, Script().hold());
        auto session = std::make_unique<Session>(options(dir));
        ASSERT_EQ(session->setUrl(cam.url()), 0);
        ASSERT_TRUE(pumpUntil([&] { return cam.count(path) == 1; }, 5000));
        const auto t = Clock::now();
        session.reset();
        EXPECT_LT(msSince(t), 2500) << path;
    }
}

// A host that destroys the windows of many controls first and releases them
// afterwards waits for their workers together: the wait of a release ends
// 3 s after the window's destruction asked the workers to stop, however
// long ago that was.
TEST(Session, ReleaseWaitsUntilTheDeadlineOfTheWindowsStop)
{
    app();
    TempDir dir;
    auto release = std::make_shared<std::atomic<int>>(0);
    auto session = std::make_unique<Session>(options(dir));
    session->setWindowReady(true);
    // A worker that does not listen to stop requests.
    session->workers().start([release](WorkerList::Id) {
        while (release->load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    session->setWindowReady(false);
    const auto asked = Clock::now();
    pumpFor(1000);
    const auto t = Clock::now();
    session.reset();
    const long released = msSince(t);
    release->store(1);
    // Without the earlier request the release would wait its own 3 s.
    EXPECT_GE(msSince(asked), Session::kStopWaitMs - 50);
    EXPECT_LT(released, Session::kStopWaitMs - 100);
}

// The sound of a camera starts once the camera has answered: at the put when
// it answers at once, later (once) when its answer comes after the put.
TEST(Session, SoundStartsOnceTheCameraAnswered)
{
    app();
    TempDir dir;
    for (const int answerDelayMs : {0, 800}) {
        ScriptedCamera cam;
        cam.server.on("/GetStatus.cgi",
                      Script().pause(answerDelayMs).send(ScriptedHttpServer::reply(200, streamtest::statusBlock())));
        Session session(options(dir));
        RecordingSessionOwner owner(session);
        const int& starts = owner.audioStarts;
        session.setWindowReady(true);
        session.setAudio(1);
        ASSERT_EQ(session.setUrl(cam.url()), 0) << answerDelayMs;
        EXPECT_EQ(starts, answerDelayMs == 0 ? 1 : 0) << answerDelayMs;
        // The pictures come after the camera's answer has been handled.
        ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= 2; }, 8000)) << answerDelayMs;
        EXPECT_EQ(starts, 1) << answerDelayMs;
    }
}

// A camera that sends a picture and then pauses: the picture is announced
// as soon as its last byte is here, not when the next picture's bytes fill
// the read (at a pause, never). The bound leaves room for the window
// thread's pump and a loaded machine; instrumented builds get more.
TEST(Session, APictureIsAnnouncedAsItsLastByteArrives)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr long kBoundMs = 100;
#else
    constexpr long kBoundMs = 20;
#endif
    constexpr size_t kPictures = 5;
    app();
    TempDir dir;
    ScriptedCamera cam;
    std::mutex lock;
    std::vector<Clock::time_point> sentAt, shownAt;
    // Each part (a status block and a small picture) leaves in one write
    // right after its time is taken; then the camera pauses for 300 ms, and
    // after the last part for good.
    cam.server.on("/GetData.cgi", Script()
                                      .send(kStreamHead)
                                      .generate(
                                          [&](size_t i) {
                                              if (i == kPictures)
                                                  return std::string();
                                              std::string part = streamtest::streamPart(
                                                  streamtest::picture(640, 480, 1200, static_cast<unsigned>(i)));
                                              std::lock_guard g(lock);
                                              sentAt.push_back(Clock::now());
                                              return part;
                                          },
                                          300)
                                      .hold());
    Session session(options(dir));
    session.setMessageHandler(WM_VID_NEWFRAME, [&](const VidMessageArgs&) {
        std::lock_guard g(lock);
        shownAt.push_back(Clock::now());
        return 0L;
    });
    session.setWindowReady(true);
    ASSERT_FALSE(session.setShowIntervalTime(0));
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= kPictures; }, 10000));
    pumpFor(50);
    std::lock_guard g(lock);
    ASSERT_EQ(shownAt.size(), kPictures);
    ASSERT_EQ(sentAt.size(), kPictures);
    std::string took;
    long longest = 0;
    for (size_t i = 0; i < kPictures; ++i) {
        const long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(shownAt[i] - sentAt[i]).count() / 1000);
        took += " " + std::to_string(ms);
        longest = std::max(longest, ms);
    }
    EXPECT_LE(longest, kBoundMs) << "ms from send to announce:" << took;
    RecordProperty("sendToAnnounceMs", took);
}

// A camera that goes on sending bytes without ever finishing a picture
// counts as failed after ten seconds: the reconnection rules take over.
TEST(Session, StalledStreamIsAFailedAttempt)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    cam.server.on("/GetData.cgi", Script().send(kStreamHead).generate(
                                      [](size_t) { return std::string(512, 'x'); }, 50));
    Session session(options(dir));
    PaneLog panes(session);
    session.setReconnectTryTime(0);
    session.setReconnectTryNum(0);
    const auto t = Clock::now();
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    ASSERT_TRUE(pumpUntil([&] { return session.lastThreadResult() == 2; }, 40000));
    EXPECT_GE(msSince(t), Session::kStallMs - 500);
    ASSERT_TRUE(pumpUntil([&] { return panes.of(5).size() == 2; }, 5000));
    EXPECT_EQ(panes.of(5), (std::vector<std::string>{"Retry 1", "Disconnect"}));
    EXPECT_EQ(session.framesAnnounced(), 0u);
    EXPECT_EQ(cam.count("/GetData.cgi"), 1u);
}

// No thread to connect with is a failed connect, never a crash; the next
// put works again.
TEST(Session, AThreadThatCannotStartIsAFailedConnect)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    Session session(options(dir));
    PaneLog panes(session);
    session.setWindowReady(true);
    failNextThreadStarts(1);
    EXPECT_EQ(session.setUrl(cam.url()), 1);
    EXPECT_EQ(panes.of(6).back(), "Disconnect");
    EXPECT_EQ(session.workers().size(), 0u);
    EXPECT_EQ(session.setUrl(cam.url()), 0);
    EXPECT_TRUE(pumpUntil([&] { return session.loginLevel() == 2; }, 5000));
}

// A password written into the address is never shown.
TEST(Session, PasswordInTheAddressIsMaskedInPaneTexts)
{
    app();
    TempDir dir;
    Session session(options(dir));
    PaneLog panes(session);
    session.setWindowReady(true);
    session.setReconnectTryNum(0);
    const std::string port = std::to_string(freeLoopbackPort());
    const std::string url = "http://guest:s3cret@127.0.0.1:" + port;
    session.setUrl(url);
    EXPECT_EQ(session.url(), url);
    EXPECT_EQ(session.displayUrl(), "http://guest:***@127.0.0.1:" + port);
    // The host shows the address in a pane of its own as well.
    session.setPaneText(6, "at " + session.url() + " and " + session.url());
    session.setUrl("http://127.0.0.1:" + port + "/a:b@c");
    for (const auto& [pane, text] : panes.entries)
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << pane << ": " << text;
    EXPECT_EQ(panes.of(6)[2], "Connecting http://guest:***@127.0.0.1:" + port);
    EXPECT_EQ(panes.of(6)[3], "at http://guest:***@127.0.0.1:" + port + " and http://guest:***@127.0.0.1:" + port);
    // Neither a user without a password nor an "@" in the path is changed.
    EXPECT_EQ(session.displayUrl(), "http://127.0.0.1:" + port + "/a:b@c");
    session.setUrl("http://guest@127.0.0.1:" + port);
    EXPECT_EQ(session.displayUrl(), "http://guest@127.0.0.1:" + port);
}

TEST(Session, SettersRefuseNegativeValues)
{
    app();
    TempDir dir;
    Session session(options(dir));
    EXPECT_EQ(session.showIntervalTime(), 60);
    EXPECT_EQ(session.reconnectTryNum(), 100);
    EXPECT_EQ(session.reconnectTryTime(), 3);
    EXPECT_EQ(session.setShowIntervalTime(-1), Refusal("IntervalTime is greater than 0"));
    EXPECT_EQ(session.setReconnectTryNum(-1), Refusal("ReconnectTryNum is no less than 0"));
    EXPECT_EQ(session.setReconnectTryTime(-1), Refusal("ReconnectTryTime is no less than 0"));
    EXPECT_EQ(session.showIntervalTime(), 60);
    EXPECT_EQ(session.reconnectTryNum(), 100);
    EXPECT_EQ(session.reconnectTryTime(), 3);
    EXPECT_FALSE(session.setShowIntervalTime(0));
    EXPECT_FALSE(session.setReconnectTryNum(0));
    EXPECT_FALSE(session.setReconnectTryTime(0));
    EXPECT_EQ(session.showIntervalTime(), 0);
}

TEST(Session, AudioSettingsPerUrl)
{
    app();
    TempDir dir;
    const std::string url = "http://127.0.0.1:1"; // nobody answers: only the stored values matter
    {
        UrlSettingsStore store(dir.file("url-settings"));
        ASSERT_TRUE(store.write(url, "Audio", "7"));
        ASSERT_TRUE(store.write(url, "AudioFormat", "1"));
    }
    {
        Session session(options(dir));
        session.setAudio(1);
        session.setAudioFormat(0);
        session.setUrl(url);
        EXPECT_EQ(session.audio(), 0);
        EXPECT_EQ(session.audioFormat(), 1);
        // Nothing stored for another URL: both stay.
        session.setAudio(1);
        session.setUrl("http://127.0.0.1:2");
        EXPECT_EQ(session.audio(), 1);
        EXPECT_EQ(session.audioFormat(), 1);
        session.setAudioFormat(0);
    }
    // Destruction kept the values of the last URL.
    UrlSettingsStore store(dir.file("url-settings"));
    EXPECT_EQ(store.read("http://127.0.0.1:2"), std::optional<std::string>("Audio=1; AudioFormat=0"));

    int audio = 5, format = 5;
    applyAudioSettings("", audio, format);
    EXPECT_EQ(audio, 5);
    EXPECT_EQ(format, 5);
    applyAudioSettings("Audio=1", audio, format);
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(format, 5);
    applyAudioSettings("Audio=x; AudioFormat=-1\n", audio, format);
    EXPECT_EQ(audio, 0);
    EXPECT_EQ(format, 0);
}

TEST(Session, ConnectionLimitsInTheRegistry)
{
    TempDir dir;
    platform::registry::Registry reg(dir.path());
    ASSERT_TRUE(writeConnectionLimits(reg));
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    for (const char* name : {"MaxConnectionsPer1_0Server", "MaxConnectionsPerServer"}) {
        auto v = reg.query(platform::registry::Root::CurrentUser, key, name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->type, platform::registry::Value::Type::Dword);
        EXPECT_EQ(v->dword, 32u);
    }
}

TEST(Session, LoginAnswerOfAnEarlierConnectionIsIgnored)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    cam.server.on("/GetData.cgi", Script().send(kStreamHead).hold());
    Session session(options(dir));
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    // The login answer is posted but the window thread does not run yet.
    ASSERT_TRUE(cam.server.waitForRequests(3, 5000));
    cam.server.on("/GetMyself.cgi", Script().hold());
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    // Everything posted before this marker has been handled once it is.
    bool marker = false;
    session.setMessageHandler(WM_VID_EXSTATUS, [&](const VidMessageArgs&) {
        marker = true;
        return 0L;
    });
    ASSERT_TRUE(pumpUntil([&] { return cam.count("/GetMyself.cgi") == 2; }, 5000));
    session.messageTarget()->post(WM_VID_EXSTATUS);
    ASSERT_TRUE(pumpUntil([&] { return marker; }, 5000));
    EXPECT_EQ(session.loginLevel(), 0);
}

TEST(Session, SingleFrameModeReopensTheStreamPerPicture)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    Session session(options(dir));
    session.setWindowReady(true);
    session.setShowIntervalTime(1000);
    ASSERT_EQ(session.setUrl(cam.url()), 0);
    ASSERT_TRUE(pumpUntil([&] { return cam.count("/GetData.cgi") >= 1; }, 5000));
    const auto t = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return cam.count("/GetData.cgi") >= 3; }, 20000));
    // A request a second at most (a loaded machine only makes it slower),
    // and one picture per request.
    EXPECT_GE(msSince(t), 1800);
    ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= 2; }, 10000));
    EXPECT_LE(session.framesAnnounced(), static_cast<uint32_t>(cam.count("/GetData.cgi")));
    EXPECT_EQ(cam.count("/GetMyself.cgi"), 1u);

    // A new interval cuts the wait short: one more request, then pictures
    // on that one stream (a request may just have started as the value was
    // written).
    const size_t before = cam.count("/GetData.cgi");
    session.setShowIntervalTime(0);
    ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= 10; }, 20000));
    EXPECT_LE(cam.count("/GetData.cgi"), before + 2);
}

TEST(Session, AStreamThatEndsAtOnceIsFollowedByAGrowingWait)
{
    app();
    TempDir dir;
    ScriptedCamera cam;
    // One picture per stream while the camera misbehaves; endless otherwise.
    std::atomic<bool> closing{true};
    cam.server.on("/GetData.cgi", Script().send(kStreamHead).generate(
                                      [&closing](size_t i) -> std::string {
                                          if (i >= 1 && closing.load())
                                              return {};
                                          return streamtest::streamPart(streamtest::picture(640, 480, 6000, unsigned(i)));
                                      },
                                      40));
    auto session = std::make_unique<Session>(options(dir));
    session->setWindowReady(true);
    session->setReconnectTryTime(0);
    ASSERT_EQ(session->setUrl(cam.url()), 0);

    // Waits of 0.5, 1 and 2 s: a few logins in 3 s, not hundreds.
    ASSERT_TRUE(pumpUntil([&] { return cam.count("/GetMyself.cgi") >= 1; }, 5000));
    pumpFor(3000);
    EXPECT_GE(cam.count("/GetMyself.cgi"), 2u);
    EXPECT_LE(cam.count("/GetMyself.cgi"), 5u);
    EXPECT_LE(cam.count("/GetVer.cgi"), 5u);

    // Behaving again: once the current wait is over, one stream that lasts.
    closing = false;
    const size_t opened = cam.count("/GetData.cgi");
    ASSERT_TRUE(pumpUntil([&] { return cam.count("/GetData.cgi") > opened; }, 12000));
    const uint32_t frames = session->framesAnnounced();
    pumpFor(1500);
    EXPECT_EQ(cam.count("/GetData.cgi"), opened + 1);
    EXPECT_GE(session->framesAnnounced(), frames + 10);

    // The stream that lasted ended the back-off: misbehaving again starts
    // over at the shortest wait (the long stream's end, a login, a quick
    // stream, 0.5 s, a login).
    const size_t logins = cam.count("/GetMyself.cgi");
    closing = true;
    EXPECT_TRUE(pumpUntil([&] { return cam.count("/GetMyself.cgi") >= logins + 2; }, 2500));

    // A ReconnectTryTime is the wait; a stop ends it at once.
    session->setReconnectTryTime(30);
    const size_t before = cam.count("/GetMyself.cgi");
    pumpFor(1500);
    EXPECT_LE(cam.count("/GetMyself.cgi"), before + 1);
    const auto t = Clock::now();
    session.reset();
    EXPECT_LT(msSince(t), 1000);
}

// A camera that asks for a login says so while the question is open; the
// answer takes the connection on to pictures. Without anyone to ask, the
// ended connection still says that a login is needed, not just that it ended.
TEST(Session, LoginQuestionIsReportedWhileOpen)
{
    app();
    TempDir dir;
    class HeldProvider : public CredentialsProvider {
    public:
        std::optional<Credentials> ask(const std::string&, const std::string&, const std::atomic<int>& cancel) override
        {
            asked.store(true);
            while (!release.load() && cancel.load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return Credentials{"user", "pass", false};
        }
        std::atomic<bool> asked{false};
        std::atomic<bool> release{false};
    };
    const std::string challenge = ScriptedHttpServer::reply(401, "", true, "WWW-Authenticate: Basic realm=\"x\"\r\n");
    {
        ScriptedCamera cam;
        cam.server.once("/GetMyself.cgi", Script().send(challenge));
        Session session(options(dir));
        auto provider = std::make_shared<HeldProvider>();
        session.setCredentialsProvider(provider);
        RecordingSessionOwner owner(session);
        session.setWindowReady(true);
        session.setShowIntervalTime(0);
        ASSERT_EQ(session.setUrl(cam.url()), 0);
        ASSERT_TRUE(pumpUntil([&] { return session.linkState() == LinkState::LoginNeeded; }, 5000));
        EXPECT_TRUE(provider->asked.load());
        provider->release.store(true);
        ASSERT_TRUE(pumpUntil([&] { return session.framesAnnounced() >= 1; }, 5000));
        EXPECT_EQ(owner.linkStates(),
                  (std::vector<LinkState>{LinkState::Connecting, LinkState::LoginNeeded, LinkState::Connecting}));
    }
    {
        ScriptedCamera cam;
        cam.server.on("/GetMyself.cgi", Script().send(challenge));
        Session session(options(dir));
        ASSERT_EQ(session.setUrl(cam.url()), 0);
        // Nobody to ask: the login is still wanted through the retries, and
        // the view says so rather than a bare attempt number.
        ASSERT_TRUE(pumpUntil([&] { return session.linkState() != LinkState::Connecting; }, 5000));
        EXPECT_EQ(session.linkState(), LinkState::LoginNeeded);
        EXPECT_FALSE(pumpUntil([&] { return session.linkState() != LinkState::LoginNeeded; }, 1500));
    }
}
