/*
 * Builds the default library from a SWORD folder through a fixed table of named jobs, each writing
 * files under the output folder. RunJobs picks jobs from the table, creates the output folders and
 * opens one SwordLibrary. It checks that every module the chosen jobs read can be loaded, then
 * runs the jobs in order. Each job gets a fresh JobContext, and afterwards its encoder report and
 * elapsed time are printed under its name.
 */
#include "convert/library_jobs.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "convert/ansi_text.h"
#include "convert/convert_bible.h"
#include "convert/convert_resources.h"
#include "convert/convert_strongs.h"
#include "convert/devotional.h"
#include "convert/sword_library.h"
#include "core/modules/bible_module.h"

namespace fs = std::filesystem;

namespace qm::convert {
namespace {

// Per-job state. sword is shared by all jobs, while encoder and titles start empty for each job,
// so an encoder report covers one job only.
struct JobContext {
  const SwordLibrary& sword;
  fs::path out;
  AnsiEncoder encoder;
  std::unique_ptr<TitlesBible> titles;

  // Builds the TitlesBible from the KJV on first use and reuses it after that. It is called only
  // by the jobs that write commentaries (mhcc, scofield, tdavid, devotional).
  const TQMBibleModule& Titles() {
    if (!titles) titles = std::make_unique<TitlesBible>(sword.Kjv());
    return titles->bible();
  }
};

using JobFn = std::function<void(JobContext&)>;

// One row of the job table: the command-line name, the function that builds it, and the SWORD
// modules RunJobs checks before any job runs.
struct Job {
  std::string name;
  JobFn run;
  std::vector<std::string> sources;  // SWORD modules it reads
};

// Pads the job name to ten columns and flushes, so a reader of a pipe sees each progress line at
// once.
void Say(const char* job, const std::string& text) {
  std::printf("%-10s %s\n", job, text.c_str());
  std::fflush(stdout);
}

void JobKjv(JobContext& ctx) {
  Say("kjv", "reading engKJV2006eb");
  ConvertedBible kjv = ConvertKjvText(ctx.sword, &ctx.encoder);
  int paragraphs = 0;
  // The sum of the uint8_t entries is the paragraph-start count reported. The same vector is
  // written as pmap.dat.
  for (uint8_t p : kjv.paragraphs) paragraphs += p;
  char line[256];
  std::snprintf(line, sizeof line, "%d verses with text, %d Strong's numbers, %d footnotes, %d paragraph starts",
                kjv.with_text, kjv.strongs, kjv.notes, paragraphs);
  Say("kjv", line);
  WriteBibleModule(kjv, ctx.sword.Kjv(), "King James Version", "KJV", true, true, true,
                   (ctx.out / "Bibles" / "KJV.qmb").string());
  WriteParagraphMap(kjv.paragraphs, (ctx.out / "pmap.dat").string());
  Say("kjv", "wrote Bibles/KJV.qmb and pmap.dat");
}

void JobWeb(JobContext& ctx) {
  Say("web", "reading engWEB2015eb");
  ConvertedBible web = ConvertWebText(ctx.sword, &ctx.encoder);
  for (const auto& r : web.remarks) Say("web", r);
  char line[256];
  std::snprintf(line, sizeof line, "%d verses with text, %d footnotes", web.with_text, web.notes);
  Say("web", line);
  WriteBibleModule(web, ctx.sword.Kjv(), "World English Bible", "WEB", false, false, true,
                   (ctx.out / "Bibles" / "WEB.qmb").string());
  Say("web", "wrote Bibles/WEB.qmb");
}

void JobStrongs(JobContext& ctx) {
  Say("strongs", "reading StrongsHebrew and StrongsGreek");
  StrongsSummary s = ConvertStrongs(ctx.sword, &ctx.encoder, (ctx.out / "stgdat.qm4").string(),
                                    (ctx.out / "Books" / "StrHeb.qmk").string(),
                                    (ctx.out / "Books" / "StrGrk.qmk").string());
  char line[300];
  std::snprintf(line, sizeof line,
                "%d Hebrew and %d Greek numbers; %d duplicate keys and %d keys out of range skipped; "
                "%d \"Not Used\" placeholders",
                s.hebrew, s.greek, s.duplicates, s.out_of_range, s.not_used);
  Say("strongs", line);
  std::snprintf(line, sizeof line, "%d Strong's cross links, %d verse-link lists, %d references without a verse",
                s.cross_links, s.verse_lists, s.unresolved_refs);
  Say("strongs", line);
  Say("strongs", "wrote stgdat.qm4, Books/StrHeb.qmk and Books/StrGrk.qmk");
}

void ReportResources(const char* job, const ResourceStats& st) {
  char line[300];
  std::snprintf(line, sizeof line,
                "%d scripture references (%d parts naming no verse, left as text) in %d verse-link lists; "
                "%d entry links (%d to topics the book lacks, left as text), %d comment links, %d Strong's links",
                st.references, st.unresolved, st.lists, st.entry_links, st.entries_missing, st.comment_links,
                st.strongs_links);
  Say(job, line);
  if (!st.unresolved_examples.empty()) {
    std::string ex = "references naming no verse, for example:";
    for (const auto& e : st.unresolved_examples) ex += " \"" + e + "\"";
    Say(job, ex);
  }
}

// Shared body of the three commentary jobs. abbrev names the file Commentaries/<abbrev>.qmc, and
// identifier is passed separately, so Scofield writes Scofield.qmc with identifier Scof.
void CommentaryJob(JobContext& ctx, const char* job, const char* module,
                   ConvertedCommentary (*convert)(const SwordLibrary&, AnsiEncoder*), const std::string& title,
                   const std::string& abbrev, const std::string& identifier) {
  Say(job, std::string("reading ") + module);
  ConvertedCommentary c = convert(ctx.sword, &ctx.encoder);
  for (const auto& r : c.remarks) Say(job, r);
  ReportResources(job, c.stats);
  // WriteCommentary returns how many comments it shortened, and that count goes into the summary
  // line.
  int shortened = WriteCommentary(c, title, abbrev, identifier, ctx.Titles(),
                                  (ctx.out / "Commentaries" / (abbrev + ".qmc")).string());
  char line[200];
  std::snprintf(line, sizeof line, "%zu comments, %d shortened to fit; wrote Commentaries/%s.qmc", c.comments.size(),
                shortened, abbrev.c_str());
  Say(job, line);
}

void JobMhcc(JobContext& ctx) {
  CommentaryJob(ctx, "mhcc", "MHCC", ConvertMhcc, "Matthew Henry's Concise Commentary", "MHCC", "MHCC");
}
void JobScofield(JobContext& ctx) {
  CommentaryJob(ctx, "scofield", "Scofield", ConvertScofield, "Scofield Reference Notes (1917)", "Scofield", "Scof");
}
void JobTDavid(JobContext& ctx) {
  CommentaryJob(ctx, "tdavid", "TDavid", ConvertTDavid, "The Treasury of David (Spurgeon)", "TDavid", "TDavid");
}

void JobNaves(JobContext& ctx) {
  Say("naves", "reading Nave");
  ConvertedBook book = ConvertNaves(ctx.sword, &ctx.encoder);
  ReportResources("naves", book.stats);
  WriteBook(book, "Nave's Topical Bible", "Naves", "KJBC", true, (ctx.out / "Books" / "Naves.qmk").string());
  char line[200];
  std::snprintf(line, sizeof line, "%zu topics (%d duplicate keys merged); wrote Books/Naves.qmk", book.titles.size(),
                book.merged);
  Say("naves", line);
}

void JobDevotional(JobContext& ctx) {
  Say("devotional", "paragraphs from engKJV2006eb");
  // This encoder is thrown away afterwards. The KJV is converted here only for its paragraph map,
  // so that conversion stays out of ctx.encoder, whose report is printed for this job.
  AnsiEncoder scratch;
  ConvertedBible kjv = ConvertKjvText(ctx.sword, &scratch);
  std::vector<Reading> plan = ReadingPlan(ctx.sword.Kjv(), kjv.paragraphs);
  ConvertedCommentary c = DevotionalComments(plan);
  WriteCommentary(c, "Daily Bible Reading: Morning and Evening", "SME", "SME", ctx.Titles(),
                  (ctx.out / "Commentaries" / "SME.qmc").string());
  std::string index = DevotionIndex(plan);
  std::string path = (ctx.out / "devotion.dys").string();
  {
    std::ofstream f(path + ".tmp", std::ios::binary | std::ios::trunc);
    f << index;
    if (!f) throw std::runtime_error("cannot write " + path + ".tmp");
  }
  fs::rename(path + ".tmp", path);
  char line[200];
  std::snprintf(line, sizeof line, "%zu readings in %zu comments; wrote Commentaries/SME.qmc and devotion.dys",
                plan.size(), c.comments.size());
  Say("devotional", line);
}

void JobRv(JobContext& ctx) {
  Say("rv1909", "reading spaRV1909eb and the Strong's numbers of engKJV2006eb");
  ConvertedBible rv = ConvertRvText(ctx.sword, &ctx.encoder);
  for (const auto& r : rv.remarks) Say("rv1909", r);
  char line[256];
  std::snprintf(line, sizeof line, "%d verses with text", rv.with_text);
  Say("rv1909", line);
  WriteBibleModule(rv, ctx.sword.Kjv(), "Reina-Valera 1909", "RV1909", false, true, false,
                   (ctx.out / "Bibles" / "RV1909.qmb").string());
  Say("rv1909", "wrote Bibles/RV1909.qmb");
}

// The job table, in the order all jobs run when none are named. engKJV2006eb appears in three rows
// because rv1909 and devotional also read the KJV.
const std::vector<Job>& Jobs() {
  static const std::vector<Job> jobs = {
      {"kjv", JobKjv, {"engKJV2006eb"}},
      {"web", JobWeb, {"engWEB2015eb"}},
      {"rv1909", JobRv, {"spaRV1909eb", "engKJV2006eb"}},
      {"strongs", JobStrongs, {"StrongsHebrew", "StrongsGreek"}},
      {"naves", JobNaves, {"Nave"}},
      {"mhcc", JobMhcc, {"MHCC"}},
      {"scofield", JobScofield, {"Scofield"}},
      {"tdavid", JobTDavid, {"TDavid"}},
      {"devotional", JobDevotional, {"engKJV2006eb"}},
  };
  return jobs;
}

}  // namespace

const std::vector<std::string>& JobNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& j : Jobs()) n.push_back(j.name);
    return n;
  }();
  return names;
}

