#pragma once
// The site-chat editor page's own state, shared by the files that build it.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/sinal.hpp"
#include "mensagens/canais/aparencia_chat_site.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/chat_do_site_editor_valores.hpp"
#include "mensagens/estado/mensagens_api.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkEntryBuffer GtkEntryBuffer;
typedef struct _GtkTextBuffer GtkTextBuffer;

namespace zerezi::chat_do_site {

struct PaginaDoEditor : std::enable_shared_from_this<PaginaDoEditor> {
  explicit PaginaDoEditor(std::optional<nlohmann::json> registro);
  ~PaginaDoEditor();
  PaginaDoEditor(const PaginaDoEditor&) = delete;
  PaginaDoEditor& operator=(const PaginaDoEditor&) = delete;

  EditorDoChatSite e;
  const std::optional<nlohmann::json> chat;
  SessaoDeMensagens sessao;

  // The form's text controllers (the panels' five live in `e`).
  GtkEntryBuffer* nome;
  GtkEntryBuffer* subtitulo;
  GtkEntryBuffer* corPersonalizada;
  GtkEntryBuffer* inicio;
  GtkEntryBuffer* fim;
  GtkEntryBuffer* fuso;
  GtkEntryBuffer* privacidade;
  GtkTextBuffer* saudacao;
  GtkTextBuffer* fora;
  GtkTextBuffer* dominios;
  GtkTextBuffer* aviso;

  std::string cor;
  std::string posicao;
  nlohmann::ordered_json aparencia;
  std::string idioma;
  std::string modo;
  std::string agente;
  bool pedirNome = false;
  bool pedirEmail = false;
  bool ativo = true;
  bool horario = false;
  std::set<int> dias;

  std::shared_ptr<const std::string> logoNova;
  bool semLogo = false;
  // The stored logo as loaded from `logo_url`; none until it arrives.
  std::shared_ptr<const std::string> logoGuardada;
  bool previaCelular = false;
  std::string previaTema = "claro";
  std::string previaIdioma;
  std::optional<std::string> erro;
  // The answer the page closes with.
  std::optional<nlohmann::json> resultado;
  base::Sinal fechou;

  // Widgets that move between the two layouts, and what follows the values.
  GtkWidget* corpo = nullptr;
  GtkWidget* formulario = nullptr;
  GtkWidget* painelDaPrevia = nullptr;
  GtkWidget* previa = nullptr;
  GtkWidget* secaoDaAparencia = nullptr;
  std::optional<bool> largo; // the layout in force; none before the first
  base::Ouvivel::Id ouvinteDoAtendente = 0;

  // The record's readers.
  std::string s(const char* chave) const;
  bool temLogo() const;
  std::shared_ptr<const std::string> imagemDoLogo() const;

  ValoresDoChatSite valores() const;
  EntradasDaPrevia entradasDaPrevia() const;
  EntradasDaAparencia entradasDaAparencia();
  // The language the live preview shows: the window's, else the chosen one.
  std::string idiomaDaPrevia() const;
};

using Pagina = std::shared_ptr<PaginaDoEditor>;

// The form (a scrolling list) and the live-preview panel.
GtkWidget* formularioDoEditor(const Pagina& p);
GtkWidget* previaAoVivo(const Pagina& p);
// The six advanced panels in their order.
GtkWidget* camposAvancados(EditorDoChatSite& e);

// The logo choice, the save and the delete, run on the page.
void escolherLogo(const Pagina& p);
void salvar(const Pagina& p);
void apagar(const Pagina& p);
// Loads the stored logo from the record's address (https only).
void carregarLogoGuardada(const Pagina& p);

// Controls both the form and the preview build with.
// A row of linked toggles, one per (value, translated label), showing `atual()`.
GtkWidget* segmentos(EditorDoChatSite& e, const std::string& chave,
                     std::vector<std::pair<std::string, std::string>> valoresERotulos,
                     std::function<std::string()> atual, std::function<void(const std::string&)> aoMudar);
// Seven chips "Seg" … "Dom" for the days 0 to 6.
GtkWidget* chipsDosDias(EditorDoChatSite& e, const std::string& prefixo, std::function<bool(int)> tem,
                        std::function<void(int, bool)> mudar);
// A muted, wrapping line of small text.
GtkWidget* nota(const std::string& traduzido, const char* nome = nullptr);

} // namespace zerezi::chat_do_site
