#pragma once
// The local-AI page's live measurement graphs: the samples a graph keeps and
// the line that draws them across its box.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace zerezi {

struct CorDaCurva {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const CorDaCurva&) const = default;
};

// The newest `limite` samples, oldest first.
class AmostrasDaCurva {
public:
  explicit AmostrasDaCurva(std::size_t limite) : limite_(limite) {}

  void acrescentar(double valor);
  void limpar() { valores_.clear(); }

  std::size_t limite() const { return limite_; }
  const std::vector<double>& valores() const { return valores_; }
  std::optional<double> ultima() const;
  // A list of its own for a painter, so later samples never change a
  // picture already handed out.
  std::shared_ptr<const std::vector<double>> copia() const;

private:
  std::size_t limite_;
  std::vector<double> valores_;
};

struct PontoDaCurva {
  double x = 0, y = 0;
};

// One series drawn as a single open line, 2 px wide, across the full width.
class CurvaLocal {
public:
  CurvaLocal(std::shared_ptr<const std::vector<double>> valores, CorDaCurva cor);

  // The value at the top edge: 1.1 × the largest sample when that is above
  // 0, else 1, so the peak sits just under the top and 0 on the bottom edge.
  static double topo(const std::vector<double>& valores);
  // Empty with fewer than two samples.
  std::vector<PontoDaCurva> pontos(double largura, double altura) const;
  void pintar(cairo_t* cr, double largura, double altura) const;

  // Whether this painter draws something other than `antiga` did: another
  // list (not merely equal values) or another colour.
  bool precisaRepintar(const CurvaLocal& antiga) const;

  const std::vector<double>& valores() const { return *valores_; }
  const CorDaCurva& cor() const { return cor_; }

private:
  std::shared_ptr<const std::vector<double>> valores_;
  CorDaCurva cor_;
};

} // namespace zerezi
