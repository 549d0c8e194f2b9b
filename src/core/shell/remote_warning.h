// The warning shown before the program first downloads from the internet
// (installing modules from remote repositories), by the desktop dialog and
// by quillmere-convert alike. The answer is remembered with the source list.
#pragma once

namespace qm {

inline constexpr const char* kRemoteSourcesWarning =
    "Quillmere is about to connect to the internet to download modules.\n"
    "\n"
    "Anyone watching the network can see that this computer fetches Bible\n"
    "modules from well-known repositories. If you live where reading the Bible\n"
    "is watched or forbidden, this may put you at risk: do not go on.\n"
    "\n"
    "Repositories other than the main one are run by others; their modules may\n"
    "be of doubtful quality or content, or may not be free to share.\n"
    "\n"
    "Allow Quillmere to download from the internet?";

}  // namespace qm
