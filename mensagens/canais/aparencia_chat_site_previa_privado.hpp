#pragma once
// The preview's state, shared by the widget (events, animation, controls)
// and its drawing.
#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensagens/canais/aparencia_chat_site.hpp"
#include "mensagens/canais/aparencia_chat_site_regras.hpp"

namespace zerezi::previa_chat_site {

// One text of the drawing, laid out again only when its text or width changes.
struct TextoDesenhado {
  PangoLayout* layout = nullptr;
  std::string texto;
  int largura = -2;
  ~TextoDesenhado();
};

// A shape moving to a new place: `atual` goes from `de` to `para` in `ms`.
struct Transicao {
  std::array<double, 5> de{}, para{}, atual{};
  gint64 inicio = 0;
  double ms = 0;
  bool ativa = false;
};

// Where everything of one build goes, in the frame's coordinates.
struct Disposicao {
  double largura = 0, altura = 0;
  FormaDaPrevia forma;
  CoresDaPrevia cores;
  bool aberta = false;
  // The window's parts.
  double alturaDoCabecalho = 0, alturaDaEscrita = 0;
  CaixaDaPrevia fechar, logo, corpo, subtitulo, formulario;
  CaixaDaPrevia saudacao;        // where the greeting is drawn, scrolled
  double alturaDoFormularioDesenhado = 0;
  double conteudoDoCorpo = 0; // height of the greeting and form
  double yDoFormulario = 0;   // from the body's top, before scrolling
  bool comFormulario = false, comConsentimento = false;
  std::size_t campos = 0;
};

struct PreviaDoChatSiteState {
  EntradasDaPrevia e;
  // `_aberta`: taken from abertaNoInicio the first time, then only changed
  // by the launcher and the close button.
  std::optional<bool> abertaGuardada;
  bool celularLocal = false;

  GtkWidget* raiz = nullptr;
  GtkWidget* linhaDosChips = nullptr;
  GtkWidget* chipComputador = nullptr;
  GtkWidget* chipCelular = nullptr;
  GtkWidget* moldura = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* abrir = nullptr;
  GtkWidget* fechar = nullptr;
  GtkWidget* marcaDoSubtitulo = nullptr;
  GtkWidget* marcaDoFormulario = nullptr;
  bool pintando = false;

  // Laid-out texts.
  TextoDesenhado titulo, subtitulo, saudacao, escreva, pilula, pilulaMedida, seuSite, tituloDoFormulario,
      consentimento, comecar;
  std::vector<std::unique_ptr<TextoDesenhado>> rotulos;
  // The logo, decoded once for the bytes object it came from.
  std::shared_ptr<const std::string> logoDe;
  GdkPixbuf* logo = nullptr;

  Disposicao d;
  double rolagem = 0;
  Transicao lancador, margens;
  guint tique = 0;
  bool desenhada = false;
  double larguraDesenhada = -1, alturaDesenhada = -1;

  ~PreviaDoChatSiteState();

  bool aberta();
  bool celular() const { return e.celular.value_or(celularLocal); }
  std::string idioma() const;
  std::string tx(std::string_view chave) const { return textoDaJanelaDoSite(chave, idioma()); }
  const nlohmann::json* prechat() const { return e.prechat ? &*e.prechat : nullptr; }
};

// Lays the build out on the frame's current size; fills `s.d`.
void dispor(PreviaDoChatSiteState& s);
// Lays out again only the greeting and what follows it in the body.
void disporSaudacao(PreviaDoChatSiteState& s);
// Draws page, window or launcher, and the frame around them.
void desenhar(PreviaDoChatSiteState& s, cairo_t* cr);
// Forgets laid-out texts (the font changed).
void esquecerTextos(PreviaDoChatSiteState& s);

} // namespace zerezi::previa_chat_site
