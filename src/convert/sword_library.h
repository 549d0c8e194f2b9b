// Access to the SWORD modules installed on the system, through libsword
// (the only part of the project that uses it).
//
// The system's module configuration folder ("mods.d") is copied into a
// private folder, with the known faults of the Debian configuration files
// corrected, and libsword is pointed at that copy (a folder with a "mods.d"
// replaces the system configuration completely). The module data itself is
// used in place through a link named "modules". Corrections:
//   - a commentary whose ModDrv says zCom4 while its data files are plain
//     zCom (".bzv" index files), or the other way round, gets the driver
//     that matches its files (MHCC);
//   - a module the converter reads as UTF-8 TEI or OSIS whose conf lacks
//     Encoding or SourceType gets them (StrongsHebrew).
// Every correction is listed in Fixes() for the conversion report.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/versification.h"
#include "core/refs/verse_sets.h"

namespace sword {
class SWMgr;
class SWModule;
}  // namespace sword

namespace qm::convert {

// What the converter expects of one source module.
struct SourceModule {
  std::string name;         // the module name in libsword ("engKJV2006eb")
  std::string package;      // the Debian package that installs it
  std::string source_type;  // expected SourceType ("OSIS", "TEI")
};

// The modules the default library is made from.
const std::vector<SourceModule>& DefaultSources();

class SwordLibrary {
 public:
  // system_dir: the SWORD data folder holding "mods.d" and "modules"; empty
  // means $SWORD_PATH, else the DataPath of /etc/sword.conf, else
  // /usr/share/sword. Throws std::runtime_error when it has no "mods.d".
  explicit SwordLibrary(const std::string& system_dir = "");
  ~SwordLibrary();  // removes the private folder
  SwordLibrary(const SwordLibrary&) = delete;
  SwordLibrary& operator=(const SwordLibrary&) = delete;

  const std::string& system_dir() const { return system_dir_; }
  const std::vector<std::string>& fixes() const { return fixes_; }

  // True when the module is installed.
  bool Has(const std::string& name) const;

  // The module; throws std::runtime_error naming the module and the Debian
  // package that installs it when it is missing.
  sword::SWModule& Module(const std::string& name) const;

  // The standard versification as libsword defines "KJV". Throws when it
  // differs from the 66 books and 31102 verses the program assumes.
  const Versification& Kjv() const { return *kjv_; }

  // Calls fn for every entry of a Bible or commentary, in the module's own
  // versification and order, book and chapter introductions (chapter or
  // verse 0) included: OSIS book id, chapter, verse, raw entry text.
  // Entries with empty text are skipped, and so are verses linked to the
  // entry of the verse before them (one comment on a range of verses).
  void ForEachVerse(
      const std::string& module,
      const std::function<void(const std::string& osis_book, int chapter, int verse, const std::string& raw)>& fn)
      const;

  // Calls fn for every entry of a lexicon or dictionary: key, raw text.
  void ForEachEntry(const std::string& module,
                    const std::function<void(const std::string& key, const std::string& raw)>& fn) const;

  // A value of the module's configuration as libsword reads it (after the
  // corrections above), "" when it has none.
  std::string ConfigEntry(const std::string& module, const std::string& key) const;

  // Calls fn for every node of a general book (a tree of entries) in
  // document order, depth first, the root left out: the titles of the node
  // and its ancestors from the top, whether it has no children, raw text.
  void ForEachNode(const std::string& module,
                   const std::function<void(const std::vector<std::string>& path, bool leaf,
                                            const std::string& raw)>& fn) const;

  // A scripture reference as printed ("John 1:1", "Gen 1:1-3; Ps 23") in
  // OSIS form ("John.1.1"), read with libsword's book names; "" when it
  // names no verse.
  std::string OsisRefOf(const std::string& passage) const;

  // Raw entry text of a GBF module turned into OSIS by libsword's own markup
  // filter; other text is returned as it is.
  std::string ToOsis(const std::string& module, const std::string& source_type, const std::string& raw) const;

  // Moves a verse of the named versification ("Synodal", "German") to its
  // place in the standard versification through libsword's mapping
  // tables; unchanged when the versification is empty, "KJV" or unknown.
  // The result need not exist in the standard versification.
  void ToStandard(const std::string& versification, std::string* osis_book, int* chapter, int* verse) const;

  // libsword's plain-text rendering of one verse of a Bible module.
  std::string PlainVerse(const std::string& module, const std::string& osis_book, int chapter,
                         int verse) const;

  // Resolves a scripture reference written the way printed books do ("ge
  // 1:5 ge 1:14", "lu 15:4", "1co 12:12-14", "Isa 59:20"), book names
  // through libsword's abbreviation tables, numbers checked against the
  // standard versification (a verse that does not exist is not moved to a
  // neighbouring book, as libsword would); "jud" is Judges, as in print.
  // Returns the parts that named no verse.
  int ParseBookRefs(std::string_view refs, TVerseRangeList* out) const;

 private:
  std::string OsisBook(const std::string& name) const;

  std::string system_dir_;
  std::string private_dir_;
  std::vector<std::string> fixes_;
  std::unique_ptr<sword::SWMgr> mgr_;
  std::unique_ptr<Versification> kjv_;
  mutable std::map<std::string, std::string> book_cache_;
};

}  // namespace qm::convert
