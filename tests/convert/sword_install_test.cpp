// Module installation from a SWORD repository made at test time and served
// on 127.0.0.1: refresh, list, install, convert, read, update, remove, and
// the failures that must leave nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "convert/install_convert.h"
#include "convert/sword_install.h"
#include "core/modules/bible_module.h"
#include "support/local_repository.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace qm::convert {
namespace {

// Each test starts a local repository server and an installer working in data_, already confirmed
// and with the server added as the source "Local".
class SwordInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // missing() is non-empty when the local repository cannot be set up; the test is then skipped
    // rather than failed.
    if (!repo_.missing().empty()) GTEST_SKIP() << repo_.missing();
    ASSERT_TRUE(repo_.Start());
    // ConvertDownloadedModule is the converter used by most tests;
    // FailedConversionLeavesNoSwordFiles swaps in one that throws.
    installer_ = MakeInstaller(ConvertDownloadedModule);
    // Confirmation is given before any online step; NothingGoesOnlineBeforeTheUserConfirms shows
    // that without it a refresh throws.
    installer_->SetConfirmed(true);
    installer_->AddSource("Local", repo_.Url());
  }

  std::unique_ptr<SwordInstaller> MakeInstaller(ModuleConverter converter) {
    // Each installer keeps its state in data_, so one made later sees the sources and answers that
    // earlier ones stored.
    return std::make_unique<SwordInstaller>(data_.path(), std::move(converter));
  }

  std::string Data(const std::string& relative) const { return data_.path() + "/" + relative; }

  // Every file below the data folder, relative to it, except the source
  // list and catalogues.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(data_.path())) {
      std::string rel = fs::relative(e.path(), data_.path()).string();
      // rfind(prefix, 0) tests for a prefix, so only files under SWORD/InstallMgr/ are left out.
      if (e.is_regular_file() && rel.rfind("SWORD/InstallMgr/", 0) != 0) out.push_back(rel);
    }
    return out;
  }

  // What an install that failed may leave: nothing but empty records.
  void ExpectNothingInstalled() {
    for (const std::string& f : DataFiles()) {
      // These two record files may exist after a failure or removal, but they must be empty.
      if (f == "SWORD/installed.txt" || f == "added-modules.lst") {
        EXPECT_EQ(testing::ReadFileBytes(Data(f)), "");
      } else {
        ADD_FAILURE() << "left behind: " << f;
      }
    }
    // The installer's own record of installed modules must be empty too.
    EXPECT_TRUE(installer_->Installed().empty());
  }

  testing::LocalRepository repo_;
  testing::TempDir data_;
  std::unique_ptr<SwordInstaller> installer_;
};

TEST_F(SwordInstallTest, RefreshListInstallReadAndRemove) {
  std::vector<InstallProgress> seen;
  installer_->Refresh("Local", [&](const InstallProgress& p) { seen.push_back(p); });
  ASSERT_FALSE(seen.empty());
  // The repository catalogue holds one module, so refresh ends with modules_done at 1.
  EXPECT_EQ(seen.back().modules_done, 1);

  std::vector<AvailableModule> modules = installer_->Available("Local");
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].name, "TST");
  EXPECT_EQ(modules[0].kind, "Bible");
  EXPECT_EQ(modules[0].language, "en");
  EXPECT_EQ(modules[0].version, "1.1");
  EXPECT_EQ(modules[0].description, "Test Bible");
  // An empty installed_version means the module is not installed yet.
  EXPECT_EQ(modules[0].installed_version, "");

  seen.clear();
  installer_->Install("Local", {"TST"}, [&](const InstallProgress& p) { seen.push_back(p); });
  unsigned long most_bytes = 0;
  for (const auto& p : seen) most_bytes = std::max(most_bytes, p.bytes_done);
  // The largest byte count seen must exceed 100000, so bytes_done rises while files arrive, not
  // only at the end.
  EXPECT_GT(most_bytes, 100000u);  // the verse index file, reported as it arrives
  EXPECT_EQ(seen.back().modules_done, 1);
  EXPECT_EQ(seen.back().modules_total, 1);

  TQMBibleModule bible(Data("Bibles/TST.qmb"));
  EXPECT_EQ(bible.GetVerseText(1, false, false), testing::LocalRepository::kTestVerse);
  // GetVerseIndex maps book 43, chapter 3, verse 16 to the index the text is stored at.
  EXPECT_EQ(bible.GetVerseText(bible.GetVerseIndex(43, 3, 16), false, false), "For God so loved the world.");
  EXPECT_EQ(installer_->Available("Local")[0].installed_version, "1.1");
  EXPECT_EQ(installer_->Installed(), (std::vector<std::pair<std::string, std::string>>{{"TST", "1.1"}}));
  EXPECT_TRUE(installer_->Updates().empty());
  for (const auto& e : fs::directory_iterator(data_.path())) {
    // No entry whose name begins with SWORD.download may remain in data_ after a finished install.
    EXPECT_EQ(e.path().filename().string().rfind("SWORD.download", 0), std::string::npos) << e.path();
  }

  installer_->Remove("TST");
  ExpectNothingInstalled();
  // A second removal throws, because the module is no longer recorded as installed.
  EXPECT_THROW(installer_->Remove("TST"), InstallError);
}

