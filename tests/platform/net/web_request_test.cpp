/*
 * Runs web requests against a local HTTP server and checks what each one holds once it is done:
 * text, image, status or error. The fixture registers WebRequests as an engine system, so
 * transfers move on as the world is stepped, while the server answers from its own thread. Finish
 * joins the two by stepping in real time until the request is done. The last two tests work
 * without the fixture, one with no request system at all and one with a transfer library that
 * cannot be loaded.
 */
#include "platform/net/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/core/behaviour.h"
#include "platform/net/loopback_server.h"
#include "support/test_world.h"

namespace gw {
namespace {

class WebRequestTest : public ::testing::Test {
protected:
    WebRequestTest() { world.engine().AddSystem(&web); }
    // The engine holds a plain pointer to web, which is destroyed before world, so it is taken out
    // of the engine first.
    ~WebRequestTest() override { world.engine().RemoveSystem(&web); }

    // False means that the request was still not done after StepUntilReal's default 10 seconds, so
    // callers assert on it before they read any result.
    bool Finish(const std::shared_ptr<WebRequest>& r) {
        return test::StepUntilReal(world, [&] { return r->done(); });
    }

    test::TestWorld world{0.01};
    WebRequests web;
    // Declared last and so destroyed first: the server thread is stopped and joined while web and
    // world still exist.
    test::LoopbackServer http;
};

TEST_F(WebRequestTest, TextBodyArrivesThroughFramePolling) {
    GW_TEST_NEEDS(LoopbackServer);
    http.Serve("/settings.xml", "<QuillMarks_SERVER/>");
    auto r = WebRequests::GetText(http.Url("/settings.xml"));
    // No frame has run yet, and a request is completed by polling in a frame, so it cannot be done
    // here however fast the server is.
    EXPECT_FALSE(r->done());
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->text(), "<QuillMarks_SERVER/>");
    EXPECT_EQ(r->statusCode(), 200);
    EXPECT_EQ(web.running(), 0);
}

TEST_F(WebRequestTest, NotFoundIsAnErrorWithTheStatus) {
    GW_TEST_NEEDS(LoopbackServer);
    // No handler is registered for this path, so the server library answers 404 by itself. The
    // request must not pass on any body that came with it.
    auto r = WebRequests::GetText(http.Url("/missing.xml"));
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r->ok());
    EXPECT_EQ(r->statusCode(), 404);
    EXPECT_NE(r->error().find("HTTP 404"), std::string::npos) << r->error();
    EXPECT_TRUE(r->bytes().empty());
}

TEST_F(WebRequestTest, SlowServerHitsTheTotalTimeOut) {
    GW_TEST_NEEDS(LoopbackServer);
    http.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // The answer comes after 0.8 s against a limit of 0.2 s, so the request has to end by its
        // own clock and not by the server's reply.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        res.set_content("late", "text/plain");
    });
    WebRequestOptions opts;
    opts.totalTimeoutSeconds = 0.2;
    auto r = WebRequests::GetText(http.Url("/slow"), opts);
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r->ok());
    EXPECT_FALSE(r->error().empty());
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
}

TEST_F(WebRequestTest, BodiesOverTheLimitAreRefused) {
    GW_TEST_NEEDS(LoopbackServer);
    // With and without a Content-Length header: one is refused up front, the other while streaming.
    http.Serve("/big", std::string(WebRequest::kMaxTextBytes + 1, 'x'));
    http.server().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            std::string block(64 * 1024, 'y');
            // 20 blocks of 65536 bytes make 1310720. The first 16 add up to exactly 1048576, so
            // the limit is passed in the 17th, and write may fail once the client has given up.
            for (int i = 0; i < 20; ++i)
                if (!sink.write(block.data(), block.size())) return false;
            sink.done();
            return true;
        });
    });
    for (const char* path : {"/big", "/chunked"}) {
        auto r = WebRequests::GetText(http.Url(path));
        ASSERT_TRUE(Finish(r)) << path;
        EXPECT_FALSE(r->ok()) << path;
        EXPECT_NE(r->error().find("larger than 1048576 bytes"), std::string::npos) << r->error();
        EXPECT_TRUE(r->text().empty());
    }
    // A body of exactly the limit is still accepted; only the byte after it is too much.
    auto exact = std::string(WebRequest::kMaxTextBytes, 'z');
    http.Serve("/exact", exact);
    auto r = WebRequests::GetText(http.Url("/exact"));
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->bytes().size(), exact.size());
}

