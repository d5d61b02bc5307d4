// The debug console against a small in-process debug server: connection
// failures, the command session (breakpoints, watches, expressions, process
// control, step commands) and disconnection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "debug/console.h"
#include "modules/mod_debug/mod_debug.h"
#include "input/keyboard.h"
#include "modules/modules.h"
#include "core/string_pool.h"
#include "core/vm_access.h"
#include "tests/unit/dcb_test_support.h"
#include "tests/unit/interp_fixture.h"

namespace {

// Listens on an ephemeral loopback port, acknowledges every message with
// "ACK" and, once the console has been quiet for a moment, sends the next
// scripted command. After the script it closes the connection.
class TestServer {
public:
    // `greeting`: parts sent 100 ms apart as soon as the console connects.
    explicit TestServer(std::vector<std::string> script, std::vector<std::string> greeting = {})
        : script_(std::move(script)), greeting_(std::move(greeting)) {
        // The address is zeroed, so the port passed to bind is 0 and the system picks a free one.
        // Tests therefore don't collide over a fixed port number.
        listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_fd_, (sockaddr *)&a, sizeof a);
        socklen_t len = sizeof a;
        // Reads back the port the system chose, which is not known before bind.
        getsockname(listen_fd_, (sockaddr *)&a, &len);
        port_ = ntohs(a.sin_port);
        // Listening starts before the constructor returns, so a console that connects at once is
        // queued even if the thread has not reached accept yet.
        listen(listen_fd_, 1);
        // The thread starts last, when the socket and the script are ready for it to use.
        thread_ = std::thread([this] { serve(); });
    }
    // The stop flag is only looked at between polls, so the join can last as long as one poll, up
    // to 3 seconds. It goes faster when the console has already closed its end. The listening
    // socket is closed after the join because the thread may still be waiting on it.
    ~TestServer() {
        stop_ = true;
        thread_.join();
        close(listen_fd_);
    }
    int port() const { return port_; }
    // Every message received, in order (valid once the console is done).
    std::vector<std::string> messages;

private:
    // Serves a single connection, alternating between reading replies and sending commands. With
    // the script {"GO"} it reads DBGON, acknowledges it, waits for 30 ms of silence, sends GO and
    // reads the reply to that, which makes two messages.
    void serve() {
        pollfd p{listen_fd_, POLLIN, 0};
        // Gives up after 3 seconds, so a test whose console never connects still ends.
        if (poll(&p, 1, 3000) <= 0) return;
        int fd = accept(listen_fd_, nullptr, nullptr);
        for (const std::string &part : greeting_) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return. Without it
            // SIGPIPE would kill the test program.
            send(fd, part.data(), part.size(), MSG_NOSIGNAL);
            // The pause makes the parts arrive separately instead of being merged into one read.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        size_t next = 0;
        bool awaiting = true;   // the next command waits for a reply (first: DBGON)
        while (!stop_) {
            pollfd c{fd, POLLIN, 0};
            // While a reply is due, silence for 3 seconds counts as failure. Otherwise 30 ms of
            // silence means the console has finished and the next command can go out.
            if (poll(&c, 1, awaiting ? 3000 : 30) > 0) {
                char buf[6000];
                ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
                if (n <= 0) break;
                // Whatever one recv returns is stored as one message. The tests count messages
                // exactly, so they rely on each reply arriving in one piece.
                messages.emplace_back(buf, (size_t)n);
                awaiting = false;
                send(fd, "ACK", 3, MSG_NOSIGNAL);
            } else if (awaiting) {
                break;   // the console went silent
            } else if (next < script_.size()) {
                const std::string &cmd = script_[next++];
                send(fd, cmd.data(), cmd.size(), MSG_NOSIGNAL);
                awaiting = true;
            } else {
                break;   // script done: disconnect
            }
        }
        close(fd);
    }

