#include "platform/net/http_get.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/component.h"
#include "platform/core/world.h"
#include "support/https_server.h"
#include "support/test_world.h"

namespace {

using testing_support::LocalHttpsServer;
using testing_support::TempDir;
using testing_support::TestWorld;

// Keeps letting go of any reader blocked opening `fifo` (each open of the
// write end wakes it to an empty file) once `after` has passed, until it goes:
// a fault then leaves a failed test, not a hung suite.
class FifoRescue {
public:
    FifoRescue(std::filesystem::path fifo, std::chrono::milliseconds after)
        : thread_([fifo = std::move(fifo), after](std::stop_token stop) {
              const auto from = std::chrono::steady_clock::now() + after;
              while (!stop.stop_requested()) {
                  if (std::chrono::steady_clock::now() >= from) {
                      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}

private:
    std::jthread thread_;
};

// A component whose routine fetches one address and notes when it resumed.
class Fetcher : public engine::Component {
public:
    // Held here as well as in the routine, so a test can read error, status and body after the
    // routine has ended.
    std::shared_ptr<engine::HttpRequest> request;
    bool resumed = false;
    std::uint64_t resumed_frame = 0;

    // The address is taken by value because the routine outlives the call; a reference to a
    // temporary string would dangle once the routine suspends.
    engine::Routine fetch(std::string url) {
        request = world().service<engine::Net>().get(url);
        co_await request->done();
        resumed = true;
        resumed_frame = world().time().frame_count;
    }
};

class HttpGetTest : public ::testing::Test {
protected:
    // Short limits keep a failing fetch to about 2 seconds, well inside the 20 that fetch() waits.
    HttpGetTest() {
        engine::NetConfig config;
        config.connect_timeout = 2.0f;
        config.total_timeout = 2.0f;
        net().configure(config);
    }

    engine::Net& net() { return w.world().service<engine::Net>(); }
    void trust(const std::filesystem::path& certificate) {
        // Starts from the current configuration, so changing the certificate keeps the timeouts
        // set earlier.
        engine::NetConfig config = net().config();
        config.ca_file = certificate.string();
        net().configure(config);
    }

    // Starts a fetch in a routine and runs frames (with a little wall time
    // each) until it resumes; the frames it took.
    Fetcher& fetch(const std::string& url, int* frames_run = nullptr) {
        // A new object per call, so earlier fetches in the same test keep their own request and
        // resumed flag. The world owns the component, and the returned reference is valid while
        // that object lives.
        Fetcher& f = w.world().create_object("fetcher").add_component<Fetcher>();
        f.start_routine(f.fetch(url));
        int frames = 0;
        // Measured in wall time, since the transfer runs in real time however fast the frames go.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!f.resumed && std::chrono::steady_clock::now() < give_up) {
            w.frames(1);
            ++frames;
            // Gives the transfer some real time between frames instead of spinning; skipped once
            // the result is in.
            if (!f.resumed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return a reference.
        EXPECT_TRUE(f.resumed) << "the GET of " << url << " never completed";
        if (frames_run) *frames_run = frames;
        return f;
    }

    TempDir dir;
    TestWorld w;
    testing_support::LogCapture log;
};

TEST_F(HttpGetTest, FetchesAPageOfATrustedServer) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    trust(server.certificate());
    const Fetcher& f = fetch(server.url("/"));
    EXPECT_EQ(f.request->error(), "");
    EXPECT_EQ(f.request->status(), 200);
    EXPECT_EQ(f.request->body(), "ok");
    EXPECT_EQ(net().in_flight(), 0u);
}

// Every way the probe page can be out of reach completes with an error text,
// on the main thread, without the frames stopping.
TEST_F(HttpGetTest, FailuresCompleteWithAnErrorText) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    // A directory of its own keeps the second server's certificate apart from the first one's.
    TempDir other_dir;
    LocalHttpsServer wrong_name(other_dir.path(), "other.invalid");
    ASSERT_TRUE(wrong_name.running());
    struct Case {
        const char* what;
        std::string url;
        std::filesystem::path trusted;
        // Pins the cause, so a case can't pass by failing for another reason, such as a timeout
        // where a certificate error is due.
        const char* reason;  // a fragment of the error text
    };
    const Case cases[] = {
        {"server down", "https://127.0.0.1:" + std::to_string(testing_support::closed_port()) + "/",
         server.certificate(), "connect"},
        {"certificate nobody trusts", server.url("/"), wrong_name.certificate(), "certificate"},
        {"certificate of another host", wrong_name.url("/"), wrong_name.certificate(), "host name"},
        {"system trust only", server.url("/"), "", "certificate"},
        {"server error", server.url("/status/500"), server.certificate(), "500"},
        {"redirect to plain HTTP", server.url("/redirect-http"), server.certificate(), "\"http\""},
        {"plain HTTP address", "http://127.0.0.1:" + std::to_string(server.port()) + "/",
         server.certificate(), "not an HTTPS address"},
        {"not an address", "garbage", server.certificate(), "not an HTTPS address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trust(c.trusted);
        const Fetcher& f = fetch(c.url);
        EXPECT_NE(f.request->error(), "");
        // A failure may still carry a body if the server did answer with a redirect or error
        // status, as with 500. Without such a status the body must be empty.
        EXPECT_TRUE(f.request->body().empty() || f.request->status() >= 300);
        EXPECT_NE(f.request->error().find(c.reason), std::string::npos) << f.request->error();
    }
}

// A certificate file the settings name may be anything at all: what cannot
// be read fails the GET with a reason.
TEST_F(HttpGetTest, ACertificateFileThatCannotBeReadFailsTheGet) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    const std::filesystem::path folder = dir.path() / "ca_folder";
    std::filesystem::create_directory(folder);
    const std::filesystem::path missing = dir.path() / "ca_missing.pem";
    for (const std::filesystem::path& ca : {folder, missing}) {
        SCOPED_TRACE(ca.string());
        trust(ca);
        const Fetcher& f = fetch(server.url("/"));
        EXPECT_NE(f.request->error().find("cannot read the certificate file " + ca.string()),
                  std::string::npos)
            << f.request->error();
        EXPECT_TRUE(f.request->body().empty());
    }
}

// A FIFO is refused without a worker blocking on it, so the GET fails at once
// and the world, and with it the game, can go.
TEST_F(HttpGetTest, AFifoForCertificatesFailsTheGetAndTheWorldStillGoesAtOnce) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    const std::filesystem::path fifo = dir.path() / "ca_fifo.pem";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FifoRescue rescue(fifo, std::chrono::seconds(6));  // outlives the world below
    auto world = std::make_unique<TestWorld>();
    engine::Net& net = world->world().service<engine::Net>();
    engine::NetConfig config;
    config.ca_file = fifo.string();
    net.configure(config);
    auto request = net.get(server.url("/"));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!request->done().done() && std::chrono::steady_clock::now() < give_up) {
        world->frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(request->done().done());
    EXPECT_NE(request->error().find("cannot read the certificate file " + fifo.string()),
              std::string::npos)
        << request->error();

    // A second GET still under way when the world goes.
    net.get(server.url("/"));
    const auto began = std::chrono::steady_clock::now();
    world.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
}

TEST_F(HttpGetTest, ASlowServerTimesOutWhileFramesGoOn) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    trust(server.certificate());
    engine::NetConfig config = net().config();
    // Far below the 5 seconds the server takes to answer, so the timeout has to end the request.
    config.total_timeout = 0.5f;
    net().configure(config);
    int frames = 0;
    const auto began = std::chrono::steady_clock::now();
    const Fetcher& f = fetch(server.url("/slow?s=5"), &frames);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_NE(f.request->error(), "");
    // 4 seconds leaves room for a slow machine yet stays under the server's 5, so waiting for the
    // answer would fail.
    EXPECT_LT(took, std::chrono::seconds(4)) << "the total timeout ends the wait";
    // At 5 ms of sleep per frame, half a second allows up to about 100 frames; the low bound
    // tolerates slow ones. A blocking GET would give just a few.
    EXPECT_GT(frames, 5) << "the main thread kept running frames";
}

TEST_F(HttpGetTest, ASlowServerWithinTheTimeoutAnswers) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    trust(server.certificate());
    // The 0.3 second delay fits within the 2 second limit set by the fixture.
    const Fetcher& f = fetch(server.url("/slow?s=0.3"));
    EXPECT_EQ(f.request->error(), "");
    EXPECT_EQ(f.request->body(), "ok");
}

