// The text forms of cues: clock times, lines that cannot end a cue or forge one, WebVTT
// escapes, and JSON that jq takes back to the same texts, also from bytes that are no valid UTF-8.
#include <gtest/gtest.h>

#include "tests/vfw/avi_check.h"
#include "tools/camcaptions/cue_format.h"
#include "tools/camcaptions/cue_lines.h"

using namespace camcaptions;

// 3723004 is 3600000 + 2 * 60000 + 3 * 1000 + 4. SRT has a comma before the milliseconds and
// WebVTT a point; at 100 hours the hour field grows to three digits.
TEST(CueFormatTest, ClockTimesCountHoursPastOneDay)
{
    EXPECT_EQ(SrtTime(0), "00:00:00,000");
    EXPECT_EQ(SrtTime(3723004), "01:02:03,004");
    EXPECT_EQ(VttTime(3723004), "01:02:03.004");
    EXPECT_EQ(SrtTime(100ull * 3600000 + 59999), "100:00:59,999");
    EXPECT_EQ(JsonSeconds(1900), "1.900");
}

TEST(CueFormatTest, PositionsBecomeMillisecondsOfTheStreamsClock)
{
    EXPECT_EQ(PositionMs(19, {1, 10}), 1900u);
    // Results are rounded to the nearest millisecond: 1/3 s is 333.3 and gives 333, 2/3 s is 666.7
    // and gives 667, where cutting off would give 666.
    EXPECT_EQ(PositionMs(1, {1, 3}), 333u);
    EXPECT_EQ(PositionMs(2, {1, 3}), 667u);
    // Products past 64 bits on the way, and a result that does not fit: the largest time.
    EXPECT_EQ(PositionMs(UINT32_MAX, {UINT32_MAX, 1000}), uint64_t(UINT32_MAX) * UINT32_MAX);
    EXPECT_EQ(PositionMs(UINT64_MAX, {UINT32_MAX, 1}), UINT64_MAX);
}

TEST(CueFormatTest, ASampleSplitsAtItsZeroBytes)
{
    using Texts = std::vector<std::string>;
    // The lengths are given because a string_view made from the literal alone would stop at its
    // first zero byte.
    EXPECT_EQ(SplitTexts(std::string_view("one\0two\0", 8)), (Texts{"one", "two"}));
    EXPECT_EQ(SplitTexts(std::string_view("\0\0one\0\0", 7)), (Texts{"one"}));
    EXPECT_EQ(SplitTexts(std::string_view("no zero")), (Texts{"no zero"}));
    // Nothing but zero bytes gives no text at all, not one empty text.
    EXPECT_EQ(SplitTexts(std::string_view("\0", 1)), Texts{});
}

namespace {

// U+00A0, the no-break space, in UTF-8. It fills lines that would otherwise be blank, since a
// blank line ends a cue in both formats.
const std::string kNbsp = "\xC2\xA0";
using Lines = std::vector<std::string>;

}  // namespace

