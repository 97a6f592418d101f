/*
 * Checks how markup text is cut into lines of styled runs, and that a Text keeps such lines up to
 * date. Parse takes the markup with a base colour and size, and its runs are compared with
 * expected ones; Strip is compared with plain strings. The last test sets a Text that was already
 * read beside a fresh one with equal fields, so a stale result shows as a difference.
 */
#include <gtest/gtest.h>

#include "engine/presentation/text_metrics.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"

namespace ev {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

std::string Joined(const RichLine& l) {
  std::string s;
  for (auto& r : l.runs) s += r.text;
  return s;
}

TEST(RichTextTest, ColourAndSizeRunsNestAndClose) {
  // The base size is 40, so size=+10 gives 50 for the inner run, which also keeps the red of the
  // tag around it. Each closer brings back the style outside it.
  auto lines = RichText::Parse("Gold <color=#ff0000>+<size=+10>25</size></color> now", kWhite, 40);
  ASSERT_EQ(lines.size(), 1u);
  auto& runs = lines[0].runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (RichRun{"Gold ", kWhite, 40}));
  EXPECT_EQ(runs[1], (RichRun{"+", kRed, 40}));
  EXPECT_EQ(runs[2], (RichRun{"25", kRed, 50}));
  EXPECT_EQ(runs[3], (RichRun{" now", kWhite, 40}));
}

TEST(RichTextTest, LineBreaksAndNamedColours) {
  // The newline character and the br tag both end a line, which makes three. Named green is (0,
  // 0.5, 0), not full green.
  auto lines = RichText::Parse("Idle Mode\n<color=green>ON</color><br>x", kWhite, 30);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Joined(lines[0]), "Idle Mode");
  ASSERT_EQ(lines[1].runs.size(), 1u);
  EXPECT_EQ(lines[1].runs[0].color, (Color{0, 0.5f, 0, 1}));
  EXPECT_EQ(Joined(lines[2]), "x");
}

TEST(RichTextTest, SizeFormsAndLowerBound) {
  struct Case {
    const char* markup;
    float size;
  };
  // With a base of 40, -8 gives 32, 64 is taken as it is, 50% gives 20, and -100 would give -60
  // but is held at 1.
  for (Case c : {Case{"<size=-8>a</size>", 32}, Case{"<size=64>a</size>", 64}, Case{"<size=50%>a</size>", 20},
                 Case{"<size=-100>a</size>", 1}}) {
    SCOPED_TRACE(c.markup);
    auto lines = RichText::Parse(c.markup, kWhite, 40);
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].runs[0].size, c.size);
  }
}

TEST(RichTextTest, MalformedTagsStayAsWritten) {
  for (const char* m : {"a < b", "<color=notacolour>x", "x</color>", "<size=big>x", "<unknown>x", "<color=#12>x",
                        "tail <"}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(RichText::Strip(m), m);
  }
  // An unclosed tag keeps its style to the end; the stray closer of another kind stays.
  auto lines = RichText::Parse("<b>bold</size>", kWhite, 10);
  ASSERT_EQ(lines[0].runs.size(), 1u);
  EXPECT_TRUE(lines[0].runs[0].bold);
  EXPECT_EQ(lines[0].runs[0].text, "bold</size>");
}

TEST(RichTextTest, StripKeepsTextAndBreaks) {
  EXPECT_EQ(RichText::Strip("<color=#fff>Wave</color> <size=+4>12</size>\nnext"), "Wave 12\nnext");
  EXPECT_EQ(RichText::Strip(""), "");
}

// A Text keeps its parsed lines and their estimated size between calls: every field they come
// from must make it parse and measure again, giving what a fresh Text with the same fields gives.
TEST(RichTextTest, TextLinesFollowEveryFieldTheyAreParsedFrom) {
  struct Case {
    const char* what;
    void (*change)(Text&);
  };
  // The second case swaps +5 for +6: the length stays the same, so comparing lengths would not be
  // enough to notice it.
  const Case cases[] = {
      {"text", [](Text& t) { t.text = "Gold <color=red>+5</color>\nnext"; }},
      {"same length text", [](Text& t) { t.text = "Gold <color=red>+6</color>"; }},
      {"colour", [](Text& t) { t.color = kRed; }},
      {"font size", [](Text& t) { t.fontSize = 55; }},
      {"bold", [](Text& t) { t.bold = true; }},
      {"markup off", [](Text& t) { t.richText = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text cached;
    cached.text = "Gold <color=red>+5</color>";
    cached.fontSize = 40;
    ASSERT_FALSE(cached.Lines().empty());  // parsed and measured once before the change
    ASSERT_GT(cached.EstimatedSize().x, 0);
    c.change(cached);
    Text fresh;
    fresh.text = cached.text;
    fresh.color = cached.color;
    fresh.fontSize = cached.fontSize;
    fresh.bold = cached.bold;
    fresh.richText = cached.richText;
    const std::vector<RichLine>& got = cached.Lines();
    const std::vector<RichLine>& want = fresh.Lines();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].runs, want[i].runs) << "line " << i;
    // The expected size is measured directly from the fresh lines, so a remembered size is checked
    // against a new calculation.
    const Vec2 size = cached.EstimatedSize(), wantSize = TextMetrics::Estimate(want, fresh.fontSize);
    EXPECT_EQ(size.x, wantSize.x);
    EXPECT_EQ(size.y, wantSize.y);
  }
}

}  // namespace
}  // namespace ev