TEST_F(HttpGetTest, ASimulatedOutageFailsWithoutTouchingTheNetworkUntilItEnds) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    trust(server.certificate());
    engine::NetConfig config = net().config();
    // The outage lasts until this time on the world's clock. The server is up and its certificate
    // accepted, so the first failure can only come from the simulation.
    config.offline_until = 1.0;
    net().configure(config);
    EXPECT_TRUE(net().offline());
    const Fetcher& down = fetch(server.url("/"));
    EXPECT_EQ(down.request->error(), "no network (simulated outage)");
    // Moves the clock past the end of the outage; the same address then succeeds with no new
    // configuration.
    w.run_for(1.0);
    EXPECT_FALSE(net().offline());
    EXPECT_EQ(fetch(server.url("/")).request->error(), "");
}

TEST_F(HttpGetTest, ResultsArriveBetweenFramesNeverInsideTheCall) {
    // Even a GET refused at once completes later, so a waiting routine
    // always suspends and resumes in a later frame's routine pass.
    Fetcher& f = w.world().create_object("fetcher").add_component<Fetcher>();
    f.start_routine(f.fetch("http://refused.invalid/"));
    EXPECT_FALSE(f.request->done().done());
    EXPECT_FALSE(f.resumed);
    w.frames(1);
    EXPECT_TRUE(f.resumed);
    EXPECT_TRUE(log.contains("only HTTPS addresses are fetched"));

    // However long the address, the refusal quotes a short escaped prefix of it.
    net().get("http://a.example/" + std::string(2 << 20, 'u') + "\x01");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_LT(log.lines().back().size(), 200u) << log.lines().back().substr(0, 200);
    EXPECT_NE(log.lines().back().find("\"http://a.example/uuuu"), std::string::npos)
        << log.lines().back().substr(0, 200);
}

