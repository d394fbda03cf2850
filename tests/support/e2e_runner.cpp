/*
 * Sets an end-to-end case up in a scratch directory, runs its tool there through run_tool, and
 * compares the output, exit status and leftovers with what the case expects. run_case records
 * spectra.tmp and the directory's names just before and after the run, and the expect functions
 * judge those records. expect_steps runs several cases in one shared directory.
 */
#include "e2e_runner.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "spectrum_file.h"

namespace zelpra::test {

namespace fs = std::filesystem;

namespace {

// What stands at a path, to compare before and after a run (as E2eRun's
// spectrum_before and spectrum_after show it).
std::string file_state(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link at the path shows as "(not a regular file)",
  // not as the file it names.
  if (::lstat(path.c_str(), &st) != 0) return "(none)";
  if (S_ISDIR(st.st_mode)) return "(directory)";
  if (!S_ISREG(st.st_mode)) return "(not a regular file)";
  std::ifstream f(path, std::ios::binary);
  if (!f) return "(unreadable)";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void put_file(const ScratchDir& dir, std::string relative, const std::string& text) {
  // A trailing slash asks for an empty directory: "out/" removes whatever stands at "out" and
  // creates the directory there; otherwise a file takes the place of whatever was there, a
  // directory included.
  const bool directory = !relative.empty() && relative.back() == '/';
  if (directory) relative.pop_back();
  fs::remove_all(dir / relative);
  if (directory) {
    fs::create_directories(dir / relative);
  } else {
    dir.write(relative, text);
  }
}

}  // namespace

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::set<std::string> new_names(const std::set<std::string>& before,
                                const std::set<std::string>& after) {
  std::set<std::string> names;
  for (const std::string& name : after) {
    if (before.count(name) == 0) names.insert(name);
  }
  return names;
}

E2eRun run_case(const E2eCase& c, const ScratchDir& dir) {
  if (c.setup != nullptr) c.setup(dir);
  // Setup runs first and the case's files run last, so a files entry named spectra.tmp overrides
  // the case's spectrum.
  if (c.spectrum) put_file(dir, kSpectrumFileName, *c.spectrum);
  for (const auto& [path, text] : c.files) put_file(dir, path, text);

  RunOptions options;
  options.stdin_text = c.stdin_text;
  options.close_stdin = c.close_stdin;
  // The default data directory is set before the case's env, so the case may override it.
  options.env["ZELPRA_DIR"] = dir / "data";
  for (const auto& [name, value] : c.env) options.env[name] = value;
  options.faults = c.faults;
  options.timeout_seconds = c.timeout_seconds;

  E2eRun run;
  const std::string spectrum = dir / kSpectrumFileName;
  run.spectrum_before = file_state(spectrum);
  run.names_before = names_in(dir.path());
  run.result = run_tool(c.tool, dir.path(), options);
  run.spectrum_after = file_state(spectrum);
  run.names_after = names_in(dir.path());
  return run;
}

void expect_left_behind(const E2eCase& c, const E2eRun& run) {
  // With no spectrum_after given, the run must leave spectra.tmp exactly as it found it.
  EXPECT_EQ(run.spectrum_after, c.spectrum_after.value_or(run.spectrum_before))
      << "spectra.tmp after the run";
  EXPECT_EQ(run.names_after, run.names_before) << "a file was made or removed";
  if (c.reads_stdin) {
    if (*c.reads_stdin) {
      EXPECT_GT(run.result.stdin_offset, 0) << "standard input was not read";
    } else {
      EXPECT_EQ(run.result.stdin_offset, 0) << "standard input was read";
    }
  }
}

E2eRun expect_case(const E2eCase& c, const ScratchDir& dir) {
  SCOPED_TRACE(c.tool + " " + c.label);
  E2eRun run = run_case(c, dir);
  EXPECT_EQ(run.result.out, c.out);
  EXPECT_EQ(run.result.err, c.err);
  EXPECT_EQ(run.result.status, c.status);
  expect_left_behind(c, run);
  return run;
}

void expect_case(const E2eCase& c) {
  ScratchDir dir;
  expect_case(c, dir);
}

void expect_steps(const std::vector<E2eCase>& steps) {
  ScratchDir dir;
  int n = 0;
  for (const E2eCase& step : steps) {
    // The steps share one directory, so each step sees what the earlier steps left; the trace
    // counts from 1.
    SCOPED_TRACE("step " + std::to_string(++n));
    expect_case(step, dir);
  }
}

}  // namespace zelpra::test
