#pragma once
// The project workbench beside the chat: its layout per conversation,
// whether its project and terminal panels may show, and the mosaic of
// conversations shown beside the open one.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/area_trabalho/paineis_da_bancada.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class Store;

namespace area_trabalho {
inline constexpr int kLarguraMinimaDoMosaico = 680;
inline constexpr int kAlturaMinimaDoMosaico = 300;
inline constexpr int kAlturaDoMosaicoCheio = 600;
inline constexpr std::size_t kTetoMaximoDoMosaico = 3;

// The three sizes the person drags, in logical pixels, and their ranges.
inline constexpr double kAlturaDaDocaPadrao = 260, kAlturaDaDocaMinima = 140, kAlturaDaDocaMaxima = 700;
inline constexpr double kLarguraDoPainelPadrao = 380, kLarguraDoPainelMinima = 280, kLarguraDoPainelMaxima = 720;
inline constexpr double kLarguraDoExploradorPadrao = 280, kLarguraDoExploradorMinima = 200,
                        kLarguraDoExploradorMaxima = 560;

// One conversation's layout: the dock, whether the side panel is open and
// which kind it shows (kept while it is closed).
struct LayoutConversa {
  bool doca = false;
  bool painel = false;
  Painel qual = Painel::resumo;
  bool operator==(const LayoutConversa&) const = default;
};

// How many conversations fit beside the open one in a chat area this large.
std::size_t tetoDoMosaicoParaEspaco(int largura, int altura);
} // namespace area_trabalho

using area_trabalho::LayoutConversa;

class AreaTrabalho : public base::Ouvivel {
public:
  static constexpr const char* kChaveAvulsa = "_avulsa";

  static AreaTrabalho& instance();

  AreaTrabalho();
  ~AreaTrabalho() override;

  // Given by the entry point.
  std::function<std::optional<std::string>()> conversaAtual;
  std::function<bool()> modoZu;
  std::function<bool()> modoCodigo;

  // Reads the layout state (setting `area_trabalho`).
  base::Tarefa<void> carregar(Store& store);

  // The key the current layout is stored under.
  std::string chaveDoLayout() const;
  // Project and terminal panels: only in code mode outside ZU mode.
  bool paineisPermitidos() const;
  bool painelPermitido(Painel painel) const;

  // The current conversation's layout: the side panel open beside the chat
  // and the terminal dock below it.
  std::optional<Painel> lateralAberto() const;
  bool docaAberta() const;
  // Opens the panel, or closes it when it is the open one; a panel that is
  // not allowed here changes nothing. Saves the layout.
  void abrirPainelEm(Painel painel);
  // Opens the panel unless it is already the open one. Saves the layout.
  void mostrarPainelEm(Painel painel);
  // Opens or closes the terminal dock when the terminal is allowed.
  void alternarDoca();
  // Drag steps: the pointer's movement since the last step. The panel sits
  // at the right and the dock at the bottom, the explorer at the left.
  void redimensionarPainel(double dx);
  void redimensionarDoca(double dy);
  void redimensionarExplorador(double dx);
  double altura() const { return altura_; }
  double largura() const { return largura_; }
  double larguraExplorador() const { return larguraExplorador_; }

  // The open conversation's layout, as stored (allowed or not).
  LayoutConversa layoutAtual() const;
  // Forgets a deleted conversation: out of the mosaic, its layout dropped.
  void descartar(const std::string& id);
  // What is stored under "area_trabalho".
  nlohmann::json paraGravar() const;

  // The mosaic, in memory only: conversation ids in the order they came.
  const std::vector<std::string>& mosaico() const { return mosaico_; }
  std::size_t tetoDoMosaico() const { return teto_; }
  bool noMosaico(const std::string& id) const;
  // Appends unless present or full; notifies when it did.
  bool abrirNoMosaico(const std::string& id);
  // A new ceiling drops the ids beyond it from the end.
  void ajustarTetoDoMosaico(std::size_t teto);
  void fecharDoMosaico(const std::string& id);

private:
  LayoutConversa& atual();
  void gravar();

  StoreEntregue store_{"AreaTrabalho"};
  double altura_ = area_trabalho::kAlturaDaDocaPadrao;
  double largura_ = area_trabalho::kLarguraDoPainelPadrao;
  double larguraExplorador_ = area_trabalho::kLarguraDoExploradorPadrao;
  std::map<std::string, LayoutConversa> porConversa_;
  std::vector<std::string> mosaico_;
  std::size_t teto_ = area_trabalho::kTetoMaximoDoMosaico;
};

} // namespace zerezi
