/*
 * Checks the command-line info layer and the program icons. answerInfoOption writes version or
 * help text to a stream, and reports that it answered, only when the argument list is exactly one
 * recognised option. commandName cuts a start path down to its file name. programIcon gives each
 * program its own drawn icon at a fixed set of sizes. kInfo is the shared program description that
 * the help and version texts are built from.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <sstream>

#include "host/platform/command_line_info.h"
#include "host/platform/desktop_identity.h"

namespace {

const ProgramInfo kInfo{"morvell", "Morvell", "3.2.1", "Plays games.", ".sms, .gg or .zip"};

TEST(CommandLineInfo, VersionAndHelpAnswerOnlyWhenAlone) {
  struct Case {
    std::vector<std::string> arguments;
    bool answered;
    const char* output;  // the whole output, or a part of it for the help
  };
  const Case cases[] = {
      {{"--version"}, true, "Morvell 3.2.1\n"},
      {{"--help"}, true, "Usage: morvell [GAME]\nPlays games.\n"},
      {{}, false, ""},
      // Anything else stays the game path, as the command-line rule says.
      {{"--version", "game.sms"}, false, ""},
      {{"my", "--help"}, false, ""},
      {{"-v"}, false, ""},
      {{"--Version"}, false, ""},
      {{"games/demo.sms"}, false, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    // The expected output goes with a failure as context, so a broken case shows which arguments
    // it was.
    EXPECT_EQ(answerInfoOption(c.arguments, kInfo, out), c.answered) << c.output;
    // Only the version text is compared whole; for help the case holds just the opening lines, so
    // it is searched for as a substring.
    if (c.answered && c.arguments[0] == "--version") {
      EXPECT_EQ(out.str(), c.output);
    } else {
      // For unanswered cases the expected text is empty, and find("") returns 0, so this check
      // always passes; the emptiness check below does the real work.
      EXPECT_NE(out.str().find(c.output), std::string::npos) << out.str();
    }
    if (!c.answered) {
      EXPECT_TRUE(out.str().empty());
    }
  }
}

TEST(CommandLineInfo, HelpNamesBothOptionsAndTheGameFiles) {
  std::ostringstream out;
  ASSERT_TRUE(answerInfoOption({"--help"}, kInfo, out));
  for (const char* part : {"--help", "--version", ".sms, .gg or .zip", "double quote"})
    EXPECT_NE(out.str().find(part), std::string::npos) << part;
}

TEST(CommandLineInfo, ProgramThatTakesNoGameShowsNoGameArgument) {
  ProgramInfo info = kInfo;
  info.gameTypes.clear();
  std::ostringstream out;
  ASSERT_TRUE(answerInfoOption({"--help"}, info, out));
  EXPECT_EQ(out.str().find("GAME"), std::string::npos) << out.str();
  // rfind with a start position of 0 can only match at the very start, so this is a starts-with
  // test: the usage line ends right after the command name.
  EXPECT_EQ(out.str().rfind("Usage: morvell\n", 0), 0u) << out.str();
}

TEST(CommandLineInfo, CommandIsTheFileNameItWasStartedBy) {
  EXPECT_EQ(commandName("/usr/bin/morvell-3.2.0"), "morvell-3.2.0");
  EXPECT_EQ(commandName("morvell"), "morvell");
  EXPECT_EQ(commandName("./build/bin/morvell"), "morvell");
  // A null start path gives an empty name rather than failing.
  EXPECT_EQ(commandName(nullptr), "");
}

TEST(DesktopIdentity, EachProgramsIconComesAtEverySizeFrom16To256) {
  QList<QImage> drawn;
  for (const char* name : {"morvell", "brannock-plus", "halberd"}) {
    SCOPED_TRACE(name);
    const QIcon icon = programIcon(name);
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
      EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
    }
    // Drawn, not blank: the icon's middle is opaque.
    const QImage image = icon.pixmap(64, 64).toImage();
    // Sampled at the centre of the 64 x 64 picture (32, 32); an alpha of 255 means that pixel is
    // fully opaque.
    EXPECT_EQ(qAlpha(image.pixel(32, 32)), 255);
    drawn << image;
  }
  // Each program's windows show its own icon.
  EXPECT_NE(drawn[0], drawn[1]);
  // The pictures are compared, not the QIcon objects, so two programs sharing the same drawing
  // would fail here.
  EXPECT_NE(drawn[0], drawn[2]);
}

}  // namespace
