// The real servers that other tests run: each must start, whatever other tests do with their ports, and
// say at once why it did not.

#include <gmock/gmock.h>

#include <unistd.h>

#include <vector>

#include "support/system.h"

using namespace test;
using testing::HasSubstr;

namespace {

std::string webServer(int port) {
    return "busybox httpd -f -p 127.0.0.1:" + std::to_string(port);
}

TEST(TestServers, StartAgainOnAnotherPortWhileTheirsIsTaken) {
    const TempDir folder;
    std::vector<int> taken;
    const Server server(folder, [&](int port) {
        if (taken.size() < 3)
            taken.push_back(listeningSocket(port));
        return webServer(port);
    });
    std::vector<int> takenPorts;
    for (const int socket : taken) {
        takenPorts.push_back(portOf(socket));
        close(socket);
    }
    ASSERT_EQ(takenPorts.size(), 3u);
    EXPECT_THAT(takenPorts, testing::Not(testing::Contains(server.port())));
    EXPECT_THAT(folder.run("cat server-" + std::to_string(takenPorts[0]) + ".log"),
                HasSubstr("Address already in use"));
}

TEST(TestServers, ReportAtOnceAProgramThatEnds) {
    const struct {
        std::string program;
        const char* message;
    } cases[] = {{"env PATH=/nowhere " + webServer(80), "ended with 127 before it listened:\nenv: "},
                 {"sh -c 'echo no settings; exit 3'", "ended with 3 before it listened:\nno settings"}};
    const TempDir folder;
    for (const auto& row : cases) {
        int starts = 0;
        const auto start = [&] {
            Server(folder, [&](int) {
                ++starts;
                return row.program;
            });
        };
        EXPECT_THAT(start, testing::ThrowsMessage<std::runtime_error>(HasSubstr(row.message))) << row.program;
        EXPECT_EQ(starts, 1) << row.program;
    }
}

}  // namespace