    std::vector<std::string> script_, greeting_;
    int listen_fd_ = -1, port_ = 0;
    // Atomic because the test thread sets it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Byte offsets of five local variables: each word index times 4. The order has to match the rows
// of mod_debug_locals_fixup, since SetUp pairs them by index.
constexpr int BOUND[] = {LOC_ID * 4, LOC_FATHER * 4, LOC_BIGBRO * 4, LOC_SON * 4, LOC_STATUS * 4};
const char *RED = "\033[38;2;192;0;0m";

// Prepares a VM with two process types, MAIN and ENEMY, and the state the console needs to run at
// all. session() then plays one script from connection to close and returns what the console sent.
class DebugConsole : public VmTest {
protected:
    int type_main = 0, type_enemy = 0;

    void SetUp() override {
        VmTest::SetUp();
        type_main = add_proc({MN_END}, 64, 0, 0, "MAIN");
        type_enemy = add_proc({MN_END}, 64, 0, 0, "ENEMY");
        // Binds the module's local variables by hand, as no program image is loaded here to do it.
        // Each row keeps its name and receives its offset.
        for (int i = 0; i < 5; i++) mod_debug_locals_fixup[i] = {mod_debug_locals_fixup[i].var, BOUND[i], 4, 1};
        debug_locals.rows = mod_debug_locals_fixup;
        // With a count of zero the console would neither connect nor activate, so the tests
        // pretend that one source file exists.
        dcb.data.source_file_count = 1;
        debug_mode = force_debug = debug_next = 0;
    }
    void TearDown() override {
        // The connection is closed and the console reset before the VM they refer to is torn down.
        debug_console_close();
        debug_console_reset();
        // Puts the rows back to unbound, so offsets from this fixture don't leak into later tests.
        for (int i = 0; i < 5; i++) mod_debug_locals_fixup[i] = {mod_debug_locals_fixup[i].var, 0, -1, -1};
        debug_locals.rows = nullptr;
        debug_mode = force_debug = debug_next = 0;
        VmTest::TearDown();
    }

