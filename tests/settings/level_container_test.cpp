/*
 * Checks that a list of levels keeps its values on the way to an XML file and back, and that bad
 * documents fail with an error saying where. Tests write through Save and read through Load, or
 * hand a literal document to LoadFromText. An absent list, an empty list and a nil root are three
 * different results, none of them an error. Failures are compared by message text, which names the
 * file or the path of the element.
 */
#include "settings/level_container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "support/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

class LevelContainerTest : public ::testing::Test {
protected:
    static std::string ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The message of the error the call raises, or "" if it raises none.
    template <class F>
    static std::string ErrorOf(F&& f) {
        // Only std::runtime_error and its subclasses are turned into text. An exception of another
        // type passes through and fails the test, so the kind of error is checked along with its
        // message.
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    // temp_ has to stay declared before dir_: members are initialised in declaration order, and
    // dir_ is taken from temp_'s path.
    test::TempFolder temp_;
    const fs::path& dir_ = temp_.path();
};

TEST_F(LevelContainerTest, TwoLevelsSurviveSaveAndLoad) {
    LevelContainer out;
    // The floats are picked to be hard to print: 0.1f has no exact binary form, -1e-7f is tiny and
    // 3.4028235e38f is the largest finite float. Writing too few digits would bring back a
    // neighbouring value and fail the comparison.
    out.Levels = std::vector<Level>{{{0, 1.5f, -20}, 2}, {{0.1f, -1e-7f, 3.4028235e38f}, -7}};
    out.Save(dir_ / "levels.xml");
    auto in = LevelContainer::Load(dir_ / "levels.xml");
    ASSERT_TRUE(in && in->Levels);
    EXPECT_EQ(*in->Levels, *out.Levels);  // bit-exact floats
}

TEST_F(LevelContainerTest, DocumentHasTheToolFormatShape) {
    LevelContainer out;
    out.Levels = std::vector<Level>{{{0, 1.5f, -20}, 2}};
    out.Save(dir_ / "levels.xml");
    const std::string text = ReadAll(dir_ / "levels.xml");
    // The expected text pins element order, the two-space indent for each depth and the final line
    // break, so a change in layout fails here even if the file still loads.
    EXPECT_NE(
        text.find("<Levels>\n    <Level>\n      <StartPosition>\n        <x>0</x>\n        <y>1.5</y>\n"
                  "        <z>-20</z>\n      </StartPosition>\n      <DifficultyFactor>2</DifficultyFactor>\n"
                  "    </Level>\n  </Levels>\n</LevelContainer>\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("<LevelContainer xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""),
              text.find("<LevelContainer"));
}

TEST_F(LevelContainerTest, SaveOverALongerFileLeavesNoRemains) {
    // The temporary stream closes at the end of this statement, so the 100,000 characters are in
    // the file before Save runs. A save that wrote over the start without truncating would leave a
    // tail of '#' behind the document.
    std::ofstream(dir_ / "levels.xml") << std::string(100'000, '#');
    LevelContainer out;
    out.Levels = std::vector<Level>{{{1, 2, 3}, 4}};
    out.Save(dir_ / "levels.xml");
    const std::string text = ReadAll(dir_ / "levels.xml");
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(LevelContainer::Load(dir_ / "levels.xml")->Levels->at(0).DifficultyFactor, 4);
}

TEST_F(LevelContainerTest, EmptyLevelsElementGivesAnEmptyArray) {
    // The self-closing form and an element holding just blanks must both give a list that is
    // present and has no entries. That differs from a missing element, which leaves Levels unset.
    for (const char* text : {"<LevelContainer><Levels /></LevelContainer>",
                             "<LevelContainer><Levels>\n  </Levels></LevelContainer>"}) {
        auto c = LevelContainer::LoadFromText(text);
        ASSERT_TRUE(c && c->Levels) << text;
        EXPECT_TRUE(c->Levels->empty());
    }
}

TEST_F(LevelContainerTest, AbsentLevelsIsWrittenWithoutLevelsElement) {
    LevelContainer{}.Save(dir_ / "levels.xml");
    // The search cannot be misled by the root tag: "LevelContainer" does not contain "Levels" with
    // its final s.
    EXPECT_EQ(ReadAll(dir_ / "levels.xml").find("Levels"), std::string::npos);
    auto c = LevelContainer::Load(dir_ / "levels.xml");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Levels);
}

TEST_F(LevelContainerTest, ReadsToolOutputWithBomAndCrlf) {
    auto c =
        LevelContainer::Load(fs::path(GW_SOURCE_DIR) / "tests/fixtures/level_list/tool_output.xml");
    ASSERT_TRUE(c && c->Levels);
    ASSERT_EQ(c->Levels->size(), 2u);
    EXPECT_EQ(c->Levels->at(0), (Level{{0, 1.5f, -20}, 2}));
    // The second level covers a fraction, a zero, the largest float and a negative factor, all
    // read back exactly.
    EXPECT_EQ(c->Levels->at(1), (Level{{12.25f, 0, std::numeric_limits<float>::max()}, -1}));
}

TEST_F(LevelContainerTest, NonFiniteFloatsUseXmlSchemaSpellings) {
    LevelContainer out;
    out.Levels = std::vector<Level>{{{INFINITY, -INFINITY, NAN}, 0}};
    out.Save(dir_ / "levels.xml");
    const std::string text = ReadAll(dir_ / "levels.xml");
    EXPECT_NE(text.find("<x>INF</x>"), std::string::npos);
    EXPECT_NE(text.find("<y>-INF</y>"), std::string::npos);
    EXPECT_NE(text.find("<z>NaN</z>"), std::string::npos);
    // NaN does not compare equal even to itself, so this round trip is checked with isinf and
    // isnan instead of comparing the levels as a whole.
    auto in = LevelContainer::Load(dir_ / "levels.xml");
    EXPECT_TRUE(std::isinf(in->Levels->at(0).StartPosition.x));
    EXPECT_TRUE(std::isnan(in->Levels->at(0).StartPosition.z));
}

TEST_F(LevelContainerTest, NilRootIsNoContainer) {
    // A root marked nil gives an empty result without raising an error, so callers must test the
    // result before using it.
    EXPECT_FALSE(LevelContainer::LoadFromText(
        R"(<LevelContainer xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true" />)"));
}

TEST_F(LevelContainerTest, MalformedDocumentIsAnError) {
    std::string e =
        ErrorOf([] { LevelContainer::LoadFromText("<LevelContainer><Levels></LevelContainer>"); });
    EXPECT_NE(e.find("Level list document (text): malformed XML at line 1"), std::string::npos) << e;
    // Empty input counts as malformed. It must raise an error and not come back as an empty
    // result, as a nil root does.
    EXPECT_NE(ErrorOf([] { LevelContainer::LoadFromText(""); }), "");

    std::ofstream(dir_ / "bad.xml") << "<LevelContainer>\n<Levels>\n<Level><x>1</Level>";
    e = ErrorOf([&] { LevelContainer::Load(dir_ / "bad.xml"); });
    EXPECT_NE(e.find((dir_ / "bad.xml").string() + ": malformed XML at line 3"), std::string::npos) << e;
}

TEST_F(LevelContainerTest, WrongRootIsAnError) {
    std::string e = ErrorOf([] { LevelContainer::LoadFromText("<LevelList><Levels /></LevelList>"); });
    EXPECT_NE(e.find("root element is <LevelList>, expected <LevelContainer>"), std::string::npos) << e;
}

TEST_F(LevelContainerTest, MissingOrInvalidElementsAreErrorsNamingThem) {
    struct Case {
        const char* level;
        const char* message;
    };
    // Each row is the inside of one faulty <Level>. The messages count levels from zero: the
    // faulty one follows a good one, so it is Level[1]. The values refused are a decimal comma, a
    // lowercase "inf" (INF is the accepted spelling), a fraction where an integer belongs, and
    // 3000000000, which is above the 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"<DifficultyFactor>1</DifficultyFactor>", "Levels/Level[1]: missing element <StartPosition>"},
        {"<StartPosition><x>1</x><y>2</y></StartPosition><DifficultyFactor>1</DifficultyFactor>",
         "Levels/Level[1]/StartPosition: missing element <z>"},
        {"<StartPosition><x>1</x><y>2</y><z>3</z></StartPosition>",
         "Levels/Level[1]: missing element <DifficultyFactor>"},
        {"<StartPosition><x>1,5</x><y>2</y><z>3</z></StartPosition><DifficultyFactor>1</DifficultyFactor>",
         "Levels/Level[1]/StartPosition/x: '1,5' is not a float"},
        {"<StartPosition><x>1</x><y>inf</y><z>3</z></StartPosition><DifficultyFactor>1</DifficultyFactor>",
         "StartPosition/y: 'inf' is not a float"},
        {"<StartPosition><x>1</x><y>2</y><z>3</z></StartPosition><DifficultyFactor>2.5</DifficultyFactor>",
         "Levels/Level[1]/DifficultyFactor: '2.5' is not a 32-bit integer"},
        {"<StartPosition><x>1</x><y>2</y><z>3</z></StartPosition><DifficultyFactor>3000000000</"
         "DifficultyFactor>",
         "'3000000000' is not a 32-bit integer"},
    };
    // A valid level goes in front so that the index in the message is tested too. With the faulty
    // level alone, an index stuck at 0 would go unnoticed.
    const std::string good =
        "<Level><StartPosition><x>0</x><y>0</y><z>0</z></StartPosition>"
        "<DifficultyFactor>0</DifficultyFactor></Level>";
    for (const Case& c : cases) {
        std::string doc =
            "<LevelContainer><Levels>" + good + "<Level>" + c.level + "</Level></Levels></LevelContainer>";
        std::string e = ErrorOf([&] { LevelContainer::LoadFromText(doc); });
        EXPECT_NE(e.find(c.message), std::string::npos) << "got: " << e;
    }
}

TEST_F(LevelContainerTest, NumbersMayCarryBlanksAndALeadingPlus) {
    // Blanks and line breaks around a number are skipped and a leading plus is accepted: " +1.5 "
    // reads as 1.5, "-2e1" between line breaks as -20, ".25" as 0.25 and " +3 " as 3.
    auto c = LevelContainer::LoadFromText(
        "<LevelContainer><Levels><Level><StartPosition><x> +1.5 </x><y>\n-2e1\n</y><z>.25</z></StartPosition>"
        "<DifficultyFactor> +3 </DifficultyFactor></Level></Levels></LevelContainer>");
    EXPECT_EQ(c->Levels->at(0), (Level{{1.5f, -20, 0.25f}, 3}));
}

TEST_F(LevelContainerTest, MissingOrUnwritableFileIsAnErrorNamingIt) {
    std::string e = ErrorOf([&] { LevelContainer::Load(dir_ / "absent.xml"); });
    EXPECT_NE(e.find((dir_ / "absent.xml").string() + ": cannot open: No such file or directory"),
              std::string::npos)
        << e;
    // A folder is passed where a file belongs. The expected message is "cannot read" and not
    // "cannot open", so the failure has to be noticed while reading, after the open went through.
    e = ErrorOf([&] { LevelContainer::Load(dir_); });
    EXPECT_NE(e.find(dir_.string() + ": cannot read"), std::string::npos) << e;
    // Save does not create missing parent folders; it reports the path it could not open.
    e = ErrorOf([&] { LevelContainer{}.Save(dir_ / "no-such-folder" / "levels.xml"); });
    EXPECT_NE(e.find("no-such-folder/levels.xml: cannot open for writing"), std::string::npos) << e;
}

}  // namespace
}  // namespace gw
