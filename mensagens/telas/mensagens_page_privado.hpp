#pragma once
// What the Messages page's files share: the page's state and the steps one
// file calls in another.
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_estado.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/canais/modelos_whatsapp_page.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/equipe_da_caixa.hpp"
#include "mensagens/telas/filtro_mensagens.hpp"
#include "mensagens/telas/filtros_atendimento.hpp"
#include "mensagens/telas/linha_da_caixa.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "mensagens/telas/menu_conversa_cliente.hpp"
#include "mensagens/telas/nova_conversa_dialogo.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::mensagens_page_detalhe {

using nlohmann::json;

// Rows are made a page at a time: a list of thousands shows its first rows at
// once.
constexpr int kLinhasPorVez = 40;
constexpr int kLarguraLadoALado = 860;
constexpr int kLarguraCompacta = 600;

struct Pagina {
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  AppState *estado = nullptr;
  OpcoesMensagensPage
      pedida; // the conversation asked for at opening, until it is shown
  std::optional<std::string> acao; // for the view of the conversation asked for
  std::string salaPedida;          // a team room asked for at opening
  std::string equipePedida;        // a team to make active, asked for at opening
  std::string convitePedido;       // a team invitation to show, asked for at opening
  std::uint64_t geracaoDaEquipe = 0; // moves when the team inputs change

  std::string contaZerezi;     // the signed-in account the lists were read for
  std::string contaRestaurada; // whose origin was restored last
  std::int64_t revisao = -1;
  std::uint64_t geracao = 0;
  std::uint64_t geracaoNavegacao = 0;
  std::uint64_t geracaoOrigem = 0;
  bool carregada = false;
  std::vector<ConversaMsg> conversas;
  std::vector<AchadoMsg> achados;

  FiltroDeMensagens filtro = FiltroDeMensagens::todas;
  std::string canal;
  std::string origem;

  std::optional<std::pair<std::string, std::string>> aberta;
  std::optional<ConversaDaCaixa> sala;
  std::string noPainel; // what the panel shows now
  bool ladoALado = true;
  bool compacta = false;
  guint timerDaBusca = 0;
  guint larguraPendente = 0;
  guint repinturaPendente = 0;

  std::vector<ConversaUnificada> lista;
  std::size_t mostradas = 0;

  // The desk's filter panel, made afresh for each signed-in account.
  FiltroAtendimento filtroAtendimento;
  std::string donoDoAtendimento;
  GtkWidget *lugarDoAtendimento = nullptr;
  GtkWidget *atendimento = nullptr;

  std::uint64_t ouvinteDoEstado = 0;
  std::uint64_t ouvinteDaConta = 0;
  std::uint64_t ouvinteDoAtendente = 0;
  std::uint64_t ouvinteDaEquipe = 0;
  std::uint64_t ouvinteDaCaixa = 0;

  GtkWidget *raiz = nullptr;
  GtkWidget *novaConversa = nullptr;
  GtkWidget *equipe = nullptr;
  GtkWidget *contas = nullptr;
  GtkWidget *modelos = nullptr;
  GtkWidget *atendente = nullptr;
  GtkWidget *seloDoAtendente = nullptr;
  GtkWidget *mais = nullptr;
  GtkWidget *corpo = nullptr;
  GtkWidget *coluna = nullptr;
  GtkWidget *divisor = nullptr;
  GtkWidget *busca = nullptr;
  GtkWidget *lugarDoFiltro = nullptr;
  GtkWidget *faixa = nullptr;
  GtkWidget *faixaTexto = nullptr;
  GtkWidget *faixaIcone = nullptr;
  GtkWidget *carregando = nullptr;
  GtkWidget *rolagem = nullptr;
  GtkWidget *lista_ = nullptr;
  GtkWidget *vazia = nullptr;
  GtkWidget *vaziaTitulo = nullptr;
  GtkWidget *vaziaTexto = nullptr;
  GtkWidget *painel = nullptr;
  GtkWidget *encerrada = nullptr;
};

// The page's own steps (mensagens_page.cpp).
void mostrarPainel(Pagina &p, bool forcar = false);
void marcarSelecao(Pagina &p);
void abrir(Pagina &p, const std::string &conta, const std::string &conversa);
void abrirEquipe(Pagina &p, const ConversaDaCaixa &sala);
void agendarRepintura(Pagina &p);
void refazerFiltro(Pagina &p);
// Keeps the desk's filter panel on the signed-in account and its inboxes.
void sincronizarAtendimento(Pagina &p);
std::string textoDaBusca(const Pagina &p);

// Starts a conversation with a client of a connected channel.
base::Tarefa<void> novaConversa(Pagina *p, std::shared_ptr<bool> viva);

// The team side (mensagens_page_equipe.cpp): the header's team button, the
// new-conversation menu with the team's kinds, and the team, room and
// invitation asked for, taken once the page is laid out.
GtkWidget *montarBotaoDaEquipe(Pagina &p);
void atualizarBotaoDaEquipe(Pagina &p);
base::Tarefa<void> escolherNovaConversa(Pagina *p, std::shared_ptr<bool> viva);
void pedirEquipe(Pagina &p, const OpcoesMensagensPage &opcoes);
void abrirEquipePedida(Pagina &p);

// The list: its rows, made a page at a time, and the banner over it
// (mensagens_page_lista.cpp).
void repintar(Pagina &p);
void mostrarMais(Pagina &p);

} // namespace zerezi::mensagens_page_detalhe
