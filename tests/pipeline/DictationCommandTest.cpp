// The launch front (bin/ormil) hands a launch over early only when it
// carries nothing but the application's dictation commands: the two lists
// must be the same, or a command would start a second copy, or a link would
// be handed over before the application could handle it.
#include <gtest/gtest.h>

#include <set>

#include "launch/CommandFront.h"
#include "pipeline/DictationCommand.h"

namespace {

TEST(DictationCommand, LaunchFrontCarriesExactlyTheApplicationsCommands) {
    std::set<std::string> application;
    for (const auto action : {DictationCommand::Action::start, DictationCommand::Action::stop,
                              DictationCommand::Action::toggle})
        for (const bool translate : {false, true})
            application.insert(DictationCommand{action, translate}.option().toStdString());
    const auto& front = CommandFront::dictationCommands();
    EXPECT_EQ(std::set<std::string>(front.begin(), front.end()), application);
    for (const std::string& option : front) {
        const auto command = DictationCommand::fromArguments({QString::fromStdString(option)});
        ASSERT_TRUE(command) << option;
        EXPECT_EQ(command->option().toStdString(), option);
    }

    EXPECT_TRUE(CommandFront::onlyDictationCommands({"--stop-dictation", "--start-translation"}));
    const std::vector<std::string> others[] = {
        {}, {"ormil://auth?token=t"}, {"--stop-dictation", "ormil://x"}, {"--stop-dictation="}};
    for (const auto& arguments : others)
        EXPECT_FALSE(CommandFront::onlyDictationCommands(arguments));
}

}  // namespace
