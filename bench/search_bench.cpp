// One name searched through the real engine and windows (offscreen) over
// a generated tree, against find over the same tree; the duplicate filter
// and the missing-name report on a large result list, against one walk;
// and the longest time the event loop waits during a walk.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "bench/bench_tree.h"
#include "engine/DuplicateCheck.h"
#include "engine/Extension.h"
#include "framework/background_task.h"
#include "engine/MissingFiles.h"
#include "engine/Search.h"
#include "engine/StringExtract.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/editfield.h"
#include "framework/folder_item.h"
#include "framework/listbox.h"
#include "framework/runtime.h"
#include "framework/timer.h"
#include "ui/ResultsWindow.h"
#include "ui/SearchProgressWindow.h"
#include "ui/SearchWindow.h"
#include "ui/StatisticsWindow.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A press of Search, then Cancel on the results: back to the search window.
void OneSearch() {
  SearchWindow()->Control<rb::PushButton>("SearchBtn")->Push();
  ResultsWindow()->Control<rb::PushButton>("cancelbtn")->Push();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = bench::Arguments(
      argc, argv,
      "usage: search_bench [FOLDER]\n"
      "Searches a tree of 10,000 folders and 100,000 files for one name, against find,\n"
      "and times the duplicate filter and the missing-name report.\n"
      "The tree is made in FOLDER (default /tmp/skerrow-bench-tree), which must be missing,\n"
      "empty, or hold a tree a benchmark made.\n");
  const std::string root = bench::AbsoluteFolder(args.empty() ? "/tmp/skerrow-bench-tree" : args[0]);
  if (root.empty() || !bench::EnsureTree(root, 10000, 10)) return 1;
  bench::StartProgramOffscreen();

  // One name over the whole tree.
  SearchWindow()->SearchFolder = rb::GetFolderItem(rb::String(root));
  SearchWindow()->SaveFolder = rb::GetFolderItem(rb::String("/tmp"));
  SearchWindow()->Control<rb::CheckBox>("PrefixCheckBox")->SetValue(true);
  SearchWindow()->Control<rb::EditField>("SearchField")->SetText("054321");
  bench::TimeFind(root);  // warm the caches
  // Searches and finds alternate, so that a change of load on the machine
  // touches both; the best of five of each counts.
  // Every search finds the one file of that name, in the tree built.
  int rows = 0;
  std::string found;
  double search = 1e300, find = 1e300;
  for (int round = 0; round < 5; ++round) {
    search = std::min(search, bench::BestOf(1, [] { OneSearch(); }));
    rb::Ref<rb::Listbox> list = ResultsWindow()->Control<rb::Listbox>("SearchList");
    rows = list->ListCount();
    found = rows == 1 ? list->Cell(0, 2).PathBytes() : "";
    if (rows != 1) {
      std::fprintf(stderr, "the search of %s found %d row(s), but the tree built there has one such file\n",
                   root.c_str(), rows);
      return 1;
    }
    if (found.rfind(root + "/", 0) != 0) {
      std::fprintf(stderr, "the search of %s found %s, outside the tree built there\n", root.c_str(), found.c_str());
      return 1;
    }
    find = std::min(find, bench::BestOf(1, [&] { bench::TimeFind(root); }));
  }
  // The walk alone, without the windows and without running the event loop;
  // each walk adds the one row.
  Extension::Filename = "IMG_054321.jpg";
  Search::FoundFiles = 0;
  rb::SetEventProcessorForTesting([] {});
  double bare = bench::BestOf(3, [&] { Search::Run(rb::GetFolderItem(rb::String(root))); });
  rb::SetEventProcessorForTesting(nullptr);
  if (Search::FoundFiles != 3) {
    std::fprintf(stderr, "3 walks of %s alone found %d file(s), but the tree built there has one such file\n",
                 root.c_str(), Search::FoundFiles);
    return 1;
  }
  std::printf("search of one name: %.3f s   find -printf: %.3f s   ratio: %.2f (target <= 1.5), %d row(s)\n",
              search, find, search / find, rows);
  std::printf("  the walk alone (Search::Run, no event loop): %.3f s   ratio: %.2f\n", bare, bare / find);

  // The event loop during a walk: a 1 ms timer notes when it gets to run.
  auto timer = rb::Ref<rb::Timer>::New();
  std::vector<std::chrono::steady_clock::time_point> ticks;
  timer->_SetEventHandler("Action", rb::MakeEventHandler([&] { ticks.push_back(std::chrono::steady_clock::now()); }));
  timer->SetPeriod(1);
  timer->SetMode(rb::Timer::ModeMultiple);
  rb::RunEventLoopFor(20);
  ticks.clear();
  auto walkStart = std::chrono::steady_clock::now();
  OneSearch();
  auto walkEnd = std::chrono::steady_clock::now();
  timer->SetEnabled(false);
  double longest = 0;
  auto previous = walkStart;
  for (auto t : ticks) {
    if (t > walkEnd) break;
    longest = std::max(longest, std::chrono::duration<double>(t - previous).count());
    previous = t;
  }
  longest = std::max(longest, std::chrono::duration<double>(walkEnd - previous).count());
  std::printf("event loop during a walk: %zu runs of a 1 ms timer, longest gap %.1f ms (target <= 50)\n",
              ticks.size(), longest * 1000);

  // 5,000 rows of 1,500 names in varied case, a query of 2,000 names.
  std::mt19937 rng(7);
  std::set<unsigned> distinct;
  rb::Ref<rb::Listbox> list = ResultsWindow()->Control<rb::Listbox>("SearchList");
  list->DeleteAllRows();
  for (int r = 0; r < 5000; ++r) {
    char name[32];
    unsigned n = static_cast<unsigned>(rng() % 1500);
    distinct.insert(n);
    std::snprintf(name, sizeof name, rng() % 2 ? "IMG_%06u.jpg" : "img_%06u.JPG", n);
    list->AddRow("");
    list->SetColumnType(0, rb::Listbox::TypeCheckbox);
    list->SetCellCheck(list->LastIndex(), 0, true);
    list->SetCell(list->LastIndex(), 1, rb::String(name));
    list->SetCell(list->LastIndex(), 2, rb::String("/somewhere/") + rb::String(name));
  }
  Search::FoundFiles = 5000;
  StringExtract::SearchedFor = 2000;
  std::string query;
  for (int i = 0; i < 2000; ++i) {
    char field[16];
    std::snprintf(field, sizeof field, "%s%06d", i ? "," : "", i);
    query += field;
  }
  SearchWindow()->Control<rb::EditField>("SearchField")->SetText(rb::String(query));
  auto t0 = std::chrono::steady_clock::now();
  DuplicateCheck::Run();
  MissingFiles::Run();
  double passes = Seconds(t0);
  std::printf("duplicates + missing names, 5000 rows and 2000 names: %.3f s   one walk: %.3f s   ratio: %.2f "
              "(target < 1), %d rows kept, %d duplicates, %d missing\n",
              passes, search, passes / search, list->ListCount(), DuplicateCheck::CopyCounter,
              MissingFiles::RealMisses);

  bool ok = list->ListCount() == static_cast<int>(distinct.size());
  return ok ? 0 : 1;
}
