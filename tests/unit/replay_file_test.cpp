// Replay files: every event kind survives the recorder's line and the
// reader unchanged, a recorded header and frame read back as written, and
// damaged, truncated or wrong-version files are refused with a message
// naming the file, the line and the fault.
#include <gtest/gtest.h>

#include <cstring>

#include "input/replay_file.h"

namespace {

// Events and recordings are built by hand, turned into replay text by the module's formatters and
// parsed back for comparison. The event tests work on one line at a time: format, split into
// words, parse. The file tests join header, pad, frame and end texts and give the whole to
// replay_parse(); the refusal table feeds the same parser faulty text and looks for a fragment of
// its error. Only the last test goes through replay_read() and a path.
SDL_Event make(Uint32 type) {
    SDL_Event e;
    // Zeroing the whole union gives each field a test leaves alone the value 0, so nothing
    // undefined reaches the formatter.
    SDL_zero(e);
    e.type = type;
    return e;
}

// The recorder's line for `e`, read back.
SDL_Event round_trip(const SDL_Event &e, int pad = 0) {
    // The pad index is passed apart from the event: the axis case leaves `which` at 0, passes 2
    // and reads 2 back.
    const std::string line = replay_event_format(e, pad);
    // EXPECT, not ASSERT: googletest's fatal macros do not compile in a function that returns a
    // value. After a failure the caller's comparisons still run.
    EXPECT_FALSE(line.empty()) << "type " << e.type;
    ReplayLine words;
    std::string err;
    EXPECT_TRUE(replay_split(line, words, err)) << line << ": " << err;
    ReplayEvent out;
    EXPECT_TRUE(replay_event_parse(words, out, err)) << line << ": " << err;
    return out.event;
}

TEST(ReplayText, EveryEventKindReadsBackAsRecorded) {
    SDL_Event key = make(SDL_KEYDOWN);
    // The keypad 7 differs from the top-row 7 in scancode and key code, so a line keeping only the
    // digit would fail. Two modifier bits check that the mask stays whole.
    key.key.keysym = {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LSHIFT | KMOD_NUM, 0};
    key.key.repeat = 1;
    SDL_Event k = round_trip(key);
    EXPECT_EQ(k.type, (Uint32)SDL_KEYDOWN);
    EXPECT_EQ(k.key.keysym.scancode, SDL_SCANCODE_KP_7);
    EXPECT_EQ(k.key.keysym.sym, SDLK_KP_7);
    EXPECT_EQ(k.key.keysym.mod, KMOD_LSHIFT | KMOD_NUM);
    EXPECT_EQ(k.key.repeat, 1);

    SDL_Event text = make(SDL_TEXTINPUT);
    // Quotes and a backslash need escapes inside a quoted string, and a raw newline would end the
    // line. The 11 bytes and their terminator fit SDL's 32-byte field.
    strcpy(text.text.text, "a \"q\" \\ \xC3\xA9\n");
    EXPECT_STREQ(round_trip(text).text.text, text.text.text);

    SDL_Event motion = make(SDL_MOUSEMOTION);
    // Four different numbers, two of them negative, so that a swapped pair or a lost sign shows.
    motion.motion.x = -3, motion.motion.y = 700, motion.motion.xrel = -4, motion.motion.yrel = 9;
    motion.motion.state = SDL_BUTTON_LMASK;
    SDL_Event m = round_trip(motion);
    EXPECT_EQ(m.motion.x, -3);
    EXPECT_EQ(m.motion.y, 700);
    EXPECT_EQ(m.motion.xrel, -4);
    EXPECT_EQ(m.motion.yrel, 9);
    EXPECT_EQ(m.motion.state, (Uint32)SDL_BUTTON_LMASK);

    SDL_Event button = make(SDL_MOUSEBUTTONUP);
    button.button.button = 3, button.button.x = 10, button.button.y = 20, button.button.clicks = 2;
    SDL_Event b = round_trip(button);
    EXPECT_EQ(b.type, (Uint32)SDL_MOUSEBUTTONUP);
    EXPECT_EQ(b.button.button, 3);
    EXPECT_EQ(b.button.state, SDL_RELEASED);
    EXPECT_EQ(b.button.clicks, 2);

    SDL_Event wheel = make(SDL_MOUSEWHEEL);
    wheel.wheel.y = -2, wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event w = round_trip(wheel);
    EXPECT_EQ(w.wheel.y, -2);
    EXPECT_EQ(w.wheel.direction, (Uint32)SDL_MOUSEWHEEL_FLIPPED);

    SDL_Event finger = make(SDL_FINGERMOTION);
    // The finger id does not fit in 32 bits, so reading it as an int would lose it.
    finger.tfinger = {SDL_FINGERMOTION, 0, 7, 123456789012LL, 0.1f, 0.333333343f, 0.01f, -0.02f, 0.75f, 0};
    SDL_Event f = round_trip(finger);
    EXPECT_EQ(f.tfinger.touchId, 7);
    EXPECT_EQ(f.tfinger.fingerId, 123456789012LL);
    EXPECT_EQ(f.tfinger.x, 0.1f);   // floats come back bit for bit
    // The float nearest to one third: printed with six decimals it would read back as 0.333333, a
    // different float.
    EXPECT_EQ(f.tfinger.y, 0.333333343f);
    EXPECT_EQ(f.tfinger.dy, -0.02f);
    EXPECT_EQ(f.tfinger.pressure, 0.75f);

    SDL_Event window = make(SDL_WINDOWEVENT);
    window.window.event = SDL_WINDOWEVENT_RESIZED, window.window.data1 = 800, window.window.data2 = 600;
    SDL_Event wi = round_trip(window);
    EXPECT_EQ(wi.window.event, SDL_WINDOWEVENT_RESIZED);
    EXPECT_EQ(wi.window.data2, 600);
    EXPECT_EQ(round_trip(make(SDL_QUIT)).type, (Uint32)SDL_QUIT);

    SDL_Event axis = make(SDL_JOYAXISMOTION);
    axis.jaxis.axis = 5, axis.jaxis.value = -32768;
    SDL_Event a = round_trip(axis, 2);
    EXPECT_EQ(a.jaxis.which, 2);   // the pad index
    EXPECT_EQ(a.jaxis.axis, 5);
    EXPECT_EQ(a.jaxis.value, -32768);
    SDL_Event hat = make(SDL_JOYHATMOTION);
    hat.jhat.value = SDL_HAT_LEFTUP;
    EXPECT_EQ(round_trip(hat).jhat.value, SDL_HAT_LEFTUP);
    SDL_Event press = make(SDL_JOYBUTTONDOWN);
    press.jbutton.button = 14, press.jbutton.state = SDL_PRESSED;
    EXPECT_EQ(round_trip(press).jbutton.button, 14);
}

TEST(ReplayText, KindsARecordingDoesNotKeepHaveNoLine) {
    // An empty string means that the event has no line; round_trip() counts that as a failure.
    EXPECT_EQ(replay_event_format(make(SDL_CLIPBOARDUPDATE), -1), "");
    EXPECT_EQ(replay_event_format(make(SDL_JOYAXISMOTION), -1), "");   // a pad not in the list
}

TEST(ReplayFile, RecordedHeaderAndFramesReadBack) {
    Recording header;
    header.args = {"main.dcb", "two words", "q\"uote"};
    header.os_id_set = true;
    header.os_id = "7";
    // The largest seed accepted, 2^48 - 1 = 281474976710655; the refusal table tries one more.
    header.seed = 0xFFFFFFFFFFFFULL;
    ReplayFrame f;
    f.number = 3;
    f.clock.add(1000);
    f.clock.add(1040, 3000000);   // a program polling the clock: one word in the file
    f.clock.add(1041);
    f.wall = {1766400000};
    f.has_hash = true;
    // With its top bit set the hash does not fit a signed 64-bit number, and its sixteen digits
    // all differ, so a dropped or swapped one shows.
    f.hash = 0xfedcba9876543210ULL;
    // The order matters: the reader refuses args after a frame, an end before the last frame and
    // text after the end line.
    const std::string text = replay_header_text(header) + replay_pad_text({"Pad \"1\"", 6, 15, 1, false}) +
                             replay_frame_text(f, {"key down A", "quit"}) + replay_end_text(ReplayEnd::EXIT, 4);
    Recording r;
    std::string err;
    ASSERT_TRUE(replay_parse(text, "t", r, err)) << err << "\n" << text;
    // A single reading is written bare and a repeated one as value*count, so these 3000002
    // readings take three words.
    EXPECT_NE(text.find("\nclock 1000 1040*3000000 1041\n"), std::string::npos) << text;
    EXPECT_EQ(r.args, header.args);
    EXPECT_TRUE(r.os_id_set);
    EXPECT_EQ(r.os_id, "7");
    EXPECT_EQ(r.seed, 0xFFFFFFFFFFFFULL);
    // ASSERT, because pads[0] must not be read from an empty vector; the same holds for frames[0]
    // below.
    ASSERT_EQ(r.pads.size(), 1u);
    EXPECT_EQ(r.pads[0].name, "Pad \"1\"");
    EXPECT_EQ(r.pads[0].buttons, 15);
    EXPECT_FALSE(r.pads[0].controller);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].number, 3);
    EXPECT_EQ(r.frames[0].clock, f.clock);
    EXPECT_EQ(r.frames[0].wall, f.wall);
    EXPECT_EQ(r.frames[0].hash, f.hash);
    EXPECT_EQ(r.frames[0].events.size(), 2u);
    EXPECT_EQ(r.end, ReplayEnd::EXIT);
    EXPECT_EQ(r.end_frame, 4);
}