TEST_F(SwordInstallTest, NewerVersionAtTheSourceIsOfferedAndInstalled) {
  installer_->Refresh("Local", nullptr);
  installer_->Install("Local", {"TST"}, nullptr);
  // The server now offers 1.2 while 1.1 is installed, and the refresh below picks up the new
  // catalogue.
  repo_.SetVersion("1.2");
  installer_->Refresh("Local", nullptr);

  AvailableModule m = installer_->Available("Local")[0];
  EXPECT_TRUE(m.update);
  EXPECT_EQ(m.installed_version, "1.1");
  // Updates returns source and module name pairs.
  ASSERT_EQ(installer_->Updates(), (std::vector<std::pair<std::string, std::string>>{{"Local", "TST"}}));

  installer_->Install("Local", {"TST"}, nullptr);
  // Installing again replaces the recorded version, and no update is offered afterwards.
  EXPECT_EQ(installer_->Installed()[0].second, "1.2");
  EXPECT_TRUE(installer_->Updates().empty());
  TQMBibleModule bible(Data("Bibles/TST.qmb"));
  EXPECT_EQ(bible.GetVerseText(1, false, false), testing::LocalRepository::kTestVerse);
}

TEST_F(SwordInstallTest, NothingGoesOnlineBeforeTheUserConfirms) {
  installer_->SetConfirmed(false);
  // A fresh installer on the same data folder reads the stored answer, here false.
  auto fresh = MakeInstaller(ConvertDownloadedModule);  // the answer is stored
  EXPECT_FALSE(fresh->Confirmed());
  EXPECT_THROW(fresh->Refresh("Local", nullptr), InstallError);
  EXPECT_THROW(fresh->RefreshSourceList(), InstallError);
  // back() is the "Local" source added in SetUp; the refused refresh leaves it marked as not
  // refreshed.
  EXPECT_FALSE(fresh->Sources().back().refreshed);

  fresh->SetConfirmed(true);
  EXPECT_TRUE(MakeInstaller(ConvertDownloadedModule)->Confirmed());
}

TEST_F(SwordInstallTest, SourcesAreSeededAndKeptAcrossRuns) {
  std::vector<RemoteSource> sources = MakeInstaller(ConvertDownloadedModule)->Sources();
  // A new installer lists one seeded source ahead of the ones added, with Local following it.
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].caption, "CrossWire");
  EXPECT_EQ(sources[0].Url(), "ftp://ftp.crosswire.org/pub/sword/raw");
  EXPECT_EQ(sources[1].caption, "Local");
  EXPECT_EQ(sources[1].Url(), repo_.Url());

  installer_->RemoveSource("Local");
  // The removal is saved, so a new installer sees only the seeded source, and removing Local again
  // throws.
  EXPECT_EQ(MakeInstaller(ConvertDownloadedModule)->Sources().size(), 1u);
  EXPECT_THROW(installer_->RemoveSource("Local"), InstallError);

  // All three are rejected: a URL with no scheme, an unsupported scheme, and an http URL with an
  // empty host.
  for (const char* bad : {"127.0.0.1/repo", "gopher://host/x", "http:///repo"}) {
    EXPECT_THROW(installer_->AddSource("Bad", bad), InstallError) << bad;
  }
}

TEST_F(SwordInstallTest, UnreachableSourceKeepsTheEarlierCatalogueAndInstallsNothing) {
  installer_->Refresh("Local", nullptr);
  repo_.Stop();
  try {
    installer_->Refresh("Local", nullptr);
    FAIL() << "refresh of a stopped server succeeded";
  } catch (const InstallError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot be reached"));
    EXPECT_THAT(e.what(), HasSubstr(repo_.Url()));
  }
  // The catalogue from the earlier refresh is kept, so the module is still listed.
  ASSERT_EQ(installer_->Available("Local").size(), 1u);

  // Install needs the server too; it must throw and leave no files.
  EXPECT_THROW(installer_->Install("Local", {"TST"}, nullptr), InstallError);
  ExpectNothingInstalled();
}

TEST_F(SwordInstallTest, UnreadableCatalogueIsReported) {
  // The catalogue is broken before the first refresh, so there is no earlier catalogue to fall
  // back on and nothing is listed.
  repo_.BreakCatalogue();
  try {
    installer_->Refresh("Local", nullptr);
    FAIL() << "a broken catalogue was accepted";
  } catch (const InstallError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot be read"));
  }
  EXPECT_TRUE(installer_->Available("Local").empty());
  EXPECT_THROW(installer_->Install("Local", {"TST"}, nullptr), InstallError);
}

