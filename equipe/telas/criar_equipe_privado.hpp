#pragma once
// The create-team wizard's state and widgets, shared by its frame and its
// three step bodies.
#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "equipe/telas/criar_equipe_regras.hpp"

namespace zerezi::criar_equipe {

struct Assistente : std::enable_shared_from_this<Assistente> {
  int passo = 0;
  std::vector<std::string> emails;
  std::optional<std::string> logo;
  std::string cor;
  bool comLink = false;
  bool ocupado = false;
  std::optional<std::string> erro;

  bool aberto = true;
  std::optional<std::string> resultado; // the new team's id
  GtkWidget* contexto = nullptr;        // the calling screen; a weak pointer
  std::function<void()> fechar;

  // The frame.
  GtkWidget* raiz = nullptr;
  GtkWidget* botaoFechar = nullptr;
  std::array<GtkWidget*, 3> marcadores{};
  std::array<GtkWidget*, 3> numeros{};
  std::array<GtkWidget*, 3> marcas{};
  std::array<GtkWidget*, 3> linhas{}; // [0] is unused: no line before the first
  std::array<GtkWidget*, 3> rotulos{};
  GtkWidget* pilha = nullptr;
  GtkWidget* linhaDeErro = nullptr;
  GtkWidget* voltar = nullptr;
  GtkWidget* dica = nullptr;
  GtkWidget* principal = nullptr;
  GtkWidget* textoPrincipal = nullptr;
  GtkWidget* giro = nullptr;

  // Step 0.
  GtkWidget* nome = nullptr;
  GtkWidget* contador = nullptr;
  GtkWidget* descricao = nullptr; // a text view
  GtkWidget* dicaDaDescricao = nullptr;
  // Step 1.
  GtkWidget* previa = nullptr;
  GtkWidget* enviarLogo = nullptr;
  GtkWidget* rotuloEnviarLogo = nullptr;
  GtkWidget* tirarLogo = nullptr;
  GtkWidget* lugarDoSeletor = nullptr;
  std::optional<std::pair<std::string, std::string>> seletorFeito; // {cor, semente}
  // Step 2.
  GtkWidget* convidado = nullptr;
  GtkWidget* chips = nullptr;
  GtkWidget* link = nullptr;

  ~Assistente();

  std::string textoDoNome() const;
  std::string textoDaDescricao() const;
  NovaEquipe nova() const;

  // Brings every widget in line with the state.
  void atualizar();
  // Closes the wizard (with `resultado` as it stands).
  void sair();
  void irPara(int passo);
  void adicionarEmail();
  void refazerChips();
  void refazerSeletor();
};

GtkWidget* passoDoNome(const std::shared_ptr<Assistente>& a);
GtkWidget* passoDaLogo(const std::shared_ptr<Assistente>& a);
GtkWidget* passoDosConvites(const std::shared_ptr<Assistente>& a);

// Connects `f` to `sinal` of `objeto` with the wizard as its data, held
// weakly: read it back in `f` with doSinal.
void ligarAoAssistente(gpointer objeto, const char* sinal, GCallback f, const std::shared_ptr<Assistente>& a);
std::shared_ptr<Assistente> doSinal(gpointer dados);

// A step's column ("passo-<n>"), opened by its heading and muted line.
GtkWidget* colunaDoPasso(int passo, const char* titulo, const char* linha);

} // namespace zerezi::criar_equipe
