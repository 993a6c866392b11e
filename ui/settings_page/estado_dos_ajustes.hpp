#pragma once
// The settings page's own state, shared by its frame, menus and sections.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ajustes/destinos_dos_ajustes.hpp"
#include "base/ouvivel.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// One section of the content: its untranslated title and what fills it.
struct SecaoDosAjustes {
  std::string titulo;
  std::function<void(GtkWidget* coluna)> montar;
};

struct EstadoDosAjustes {
  explicit EstadoDosAjustes(AppState& app) : app(app) {}
  ~EstadoDosAjustes();

  AppState& app;
  GtkWidget* raiz = nullptr;      // "pagina_ajustes"
  GtkWidget* barra = nullptr;     // the narrow form's bar
  GtkWidget* voltar = nullptr;    // its back arrow
  GtkWidget* tituloDaBarra = nullptr;
  GtkWidget* corpo = nullptr;     // the form now on screen
  GtkWidget* busca = nullptr;     // the one search field, moved between forms
  GtkWidget* listaDoMenu = nullptr;
  GtkWidget* secaoNoPainel = nullptr;

  std::optional<std::string> secaoAberta;
  std::optional<std::string> tituloAberto;
  std::string textoBuscado;
  std::string grupo = kTodosOsGrupos;
  std::string destinoAtualId;
  bool administracaoAberta = false;
  std::optional<std::string> atalhoAberto;
  int geracao = 0;
  std::optional<bool> largo;
  bool noLayout = false;   // inside the layout area when the body was made
  bool corpoVelho = false; // the form or the surroundings changed since
  bool arrastando = false; // a slider of the section is being dragged
  std::unique_ptr<PilhaDePaginas> painel;

  base::Ouvivel::Id ouvinte = 0;
  unsigned refazerPendente = 0;
  std::shared_ptr<int> vida = std::make_shared<int>(0);

  std::vector<DestinoAjustes> destinos() const;
  // The section list (content), in the order of the menus.
  std::vector<SecaoDosAjustes> secoes();
  // The page a page destination opens, or nullptr.
  GtkWidget* construirPagina(const std::string& pagina);

  void abrirDestino(const DestinoAjustes& d);
  // Opens `pagina` from the settings: in the wide pane, or pushed full-screen.
  void abrir(GtkWidget* pagina, std::optional<std::string> destinoId);
  void voltarAoTopo();
  // The menus and the open section drawn again (coalesced, after the event).
  void refazer();
  void refazerAgora();
  void refazerMenu();
  void refazerSecao();
  void voltarAoMenu();
  // Opens the destination `id` when this build lists it.
  void abrirDestinoPorId(const std::string& id);
};

// The tray and the "Janela" section exist in the main window's process only.
bool janelaPrincipal();

// The menus (side or narrow): the head with the search field, and the list
// filled with what the filter finds.
void montarCabecaDoMenu(EstadoDosAjustes& e, GtkWidget* cabeca, bool estreito);
void montarMenu(EstadoDosAjustes& e, GtkWidget* lista, bool estreito);
// The search field, made once per page.
GtkWidget* CampoBuscaAjustes(EstadoDosAjustes& e);

// Section builders, one per group of sections.
void secoesDaConta(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora);
void secaoDaAssinatura(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora);
void secoesDaIa(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora);
void secoesDoAplicativo(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora);
void secaoDaAparencia(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora);
void secaoSobre(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora);

} // namespace zerezi
