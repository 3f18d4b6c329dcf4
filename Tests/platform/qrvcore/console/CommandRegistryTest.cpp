// The console command registry: registration, replacement and execution.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "qrvcore/console/CommandRegistry.h"
#include "qrvcore/utility/UTF.h"

using namespace qrvcore;

namespace {

// Writes its prefix, its name and the argument on one line, so the output shows both which factory
// built the command and what it was given.
class EchoCommand : public console::Command {
public:
    EchoCommand(const std::u16string& name, const std::u16string& description,
                const char16_t* prefix)
        : Command(name, description), mPrefix(prefix) {}
    void Execute(const std::u16string& argument, utility::UTF16OutputStream& out) override {
        out << mPrefix << Name() << u":" << argument << utility::endl;
    }

private:
    // Not owned: the text must outlive the command, as the string literals used here do.
    const char16_t* mPrefix;
};

// The returned factory captures the prefix pointer alone; name and description are handed in when
// it is called.
console::CommandFactory EchoFactory(const char16_t* prefix) {
    return [prefix](const std::u16string& name, const std::u16string& description) {
        return std::unique_ptr<console::Command>(new EchoCommand(name, description, prefix));
    };
}

}  // namespace

TEST(CommandRegistry, RunsRegisteredCommandsAndReplacesOnReRegistration) {
    using console::CommandRegistry;
    CommandRegistry::RegisterCommand(u"TestEcho", u"first", EchoFactory(u"1 "));
    // The same name again with another description and prefix: the output "2 TestEcho:arg" shows
    // that the factory was replaced along with the description.
    CommandRegistry::RegisterCommand(u"TestEcho", u"second", EchoFactory(u"2 "));
    EXPECT_EQ(CommandRegistry::Description(u"TestEcho"), u"second");

    utility::UTF16OutputStream out;
    EXPECT_TRUE(CommandRegistry::Execute(u"TestEcho", u"arg", out));
    EXPECT_EQ(out.str(), u"2 TestEcho:arg\n");

    const auto names = CommandRegistry::Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), u"TestEcho"), 1);

    // The registry is reached through static calls and keeps its commands between tests, so each
    // name is taken out again after use.
    CommandRegistry::Unregister(u"TestEcho");
    EXPECT_FALSE(CommandRegistry::Execute(u"TestEcho", u"", out));
    CommandRegistry::RegisterCommand(u"TestNone", u"",
                                     [](const std::u16string&, const std::u16string&) {
                                         // A factory may return no command; Execute then reports
                                         // false, just as for a name that is not registered.
                                         return std::unique_ptr<console::Command>();
                                     });
    EXPECT_FALSE(CommandRegistry::Execute(u"TestNone", u"", out));
    CommandRegistry::Unregister(u"TestNone");
}