TEST_F(SwordInstallTest, CutOffDownloadLeavesNothingBehind) {
  installer_->Refresh("Local", nullptr);
  // The server is restarted on a new address; the test expects it to cut off the download, which
  // is why Local is re-added and refreshed.
  ASSERT_TRUE(repo_.Start(1000));
  installer_->AddSource("Local", repo_.Url());  // the new port
  installer_->Refresh("Local", nullptr);
  try {
    installer_->Install("Local", {"TST"}, nullptr);
    FAIL() << "a cut-off download was installed";
  } catch (const InstallError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cut off"));
  }
  ExpectNothingInstalled();
}

TEST_F(SwordInstallTest, CancelDuringDownloadLeavesNothingBehind) {
  installer_->Refresh("Local", nullptr);
  try {
    installer_->Install("Local", {"TST"}, [&](const InstallProgress& p) {
      // Cancel is called from inside the progress callback once data has begun to arrive. Install
      // must then throw with exactly "Cancelled.".
      if (p.bytes_done > 0) installer_->Cancel();
    });
    FAIL() << "the install went on after Cancel";
  } catch (const InstallError& e) {
    EXPECT_STREQ(e.what(), "Cancelled.");
  }
  ExpectNothingInstalled();
}

TEST_F(SwordInstallTest, FailedConversionLeavesNoSwordFiles) {
  // The converter always throws. Its message must reach the InstallError unchanged, and the
  // downloaded files must be removed.
  installer_ = MakeInstaller([](const std::string&, const std::string& name, const std::string&, bool,
                                const std::function<bool()>&) -> std::vector<std::string> {
    throw std::runtime_error("The module " + name + " cannot be converted: test");
  });
  installer_->Refresh("Local", nullptr);
  try {
    installer_->Install("Local", {"TST"}, nullptr);
    FAIL() << "installed without a conversion";
  } catch (const InstallError& e) {
    EXPECT_STREQ(e.what(), "The module TST cannot be converted: test");
  }
  ExpectNothingInstalled();
}

TEST_F(SwordInstallTest, UnknownSourceOrModuleIsRefusedByName) {
  installer_->Refresh("Local", nullptr);
  struct Case {
    std::string source, module, message;
  };
  // Three refusals: an unknown source, a module missing from the refreshed catalogue, and a source
  // whose catalogue was never fetched.
  for (const Case& c : std::vector<Case>{{"Nowhere", "TST", "no source named \"Nowhere\""},
                                         {"Local", "NOPE", "has no module \"NOPE\""},
                                         {"CrossWire", "KJV", "has not been fetched"}}) {
    try {
      installer_->Install(c.source, {c.module}, nullptr);
      ADD_FAILURE() << c.source << " " << c.module;
    } catch (const InstallError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
  ExpectNothingInstalled();
}

// The command line, as a user types it: refused without an answer to the
// warning when there is no terminal to ask on, then refresh, list, install.
TEST_F(SwordInstallTest, CommandLineAsksFirstThenInstalls) {
  // Looks for the program in the test binary's own folder, found through /proc/self/exe.
  std::string program = fs::read_symlink("/proc/self/exe").parent_path() / "quillmere-convert";
  if (!fs::exists(program)) GTEST_SKIP() << "quillmere-convert is not built";
  testing::TempDir home;
  auto run = [&](const std::string& args) {
    std::string out_file = home.File("out.txt");
    // Input comes from /dev/null, so the program has no terminal to ask on; the combined output
    // goes to a file that is read back.
    std::string command = program + " " + args + " --home " + home.path() + " </dev/null >" + out_file + " 2>&1";
    int rc = std::system(command.c_str());
    // WEXITSTATUS extracts the exit code from the status that system() returns.
    return std::make_pair(WEXITSTATUS(rc), testing::ReadFileBytes(out_file));
  };
  ASSERT_EQ(run("add-source Local " + repo_.Url()).first, 0);
  auto refused = run("refresh Local");
  // With no terminal and no --yes, refresh is refused with status 1, and its message names the
  // --yes option.
  EXPECT_EQ(refused.first, 1);
  EXPECT_THAT(refused.second, HasSubstr("--yes"));
  // The refused refresh fetched no catalogue, so TST is not listed.
  EXPECT_THAT(run("available Local").second, Not(HasSubstr("TST")));

  EXPECT_EQ(run("refresh Local --yes").first, 0);
  // --kind and --filter narrow the listing; the regex allows any column widths.
  EXPECT_THAT(run("available --kind bible --filter test").second,
              ::testing::ContainsRegex("Local +TST +Bible +en +1.1 "));
  EXPECT_THAT(run("available --kind commentary").second, Not(HasSubstr("TST")));
  auto installed = run("install Local TST");  // the yes was remembered
  EXPECT_EQ(installed.first, 0) << installed.second;
  // The install output names the module and its converted file, relative to home.
  EXPECT_THAT(installed.second, HasSubstr("TST: Bibles/TST.qmb"));
  TQMBibleModule bible(home.File("Bibles/TST.qmb"));
  EXPECT_EQ(bible.GetVerseText(1, false, false), testing::LocalRepository::kTestVerse);
  auto missing = run("install Local NOPE");
  EXPECT_EQ(missing.first, 1);
  EXPECT_THAT(missing.second, HasSubstr("has no module \"NOPE\""));
}

}  // namespace
}  // namespace qm::convert
