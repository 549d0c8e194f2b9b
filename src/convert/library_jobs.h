// The parts of the default library, each built by one job:
//   kjv         Bibles/KJV.qmb and pmap.dat
//   web         Bibles/WEB.qmb
//   strongs     stgdat.qm4, Books/StrHeb.qmk, Books/StrGrk.qmk
//   naves       Books/Naves.qmk (identifier "KJBC")
//   mhcc        Commentaries/MHCC.qmc
//   scofield    Commentaries/Scofield.qmc
//   tdavid      Commentaries/TDavid.qmc
//   devotional  Commentaries/SME.qmc and devotion.dys
// Every job prints progress lines and a summary (counts, what was
// transliterated, dropped or moved) on standard output.
#pragma once

#include <string>
#include <vector>

namespace qm::convert {

const std::vector<std::string>& JobNames();

// Creates out_dir and its folders, then runs the named jobs (all when
// empty). Returns the process exit status. Throws std::runtime_error for
// an unknown job, a missing SWORD module or a file that cannot be written.
int RunJobs(const std::string& sword_dir, const std::string& out_dir, const std::vector<std::string>& jobs);

}  // namespace qm::convert