    // Runs one activation against a server playing `script` (after sending
    // `greeting`); the console's messages.
    std::vector<std::string> session(std::vector<std::string> script, std::vector<std::string> greeting = {},
                                     int greeting_ms = 0) {
        TestServer server(std::move(script), std::move(greeting));
        EXPECT_EQ(debug_console_connect(server.port(), 1000, greeting_ms), 0);
        // The whole exchange happens inside this call, which returns when GO arrives or the server
        // disconnects.
        debug_console_activate();
        // Closing first makes the server's recv return 0, so its thread ends without waiting for a
        // timeout when the server is destroyed.
        debug_console_close();
        return server.messages;
    }
};

TEST_F(DebugConsole, MissingServerFailsFastAndConsoleOnlyLogs) {
    // A port nobody listens on: bind one, then close it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr *)&a, sizeof a);
    socklen_t len = sizeof a;
    // The port must be read while the socket is still open. After the close nothing listens there
    // and a connection is refused.
    getsockname(fd, (sockaddr *)&a, &len);
    close(fd);
    EXPECT_EQ(debug_console_connect(ntohs(a.sin_port), 500, 0), -1);
    // Without a connection the activation must return and leave both flags clear, or the program
    // would stay in debug mode with nobody to release it.
    debug_console_activate();
    EXPECT_EQ(debug_mode, 0);
    EXPECT_EQ(force_debug, 0);
    EXPECT_EQ(SetSocketBlockingEnabled(-1, 1), -1);
}

TEST_F(DebugConsole, ImageWithoutSourcesNeitherConnectsNorRegistersHotKeys) {
    dcb.data.source_file_count = 0;
    // Compared with the earlier count and not with zero, since other code may have registered keys
    // already.
    const int keys = hotkey_count;
    mod_debug_module_initialize();
    EXPECT_EQ(hotkey_count, keys);
    debug_console_activate();
    EXPECT_EQ(debug_mode, 0);
}

TEST_F(DebugConsole, SessionRepliesToEveryCommand) {
    Instance *main = instance_new(proc(type_main), nullptr);
    Instance *enemy = instance_new(proc(type_enemy), main);
    // Bit 15 is set along with the value 2, so the check after SLEEP can tell whether only the low
    // part was replaced: 0x8002 becomes 0x8003.
    LOCWORD(enemy, LOC_STATUS) = 0x8002;
    const int enemy_id = LOCWORD(enemy, LOC_ID);
    const std::string id = std::to_string(enemy_id);
    // The cases share one session and their order matters. The second SHOW 1+2 is refused because
    // the first added it, and the bare BREAK lists MAIN because an earlier case set it. Number
    // suffixes select the base: 2*(3+4)-10h is 14 - 16 = -2, and 101b + 7o is 5 + 7 = 12.
    struct Case {
        std::string command;
        std::string reply;   // expected prefix of the reply
    } cases[] = {
        {"BREAK 99", std::string(RED) + "Instance 99 does not exist"},
        {"break " + id, "\033[0mOK"},
        {"BREAK main", "\033[0mOK"},
        {"BREAK NOSUCH", std::string(RED) + "Process type NOSUCH does not exist"},
        {"BREAK", "\033[38;2;0;192;0mPROCESS TYPE BREAKPOINTS\033[0m\n\n\033[0mMAIN\n"},
        {"SHOW 1+2", "\033[0mOK"},
        {"SHOW 1+2", std::string(RED) + "Already exists"},
        {"SHOW", "1: 1+2 = 3"},
        {"SHOWDEL 5", std::string(RED) + "Invalid argument"},
        {"2*(3+4)-10h", "= -2"},
        {"101b + 7o", "= 12"},
        {"1/0", std::string(RED) + "Divide by zero"},
        {"(1+2", std::string(RED) + "Unbalanced parens"},
        {"FOO", std::string(RED) + "Variable does not exist (FOO)"},
        {"MAIN", std::string(RED) + "Invalid use of a process name"},
        {"SLEEP enemy", "\033[0mOK"},
        {"VARS", "\033[0mSHOW_COLOR = 00000000h\n"},
        {"SHOW_COLOR 255", "\033[0mSHOW_COLOR = 000000FFh\n"},
        {"go", "\033[0mOK"},
        {"INSTANCES", "\033[38;2;0;192;0mINSTANCES TREE\033[0m\n\n"},
    };
    std::vector<std::string> script;
    for (const Case &c : cases) script.push_back(c.command);
    // Only the uppercase form ends the activation. The lowercase go among the cases is answered
    // with OK, yet INSTANCES after it still gets its reply.
    script.push_back("GO");
    script.push_back("KILL enemy");   // never read: GO ended the activation

    std::vector<std::string> got = session(script);
    ASSERT_EQ(got.size(), std::size(cases) + 2);   // DBGON, the replies, GO's reply
    EXPECT_EQ(got[0], "DBGON");
    // Replies are shifted by one because message 0 is the DBGON greeting.
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(got[i + 1].substr(0, cases[i].reply.size()), cases[i].reply) << script[i];
    // INSTANCES is the last case, so its reply is at index size(cases).
    EXPECT_NE(got[std::size(cases)].find(" ENEMY "), std::string::npos);
    EXPECT_NE(got[std::size(cases)].find(id + " [D]"), std::string::npos);
    // BREAK with an id marks that one instance, while BREAK with a name marks the process type.
    EXPECT_EQ(enemy->break_flag, 1);
    EXPECT_EQ(proc(type_main)->break_flag, 1);
    EXPECT_EQ(LOCWORD(enemy, LOC_STATUS), 0x8003);   // SLEEP keeps bit 15
    // One watch is left: the duplicate was refused and SHOWDEL 5 named none that exists.
    EXPECT_EQ(debug_console_watch_count(), 1);
    EXPECT_EQ(debug_mode + force_debug + debug_next + debug_next_process, 0);
}

TEST_F(DebugConsole, OnlyGoEndsTheActivationStepCommandsSetTheirStop) {
    struct Case {
        const char *step;
        int next, next_process;   // flags right after the step
    } cases[] = {{"TRACE", 1, 0}, {"NEXTPROC", 0, 1}, {"NEXTFRAME", 0, 0}, {"go", 0, 0}};
    // First round: the step command is followed by more commands, to show that it does not end the
    // activation by itself and that GO then clears what it set.
    for (const Case &c : cases) {
        int seen_next = -1, seen_process = -1;
        TestServer server({c.step, "INSTANCES", "GO", "KILL 1"});
        ASSERT_EQ(debug_console_connect(server.port(), 1000, 0), 0);
        debug_console_activate();
        debug_console_close();
        seen_next = debug_next, seen_process = debug_next_process;
        // DBGON, the step's reply, INSTANCES still answered, GO's reply; KILL never read.
        ASSERT_EQ(server.messages.size(), 4u) << c.step;
        EXPECT_NE(server.messages[2].find("INSTANCES TREE"), std::string::npos) << c.step;
        EXPECT_EQ(seen_next + seen_process + debug_mode + force_debug, 0) << c.step;   // GO cleared all
    }
    // Second round: the connection drops right after the step, so no GO clears the flags. TRACE
    // leaves debug_next at 1, while the flag set by NEXTPROC does not survive the end of the
    // activation.
    for (const Case &c : cases) {
        // debug_next outlives a session that ends this way, so it would carry over from TRACE into
        // the next case.
        debug_next = debug_next_process = 0;
        session({c.step});   // the server disconnects right after the step
        EXPECT_EQ(debug_next, c.next) << c.step;
        EXPECT_EQ(debug_next_process, 0) << c.step;   // leaving clears the next-process flag
        EXPECT_EQ(debug_mode + force_debug, 0) << c.step;
    }
    // Set by hand because leaving the console clears it. The hook must turn it into a stop at the
    // next instruction and use it up, so that only one process start is caught.
    debug_next_process = 1;
    Instance *r = instance_new(proc(type_enemy), nullptr);
    mod_debug_process_exec_hook(r);
    EXPECT_EQ(debug_next, 1);
    EXPECT_EQ(debug_next_process, 0);
}

TEST_F(DebugConsole, AGreetingInPartsIsReadWholeBeforeTheFirstCommand) {
    dcbtest::LogCapture log;
    // The parts take about 200 ms to send and the console is given 400 ms to read them. If only
    // the first were read, the second would sit in the stream where the reply to DBGON is
    // expected.
    std::vector<std::string> got = session({"GO"}, {"Welcome ", "to the server"}, 400);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "DBGON");
    EXPECT_EQ(got[1], "\033[0mOK");
    EXPECT_FALSE(log.contains("server reply incorrect"));
    EXPECT_TRUE(log.contains("to the server"));
}

