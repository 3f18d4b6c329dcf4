// Console: one line of console input against the command registry.
#include "Console.h"

#include <Lumenpane/platform/qrvcore/console/CommandRegistry.h>
#include <Lumenpane/platform/qrvcore/utility/UTF.h>

namespace play {
namespace {

namespace console = qrvcore::console;
using qrvcore::utility::UTF16to8;
using qrvcore::utility::UTF8to16;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is empty or all blanks ends here, so the search from the back surely finds a
    // character. "  a b " has first 2 and last 4, which gives "a b".
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string HelpText() {
    std::string text = "commands:\n";
    for (const std::u16string& name : console::CommandRegistry::Names())
        text += "  " + UTF16to8(name) + "  " +
                UTF16to8(console::CommandRegistry::Description(name)) + "\n";
    // These two are handled by RunConsoleLine itself, so they are added to the registry's list by
    // hand.
    text += "  help  this list\n  quit  stop playing\n";
    return text;
}

}  // namespace

ConsoleResult RunConsoleLine(const std::string& line, std::string& output) {
    const std::string command = Trim(line);
    output.clear();
    if (command.empty()) return ConsoleResult::kContinue;
    const auto space = command.find_first_of(" \t");
    // Trimming has removed leading blanks, so the name is not empty. Without a blank, space is
    // npos and substr takes the whole command.
    const std::string name = command.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : Trim(command.substr(space));
    // The built-in words are tested before the registry, so a registered command called "quit" or
    // "help" cannot be reached from here.
    if (name == "quit") return ConsoleResult::kQuit;
    if (name == "help") {
        output = HelpText();
        return ConsoleResult::kContinue;
    }
    qrvcore::utility::UTF16OutputStream stream;
    if (!console::CommandRegistry::Execute(UTF8to16(name), UTF8to16(argument), stream))
        output = "unknown command \"" + name + "\" (try help)\n";
    else
        output = UTF16to8(stream.str());
    return ConsoleResult::kContinue;
}

}  // namespace play