TEST_F(WebRequestTest, ImagesAreDecodedWithinTheSizeLimits) {
    GW_TEST_NEEDS(LoopbackServer);
    http.Serve("/icon.png", test::MakePng(3, 2, 10, 20, 30), "image/png");
    // One pixel too wide but only one high, so it is the side limit that refuses it and not the
    // amount of data.
    http.Serve("/huge.png", test::MakePng(WebRequest::kMaxImageSide + 1, 1), "image/png");
    // Labelled image/png all the same, which shows that the bytes decide and not the header.
    http.Serve("/junk.png", "not an image at all", "image/png");

    auto ok = WebRequests::GetImage(http.Url("/icon.png"));
    auto huge = WebRequests::GetImage(http.Url("/huge.png"));
    auto junk = WebRequests::GetImage(http.Url("/junk.png"));
    // All three requests were started before this wait, so they also show that several can be
    // under way together.
    ASSERT_TRUE(Finish(ok) && Finish(huge) && Finish(junk));

    ASSERT_TRUE(ok->ok()) << ok->error();
    EXPECT_EQ(ok->image().width, 3);
    EXPECT_EQ(ok->image().height, 2);
    // 3 x 2 pixels at 4 bytes each is 24. Byte 0 is the red given to MakePng, and byte 3 the
    // alpha, which it sets to 255.
    ASSERT_EQ(ok->image().rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(ok->image().rgba.at(0), 10);
    EXPECT_EQ(ok->image().rgba.at(3), 255);

    EXPECT_FALSE(huge->ok());
    EXPECT_NE(huge->error().find("exceeds the limit"), std::string::npos) << huge->error();
    EXPECT_TRUE(huge->image().empty());
    EXPECT_FALSE(junk->ok());
    EXPECT_NE(junk->error().find("not a PNG or JPEG"), std::string::npos) << junk->error();
}

TEST_F(WebRequestTest, RefusedSchemesAndUnreachableHostsEndWithAnError) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "not a url"}) {
        auto r = WebRequests::GetText(url);
        // A refused address is done on return, with no frame stepped. That is why this test can
        // run where the loopback server cannot.
        EXPECT_TRUE(r->done()) << url;
        EXPECT_FALSE(r->ok()) << url;
        EXPECT_NE(r->error().find("refused address"), std::string::npos) << r->error();
    }
    WebRequestOptions opts;
    opts.connectTimeoutSeconds = 0.5;
    auto r = WebRequests::GetText("http://127.0.0.1:1/nothing-listens", opts);
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r->ok());
    EXPECT_FALSE(r->error().empty());
}

class Fetcher : public Behaviour {
public:
    std::string url, result;
    bool finished = false;
    Routine Fetch() {
        auto r = WebRequests::GetText(url);
        // The routine's own r keeps the request alive while it is suspended here.
        co_await *r;
        result = r->ok() ? r->text() : r->error();
        // Set last, so that whoever waits for finished also finds result filled in.
        finished = true;
    }
};

TEST_F(WebRequestTest, RoutinesAwaitARequest) {
    GW_TEST_NEEDS(LoopbackServer);
    http.Serve("/hello", "hello");
    auto& f = world.Add<Fetcher>("fetcher");
    f.url = http.Url("/hello");
    f.StartRoutine(f.Fetch());
    ASSERT_TRUE(test::StepUntilReal(world, [&] { return f.finished; }));
    EXPECT_EQ(f.result, "hello");
}

TEST(WebRequestsWithoutSystem, RequestEndsAtOnceWithAnError) {
    // The request below takes its error path only while no WebRequests object is current, so the
    // test stops here if one is.
    ASSERT_EQ(WebRequests::Current(), nullptr);
    auto r = WebRequests::GetImage("http://127.0.0.1/x.png");
    EXPECT_TRUE(r->done());
    EXPECT_EQ(r->error(), "web requests are not running");
}

// Run in a process of its own: the library is opened once per process, at its first request.
TEST(WebRequestsWithoutLibrary, RequestsEndWithAnErrorNamingTheLibrary) {
    GW_TEST_NEEDS(Fork);
    // This style starts the test program again for the child, so no request made by an earlier
    // test has already opened the library there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit code and stderr: 0 means that both requests ended
    // with an error, and the pattern checks that each message names its address and the library.
    EXPECT_EXIT(
        {
            WebRequests::SetTransferLibrary("libgw-no-such-curl.so.4");
            WebRequests web;
            auto first = WebRequests::GetText("http://127.0.0.1:1/settings.xml");
            auto second = WebRequests::GetImage("http://127.0.0.1:1/icon.png");
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!(first->done() && second->done()) && std::chrono::steady_clock::now() < until) {
                // No engine steps this object, so it is polled by hand, with a 20 s deadline so
                // that a request that never ends gives exit code 1 and not a hang.
                web.Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::fprintf(stderr, "[%s] [%s] running %d\n", first->error().c_str(), second->error().c_str(),
                         web.running());
            std::exit(first->done() && !first->ok() && second->done() && !second->ok() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "\\[http://127.0.0.1:1/settings.xml: web requests need libgw-no-such-curl.so.4 .*could not be "
        "loaded.*\\] \\[http://127.0.0.1:1/icon.png: web requests need libgw-no-such-curl.so.4 .*\\] running 0");
}

}  // namespace
}  // namespace gw