int RunJobs(const std::string& sword_dir, const std::string& out_dir, const std::vector<std::string>& jobs) {
  std::vector<Job> selected;
  // Every name must match a row, or the run throws before any folder is created. A name given
  // twice is queued twice.
  for (const auto& name : jobs) {
    bool found = false;
    for (const auto& j : Jobs()) {
      if (j.name == name) {
        selected.push_back(j);
        found = true;
      }
    }
    if (!found) throw std::runtime_error("unknown job " + name);
  }
  if (selected.empty()) selected = Jobs();

  fs::path out(out_dir);
  // All four folders are created for any selection, including User/, which no job here writes.
  for (const char* sub : {"Bibles", "Books", "Commentaries", "User"}) fs::create_directories(out / sub);

  SwordLibrary sword(sword_dir);
  for (const auto& fix : sword.fixes()) Say("sources", "configuration corrected: " + fix);
  // Every module the jobs need, before any work: a missing one stops all.
  std::string missing;
  for (const auto& job : selected) {
    for (const auto& m : job.sources) {
      // Has() is tried first; otherwise Module() loads the module and any exception message is
      // collected. A module whose name already occurs in the collected text is not probed again.
      if (!sword.Has(m) && missing.find(m) == std::string::npos) {
        try {
          sword.Module(m);
        } catch (const std::exception& e) {
          missing += std::string("\n  ") + e.what();
        }
      }
    }
  }
  // One exception lists every missing module, each on its own indented line.
  if (!missing.empty()) throw std::runtime_error("SWORD modules missing:" + missing);

  for (const auto& job : selected) {
    const std::string& name = job.name;
    const JobFn& fn = job.run;
    auto start = std::chrono::steady_clock::now();
    JobContext ctx{sword, out, {}, nullptr};
    fn(ctx);
    std::string report = ctx.encoder.Report();
    while (!report.empty() && report.back() == '\n') report.pop_back();
    size_t pos = 0;
    while (pos <= report.size()) {
      size_t nl = report.find('\n', pos);
      if (nl == std::string::npos) nl = report.size();
      Say(name.c_str(), report.substr(pos, nl - pos));
      pos = nl + 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[64];
    std::snprintf(line, sizeof line, "done in %.1f s", secs);
    Say(name.c_str(), line);
  }
  // Failures throw rather than return, so a normal return is always 0.
  return 0;
}

}  // namespace qm::convert
