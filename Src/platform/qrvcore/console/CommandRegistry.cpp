// Implements qrvcore/console/CommandRegistry.h.
#include "qrvcore/console/CommandRegistry.h"

#include <map>
#include <mutex>

namespace qrvcore {
namespace console {

namespace {

// Keeps the process-wide command table, a sorted map with its own mutex, which the registry's
// methods reach through Commands(). Execute copies the entry it needs, then makes a new command
// object for each call and runs it.
struct Registration {
    std::u16string description;
    CommandFactory factory;
};

struct Table {
    std::mutex mutex;
    std::map<std::u16string, Registration> commands;
};

// The table is built on first use, so static initialisers elsewhere can register commands whatever
// their order.
Table& Commands() {
    static Table table;
    return table;
}

}  // namespace

void CommandRegistry::RegisterCommand(const std::u16string& name, const std::u16string& description,
                                      const CommandFactory& factory) {
    auto& table = Commands();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.commands[name] = Registration{description, factory};
}

void CommandRegistry::Unregister(const std::u16string& name) {
    auto& table = Commands();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.commands.erase(name);
}

bool CommandRegistry::Execute(const std::u16string& name, const std::u16string& argument,
                              utility::UTF16OutputStream& out) {
    Registration registration;
    {
        auto& table = Commands();
        std::lock_guard<std::mutex> guard(table.mutex);
        const auto found = table.commands.find(name);
        if (found == table.commands.end()) return false;
        // The copy lets the lock go before the factory and the command run. A command can
        // therefore call the registry itself without deadlock, and an Unregister in the meantime
        // does not disturb this run.
        registration = found->second;
    }
    // Calling an empty boost::function would throw, so such an entry is answered with false.
    if (!registration.factory) return false;
    const std::unique_ptr<Command> command = registration.factory(name, registration.description);
    if (!command) return false;
    command->Execute(argument, out);
    return true;
}

std::vector<std::u16string> CommandRegistry::Names() {
    auto& table = Commands();
    std::lock_guard<std::mutex> guard(table.mutex);
    std::vector<std::u16string> names;
    // The map orders names by UTF-16 code unit, so "Zoom" comes before "apple".
    for (const auto& entry : table.commands) names.push_back(entry.first);
    return names;
}

std::u16string CommandRegistry::Description(const std::u16string& name) {
    auto& table = Commands();
    std::lock_guard<std::mutex> guard(table.mutex);
    const auto found = table.commands.find(name);
    return found == table.commands.end() ? std::u16string() : found->second.description;
}

}  // namespace console
}  // namespace qrvcore
