// Tests of the console line: registered commands by name with their
// argument, help, quit and unknown names.
#include "Console.h"

#include <gtest/gtest.h>

#include <Lumenpane/platform/qrvcore/console/CommandRegistry.h>
#include <Lumenpane/platform/qrvcore/utility/UTF.h>

namespace play {
namespace {

namespace console = qrvcore::console;

// Runs whole console lines through RunConsoleLine and checks both the result, which says whether
// to go on, and the text it leaves in output. The fixture registers this command before each test,
// so the lines reach a real registered command whose UTF-16 output comes back as a narrow string.
class EchoCommand : public console::Command {
public:
    using Command::Command;
    void Execute(const std::u16string& argument,
                 qrvcore::utility::UTF16OutputStream& out) override {
        out << "echo:" << argument << qrvcore::utility::endl;
    }
};

class ConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        console::CommandRegistry::RegisterCommand(
            u"Echo", u"repeats its argument",
            [](const std::u16string& name, const std::u16string& description) {
                return std::make_unique<EchoCommand>(name, description);
            });
    }
    // The registry is shared through static functions, so the command must be taken out here or it
    // would still be there for the next test.
    void TearDown() override { console::CommandRegistry::Unregister(u"Echo"); }
};

TEST_F(ConsoleTest, RunsACommandByNameWithItsArgument) {
    std::string output;
    // Spaces around the name and at the end of the line are dropped, but those inside the argument
    // stay: the command receives "two words".
    EXPECT_EQ(RunConsoleLine("  Echo  two words \n", output), ConsoleResult::kContinue);
    EXPECT_EQ(output, "echo:two words\n");
}

TEST_F(ConsoleTest, HelpListsTheRegisteredCommands) {
    std::string output;
    EXPECT_EQ(RunConsoleLine("help", output), ConsoleResult::kContinue);
    EXPECT_NE(output.find("Echo  repeats its argument"), std::string::npos) << output;
    EXPECT_NE(output.find("quit"), std::string::npos);
}

TEST_F(ConsoleTest, QuitEndsAndUnknownNamesSaySo) {
    std::string output;
    EXPECT_EQ(RunConsoleLine("quit", output), ConsoleResult::kQuit);
    EXPECT_EQ(RunConsoleLine("Nonesuch", output), ConsoleResult::kContinue);
    // The same string serves every call, so this exact match also shows that output is replaced,
    // not appended to. The blank line below then leaves it empty.
    EXPECT_EQ(output, "unknown command \"Nonesuch\" (try help)\n");
    EXPECT_EQ(RunConsoleLine("   ", output), ConsoleResult::kContinue);
    EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace play