TEST(CueLinesTest, NoLineEndsACueOrBeginsAnother)
{
    // `-->` marks a times line in both formats. For SRT a space is put into it; for WebVTT
    // CueLines leaves it alone, because FormatCue later turns `>` into `&gt;`.
    struct Case {
        std::string text;
        Lines srt, vtt;  // vtt before its escapes
    };
    // A break at the end adds no line, yet a text of one break alone still gives one filled line.
    const std::vector<Case> cases = {
        {"plain", {"plain"}, {"plain"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {"ends in a break\r\n", {"ends in a break"}, {"ends in a break"}},
        {"one\n\ntwo", {"one", kNbsp, "two"}, {"one", kNbsp, "two"}},
        {"a\r\n\r\nb", {"a", kNbsp, "b"}, {"a", kNbsp, "b"}},
        {"\n", {kNbsp}, {kNbsp}},
        {" \t\nx", {kNbsp, "x"}, {kNbsp, "x"}},
        {"00:00:00.000 --> 09:59:59.000", {"00:00:00.000 -- > 09:59:59.000"}, {"00:00:00.000 --> 09:59:59.000"}},
        {"2\n00:00:01,000-->00:00:02,000\nforged", {"2", "00:00:01,000-- >00:00:02,000", "forged"},
         {"2", "00:00:01,000-->00:00:02,000", "forged"}},
        {"--->-->", {"--- >-- >"}, {"--->-->"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CueLines({c.text}, CaptionFormat::kSrt), c.srt) << testing::PrintToString(c.text);
        EXPECT_EQ(CueLines({c.text}, CaptionFormat::kVtt), c.vtt) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(CueLines({"door open", "light on"}, CaptionFormat::kSrt), (Lines{"door open", "light on"}));
}

TEST(CueLinesTest, SrtBreaksLongLinesAtASpaceOrBetweenCharacters)
{
    std::string words;
    while (words.size() < 10000) words += "word\xC3\xA9 ";
    words.pop_back();
    std::string accents;
    for (int i = 0; i < 3000; ++i) accents += "\xC3\xA9";  // byte 4095 is inside one
    for (const std::string& text : {words, accents}) {
        const Lines srt = CueLines({text}, CaptionFormat::kSrt);
        ASSERT_GE(srt.size(), 2u);
        std::string joined;
        for (const std::string& line : srt) {
            EXPECT_LE(line.size(), kSrtLineBytes);
            // A character cut in two would leave bytes that ValidUtf8 replaces, so an unchanged
            // line has none.
            EXPECT_EQ(ValidUtf8(line), line);
            // A break in `words` uses up the space it falls on, which is put back here; a break in
            // `accents` removes nothing.
            joined += (joined.empty() || text == accents ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(CueLines({text}, CaptionFormat::kVtt), Lines{text});
    }
    // The space falls just past the limit; it is dropped and must not leave an empty second line.
    EXPECT_EQ(CueLines({std::string(kSrtLineBytes, 'x') + " "}, CaptionFormat::kSrt),
              Lines{std::string(kSrtLineBytes, 'x')});
}

TEST(CueFormatTest, ACueIsItsNumberTimesAndLines)
{
    Cue cue;
    cue.startMs = 100;
    cue.endMs = 300;
    cue.texts = {"a\n\nb", "x < y & z --> w"};
    // The number 7 shows up in SRT only, and the blank line at the end closes the cue.
    EXPECT_EQ(FormatCue(CaptionFormat::kSrt, cue, 7),
              "7\n00:00:00,100 --> 00:00:00,300\na\n" + kNbsp + "\nb\nx < y & z -- > w\n\n");
    EXPECT_EQ(FormatCue(CaptionFormat::kVtt, cue, 7),
              "00:00:00.100 --> 00:00:00.300\na\n" + kNbsp + "\nb\nx &lt; y &amp; z --&gt; w\n\n");
}

TEST(CueFormatTest, JsonTakesEveryTextBackAsValidUtf8)
{
    struct Case {
        std::string text;
        std::string decoded;  // what jq reads back
    };
    // Each byte that is not part of valid UTF-8 becomes one U+FFFD (EF BF BD), so the two bytes of
    // the cut character give two and the three of the surrogate give three.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"quote \" backslash \\ tab \t", "quote \" backslash \\ tab \t"},
        {"line\nbreak\r", "line\nbreak\r"},
        {std::string("\x01\x1f\x7f", 3), std::string("\x01\x1f\x7f", 3)},
        {"caf\xc3\xa9 \xe6\x94\x9d\xe5\xbd\xb1", "caf\xc3\xa9 \xe6\x94\x9d\xe5\xbd\xb1"},
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
        {"cut \xe6\x94", "cut \xef\xbf\xbd\xef\xbf\xbd"},
        {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        Cue cue;
        cue.texts = {c.text};
        // -j prints the string raw with no line break after it, so the output can be compared byte
        // for byte.
        const auto jq = avi_check::Run({"jq", "-j", ".texts[0]"}, FormatCue(CaptionFormat::kJson, cue, 1));
        EXPECT_EQ(jq.exitCode, 0) << jq.err;
        EXPECT_EQ(jq.out, c.decoded) << testing::PrintToString(c.text);
    }
}
