// Console commands: named factories of command objects.
#pragma once

#include <boost/function.hpp>
#include <memory>
#include <string>
#include <vector>

#include "qrvcore/utility/UTF16Stream.h"

namespace qrvcore {
namespace console {

class Command {
public:
    Command(const std::u16string& name, const std::u16string& description)
        : mName(name), mDescription(description) {}
    virtual ~Command() = default;
    // Runs the command once; its output goes to out.
    virtual void Execute(const std::u16string& argument, utility::UTF16OutputStream& out) = 0;

    const std::u16string& Name() const { return mName; }
    const std::u16string& Description() const { return mDescription; }

private:
    std::u16string mName;
    std::u16string mDescription;
};

using CommandFactory =
    boost::function<std::unique_ptr<Command>(const std::u16string&, const std::u16string&)>;

// The process-wide table of commands. Safe to use from any thread.
class CommandRegistry {
public:
    // Registering a name again replaces the earlier entry.
    static void RegisterCommand(const std::u16string& name, const std::u16string& description,
                                const CommandFactory& factory);
    static void Unregister(const std::u16string& name);
    // Makes the named command with its factory and runs it. False when no
    // such command exists or the factory made none.
    static bool Execute(const std::u16string& name, const std::u16string& argument,
                        utility::UTF16OutputStream& out);
    // Registered names, sorted.
    static std::vector<std::u16string> Names();
    // The description of a command, empty when unknown.
    static std::u16string Description(const std::u16string& name);
};

}  // namespace console
}  // namespace qrvcore
