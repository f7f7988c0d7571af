/*
 * Runs the built executable as a child process against a FakeService and checks its exit status,
 * standard output, standard error and the requests the service received. RunOstrel forks, connects
 * the child's three standard streams to pipes, adds environment variables, then polls the output
 * pipes while feeding input, under a 60-second deadline. The CommandLine fixture points the
 * program at the fake service and its CA file and gives it a fresh HOME and config folder per
 * test, so stored settings and remembered profiles start empty. The tests cover the request query
 * and body, the swapped retry, the stored default target, the status for each kind of failure,
 * falling back between request profiles and remembering the one that answered, a user
 * services.conf, TLS trust and help text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "settings/uRegUtil.h"
#include "support/FakeService.h"
#include "translate/Token.h"

#ifndef OSTREL_BINARY
#error "OSTREL_BINARY must name the built ostrel executable"
#endif

namespace ostrel {
namespace {

using test::FakeResponse;
using test::FakeService;
using test::TempDir;

// status stays -1 when the pipes could not be made or the child did not exit normally.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the built program with the given arguments, standard input and extra environment,
// and collects what it writes. A run that outlives the deadline is killed and fails.
Outcome RunOstrel(const std::vector<std::string>& args, const std::string& input,
                  const std::vector<std::pair<std::string, std::string>>& env) {
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the executed program; dup2 does not copy that
    // flag, so only descriptors 0, 1 and 2 survive execv.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // setenv in the child changes only the child's environment; the rest is inherited from the
        // test process.
        for (const auto& [name, value] : env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(OSTREL_BINARY)};
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(OSTREL_BINARY, argv.data());
        // Only reached when execv fails; _exit leaves without running the test process's exit
        // handlers in the child.
        _exit(127);
    }
    // Closing the child's ends here lets reads see end of data once the child exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Ignoring SIGPIPE turns a write to a child that stopped reading into an error return instead
    // of killing the test process.
    signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    // With no input, standard input is closed at once so the child sees end of data.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    Outcome run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Counts the still-open output pipes; the loop ends when both stdout and stderr have reached
    // end of data or the deadline passes.
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        // The 200 ms timeout lets the deadline be checked even when nothing happens, and the input
        // pipe is only polled while it is open.
        poll(fds, in[1] >= 0 ? 3 : 2, 200);
        for (int k = 0; k < 2; ++k) {
            // POLLHUP is included so a closed pipe is read, returns 0, and is then closed and
            // counted down.
            if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP))) {
                char buffer[4096];
                const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (k == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(k == 0 ? out[0] : err[0]);
                    (k == 0 ? out[0] : err[0]) = -1;
                    --open;
                }
            }
        }
        if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // A failed write, such as EPIPE after the child exits, or the last byte sent closes
            // the input so the child sees end of data.
            if (n <= 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    // Output still open after the deadline means the child is hung, so it is killed before
    // waitpid, which would otherwise block.
    if (open > 0) {
        kill(pid, SIGKILL);
        ADD_FAILURE() << "ostrel did not finish in time";
    }
    for (int fd : {in[1], out[0], err[0]}) {
        if (fd >= 0)
            close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, including the kill above, reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

constexpr char kJson[] = "application/json; charset=UTF-8";

// Each test gets its own fake service and home folder, so requests and stored settings never carry
// over between tests.
struct CommandLine : ::testing::Test {
    FakeService service;
    TempDir home;

    Outcome Translate(std::vector<std::string> args, const std::string& input = "") {
        // Every run goes through the translate subcommand.
        args.insert(args.begin(), "translate");
        return RunOstrel(args, input,
                         {{"OSTREL_SERVICE_URL", service.BaseUrl()},
                          {"OSTREL_CA_FILE", service.CaFile()},
                          {"HOME", home.Path()},
                          {"XDG_CONFIG_HOME", home.Path() + "/config"}});
    }
    // at(0) throws when the program made no request, which fails the test instead of reading a
    // missing entry.
    std::string Query() { return service.Requests().at(0).query; }
    std::string Body() { return service.Requests().at(0).body; }
};

TEST_F(CommandLine, TranslatesArgumentsAndStandardInput) {
    service.Script("/translate_a/single",
                   {{200, kJson, R"([[["Hallo Welt","Hello world"]],,"en"])"}});
    const Outcome run = Translate({"--to", "de", "Hello", "world"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Hallo Welt\n");
    EXPECT_EQ(run.err, "");
    // Without --from the source is sent as sl=auto.
    EXPECT_EQ(Query().rfind("client=t&sl=auto&tl=de&hl=ru&", 0), 0u) << Query();
    // The tk value is MakeToken of the words joined by one space.
    EXPECT_NE(Query().find("&tk=" + MakeToken("Hello world")), std::string::npos);
    // The text travels form-encoded in the body, with a space written as '+'.
    EXPECT_EQ(Body(), "q=Hello+world");

    service.Reset();
    service.Script("/translate_a/single",
                   {{200, kJson, R"([[["Раз\n","One\n"],["Два","Two"]],,"en"])"}});
    const Outcome piped = Translate({"--from=en", "--to=ru"}, "One\nTwo");
    EXPECT_EQ(piped.status, 0) << piped.err;
    // Segments are joined in order and one newline is added at the end; the input newline is sent
    // as %0A.
    EXPECT_EQ(piped.out, "Раз\nДва\n");
    EXPECT_EQ(Query().rfind("client=t&sl=en&tl=ru&", 0), 0u) << Query();
    EXPECT_EQ(Body(), "q=One%0ATwo");
}

TEST_F(CommandLine, DetailsShowTheSwappedRetry) {
    // The first answer returns the text unchanged, and the program then asks again with source and
    // target swapped.
    service.Script("/translate_a/single", {{200, kJson, R"([[["Привет","Привет"]],,"en"])"},
                                           {200, kJson, R"([[["Hi","Привет"]],,"ru"])"}});
    const Outcome run = Translate({"--details", "--from", "en", "--to", "ru", "Привет"});
    EXPECT_EQ(run.status, 0) << run.err;
    // With --details, stdout gets code, from, to and profile lines before the translation, and
    // they describe the retried request.
    EXPECT_EQ(run.out, "code: 0\nfrom: ru\nto: en\nprofile: web-t\nHi\n");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].query.rfind("client=t&sl=ru&tl=en&", 0), 0u) << requests[1].query;
}

TEST_F(CommandLine, TargetDefaultsToTheStoredChoice) {
    service.Script("/translate_a/single", {{200, kJson, R"([[["x"]],,"en"])"}});
    EXPECT_EQ(Translate({"Hello"}).status, 0);
    EXPECT_NE(Query().find("&tl=ru&"), std::string::npos) << Query();

    // RegWriteString runs in this test process, so XDG_CONFIG_HOME is set only for that call, to
    // the same folder the child is given, and fr becomes the default target.
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    ASSERT_TRUE(RegWriteString("toLng", "fr"));
    unsetenv("XDG_CONFIG_HOME");
    service.Reset();
    service.Script("/translate_a/single", {{200, kJson, R"([[["x"]],,"en"])"}});
    EXPECT_EQ(Translate({"Hello"}).status, 0);
    EXPECT_NE(Query().find("&tl=fr&"), std::string::npos) << Query();
}

TEST_F(CommandLine, ExitStatuses) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        FakeResponse answer;
        int status;
        std::string out;
        std::string errPart;  // "" for an empty standard error
    };
    // Statuses as the table gives them: 3 for an answer with no translation, 1 for service,
    // transport or parse failures, and 2 for usage errors and missing or oversized text.
    const Case cases[] = {
        {"no translation",
         {"Hello"},
         "",
         {200, kJson, R"([[],null,"en"])"},
         3,
         "\n",
         "no translation"},
        {"503 page",
         {"Hello"},
         "",
         {503, "text/html", "<html>busy</html>"},
         1,
         "",
         "HTTP status 503"},
        {"dropped", {"Hello"}, "", {200, "", "", 0, true}, 1, "", "transfer failed"},
        {"refused everywhere",
         {"Hello"},
         "",
         {429, "text/html", "<html>Sorry...</html>"},
         1,
         "",
         "limits requests from this network (HTTP 429); try again later"},
        {"not an array", {"Hello"}, "", {200, kJson, "{}"}, 1, "", "unreadable answer"},
        {"failure with details",
         {"--details", "--to", "de", "Hello"},
         "",
         {200, kJson, "{}"},
         1,
         "code: 1\nfrom: \nto: de\nprofile: web-t\n\n",
         "unreadable answer"},
        {"no text", {}, "", {}, 2, "", "No text for translation\n"},
        {"blank text", {" ", "\t"}, "", {}, 2, "", "No text for translation\n"},
        {"blank input", {}, " \r\n\n", {}, 2, "", "No text for translation\n"},
        {"input too long", {}, std::string(1100000, 'a'), {}, 2, "", "longer than"},
        {"unknown option", {"--bogus", "Hello"}, "", {}, 2, "", "Usage:"},
        {"missing code", {"Hello", "--to"}, "", {}, 2, "", "--to needs a language code"},
        {"bad code", {"--to", "de&tl=x", "Hello"}, "", {}, 2, "", "invalid language code"},
    };
    for (const auto& c : cases) {
        service.Reset();
        service.Script("/translate_a/single", {c.answer});
        const Outcome run = Translate(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << c.name << ": " << run.err;
        // Service failures and an empty translation put exactly one line on stderr.
        if (c.status == 1 || c.status == 3) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line";
        }
        // Usage errors are caught before any request is made.
        if (c.status == 2) {
            EXPECT_TRUE(service.Requests().empty()) << c.name;
        }
    }
}

// The service as public reports saw it in September 2026.
void Script2026(FakeService& service) {
    // Answers depend on the client query value: 403 by default, 429 for gtx and a translation for
    // at.
    service.Script("/translate_a/single", {{403, "text/html", "<html>Forbidden</html>"}});
    service.Script("/translate_a/single", {{429, "text/html", "<html>Sorry...</html>"}},
                   {{"client", "gtx"}});
    service.Script("/translate_a/single", {{200, kJson, R"([[["Ahoj","hello"]],null,"en"])"}},
                   {{"client", "at"}});
}

std::vector<std::string> Clients(FakeService& service) {
    std::vector<std::string> clients;
    for (const auto& r : service.Requests()) {
        const auto at = r.query.find("client=");
        // Takes the text after "client=" up to the next '&', or to the end of the query when no
        // '&' follows.
        clients.push_back(r.query.substr(at + 7, r.query.find('&', at) - at - 7));
    }
    return clients;
}

TEST_F(CommandLine, FallsBackAndStartsTheNextRunWithTheShapeThatAnswered) {
    Script2026(service);
    const Outcome first = Translate({"--details", "--to", "cs", "hello"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "code: 0\nfrom: en\nto: cs\nprofile: at\nAhoj\n");
    // The t profile is refused, so the program falls back and at answers; gtx is not tried in
    // between.
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"t", "at"}));

    service.Reset();
    Script2026(service);
    const Outcome second = Translate({"--to", "cs", "hello"});
    EXPECT_EQ(second.status, 0) << second.err;
    // The second run starts at the profile remembered from the first and sends one request.
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"at"}));

    // Forcing one shape sends only that one, and is not remembered.
    service.Reset();
    Script2026(service);
    const Outcome forced = Translate({"--profile", "gtx", "--to", "cs", "hello"});
    EXPECT_EQ(forced.status, 1);
    EXPECT_NE(forced.err.find("(HTTP 429)"), std::string::npos) << forced.err;
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"gtx"}));
    const Outcome unknown = Translate({"--profile", "nope", "hello"});
    // An unknown profile name is a usage error with status 2.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no translation profile \"nope\""), std::string::npos)
        << unknown.err;

    const Outcome list =
        RunOstrel({"profiles"}, "", {{"XDG_CONFIG_HOME", home.Path() + "/config"}});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("  at  GET https://translate.googleapis.com/translate_a/single  "
                            "lenient  built-in  (remembered)\n"),
              std::string::npos)
        << list.out;
    // web-t is listed before at, and the speech section lists web-t first.
    EXPECT_LT(list.out.find("web-t"), list.out.find("  at  ")) << list.out;
    EXPECT_NE(list.out.find("speech (tried in this order):\n  web-t"), std::string::npos)
        << list.out;
}

TEST_F(CommandLine, TheUserFileComesFirstAndABrokenLineIsSkipped) {
    const std::string dir = home.Path() + "/config/ostrel";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    {
        std::ofstream file(dir + "/services.conf");
        file << "# mine\n"
                "translation mine GET https://mirror.example/translate_a/single?client=mine"
                "&sl={sl}&tl={tl}&q={q}\n"
                "translation broken GET https://mirror.example/x?q={text}\n";
    }
    service.Script("/translate_a/single", {{200, kJson, R"([[["Ahoj","hello"]],null,"en"])"}});
    const Outcome run = Translate({"--details", "--to", "cs", "hello"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("profile: mine\n"), std::string::npos) << run.out;
    // The whole query comes from the template, with the unset source filled in as auto and the
    // text in q rather than in a body.
    EXPECT_EQ(Query(), "client=mine&sl=auto&tl=cs&q=hello");
    // The bad line is reported with its file and line number and skipped, while the run still
    // succeeds.
    EXPECT_NE(run.err.find("services.conf:3: unknown placeholder {text}"), std::string::npos)
        << run.err;

    const Outcome list =
        RunOstrel({"profiles"}, "", {{"XDG_CONFIG_HOME", home.Path() + "/config"}});
    // The listing shows a user profile's origin as file:line, ahead of the built-in ones.
    EXPECT_NE(list.out.find("translation (tried in this order):\n  mine  GET "
                            "https://mirror.example/translate_a/single  lenient  " +
                            dir + "/services.conf:2"),
              std::string::npos)
        << list.out;
}

TEST(CommandLineService, UnreachableAndTls) {
    TempDir home;
    const std::vector<std::pair<std::string, std::string>> base = {
        {"HOME", home.Path()}, {"XDG_CONFIG_HOME", home.Path()}};
    auto env = base;
    // A local port where nothing is expected to listen makes the connection fail with status 1.
    env.push_back({"OSTREL_SERVICE_URL", "http://127.0.0.1:9"});
    const Outcome refused = RunOstrel({"translate", "Hello"}, "", env);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("connection failed"), std::string::npos) << refused.err;

    FakeService tls(FakeService::Options{true});
    tls.Script("/translate_a/single", {{200, kJson, R"([[["Hallo"]],,"en"])"}});
    env = base;
    env.push_back({"OSTREL_SERVICE_URL", tls.BaseUrl()});
    env.push_back({"OSTREL_CA_FILE", tls.CaFile()});
    const Outcome trusted = RunOstrel({"translate", "--to", "de", "Hello"}, "", env);
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_EQ(trusted.out, "Hallo\n");
    // The Referer header is the service's base URL with a trailing "/".
    EXPECT_EQ(tls.Requests().at(0).Header("Referer"), tls.BaseUrl() + "/");

    env.pop_back();  // the test's own authority is not in the system's store
    const Outcome untrusted = RunOstrel({"translate", "Hello"}, "", env);
    EXPECT_EQ(untrusted.status, 1);
    EXPECT_NE(untrusted.err.find("connection failed"), std::string::npos) << untrusted.err;
}

TEST(CommandLineHelp, ListsBothUses) {
    // No extra environment: help needs no service or config.
    const Outcome run = RunOstrel({"--help"}, "", {});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("tray"), std::string::npos);
    EXPECT_NE(run.out.find("ostrel translate [--from CODE] [--to CODE] [--details] [TEXT...]"),
              std::string::npos);
}

}  // namespace
}  // namespace ostrel