TEST(ReplayFile, BadFilesAreRefusedWithTheirFault) {
    const std::string ok = "orvane-replay 1\n";
    // `text` is a std::string so that it can hold a NUL byte, which the damaged-file case adds; a
    // plain literal would be cut there.
    const struct {
        std::string text;
        const char *message;
    } cases[] = {
        {"", "not a replay file"},
        {"ORVANE-REPLAY 1\nframe 1\n", "not a replay file"},
        {"orvane-replay 2\nframe 1\n", "t: replay version 2; this orvane reads version 1"},
        {"orvane-replay one\n", "t:1: bad version"},
        {ok + "frame 1\nkey down A", "t: the last line is cut short (truncated file)"},
        {ok + "frame 1\nkey down A\n" + std::string(1, '\0') + "\n", "damaged file"},
        {ok + "frame 1\nbogus 3\n", "t:3: unknown line 'bogus'"},
        {ok + "key down A\n", "t:2: 'key' outside a frame"},
        {ok + "frame 2\nframe 2\n", "t:3: frame 2 comes after frame 2"},
        {ok + "frame 0\n", "frame number from 1"},
        {ok + "frame 1\nargs \"x\"\n", "t:3: 'args' belongs before the first frame"},
        {ok + "frame 1\nkey down NoSuchKey\n", "unknown key 'NoSuchKey'"},
        {ok + "frame 1\nkey sideways A\n", "expected 'down' or 'up'"},
        {ok + "frame 1\nmotion 1\n", "'motion' takes 2 values"},
        {ok + "frame 1\nmotion 1 y\n", "bad number 'y'"},
        {ok + "frame 1\ntext \"open\n", "unterminated string"},
        {ok + "frame 1\ntext \"\\q\"\n", "unknown escape"},
        {ok + "frame 1\nfinger down 1 0.5 nan\n", "bad number 'nan'"},
        {ok + "frame 1\nwindow wobble\n", "unknown window event 'wobble'"},
        {ok + "frame 1\npad axis 0 1 5\n", "pad 0 is not declared"},
        {ok + "pad \"p\" axes=1\nframe 1\npad axis 0 1 40000\n", "bad number '40000'"},
        {ok + "frame 1\nclock 10 -1\n", "bad reading '-1'"},
        {ok + "frame 1\nclock 10*0\n", "bad reading '10*0'"},
        {ok + "frame 1\nclock 10*x\n", "bad reading '10*x'"},
        {ok + "frame 1\nclock *5\n", "bad reading '*5'"},
        {ok + "frame 1\nclock 10*999999999999999999\n", "bad reading"},
        {ok + "frame 1\nhash 12\n", "16 hexadecimal digits"},
        {ok + "frame 3\nend 2 exit\n", "the end comes before frame 3"},
        {ok + "end 2 crash\n", "'exit' or 'stop'"},
        {ok + "seed 281474976710656\n", "'seed' takes one number from 0 to 2^48 - 1"},
        {ok + "end 2 stop\nframe 3\n", "t:3: text after the end line"},
    };
    for (const auto &c : cases) {
        Recording r;
        std::string err;
        // EXPECT lets the remaining cases run after a failure, and the fresh `err` keeps an
        // earlier message from matching.
        EXPECT_FALSE(replay_parse(c.text, "t", r, err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << "for:\n" << c.text << "\ngot: " << err;
    }
}

TEST(ReplayFile, MissingFileIsNamed) {
    Recording r;
    std::string err;
    EXPECT_FALSE(replay_read("/nonexistent/run.replay", r, err));
    EXPECT_NE(err.find("/nonexistent/run.replay: cannot open"), std::string::npos) << err;
}

}  // namespace
