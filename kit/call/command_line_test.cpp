#include "kit/call/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/run/kit_hooks_testing.h"
#include "platform/posix_exec.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

using Words = std::vector<std::string>;

class ProgramCommandLineTest : public ::testing::Test {
 protected:
  ProgramCommandLineTest() {
    t_.environment.Set("COMSPEC", "C:\\COMMAND.COM");
    // Node, port, minutes left and program number all differ, so a code that read the wrong field
    // would show.
    state_.NodeNumber = 3;
    state_.files.DorInfoPort = 2;
    state_.files.ExitInfo.SetUserName("John Smith");
    state_.files.ExitInfo.SetMinutesLeft(45);
    state_.files.ExitInfo.SetSpeed(0);
    state_.files.ExitInfo.SetProgramNumber(17);
  }
  std::string Expand(std::string_view text) {
    CommandFlags flags;
    return ExpandCodes(state_, text, flags);
  }

  TestPlatform t_;
  HookedDoorState state_{t_.platform};
};

TEST_F(ProgramCommandLineTest, CodesAreReplacedByTheCallsValues) {
  struct Case {
    std::string_view text;
    std::string_view expanded;
  };
  // Unknown codes such as *U stay as they are, star included, while the ones in
  // "a*H*M*#*!*0*1*A*Db" vanish and leave "ab". A "*" at the end has no letter after it and is
  // kept.
  const Case kCases[] = {
      {"*F", "John"},
      {"*L", "Smith"},
      {"*f.*l", "John.Smith"},  // code letters in either case
      {"*T", "45"},
      {"*B", "0"},
      {"*N", "3"},
      {"*P", "2"},
      {"*R", "17"},
      {"*G", "0"},
      {"*C", "C:\\COMMAND.COM"},
      {"**N", "*3"},  // only the second asterisk's code
      {"*U *X *Z", "*U *X *Z"},
      {"a*H*M*#*!*0*1*A*Db", "ab"},
      {"last*", "last*"},
      {"*", "*"},
      {"**", "**"},
      {"*N*", "3*"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

TEST_F(ProgramCommandLineTest, NamesWithoutASpaceGiveTheWholeNameTwice) {
  state_.files.ExitInfo.SetUserName("Cher");
  EXPECT_EQ(Expand("*F/*L"), "Cher/Cher");
  state_.files.ExitInfo.SetUserName("Mary Ann Lee");
  EXPECT_EQ(Expand("*F/*L"), "Mary/Ann Lee");
}

TEST_F(ProgramCommandLineTest, NegativeNumbersGiveZero) {
  state_.files.ExitInfo.SetProgramNumber(-5);
  EXPECT_EQ(Expand("*R"), "0");
}

TEST_F(ProgramCommandLineTest, AReplacementIsCutToFortyCharacters) {
  // 60 characters in all, of which 40 remain. The ">" after the code survives because the limit
  // holds for each replacement, not for the whole text.
  const std::string long_path = "/" + std::string(59, 'x');
  t_.environment.Set("COMSPEC", long_path);
  EXPECT_EQ(Expand("<*C>"), "<" + long_path.substr(0, 40) + ">");
}

TEST_F(ProgramCommandLineTest, TheCommandProcessorFallsBackToTheShell) {
  t_.environment.Unset("COMSPEC");
  t_.environment.Set("SHELL", "/bin/bash");
  EXPECT_EQ(Expand("*C"), "/bin/bash");
  t_.environment.Unset("SHELL");
  EXPECT_EQ(Expand("*C"), "/bin/sh");
  // Set but empty names no program either.
  t_.environment.Set("COMSPEC", "");
  t_.environment.Set("SHELL", "/bin/bash");
  EXPECT_EQ(Expand("*C"), "/bin/bash");
  t_.environment.Set("SHELL", "");
  EXPECT_EQ(Expand("*C"), "/bin/sh");
}

TEST_F(ProgramCommandLineTest, CodesSetTheirFlags) {
  struct Case {
    std::string_view line;
    bool keep_link, use_hook, clear_wants_chat;
  };
  // Flags count wherever the code stands: in the program's name, as in "*C*M", or among the
  // parameters.
  const Case kCases[] = {
      {"*C", false, false, false},           {"*C*M", false, true, false},
      {"door.exe *H", true, false, false},   {"door.exe x *# y", false, false, true},
      {"door.exe *h*m*#", true, true, true},
  };
  for (const Case& c : kCases) {
    const CommandLine command = BuildCommandLine(state_, c.line);
    EXPECT_EQ(command.Flags.KeepLink, c.keep_link) << c.line;
    EXPECT_EQ(command.Flags.UseRunProgramHook, c.use_hook) << c.line;
    EXPECT_EQ(command.Flags.ClearWantsChat, c.clear_wants_chat) << c.line;
  }
}

TEST_F(ProgramCommandLineTest, TheLineSplitsIntoProgramParametersAndWords) {
  struct Case {
    std::string_view line;
    std::string_view program;
    std::string_view parameters;
    Words arguments;
  };
  const std::vector<Case> kCases = {
      {"*C", "C:\\COMMAND.COM", "", {}},
      {"*C /C DIR", "C:\\COMMAND.COM", "/C DIR", {"/C", "DIR"}},
      {"   door.exe  two  spaces ", "door.exe", " two  spaces ", {"two", "spaces"}},
      {"door.exe \"a b\" c\"d e\"f", "door.exe", "\"a b\" c\"d e\"f", {"a b", "cd ef"}},
      {"door.exe \"\" x", "door.exe", "\"\" x", {"", "x"}},
      {"prog *H *N", "prog", " 3", {"3"}},
      {"prog *M*H x *#", "prog", " x ", {"x"}},
      {"door.exe \"open to end", "door.exe", "\"open to end", {"open to end"}},
      {"door.exe *F *L \"*F *L\" -u=*F",
       "door.exe",
       "John Smith \"John Smith\" -u=John",
       {"John", "Smith", "John Smith", "-u=John"}},
      {"", "", "", {}},
  };
  for (const Case& c : kCases) {
    const CommandLine command = BuildCommandLine(state_, c.line);
    EXPECT_EQ(command.Program, c.program) << c.line;
    EXPECT_EQ(command.Parameters, c.parameters) << c.line;
    EXPECT_EQ(command.Arguments, c.arguments) << c.line;
  }
}

TEST_F(ProgramCommandLineTest, AValueWithSpacesOrQuotesStaysOneArgument) {
  // The name splits at its first space into Jo"hn and Sm"ith x. Had the values been put in before
  // the split, their quotes would have grouped text and their spaces would have made more than
  // three arguments.
  state_.files.ExitInfo.SetUserName("Jo\"hn Sm\"ith x");
  t_.environment.Set("COMSPEC", "a \"b\" c");
  const CommandLine command = BuildCommandLine(state_, "door.exe *F *L *C");
  EXPECT_EQ(command.Arguments, (Words{"Jo\"hn", "Sm\"ith x", "a \"b\" c"}));
}

TEST_F(ProgramCommandLineTest, BareNamesStayForThePathAndDosPathsAreMapped) {
  TempDir dir;
  dir.MakeDir("bbs");
  t_.environment.Set("TIVA_DRIVE_C", dir.path());
  struct Case {
    std::string_view program;
    std::string expected;
  };
  // The mapped path finds the directory bbs although the DOS path says BBS. DOOR.SH does not
  // exist, so its name stays as written.
  const Case kCases[] = {
      {"sh", "sh"},
      {"/bin/sh", "/bin/sh"},
      {"C:\\BBS\\DOOR.SH", dir.Path("bbs") + "/DOOR.SH"},
  };
  for (const Case& c : kCases) {
    const IoValue<std::string> host = HostProgram(t_.files, c.program);
    ASSERT_TRUE(host.ok()) << c.program;
    EXPECT_EQ(host.value, c.expected) << c.program;
  }
  EXPECT_FALSE(HostProgram(t_.files, "Q:\\DOOR.EXE").ok());  // an unmapped drive
}

// Values from the caller and the host, holding what a shell would act on,
// run through a real template: each arrives as exactly the text it was, in
// one argument of its own.
TEST_F(ProgramCommandLineTest, SubstitutedValuesReachTheProgramUntouched) {
  TempDir dir;
  dir.Write("print-args", "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > argv.out\n");
  const std::string script = dir.Path("print-args");
  ASSERT_TRUE(PosixExec()
                  .Run([&] {
                    ExecRequest chmod;
                    chmod.program = "chmod";
                    chmod.arguments = {"+x", script};
                    return chmod;
                  }())
                  .Started());
  const std::vector<std::string> kValues = {
      ";touch pwned", "a|touch pwned", "$(touch pwned)", "`touch pwned`", "'single'", "\"double\"",
      "\"",           "two words",     "line1\nline2",   "\xff\xfe\xff",  "*F",       "  lead",
      "\\back\\",     "&&touch pwned", "$HOME",          ">pwned",        "#hash",    "",
  };
  for (const std::string& value : kValues) {
    t_.environment.Set("COMSPEC", value);
    state_.files.ExitInfo.SetUserName("Ann " + value);
    const CommandLine command = BuildCommandLine(state_, script + " *C x*Cy *L \"*C\" \"quoted *C text\" *F");
    ExecRequest request;
    request.program = HostProgram(t_.files, command.Program).value;
    request.arguments = command.Arguments;
    request.working_directory = dir.path();
    const ExecResult result = PosixExec().Run(request);
    ASSERT_EQ(result.ending, ExecEnding::kExited) << result.error_text;

    // An empty COMSPEC gives way to the shell, and an empty last name
    // standing alone is no word at all.
    const std::string shell = value.empty() ? "/bin/sh" : value;
    const std::string last_name = value.empty() ? std::string() : value + '\0';
    const std::string expected = shell + '\0' + "x" + shell + "y" + '\0' + last_name + shell + '\0' + "quoted " +
                                 shell + " text" + '\0' + "Ann" + '\0';
    EXPECT_EQ(dir.Read("argv.out"), expected) << value;
    EXPECT_FALSE(dir.Exists("pwned")) << value;
  }
}

}  // namespace
}  // namespace tiva
