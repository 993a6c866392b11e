#pragma once
// One figure measured over several runs: its median and its worst.
#include <algorithm>
#include <vector>

namespace bancada {

struct Figura {
  std::vector<double> v;
  void somar(double x) { v.push_back(x); }
  double mediana() {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  double pior() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

} // namespace bancada
