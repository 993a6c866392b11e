#pragma once
// The service desk's narrowing of the Messages list: the value the list
// passes every conversation through, and the panel of mode chips and label
// menu above the list that keeps one desk client per inbox and hands the
// value back.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// What the list reads of one conversation's desk record.
struct RegistroDeAtendimento {
  bool resolvida = false; // `estado` is "resolvida"
  bool adiada = false;
  bool atrasada = false;
  std::vector<std::string> etiquetas; // label ids in their text form
};

// Lookups by a text view, without making a key.
struct HashDeTexto {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

class FiltroAtendimento {
public:
  // One inbox's records by conversation id.
  using Registros = std::unordered_map<std::string, RegistroDeAtendimento, HashDeTexto, std::equal_to<>>;
  // Every inbox's, by account id: an inbox whose desk did not change keeps
  // the records it had, shared between values.
  using PorConta = std::unordered_map<std::string, std::shared_ptr<const Registros>, HashDeTexto, std::equal_to<>>;
  // By "<account id>|<conversation id>".
  using Conversas = std::unordered_map<std::string, RegistroDeAtendimento>;

  // Knows no conversation: every one passes.
  FiltroAtendimento() = default;
  FiltroAtendimento(PorConta conversas, std::string modo, std::string etiqueta, std::string contaDaEtiqueta);
  FiltroAtendimento(const Conversas& conversas, std::string modo, std::string etiqueta, std::string contaDaEtiqueta);
  static const FiltroAtendimento& padrao();

  const PorConta& conversas() const noexcept { return conversas_; }
  // How many conversations the desk knows over every inbox.
  std::size_t quantas() const;
  const std::string& modo() const noexcept { return modo_; } // "", "atrasadas" or "adiadas"
  const std::string& etiqueta() const noexcept { return etiqueta_; }
  const std::string& contaDaEtiqueta() const noexcept { return contaDaEtiqueta_; }

  // A mode or a label is chosen (the label's inbox alone does not count).
  bool ativo() const { return !modo_.empty() || !etiqueta_.empty(); }
  // Whether the conversation stays in the list; `concluidas` while the list
  // shows its finished conversations. A conversation the desk resolved or
  // postponed leaves the ordinary lists.
  bool incluir(std::string_view conta, std::string_view conversa, bool concluidas) const;
  // The desk record of a conversation, or null.
  const RegistroDeAtendimento* registro(std::string_view conta, std::string_view conversa) const;

private:
  PorConta conversas_;
  std::string modo_;
  std::string etiqueta_;
  std::string contaDaEtiqueta_;
};

// The panel. `aoMudar` gets each new value once after the frame in which the
// desk data or the choice changed. The widget owns its clients; destroying
// it disposes them.
GtkWidget* FiltrosAtendimento(std::vector<std::string> contas, std::function<void(FiltroAtendimento)> aoMudar);
// A new list of inbox ids (the same ids in the same order change nothing).
void definirContasDosFiltros(GtkWidget* painel, std::vector<std::string> contas);
// Starts a reload pass now, as the 60 s timer does.
void recarregarFiltrosAtendimento(GtkWidget* painel);
// Whether a reload pass is running.
bool filtrosAtendimentoCarregando(GtkWidget* painel);

inline constexpr unsigned kRecargaDosFiltrosS = 60;

} // namespace zerezi