TEST_F(DebugConsole, DisconnectionEndsTheActivationAndClearsTheFlags) {
    std::vector<std::string> got = session({"HELP"});
    // DBGON and the help text are all that is sent, since the server hangs up after its one
    // command.
    ASSERT_EQ(got.size(), 2u);
    for (const char *section : {"Process Info", "Execution Commands", "Breakpoints", "Process Interaction", "Misc", "Keys"})
        EXPECT_NE(got[1].find(section), std::string::npos) << section;
    EXPECT_EQ(debug_mode + force_debug + debug_next_process, 0);
}

}  // namespace

namespace {

// A global INT SCORE, a global STRING NAME, a global INT TABLE[2] (three
// elements), a global STRUCT POS {BYTE FLAG; INT COORD[1]} (unaligned INT)
// and a local INT X, with their identifiers, for the expression and listing
// commands.
class DebugConsoleVars : public DebugConsole {
protected:
    Identifier ids[7] = {{"SCORE", 100}, {"NAME", 101}, {"X", 102}, {"TABLE", 103},
                         {"POS", 104}, {"FLAG", 105}, {"COORD", 106}};
    VarDesc globals[4]{}, locals[1]{}, members[2]{};
    // The structure's member list: two descriptors, reached through index 0 of dcb.varspace.
    VarSpace spaces[1] = {{2, members}};

