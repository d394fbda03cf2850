// The shipped example data, checked through the real programs against the
// physics it was made from: the total mass attenuation coefficients against
// the library totals that tools/make_example_data.py wrote once into
// tests/data/validation_expected.txt, and against the NIST SRD 126 tables in
// tests/data/nist/; the exposure of monoenergetic spectra against the NIST
// energy-absorption coefficient of dry air.
//
// torvane on a spectrum of one bin gives the half-value layer
// ln 2 / (mu/rho * rho), so mu/rho = ln 2 / (HVL * rho); its third value is
// the exposure E * phi * de * 1.60219e-9 * (mu_en/rho)_air / 0.087643.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"
#include "e2e_runner.h"
#include "element_data.h"
#include "spectrum_text.h"

namespace zelpra::test {
namespace {

namespace fs = std::filesystem;

const std::string kSource = ZELPRA_SOURCE_DIR;
const std::string kExampleData = kSource + "/examples/data";
const std::string kTestData = kSource + "/tests/data";
constexpr double kEdgeMargin = 0.5;  // keV

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A scratch copy of the example data directory (short path, so that every
// data path stays within its 80 characters), with room for one-element
// materials; spectra.tmp goes beside it.
class ScratchData {
 public:
  ScratchData() {
    for (const char* sub : {"_database", "_materials", "_detectors"}) {
      for (const auto& entry : fs::directory_iterator(kExampleData + "/" + sub)) {
        dir_.write(std::string("data/") + sub + "/" + entry.path().filename().string(),
                   slurp(entry.path().string()));
      }
    }
  }
  void add_material(const std::string& name, const std::string& text) const {
    dir_.write("data/_materials/" + name, text);
  }

  struct Result {
    float hvl = 0, trans = 0, x0 = 0;
  };

  // The run of `c` beside the data, with what it must leave behind checked.
  RunResult run(const E2eCase& c) const {
    const E2eRun run = run_case(c, dir_);
    expect_left_behind(c, run);
    return run.result;
  }

  // torvane with the estimate on a one-bin photon spectrum at e keV.
  Result torvane_one_bin(const std::string& material, double e, double phi = 1.0e6) const {
    const std::string spectrum = SpectrumText().header(1, 0.0, 0, 0.0).bins({{e, phi}}).str();
    RunResult run = this->run({"one_bin", "torvane", spectrum, material + "\n0\n0\n"});
    Result r;
    EXPECT_EQ(run.status, 0) << material << " at " << e << " keV: " << run.out << run.err;
    EXPECT_EQ(run.err, "");
    std::istringstream in(run.out);
    EXPECT_TRUE(in >> r.hvl >> r.trans >> r.x0) << material << " at " << e << " keV: " << run.out;
    return r;
  }

  // mu/rho in cm2/g of a material of density rho from its half-value layer.
  double mass_attenuation(const std::string& material, double rho, double e) const {
    Result r = torvane_one_bin(material, e);
    return kLn2 / (static_cast<double>(r.hvl) * rho);
  }

 private:
  ScratchDir dir_;
};

// The density of a shipped material: its fourth value group, the last line.
double density_of(const std::string& material) {
  std::istringstream in(slurp(kExampleData + "/_materials/" + material));
  std::string line, last;
  for (int i = 0; i < 4 && std::getline(in, line); ++i) last = line;
  return std::stod(last);
}

struct Expected {
  std::string kind, name;
  double energy, value, tolerance;
};

std::vector<Expected> expected_values(const std::string& kind, const std::string& name) {
  std::istringstream in(slurp(kTestData + "/validation_expected.txt"));
  std::vector<Expected> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Expected e;
    std::istringstream f(line);
    f >> e.kind >> e.name >> e.energy >> e.value >> e.tolerance;
    if (e.kind == kind && e.name == name) out.push_back(e);
  }
  return out;
}

// Tracks the worst relative deviation and prints it at the end.
struct Worst {
  std::string label;
  double dev = 0, energy = 0;
  void add(double d, double e) {
    if (std::fabs(d) > std::fabs(dev)) dev = d, energy = e;
  }
  ~Worst() {
    std::cout << "[ worst    ] " << label << ": " << 100 * dev << " % at " << energy << " keV\n";
  }
};

// ---------------------------------------------------------------------------
// Against the library totals: 1 % for the four materials from 10 to 150 keV,
// 3 % for every element row from 5 to 200 keV, away from edges.

class MaterialTotal : public ::testing::TestWithParam<const char*> {};

TEST_P(MaterialTotal, AgreesWithLibraryWithinOnePercent) {
  const std::string name = GetParam();
  ScratchData data;
  const double rho = density_of(name);
  auto cases = expected_values("material", name);
  ASSERT_GT(cases.size(), 100u);
  Worst worst{name + " vs library"};
  for (const auto& c : cases) {
    double mu = data.mass_attenuation(name, rho, c.energy);
    double d = mu / c.value - 1.0;
    worst.add(d, c.energy);
    EXPECT_LT(std::fabs(d), c.tolerance)
        << name << " at " << c.energy << " keV: " << mu << " cm2/g, library " << c.value;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, MaterialTotal,
                         ::testing::Values("water", "aluminium", "copper", "lead"));

// The atomic number of every element row, in row order.
std::vector<int> row_atomic_numbers() {
  std::vector<int> z;
  for (int r = 1; r <= kElementRows; ++r) z.push_back(row_atomic_number(r));
  return z;
}

class ElementTotal : public ::testing::TestWithParam<int> {};

TEST_P(ElementTotal, AgreesWithLibraryWithinThreePercent) {
  const int z = GetParam();
  ScratchData data;
  data.add_material("el", "1\n" + std::to_string(z) + "\n1.0\n1.0\n");
  auto cases = expected_values("element", std::to_string(z));
  ASSERT_GT(cases.size(), 10u);
  Worst worst{"Z " + std::to_string(z) + " vs library"};
  for (const auto& c : cases) {
    double mu = data.mass_attenuation("el", 1.0, c.energy);
    double d = mu / c.value - 1.0;
    worst.add(d, c.energy);
    EXPECT_LT(std::fabs(d), c.tolerance)
        << "Z " << z << " at " << c.energy << " keV: " << mu << " cm2/g, library " << c.value;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, ElementTotal, ::testing::ValuesIn(row_atomic_numbers()));

// ---------------------------------------------------------------------------
// Against NIST SRD 126: 2 % at the tabulated energies from 10 to 150 keV
// more than 0.5 keV from an edge (an edge is an energy listed twice).

struct NistRow {
  double kev, mu, muen;
};

std::vector<NistRow> read_nist(const std::string& file) {
  std::istringstream in(slurp(kTestData + "/nist/" + file));
  std::vector<NistRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    NistRow r;
    if (f >> r.kev >> r.mu >> r.muen) {
      r.kev *= 1000.0;
      rows.push_back(r);
    }
  }
  return rows;
}

// The rows from 10 to 150 keV that lie more than 0.5 keV from every edge.
std::vector<NistRow> away_from_edges(const std::vector<NistRow>& rows) {
  std::vector<double> edges;
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    if (std::fabs(rows[i + 1].kev - rows[i].kev) < 1e-6 * rows[i].kev) edges.push_back(rows[i].kev);
  }
  std::vector<NistRow> out;
  for (const auto& r : rows) {
    if (r.kev < 10.0 - 1e-9 || r.kev > 150.0 + 1e-9) continue;
    bool near = false;
    for (double e : edges) near = near || std::fabs(r.kev - e) <= kEdgeMargin;
    if (!near) out.push_back(r);
  }
  return out;
}

struct NistCase {
  const char* material;
  const char* file;
};

class NistTotal : public ::testing::TestWithParam<NistCase> {};

TEST_P(NistTotal, AgreesWithNistWithinTwoPercent) {
  const NistCase& p = GetParam();
  ScratchData data;
  const double rho = density_of(p.material);
  auto rows = away_from_edges(read_nist(p.file));
  ASSERT_GE(rows.size(), 8u);
  Worst worst{std::string(p.material) + " vs NIST"};
  for (const auto& r : rows) {
    double mu = data.mass_attenuation(p.material, rho, r.kev);
    double d = mu / r.mu - 1.0;
    worst.add(d, r.kev);
    EXPECT_LT(std::fabs(d), 0.02) << p.material << " at " << r.kev << " keV: " << mu
                                  << " cm2/g, NIST " << r.mu;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, NistTotal,
                         ::testing::Values(NistCase{"water", "water.dat"},
                                           NistCase{"aluminium", "z13.dat"},
                                           NistCase{"copper", "z29.dat"},
                                           NistCase{"lead", "z82.dat"}),
                         [](const auto& info) { return std::string(info.param.material); });

TEST(ExposureValidation, MonoenergeticExposureAgreesWithNistDryAir) {
  ScratchData data;
  auto rows = away_from_edges(read_nist("air.dat"));
  ASSERT_GE(rows.size(), 8u);
  const double phi = 1.0e6;
  Worst worst{"exposure vs NIST dry air"};
  for (const auto& r : rows) {
    auto res = data.torvane_one_bin("water", r.kev, phi);
    double expected =
        r.kev * phi * 1.0 * kErgPerKeV6Digits * r.muen / kTorvaneErgPerGramPerMilliroentgen;
    double d = res.x0 / expected - 1.0;
    worst.add(d, r.kev);
    EXPECT_LT(std::fabs(d), 0.02) << r.kev << " keV: " << res.x0 << " mR/mAs, NIST " << expected;
  }
}

// ---------------------------------------------------------------------------
// Every shipped material and detector reads cleanly and gives a sensible
// answer on the example spectrum: no warning (weight fractions sum to one),
// a positive finite coefficient, and a half-value layer whose transmission
// is near one half.

class ExampleSpectrum : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleSpectrum, EveryMaterialAndDetectorRuns) {
  const std::string material = GetParam();
  ScratchData data;
  const std::string spectrum = slurp(kSource + "/examples/spectra/w_80kvp_2.5mmal");
  for (const char* detector : {"ideal", "csi_600um", "gd2o2s_70mg"}) {
    RunResult run = data.run({detector, "atlune", spectrum, material + "\n" + detector + "\n0\n"});
    EXPECT_EQ(run.status, 0) << detector << ": " << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("WARNING"), std::string::npos) << run.out;
    double mu = 0;
    std::istringstream in(run.out);
    EXPECT_TRUE(in >> mu) << run.out;
    EXPECT_TRUE(std::isfinite(mu) && mu > 0) << detector << ": " << run.out;
  }
  RunResult run = data.run({"hvl", "torvane", spectrum, material + "\n0\n0\n"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("WARNING"), std::string::npos) << run.out;
  double hvl = 0, trans = 0, x0 = 0;
  std::istringstream in(run.out);
  ASSERT_TRUE(in >> hvl >> trans >> x0) << run.out;
  EXPECT_GT(hvl, 0);
  EXPECT_NEAR(trans, 0.55, 0.06) << run.out;
  EXPECT_NEAR(x0, 8.45, 0.1) << run.out;  // 74 uGy of air kerma per mAs at 100 cm
}

INSTANTIATE_TEST_SUITE_P(Shipped, ExampleSpectrum,
                         ::testing::Values("water", "air", "aluminium", "copper", "lead", "pmma",
                                           "soft_tissue", "cortical_bone", "csi", "gd2o2s"));

}  // namespace
}  // namespace zelpra::test