TEST_F(HttpGetTest, DestroyingTheWaitingRoutineCancelsItsTransfer) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    trust(server.certificate());
    engine::NetConfig config = net().config();
    config.total_timeout = 30.0f;
    net().configure(config);
    engine::GameObject& object = w.world().create_object("fetcher");
    Fetcher& f = object.add_component<Fetcher>();
    f.start_routine(f.fetch(server.url("/slow?s=20")));
    w.frames(2);
    ASSERT_EQ(net().in_flight(), 1u);
    std::weak_ptr<engine::HttpRequest> request = f.request;
    w.world().destroy(object);  // as a scene change does
    const auto began = std::chrono::steady_clock::now();
    while (net().in_flight() > 0 &&
           std::chrono::steady_clock::now() - began < std::chrono::seconds(8)) {
        w.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(request.expired()) << "the routine and its component let go of the request";
    EXPECT_EQ(net().in_flight(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3))
        << "the transfer ran on after nobody waited for it";
}

TEST_F(HttpGetTest, AWorldThatGoesMidTransferWaitsForItsThreadsSafely) {
    LocalHttpsServer server(dir.path());
    ASSERT_TRUE(server.running());
    // Held by pointer so that the test can destroy this world in the middle of a transfer; the
    // fixture's own world stays out of it.
    auto world = std::make_unique<TestWorld>();
    engine::NetConfig config;
    config.ca_file = server.certificate().string();
    world->world().service<engine::Net>().configure(config);
    // No frame runs after this, and the shared pointer keeps the request readable once the world
    // is gone.
    auto request = world->world().service<engine::Net>().get(server.url("/slow?s=5"));
    const auto began = std::chrono::steady_clock::now();
    world.reset();  // aborts the transfer instead of waiting 5 s
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    // An aborted transfer is not reported as completed, so nothing waiting on it is resumed while
    // the world is being torn down.
    EXPECT_FALSE(request->done().done());
}

}  // namespace
