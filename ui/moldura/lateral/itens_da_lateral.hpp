#pragma once
// What the sidebar's conversation rows and group headers draw, and the
// widgets that draw it. A row's content is made again only when what it
// draws changed (`assinatura`).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/moldura/lateral/ganchos_da_lateral.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct DesenhoDaConversa {
  std::string id;
  std::string titulo;
  std::string quando;
  std::string marca;  // lateral::nomeDaMarca
  std::string status; // the status mark's name when the mark is "status"
  std::string origem; // translated; empty for the person
  bool fixada = false;
  bool selecionada = false;
  bool recuada = false;
  bool remota = false; // SSH project: not a drag source
  bool compartilhada = false; // an AI chat shared with a team
  std::string assinatura() const;
  // What decides the row's widgets; the rest is text and margins.
  std::string forma() const;
};

struct DesenhoDoCabecalho {
  std::string chave;
  std::string titulo;
  std::string subtitulo;
  std::string aparelho;
  std::string status; // the folder's most severe status, "" for none
  std::optional<bool> conectado;
  std::int64_t quantidade = 0;
  int rodando = 0;
  bool fixadas = false;
  bool ehPasta = false;
  bool ssh = false;
  bool naNuvem = false;
  bool soEmOutroAparelho = false;
  bool pastaAusente = false;
  bool recolhido = false;
  bool reconectando = false;
  bool podeReconectar = false;
  std::string assinatura() const;
  // What decides the header's widgets; the rest is the folder's name and count.
  std::string forma() const;
  // The folder its buttons, menu and drops act on; empty for another group.
  std::string pasta() const;
};

// A team's shared AI room with no local conversation yet.
struct DesenhoDaSalaCompartilhada {
  std::string id;
  std::string nome;
  std::string equipe; // the team's name
  std::string quando;
  std::string assinatura() const;
};

// What the items ask of the sidebar.
struct AcoesDosItens {
  std::function<void(GtkWidget* origem, const std::string& salaId, GanchosDaLateral::Ponto)> menuDaSala;
  std::function<void(GtkWidget* origem, const std::string& conversaId, GanchosDaLateral::Ponto)> menuDaConversa;
  std::function<void(GtkWidget* origem, const std::string& pasta, GanchosDaLateral::Ponto)> menuDaPasta;
  std::function<void(const std::string& conversaId, const std::string& pasta)> soltarConversa;
  std::function<void(const std::string& arrastada, const std::string& alvo)> reordenarPastas;
  std::function<void(const std::string& pasta)> novaNaPasta;
  std::function<void(const std::string& pasta)> reconectar;
};

// The content of a conversation row; `acoes` outlives it.
GtkWidget* conteudoDaConversa(const DesenhoDaConversa& d, AcoesDosItens* acoes);
// Draws `d` into a content made by conteudoDaConversa, when it has the same
// widgets (`forma`); false leaves it untouched.
bool redesenharConversa(GtkWidget* conteudo, const DesenhoDaConversa& d);
// The content of a shared room's row ("lateral-sala-compartilhada").
GtkWidget* conteudoDaSalaCompartilhada(const DesenhoDaSalaCompartilhada& d, AcoesDosItens* acoes);
// The content of a pinned or folder group's header.
GtkWidget* conteudoDoCabecalho(const DesenhoDoCabecalho& d, AcoesDosItens* acoes);
// Draws `d` into a content made by conteudoDoCabecalho, when it has the same
// widgets (`forma`); false leaves it untouched.
bool redesenharCabecalho(GtkWidget* conteudo, const DesenhoDoCabecalho& d);
// Shows the header's "+" and "more" buttons only while the pointer is over it.
void mostrarBotoesDoCabecalho(GtkWidget* conteudo, bool emCima);

// The rows' style sheet, once per process.
void instalarEstiloDosItens();

// The drag payload of a folder header, kept apart from dragged conversations.
inline constexpr const char* kAlvoDaPasta = "application/x-zerezi-pasta";

} // namespace zerezi
