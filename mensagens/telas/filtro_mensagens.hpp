#pragma once
// What the Messages list shows: the filter, origin and search rules over the
// channel and team conversations (display-free), and the filter button with
// its sectioned menu.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_estado.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class FiltroAtendimento;

enum class FiltroDeMensagens { todas, naoLidas, atribuidas, precisaDeVoce, concluidas, equipe, clientes, canal };

// "FiltroDeMensagens." and the value's name.
std::string textoDoFiltro(FiltroDeMensagens filtro);

// A filter value, or a text "canal:<kind>" / "origem:<origin key>".
using ValorDoFiltro = std::variant<FiltroDeMensagens, std::string>;

struct OpcaoFiltroMensagens {
  std::string chave; // the row's control key
  std::string rotulo;
  ValorDoFiltro valor;
  bool selecionada = false;
  std::string icone;
  std::optional<std::uint32_t> cor; // 0xRRGGBB
  std::int64_t contagem = 0;
};

struct SecaoFiltroMensagens {
  std::string titulo;
  std::vector<OpcaoFiltroMensagens> opcoes;
};

// ---- the list rules ----

// What the list is narrowed by; the predicates read the inbox and attendant
// states (missing ones keep nothing).
struct CriteriosDaLista {
  FiltroDeMensagens filtro = FiltroDeMensagens::todas;
  std::string canal;  // the kind chosen with `canal`
  std::string origem; // "", "<account id>", "<account id>|<host>" or "@equipe:<team id>"
  std::string busca;  // the search text as typed
  std::function<bool(const ConversaMsg&)> atribuidaAMim;
  std::function<bool(const ConversaMsg&)> precisaDeVoce;
  // The service desk's narrowing, applied before the filter; none keeps all.
  const FiltroAtendimento* atendimento = nullptr;
};

bool daOrigem(const ConversaMsg& conversa, const std::string& origem);
bool canalPassa(const ConversaMsg& conversa, const CriteriosDaLista& criterios);
bool equipePassa(const ConversaDaCaixa& conversa, const CriteriosDaLista& criterios);
// Both parts merged: the channel part narrowed to the search hits' keys
// while a search text is given, pinned first, newest first, then by key.
std::vector<ConversaUnificada> listaUnificada(const std::vector<ConversaMsg>& canais,
                                              const std::set<std::string>& chavesDaBusca,
                                              const std::vector<ConversaDaCaixa>& equipe,
                                              const CriteriosDaLista& criterios);

// The team-inbox fields the list reads.
std::string equipeNomeDe(const ConversaDaCaixa& conversa);
std::string ultimoTextoDe(const ConversaDaCaixa& conversa);
bool arquivadaDe(const ConversaDaCaixa& conversa); // the conversation's or the room's

// ---- origins ----

struct OrigemDaLista {
  std::string chave;
  std::string rotulo;
  bool operator==(const OrigemDaLista&) const = default;
};
// "Todas as origens" first, then each account and its website origins,
// then each team with its count.
std::vector<OrigemDaLista> opcoesDeOrigem(const std::vector<ContaMensageiro>& contas,
                                          const std::vector<ConversaMsg>& conversas,
                                          const std::vector<ResumoEquipe>& equipes,
                                          const std::vector<ConversaDaCaixa>& daEquipe);
// The chosen origin's label without its trailing count; "Origem
// indisponível" when no option carries it (nor its account part).
std::string rotuloDaOrigem(const std::vector<OrigemDaLista>& origens, const std::string& chave);

// ---- the button ----

// "99+" from 100 on.
std::string rotuloDaContagem(std::int64_t contagem);
// `rotulo`, " · " and the count when positive, " · " and `detalhe` when given.
std::string textoDoBotaoFiltro(const std::string& rotulo, std::int64_t contagem, const std::string& detalhe);

struct EstadoDoFiltro {
  FiltroDeMensagens filtro = FiltroDeMensagens::todas;
  std::string canal;
  std::string origem;
  std::int64_t naoLidas = 0;
  std::int64_t precisam = 0;
  std::vector<std::string> canaisConectados;
  std::vector<OrigemDaLista> origens;
};
// "Mostrar", "Tipo de conversa" and "Origem" (empty unless an origin besides
// all exists).
std::vector<SecaoFiltroMensagens> secoesDoFiltro(const EstadoDoFiltro& estado);

struct CamposBotaoFiltro {
  std::string rotulo;
  std::int64_t contagem = 0;
  std::optional<std::uint32_t> cor;
  std::string detalhe;
  std::vector<SecaoFiltroMensagens> secoes;
  std::function<void(ValorDoFiltro)> aoEscolher;
};
// The label, count and colour the button shows for the first selected
// option of the first two sections.
CamposBotaoFiltro camposDoBotao(const EstadoDoFiltro& estado);

// The button ("mensagens-filtro"; its label "mensagens-filtro-rotulo"); a
// click opens the menu ("mensagens-filtro-menu") anchored at it.
GtkWidget* BotaoFiltroMensagens(CamposBotaoFiltro campos);
// The menu's content; each row is a button keyed by its option's key.
GtkWidget* MenuFiltroMensagens(const std::vector<SecaoFiltroMensagens>& secoes,
                               std::function<void(ValorDoFiltro)> aoEscolher);

} // namespace zerezi
