#pragma once
// The order of the selectable pieces of an answer body while it streams.
// Pieces come and go and may not be laid out yet: ordering never measures
// a piece without a measure (it goes after the measured ones and the order
// is fixed after a later frame, never under an active selection), and
// clearing the selection walks a copy of the pieces, so one that leaves
// meanwhile breaks nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

struct MedidaDaPeca {
  double x = 0, y = 0; // top-left corner in screen coordinates
};

class PecaSelecionavel {
public:
  virtual ~PecaSelecionavel() = default;
  // None before the piece's first layout.
  virtual std::optional<MedidaDaPeca> medida() const = 0;
  virtual void limparSelecao() = 0;
};

// Counters attached to automatic reports when a selection fails.
struct DiagnosticoDeSelecao {
  int delegadosAbertos = 0, delegadosFechados = 0;
  int limpezasIniciadas = 0, limpezasTerminadas = 0, limpezasFalhas = 0;
  std::size_t pecasNaUltimaLimpeza = 0, pecasAoFimDaUltimaLimpeza = 0;
  static DiagnosticoDeSelecao& instance();

  // The counters as a report carries them, each within 0 and 1,000,000.
  std::map<std::string, std::int64_t> fotografar() const;
  // The counters when a failure went through the selection code and is of a
  // kind it can cause (a widget laid out before its size was asked, a GLib
  // assertion on a null pointer); none otherwise.
  static std::optional<std::map<std::string, std::int64_t>> paraFalha(std::string_view erro, std::string_view pilha);
};

class DelegadoDeSelecaoSeguro {
public:
  // `depoisDoQuadro` runs a callback once at the end of the frame in
  // progress or the next one, without asking for a frame.
  using DepoisDoQuadro = std::function<void(std::function<void()>)>;
  explicit DelegadoDeSelecaoSeguro(DepoisDoQuadro depoisDoQuadro);
  ~DelegadoDeSelecaoSeguro();
  DelegadoDeSelecaoSeguro(const DelegadoDeSelecaoSeguro&) = delete;
  DelegadoDeSelecaoSeguro& operator=(const DelegadoDeSelecaoSeguro&) = delete;

  // Screen order: top to bottom, then left to right.
  static bool antes(const MedidaDaPeca& a, const MedidaDaPeca& b);
  // Negative, zero or positive; marks the order provisional when a side has no measure.
  int comparar(const PecaSelecionavel& a, const PecaSelecionavel& b);

  void adicionar(PecaSelecionavel* peca);
  void remover(PecaSelecionavel* peca);
  // The selection spans pieces [inicio, fim] of `pecas()`; -1 for none.
  void definirSelecao(int inicio, int fim);
  void limparSelecao();
  void descartar();

  const std::vector<PecaSelecionavel*>& pecas() const { return pecas_; }
  bool ordemPendente() const { return ordemPendente_; }
  bool reordenacaoAgendada() const { return reordenacaoAgendada_; }
  int inicioDaSelecao() const { return inicio_; }
  int fimDaSelecao() const { return fim_; }

private:
  void aoMudarPecas();
  void agendarReordenacao();
  // False while it cannot be done yet.
  bool reordenar();
  bool ordenarTudo();

  DepoisDoQuadro depoisDoQuadro_;
  std::vector<PecaSelecionavel*> pecas_;
  // Placed last for want of a measure; the others are in screen order
  // unless ordenarTudo_.
  std::vector<PecaSelecionavel*> semLugar_;
  bool ordenarTudo_ = false;
  int inicio_ = -1, fim_ = -1;
  bool ordemPendente_ = false, reordenacaoAgendada_ = false, descartado_ = false;
  // Outlives this delegate inside pending callbacks, which then do nothing.
  std::shared_ptr<DelegadoDeSelecaoSeguro*> eu_;
};

} // namespace zerezi