    void SetUp() override {
        DebugConsole::SetUp();
        globals[0].type.base[0] = TYPE_INT;
        globals[0].id = 100;
        globals[1].type.base[0] = TYPE_STRING;
        globals[1].id = 101;
        globals[1].offset = 4;
        locals[0].type.base[0] = TYPE_INT;
        locals[0].id = 102;
        locals[0].offset = 44;
        // Three INTs from offset 8 fill bytes 8 to 19, so the structure POS starts at 20.
        globals[2].type.base[0] = TYPE_ARRAY;
        globals[2].type.count[0] = 3;
        globals[2].type.base[1] = TYPE_INT;
        globals[2].id = 103;
        globals[2].offset = 8;
        globals[3].type.base[0] = TYPE_STRUCT;
        globals[3].type.varspace = 0;
        globals[3].id = 104;
        globals[3].offset = 20;
        members[0].type.base[0] = TYPE_BYTE;
        members[0].id = 105;
        members[1].type.base[0] = TYPE_ARRAY;
        members[1].type.count[0] = 2;
        members[1].type.base[1] = TYPE_INT;
        members[1].id = 106;
        // FLAG takes one byte, so COORD starts at offset 1 within POS. Its two elements lie at
        // global bytes 21 and 25, neither a multiple of 4.
        members[1].offset = 1;
        // From here on the global tables point into this fixture's own arrays, which must stay in
        // place until TearDown detaches them.
        dcb.varspace = spaces;
        dcb.data.varspace_count = 1;
        dcb.id = ids;
        dcb.data.identifier_count = 7;
        dcb.glovar = globals;
        dcb.data.global_var_count = 4;
        dcb.locvar = locals;
        dcb.data.local_var_count = 1;
        global(0) = 42;
        global(1) = string_new("abc");
        string_use(global(1));
        // global() counts in words, so words 2 to 4 are bytes 8 to 19 and TABLE becomes 10, 20,
        // 30.
        for (int i = 0; i < 3; i++) global(2 + i) = 10 * (i + 1);
        globaldata[20] = 9;
        // mem_store writes to an address that is not aligned for an int.
        mem_store<int32_t>(globaldata + 21, -5);
        mem_store<int32_t>(globaldata + 25, 77);
    }
    void TearDown() override {
        // The arrays belong to the fixture, so they are detached before the base TearDown runs and
        // dcb keeps no pointer to them.
        dcb.id = nullptr;
        dcb.glovar = dcb.locvar = nullptr;
        dcb.varspace = nullptr;
        dcb.data.identifier_count = dcb.data.global_var_count = dcb.data.local_var_count = 0;
        dcb.data.varspace_count = 0;
        DebugConsole::TearDown();
    }
};

TEST_F(DebugConsoleVars, ExpressionsAndListingsReadProgramVariables) {
    Instance *main = instance_new(proc(type_main), nullptr);
    // Offset 44 is where the descriptor of X places it.
    instance_local<int32_t>(main, 44) = 7;
    const std::string id = std::to_string(LOCWORD(main, LOC_ID));
    // Values follow from SetUp: score * 2 + main.x is 42 * 2 + 7 = 91, TABLE[2] - table[0] is 30 -
    // 10 = 20, TABLE[SCORE / 42] reads element 1, and POS.FLAG + pos.coord[1] is 9 + 77 = 86.
    // Index 3 is the first one out of range.
    struct Case {
        std::string command, reply;   // reply: expected substring
    } cases[] = {
        {"score * 2 + main.x", "= 91"},
        {id + ".X - 1", "= 6"},
        {"NAME", "= \"abc\""},
        {"NAME + 1", "Operand is not a number"},
        {"MAIN.NOPE", "Local or private or public variable not found"},
        {"ENEMY.X", "No instance of process ENEMY is active"},
        {"GLOBALS", "[GLO] INT SCORE = 42\n"},
        {"GLOBALS", "[GLO] STRING NAME = \"abc\"\n"},
        {"LOCALS main", "[LOC] INT X = 7\n"},
        {"LOCALS", "Use: LOCALS process"},
        {"PRIVATES", "Use: PRIVATES process"},
        {"PUBLICS main", "\033[0m"},
        {"KILL 12345", "Instance 12345 does not exist"},
        {"TABLE[2] - table[0]", "= 20"},
        {"TABLE[SCORE / 42]", "= 20"},
        {"POS.FLAG + pos.coord[1]", "= 86"},
        {"POS . COORD [ 0 ]", "= -5"},
        {"TABLE[3]", "Index (3) out of bounds"},
        {"TABLE[-1]", "Index (-1) less than zero"},
        {"TABLE[NAME]", "NAME is not an integer"},
        {"TABLE[1", "Invalid expression"},
        {"TABLE", "TABLE is not an integer"},
        {"SCORE[0]", "SCORE is not an array"},
        {"SCORE.X", "SCORE is not an struct"},
        {"POS.NOPE", "NOPE is not a member"},
        {"POS.FLAG[0]", "FLAG is not an array"},
    };
    std::vector<std::string> script;
    for (const Case &c : cases) script.push_back(c.command);
    script.push_back("GO");
    std::vector<std::string> got = session(script);
    ASSERT_EQ(got.size(), std::size(cases) + 2);
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_NE(got[i + 1].find(cases[i].reply), std::string::npos) << cases[i].command << " -> " << got[i + 1];
}

TEST_F(DebugConsoleVars, RunStartsAProcessWithItsArguments) {
    const int type_shot = add_proc({MN_END}, 64, 2, 0, "SHOT");
    // SHOT takes two arguments. With one given, the error names argument 2 as the missing one;
    // with three, it names argument 3 as the surplus one.
    struct Case {
        std::string command, reply;
        bool started;
    } cases[] = {
        {"RUN shot 3*4, name", "\033[0mProcess SHOT is executed", true},
        {"RUN SHOT(7, 1+1)", "\033[0mProcess SHOT is executed", true},
        {"RUN ENEMY", "\033[0mProcess ENEMY is executed", true},
        {"RUN SHOT 1", std::string(RED) + "Invalid argument 2", false},
        {"RUN SHOT 1, 2, 3", std::string(RED) + "Invalid argument 3", false},
        {"RUN SHOT 1, NOPE", std::string(RED) + "Invalid argument 2", false},
        {"RUN NOSUCH", std::string(RED) + "Process NOSUCH not found", false},
        {"RUN", std::string(RED) + "Process  not found", false},
    };
    std::vector<std::string> script;
    for (const Case &c : cases) script.push_back(c.command);
    script.push_back("GO");
    std::vector<std::string> got = session(script);
    ASSERT_EQ(got.size(), std::size(cases) + 2);
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(got[i + 1].substr(0, cases[i].reply.size()), cases[i].reply) << cases[i].command;

    std::vector<Instance *> shots;
    int enemies = 0;
    for (Instance *r = instance_first(); r; r = r->next) {
        if (r->procdef == proc(type_shot)) shots.push_back(r);
        enemies += r->procdef == proc(type_enemy);
        // A process started from the console has no father.
        EXPECT_EQ(LOCWORD(r, LOC_FATHER), 0);
    }
    ASSERT_EQ(shots.size(), 2u);   // the refused runs left no instance behind
    EXPECT_EQ(enemies, 1);
    // Sorting by id puts the two runs in a known order, so the checks don't depend on how the
    // instance list is linked.
    std::sort(shots.begin(), shots.end(), [](Instance *a, Instance *b) { return LOCWORD(a, LOC_ID) < LOCWORD(b, LOC_ID); });
    // Arguments land in the private block, four bytes each: 3*4 gives 12 at offset 0, and the
    // string's pool id is at offset 4.
    EXPECT_EQ(mem_load<int32_t>(shots[0]->privates + 0), 12);
    EXPECT_STREQ(string_get(mem_load<int32_t>(shots[0]->privates + 4)), "abc");
    EXPECT_EQ(mem_load<int32_t>(shots[1]->privates + 0), 7);
    EXPECT_EQ(mem_load<int32_t>(shots[1]->privates + 4), 2);
}

}  // namespace
