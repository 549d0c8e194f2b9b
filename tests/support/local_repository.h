// A small SWORD repository made at test time and served over HTTP on
// 127.0.0.1, for the module-installation tests. Needs osis2mod/imp2vs
// (libsword-utils), tar and python3; Available() says why not when one is
// missing, and tests skip themselves then.
#pragma once

#include <string>
#include <sys/types.h>

#include "support/test_support.h"

namespace qm::testing {

class LocalRepository {
 public:
  // Builds the repository folder: one Bible "TST" (description "Test
  // Bible", Lang=en, Version 1.1) with Genesis 1:1-2 and John 3:16 (text
  // kTestVerse for Genesis 1:1), and "mods.d.tar.gz".
  LocalRepository();
  ~LocalRepository();  // stops the server
  LocalRepository(const LocalRepository&) = delete;
  LocalRepository& operator=(const LocalRepository&) = delete;

  static constexpr const char* kTestVerse = "In the beginning God created the heaven and the earth.";

  // Empty when the tools are there, else what is missing.
  const std::string& missing() const { return missing_; }

  // The served folder.
  const std::string& folder() const { return dir_.path(); }

  // Sets TST's Version in its description and remakes mods.d.tar.gz.
  void SetVersion(const std::string& version);
  // Replaces mods.d.tar.gz with bytes that are no gzip archive.
  void BreakCatalogue();

  // Starts the server (stopping a running one); cut_bytes > 0 makes it close
  // every module data download after that many bytes; delay_seconds > 0
  // makes each pause that long after its first kilobyte. Returns false when
  // it did not start.
  bool Start(long cut_bytes = 0, int delay_seconds = 0);
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>/repo" (the repository lies in a sub-folder, as
  // on real servers).
  std::string Url() const;

 private:
  void WriteConf(const std::string& version);
  TempDir dir_;
  std::string missing_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qm::testing
