#include "ui/moldura/lateral/barra_lateral.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/chat/estado_vazio.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/lateral/estado_da_lateral.hpp"
#include "base/fluxo.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "core/terminal/terminal.hpp"
#include "dazudirs/telas/item_da_lista.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "llm/transportes/registry.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"
#include "ui/moldura/lateral/itens_da_lateral.hpp"
#include "ui/moldura/lateral/linha_da_barra.hpp"
#include "ui/moldura/lateral/rotulo_do_grupo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/telas_de_arranque.hpp"

namespace zerezi {

namespace {

using lateral::ItemDaLateral;
using linha_da_barra::chaveDaLinha;

// Rows of these kinds differ only in their row settings (selectable,
// activatable, style class) and content, so a row of one can be drawn again
// as another. Empty: a row of its own.
std::string_view tipoDaChaveDaLateral(std::string_view chave) {
  for (std::string_view tipo : {"conversa:", "grupo:", "mais-da-pasta:", "sala:"})
    if (chave.starts_with(tipo)) return tipo;
  return {};
}

// Rows of a kind share one widget name: a name is part of what the list's
// style cache is keyed by, so a name per conversation would keep a style for
// every row ever made and work each one out anew.
const char* nomeDaLinha(const std::string& chave) {
  const std::string_view tipo = tipoDaChaveDaLateral(chave);
  return tipo == "conversa:"        ? "lateral-conversa"
         : tipo == "grupo:"         ? "lateral-grupo"
         : tipo == "mais-da-pasta:" ? "lateral-mais-da-pasta"
         : tipo == "sala:"          ? "lateral-sala"
                                    : chave.c_str();
}

void definirChaveDaLinha(GtkWidget* linha, const std::string& chave) {
  const char* nome = nomeDaLinha(chave);
  if (g_strcmp0(gtk_widget_get_name(linha), nome) != 0) gtk_widget_set_name(linha, nome);
  g_object_set_data_full(G_OBJECT(linha), "zerezi-chave", g_strdup(chave.c_str()), g_free);
}

// The row settings of the kind of `chave`.
void definirTipoDaLinha(GtkWidget* linha, const std::string& chave) {
  const bool separador = chave == "separador-dos-chats-soltos" || chave == "divisor-de-fixadas";
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(linha), !separador);
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(linha), chave.starts_with("conversa:"));
  const bool grupo = chave.starts_with("grupo:");
  GtkStyleContext* estilo = gtk_widget_get_style_context(linha);
  gtk_style_context_remove_class(estilo, grupo ? "linha-de-conversa" : "cabecalho-de-grupo");
  gtk_style_context_add_class(estilo, grupo ? "cabecalho-de-grupo" : "linha-de-conversa");
}

// Opens a conversation and then runs the sidebar's choice, if it still lives.
base::Tarefa<void> abrirEDepois(AppState& estado, std::string id, std::shared_ptr<bool> vivo,
                                std::function<void()> depois) {
  AreaTrabalho::instance().fecharDoMosaico(id);
  co_await operacoesDaBiblioteca(estado).openConversation(id);
  if (*vivo && depois) depois();
}

base::Tarefa<void> eDepois(base::Tarefa<void> tarefa, std::shared_ptr<bool> vivo, std::function<void()> depois) {
  co_await std::move(tarefa);
  if (*vivo && depois) depois();
}

// Shows a part kept out of the sidebar's own show-all, with its children.
void mostrarTudo(GtkWidget* w) {
  gtk_widget_set_no_show_all(w, FALSE);
  gtk_widget_show_all(w);
  gtk_widget_set_no_show_all(w, TRUE);
}

} // namespace

GtkWidget* BarraLateral::criar(AppState& estado, OpcoesDaLateral opcoes) {
  auto* b = new BarraLateral(estado, std::move(opcoes));
  return b->raiz_;
}

std::string BarraLateral::chaveNaLista(GtkWidget* linha) {
  const char* chave = linha ? chaveDaLinha(linha) : nullptr;
  return chave && gtk_widget_get_visible(linha) ? chave : "";
}

GtkWidget* BarraLateral::linhaNaLista(GtkWidget* lista, const std::string& chave) {
  if (!lista || !GTK_IS_LIST_BOX(lista)) return nullptr;
  for (int k = 0; GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(lista), k); ++k)
    if (chaveNaLista(GTK_WIDGET(r)) == chave) return GTK_WIDGET(r);
  return nullptr;
}

std::string BarraLateral::idArrastado(const std::string& chave) {
  static constexpr std::string_view kPrefixo = "conversa:";
  return chave.rfind(kPrefixo, 0) == 0 ? chave.substr(kPrefixo.size()) : std::string();
}

BarraLateral* BarraLateral::de(GtkWidget* w) {
  return static_cast<BarraLateral*>(g_object_get_data(G_OBJECT(w), "zerezi-barra-lateral"));
}

void BarraLateral::disparar(base::Tarefa<void> tarefa, const char* nome) { base::disparar(std::move(tarefa), nome); }

BarraLateral::BarraLateral(AppState& estado, OpcoesDaLateral opcoes)
    : estado_(estado), opcoes_(std::move(opcoes)), modelo_(std::make_unique<lateral::EstadoDaLateral>(estado)),
      acoes_(std::make_unique<AcoesDosItens>()) {
  instalarEstiloDosItens();
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(raiz_, "barra_lateral");
  gtk_widget_set_size_request(raiz_, 260, -1);
  montarTopo();

  rolagem_w_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem_w_, "rolagem_da_lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem_w_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  lista_ = gtk_list_box_new();
  gtk_widget_set_name(lista_, "lista_de_conversas");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista_), GTK_SELECTION_SINGLE);
  gtk_list_box_set_sort_func(
      GTK_LIST_BOX(lista_),
      [](GtkListBoxRow* a, GtkListBoxRow* b, gpointer) -> int {
        const std::size_t x = linha_da_barra::ordemDaLinha(a), y = linha_da_barra::ordemDaLinha(b);
        return x < y ? -1 : x > y ? 1 : 0;
      },
      nullptr, nullptr);
  g_signal_connect(lista_, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* r, gpointer d) {
                     static_cast<BarraLateral*>(d)->aoAtivar(GTK_WIDGET(r));
                   }),
                   this);
  // Rows dropped above the viewport stand as this space (a margin could not
  // be tall enough), the header of the first row in place. Inside the list,
  // the rows below it keep their places as it grows: a space above the list
  // moved every row, and each frame of a scroll laid all of them out again.
  espacoAcima_ = g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_widget_set_name(espacoAcima_, "espaco-acima");
  gtk_list_box_set_header_func(
      GTK_LIST_BOX(lista_),
      [](GtkListBoxRow* r, GtkListBoxRow* antes, gpointer d) {
        auto* b = static_cast<BarraLateral*>(d);
        GtkWidget* h = !antes && b->acima_ > 0 ? b->espacoAcima_ : nullptr;
        if (gtk_list_box_row_get_header(r) == h) return;
        // The list sets a header's parent but does not take it from the row
        // that had it: that row may come later in this pass, or never, when
        // it went below as a spare.
        if (h) {
          b->soltarEspaco();
          b->donoDoEspaco_ = GTK_WIDGET(r);
          g_object_add_weak_pointer(G_OBJECT(r), reinterpret_cast<gpointer*>(&b->donoDoEspaco_));
        }
        gtk_list_box_row_set_header(r, h);
      },
      this, nullptr);
  g_signal_connect(lista_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                     static_cast<BarraLateral*>(d)->aoAlocar();
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(rolagem_w_), lista_);
  rolagem_ = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem_w_));
  auto rolou = G_CALLBACK(+[](GtkAdjustment*, gpointer d) { static_cast<BarraLateral*>(d)->aoRolar(); });
  g_signal_connect(rolagem_, "value-changed", rolou, this);
  g_signal_connect(rolagem_, "changed", rolou, this);
  gtk_box_pack_start(GTK_BOX(raiz_), rolagem_w_, TRUE, TRUE, 0);

  vazio_ = gtk_label_new("");
  gtk_widget_set_name(vazio_, "lateral-vazia");
  gtk_style_context_add_class(gtk_widget_get_style_context(vazio_), "dim-label");
  gtk_box_pack_start(GTK_BOX(raiz_), vazio_, TRUE, TRUE, 0);

  conta_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(conta_, "conta-da-lateral");
  gtk_box_pack_start(GTK_BOX(conta_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  if (const auto& painel = GanchosDaLateral::instance().painelDaConta)
    if (GtkWidget* p = painel()) gtk_box_pack_start(GTK_BOX(conta_), p, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(raiz_), conta_, FALSE, FALSE, 0);

  gtk_widget_show_all(raiz_);
  for (GtkWidget* w : {busca_, ocultar_, versao_, historico_, abas_, acoesDaAba_, vazio_, conta_, rolagem_w_})
    gtk_widget_set_no_show_all(w, TRUE);
  gtk_widget_hide(busca_);

  // What the rows ask of the sidebar.
  acoes_->menuDaConversa = [](GtkWidget* origem, const std::string& id, GanchosDaLateral::Ponto p) {
    if (const auto& f = GanchosDaLateral::instance().menuDaConversa) f(origem, id, p);
  };
  acoes_->menuDaSala = [](GtkWidget* origem, const std::string& id, GanchosDaLateral::Ponto p) {
    if (const auto& f = GanchosDaLateral::instance().menuDaSalaCompartilhada) f(origem, id, p);
  };
  acoes_->menuDaPasta = [](GtkWidget* origem, const std::string& pasta, GanchosDaLateral::Ponto p) {
    if (const auto& f = GanchosDaLateral::instance().menuDaPasta) f(origem, pasta, p);
  };
  acoes_->soltarConversa = [this](const std::string& id, const std::string& pasta) {
    if (const auto& f = GanchosDaLateral::instance().moverParaPasta) return f(id, pasta);
    disparar(projetosDasConversas(estado_).moverParaProjeto(id, pasta), "mover conversa para a pasta");
  };
  acoes_->reordenarPastas = [this](const std::string& a, const std::string& b) {
    disparar(modelo_->reordenarPastas(a, b), "reordenar pastas");
  };
  acoes_->novaNaPasta = [this](const std::string& pasta) {
    fechar();
    OpcoesDaNovaConversa o;
    o.projeto = pasta;
    base::disparar(operacoesDaBiblioteca(estado_).newConversation(o),
             "nova conversa na pasta");
  };

  g_object_set_data_full(G_OBJECT(raiz_), "zerezi-barra-lateral", this,
                         [](gpointer p) { delete static_cast<BarraLateral*>(p); });
  // Stop following the state as soon as the widget goes, not at finalize.
  g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* b = static_cast<BarraLateral*>(d);
                     *b->vivo_ = false;
                     if (b->ouvinte_) nucleo(b->estado_).removerOuvinte(b->ouvinte_);
                     if (b->ouvinteProjetos_) Projetos::instance().removerOuvinte(b->ouvinteProjetos_);
                     if (b->ouvinteStatus_) StatusDasConversas::instance().removerOuvinte(b->ouvinteStatus_);
                     b->ouvinte_ = b->ouvinteProjetos_ = b->ouvinteStatus_ = 0;
                     if (b->tique_ && b->lista_) gtk_widget_remove_tick_callback(b->lista_, b->tique_);
                     b->tique_ = 0;
                     b->destruirTodasAsDescartadas();
                     for (unsigned* f : {&b->idle_, &b->relogio_, &b->primeiroQuadro_, &b->filtroPendente_}) {
                       if (*f) g_source_remove(*f);
                       *f = 0;
                     }
                     if (b->rolagem_) g_signal_handlers_disconnect_by_data(b->rolagem_, b);
                     b->rolagem_ = nullptr;
                     b->lista_ = nullptr;
                     // Gone: the list is no longer limited to a tab.
                     if (!nucleo(b->estado_).encerrando && listaDeConversas(b->estado_).filtroPedido)
                       base::disparar(listaDeConversas(b->estado_).filtrarLista(std::nullopt),
                                      "lista sem filtro de aba");
                   }),
                   this);
  ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { atualizar(); });
  ouvinteProjetos_ = Projetos::instance().adicionarOuvinte([this] {
    modelo_->projetosMudaram();
    atualizar();
  });
  ouvinteStatus_ = StatusDasConversas::instance().adicionarOuvinte([this] { atualizar(); });
  // The team's shared rooms are listed among the chats.
  ouvinteCaixa_ = CaixaDaEquipe::instance().adicionarOuvinte([this] { atualizar(); });
  relogio_ = g_timeout_add_seconds(kConferirPastasSeg, +[](gpointer d) -> gboolean {
    auto* b = static_cast<BarraLateral*>(d);
    if (nucleo(b->estado_).emPrimeiroPlano) base::disparar(Projetos::instance().conferirPastas(), "conferir pastas");
    return G_SOURCE_CONTINUE;
  }, this);
  primeiroQuadro_ = g_idle_add(+[](gpointer d) -> gboolean {
    auto* b = static_cast<BarraLateral*>(d);
    b->primeiroQuadro_ = 0;
    b->depoisDoPrimeiroQuadro();
    return G_SOURCE_REMOVE;
  }, this);
  atualizar();
}

BarraLateral::~BarraLateral() {
  *vivo_ = false;
  if (donoDoEspaco_)
    g_object_remove_weak_pointer(G_OBJECT(donoDoEspaco_), reinterpret_cast<gpointer*>(&donoDoEspaco_));
  if (espacoAcima_) {
    gtk_widget_destroy(espacoAcima_);
    g_object_unref(espacoAcima_);
  }
  if (ouvinte_) nucleo(estado_).removerOuvinte(ouvinte_);
  if (ouvinteProjetos_) Projetos::instance().removerOuvinte(ouvinteProjetos_);
  if (ouvinteStatus_) StatusDasConversas::instance().removerOuvinte(ouvinteStatus_);
  if (ouvinteCaixa_) CaixaDaEquipe::instance().removerOuvinte(ouvinteCaixa_);
  for (unsigned f : {idle_, relogio_, primeiroQuadro_, filtroPendente_})
    if (f) g_source_remove(f);
  destruirTodasAsDescartadas();
  if (tique_ && lista_) gtk_widget_remove_tick_callback(lista_, tique_);
}

void BarraLateral::montarTopo() {
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(topo, "topo-da-lateral");
  gtk_widget_set_margin_start(topo, 8);
  gtk_widget_set_margin_end(topo, 4);
  gtk_widget_set_margin_top(topo, 8);
  if (GdkPixbuf* px = iconeDoApp(32)) {
    GtkWidget* img = gtk_image_new_from_pixbuf(px);
    g_object_unref(px);
    gtk_widget_set_name(img, "icone-da-lateral");
    gtk_box_pack_start(GTK_BOX(topo), img, FALSE, FALSE, 0);
  }
  GtkWidget* nome = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  rotuloZerezi_ = RotuloZerezi(contextoDoRotulo(), 15);
  gtk_box_pack_start(GTK_BOX(nome), rotuloZerezi_, FALSE, FALSE, 0);
  const std::string& versao = registry::versaoDoApp();
  versao_ = gtk_label_new(("v" + versao).c_str());
  gtk_widget_set_name(versao_, "versao-da-lateral");
  gtk_widget_set_halign(versao_, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(versao_), "dim-label");
  gtk_box_pack_start(GTK_BOX(nome), versao_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), nome, TRUE, TRUE, 0);

  botaoBusca_ = gtk::botaoDeIcone("system-search-symbolic", "alternar-busca", t("Buscar no histórico"));
  gtk::aoClicar(botaoBusca_, [this] { alternarBusca(); });
  GtkWidget* organizar = gtk::botaoDeIcone("preferences-other-symbolic", "organizar-conversas", t("Organizar conversas"));
  gtk::aoClicar(organizar, [this, organizar] { abrirMenuDeAgrupamento(organizar); });
  ocultar_ = gtk::botaoDeIcone("go-first-symbolic", "ocultar-conversas", t("Ocultar conversas"));
  gtk::aoClicar(ocultar_, [this] {
    if (opcoes_.aoOcultar) opcoes_.aoOcultar();
  });
  for (GtkWidget* b : {botaoBusca_, organizar, ocultar_}) gtk_box_pack_start(GTK_BOX(topo), b, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), topo, FALSE, FALSE, 0);

  GtkWidget* novo = gtk_button_new();
  gtk_widget_set_name(novo, "novo_chat");
  gtk_button_set_relief(GTK_BUTTON(novo), GTK_RELIEF_NONE);
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(conteudo), gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), gtk_label_new(t("Novo chat")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(novo), conteudo);
  gtk_style_context_add_class(gtk_widget_get_style_context(novo), "accent");
  gtk_widget_set_margin_start(novo, 4);
  gtk_widget_set_margin_end(novo, 4);
  gtk::aoClicar(novo, [this] {
    fechar();
    modelo_->selecionarChats();
    disparar(operacoesDaBiblioteca(estado_).novoChat(), "novo chat da barra lateral");
  });
  gtk_box_pack_start(GTK_BOX(raiz_), novo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), ItensDasDazudirs(estado_, [this] { fechar(); }), FALSE, FALSE, 0);

  busca_ = gtk_search_entry_new();
  gtk_widget_set_name(busca_, "busca-da-lateral");
  gtk_entry_set_placeholder_text(GTK_ENTRY(busca_), t("Buscar no histórico"));
  // GTK names a search entry "Search" in the system's language.
  atk_object_set_name(gtk_widget_get_accessible(busca_), t("Buscar no histórico"));
  gtk_widget_set_margin_start(busca_, 8);
  gtk_widget_set_margin_end(busca_, 8);
  g_signal_connect(busca_, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                     auto* b = static_cast<BarraLateral*>(d);
                     const char* texto = gtk_entry_get_text(GTK_ENTRY(e));
                     if (b->modelo_->busca == texto) return;
                     b->modelo_->busca = texto;
                     b->disparar(listaDeConversas(b->estado_).search(texto), "buscar no histórico");
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(raiz_), busca_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  historico_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(historico_, "linha-do-historico");
  gtk_widget_set_margin_start(historico_, 10);
  GtkWidget* giro = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(giro));
  gtk_box_pack_start(GTK_BOX(historico_), giro, FALSE, FALSE, 0);
  // The sync reports no progress counts yet: only its first stage is told.
  gtk_box_pack_start(GTK_BOX(historico_), gtk_label_new("conectando histórico..."), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), historico_, FALSE, FALSE, 0);

  abas_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(abas_, "abas-da-lista");
  gtk_box_set_homogeneous(GTK_BOX(abas_), TRUE);
  gtk_box_pack_start(GTK_BOX(raiz_), abas_, FALSE, FALSE, 0);
  acoesDaAba_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(acoesDaAba_, "acoes-da-aba");
  gtk_box_pack_start(GTK_BOX(raiz_), acoesDaAba_, FALSE, FALSE, 0);
}

void BarraLateral::definirFixa(bool fixa) {
  if (opcoes_.fixa == fixa) return;
  opcoes_.fixa = fixa;
  atualizarTopo();
}

void BarraLateral::fechar() {
  if (opcoes_.aoEscolher) opcoes_.aoEscolher();
}

void BarraLateral::alternarBusca() {
  modelo_->buscaAberta = !modelo_->buscaAberta;
  if (modelo_->buscaAberta) {
    gtk_widget_show(busca_);
    gtk_widget_grab_focus(busca_);
  } else {
    gtk_entry_set_text(GTK_ENTRY(busca_), "");
    gtk_widget_hide(busca_);
    if (!listaDeConversas(estado_).busca.empty()) disparar(listaDeConversas(estado_).search(""), "limpar a busca");
  }
  atualizarTopo();
}

ContextoVisual BarraLateral::contextoDoRotulo() const {
  const bool codigo =
      projetosDasConversas(estado_).modoCodigoDe(nucleo(estado_).current ? &*nucleo(estado_).current : nullptr);
  return estado_vazio::contextoVisual({.zu = modosDaConversa(estado_).zu(), .codigo = codigo});
}

void BarraLateral::atualizarTopo() {
  if (!raiz_) return;
  mudarContextoDoRotuloZerezi(rotuloZerezi_, contextoDoRotulo());
  const std::string& versao = registry::versaoDoApp();
  gtk_widget_set_visible(versao_, !versao.empty() && versao != "0.0.0");
  gtk_widget_set_visible(ocultar_, opcoes_.fixa && static_cast<bool>(opcoes_.aoOcultar));
  gtk_widget_set_visible(conta_, !opcoes_.fixa && GanchosDaLateral::instance().painelDaConta != nullptr);
  gtk_widget_set_visible(historico_, sincronizacaoDaConta(estado_).sincronizando);
  gtk_image_set_from_icon_name(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(botaoBusca_))),
                               modelo_->buscaAberta ? "edit-clear-symbolic" : "system-search-symbolic",
                               GTK_ICON_SIZE_BUTTON);
}

void BarraLateral::atualizarAbas() {
  const bool comAbas = modelo_->temAbas();
  gtk_widget_set_visible(abas_, comAbas);
  if (!comAbas) {
    gtk_widget_hide(acoesDaAba_);
    return;
  }
  const auto& abas = modelo_->abasDaLista();
  const int indice = modelo_->indiceDaAba();
  std::string assinatura = std::to_string(indice);
  for (const auto& a : abas) assinatura += '\n' + a.rotulo + ':' + std::to_string(a.total);
  if (assinatura == assinaturaDasAbas_) return;
  assinaturaDasAbas_ = assinatura;
  gtk::esvaziar(abas_);
  for (std::size_t i = 0; i < abas.size(); ++i) {
    const auto& a = abas[i];
    GtkWidget* bt = gtk_button_new();
    gtk_widget_set_name(bt, ("aba-" + std::to_string(a.tipo)).c_str());
    gtk_button_set_relief(GTK_BUTTON(bt), GTK_RELIEF_NONE);
    GtkWidget* c = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_halign(c, GTK_ALIGN_CENTER);
    if (a.tipo == lateral::kAbaLocal)
      gtk_box_pack_start(GTK_BOX(c), gtk_image_new_from_icon_name("utilities-terminal-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    if (a.tipo == lateral::kAbaRemoto)
      gtk_box_pack_start(GTK_BOX(c), gtk_image_new_from_icon_name("network-server-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    GtkWidget* r = gtk_label_new(a.rotulo.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(c), r, FALSE, FALSE, 0);
    if (a.total > 0) {
      GtkWidget* n = gtk_label_new(std::to_string(a.total).c_str());
      gtk_widget_set_name(n, "total-da-aba");
      gtk_style_context_add_class(gtk_widget_get_style_context(n), "lateral-negrito");
      gtk_box_pack_start(GTK_BOX(c), n, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(bt), c);
    if (static_cast<int>(i) == indice) {
      gtk_style_context_add_class(gtk_widget_get_style_context(bt), "aba-escolhida");
      gtk_style_context_add_class(gtk_widget_get_style_context(bt), "lateral-aba-escolhida");
    }
    const int idx = static_cast<int>(i);
    gtk::aoClicar(bt, [this, idx] {
      disparar(eDepois(modelo_->irParaAba(idx), vivo_, [this] { atualizar(); }), "escolher aba da lista");
      atualizar();
    });
    gtk_box_pack_start(GTK_BOX(abas_), bt, TRUE, TRUE, 0);
  }
  mostrarTudo(abas_);

  // The project tabs' own actions: the selector with the tab's filter.
  gtk::esvaziar(acoesDaAba_);
  const int tipo = modelo_->tipoDaAbaAtual();
  if (tipo == lateral::kAbaChats) {
    gtk_widget_hide(acoesDaAba_);
    return;
  }
  GtkWidget* escolher = gtk_button_new_with_label(tipo == lateral::kAbaLocal ? t("Selecionar projeto") : t("Selecionar conexão"));
  gtk_widget_set_name(escolher, "acao-selecionar");
  gtk_button_set_image(GTK_BUTTON(escolher),
                       gtk_image_new_from_icon_name(tipo == lateral::kAbaLocal ? "folder-open-symbolic" : "network-server-symbolic",
                                                    GTK_ICON_SIZE_MENU));
  gtk_button_set_always_show_image(GTK_BUTTON(escolher), TRUE);
  const auto filtro = tipo == lateral::kAbaLocal ? FiltroDoSeletorProjeto::local : FiltroDoSeletorProjeto::remoto;
  gtk::aoClicar(escolher, [this, escolher, filtro] { escolherProjeto(estado_, escolher, {}, filtro); });
  gtk_box_pack_start(GTK_BOX(acoesDaAba_), escolher, TRUE, TRUE, 0);
  mostrarTudo(acoesDaAba_);
}

void BarraLateral::abrirMenuDeAgrupamento(GtkWidget* botao) {
  disparar(menuDeAgrupamento(botao), "menu de agrupamento");
}

base::Tarefa<void> BarraLateral::menuDeAgrupamento(GtkWidget* botao) {
  const bool emAbas = nucleo(estado_).store.estiloLista() == "abas";
  SecaoDoMenu<std::string> estilos{t("Estilo dos chats"), {}};
  for (const auto& o : lateral::opcoesDeOrganizacaoDaLista())
    estilos.itens.push_back({.rotulo = t(o.rotulo),
                             .icone = o.valor == "abas" ? "view-paged-symbolic" : "view-list-symbolic",
                             .valor = o.valor,
                             .marcado = (o.valor == "abas") == emAbas,
                             .chave = "estilo-lista-" + o.valor});
  SecaoDoMenu<std::string> arquivo{std::nullopt, {}};
  const std::int64_t n = modelo_->quantosArquivados();
  if (n > 0)
    arquivo.itens.push_back({.rotulo = std::string(t("Mostrar arquivados")) + " (" + std::to_string(n) + ")",
                             .icone = "folder-symbolic",
                             .valor = "mostrar-arquivados",
                             .marcado = modelo_->mostrarArquivados,
                             .chave = "mostrar-arquivados"});
  arquivo.itens.push_back({.rotulo = t("Arquivadas"), .icone = "document-open-recent-symbolic", .valor = "arquivadas",
                           .chave = "abrir-arquivadas"});
  std::vector<SecaoDoMenu<std::string>> secoes;
  secoes.push_back(std::move(estilos));
  secoes.push_back(std::move(arquivo));
  auto vivo = vivo_;
  const std::string conta = sincronizacaoDaConta(estado_).contaDasConversas();
  const std::int64_t geracao = nucleo(estado_).store.geracaoDaConta();
  auto menu = menuNoControle<std::string>(botao, std::move(secoes));
  const auto escolha = co_await std::move(menu);
  if (!escolha || !*vivo || conta != sincronizacaoDaConta(estado_).contaDasConversas() ||
      geracao != nucleo(estado_).store.geracaoDaConta())
    co_return;
  if (*escolha == "arquivadas") {
    if (const auto& f = GanchosDaLateral::instance().abrirArquivadas) f(raiz_);
    co_return;
  }
  auto organizar = modelo_->escolherOrganizacao(*escolha);
  co_await std::move(organizar);
  if (*vivo) atualizar();
}

void BarraLateral::depoisDoPrimeiroQuadro() {
  disparar(eDepois(Projetos::instance().conferirPastas(), vivo_, [this] { disparar(olharNuvem(), "olhar a nuvem"); }),
           "conferir pastas");
  if (opcoes_.fixa) disparar(aparelhoDaConta(estado_).atualizarNaoLidas(), "atualizar não lidas");
}

base::Tarefa<void> BarraLateral::olharNuvem() {
  const bool comPasta =
      std::any_of(listaDeConversas(estado_).conversations.begin(), listaDeConversas(estado_).conversations.end(),
                  [](const Conversation& c) { return !c.projeto.empty(); });
  if (!comPasta || !sincronizacaoDaConta(estado_).syncProvider()) co_return;
  auto vivo = vivo_;
  const std::string conta = sincronizacaoDaConta(estado_).contaDasConversas();
  const std::int64_t geracao = nucleo(estado_).store.geracaoDaConta();
  std::map<std::string, bool> mapa;
  try {
    auto cliente = co_await sincronizacaoDaConta(estado_).clienteDaConta();
    if (!cliente) co_return;
    const nlohmann::json resposta = co_await cliente->nuvemSessoes();
    if (resposta.contains("data") && resposta["data"].is_array())
      for (const auto& e : resposta["data"]) {
        if (!e.is_object()) continue;
        auto texto = [&](const char* k) {
          auto it = e.find(k);
          return it == e.end() ? std::string() : it->is_string() ? it->get<std::string>() : it->dump();
        };
        mapa[texto("host")] = texto("estado") == "ligada";
      }
  } catch (const std::exception&) {
    mapa.clear();
  }
  if (!*vivo || conta != sincronizacaoDaConta(estado_).contaDasConversas() ||
      geracao != nucleo(estado_).store.geracaoDaConta())
    co_return;
  modelo_->sessoesDaNuvem = std::move(mapa);
  atualizar();
}

void BarraLateral::atualizar() {
  if (!lista_) return;
  atualizarTopo();
  // The tab follows the open conversation; the list is filtered after this frame.
  const auto filtro = modelo_->seguirConversa();
  if (!filtroPendente_ && !filtrosDeConversasIguais(filtro, listaDeConversas(estado_).filtroPedido)) {
    filtroPendente_ = g_idle_add(+[](gpointer d) -> gboolean {
      auto* b = static_cast<BarraLateral*>(d);
      b->filtroPendente_ = 0;
      b->disparar(listaDeConversas(b->estado_).filtrarLista(b->modelo_->filtroDaAba()), "filtrar lista pela aba");
      return G_SOURCE_REMOVE;
    }, this);
  }
  atualizarAbas();
  modelo_->lerStatus();
  itens_ = &modelo_->linhasParaMostrar();
  remotos_ = modelo_->remotos();
  const auto& itens = *itens_;
  carregarMais_ = modelo_->temCarregarMais();
  total_ = itens.size() + (carregarMais_ ? 1 : 0);
  const bool temAlgo = !listaDeConversas(estado_).conversations.empty() || total_ > 0;
  gtk_widget_set_visible(rolagem_w_, temAlgo);
  gtk_widget_set_visible(vazio_, !temAlgo);
  if (!temAlgo)
    gtk_label_set_text(GTK_LABEL(vazio_), sincronizacaoDaConta(estado_).sincronizando ? "buscando suas conversas..."
                                                                                      : t("Nenhuma conversa ainda."));
  // Streamed answers notify often: rows already made stay as they are when
  // neither the rows nor what they draw changed.
  std::string contexto = modelo_->contextoDoDesenho() + '\n' + (TelasNoLayout::emUso() ? "l" : "-");
  for (const auto& id : AreaTrabalho::instance().mosaico()) contexto += "\nm" + id;
  const bool igual = modelo_->versaoDasLinhas() == versaoVista_ && contexto == contextoVisto_;
  versaoVista_ = modelo_->versaoDasLinhas();
  contextoVisto_ = std::move(contexto);
  // Scrolled down, the row at the top of the view stays there: the rows made
  // follow it to its new place, and the scroll follows its new height above.
  const auto ancora = igual ? std::nullopt : ancoraDaVista();
  const std::size_t ondeFica = ancora ? seguirAncora(*ancora) : SIZE_MAX;
  const std::size_t fim = std::min(total_, limite_);
  // What fills the screen now; the rest of the batch right after, a few at a time.
  const std::size_t desde = igual ? std::min(pos_, fim) : 0;
  const std::size_t numaTela = ondeFica == SIZE_MAX
                                   ? linhasNumaTela(desde, fim)
                                   : ondeFica - std::min(ondeFica, inicio_) + linhasNumaTela(ondeFica, fim);
  acertarAte(fim, desde, numaTela);
  if (pos_ < fim && !idle_) idle_ = g_idle_add(&BarraLateral::aoOcioso, this);
}

std::size_t BarraLateral::linhasNumaTela(std::size_t desde, std::size_t fim) {
  // Before the first layout, a tall window's worth.
  const double pagina = gtk_adjustment_get_page_size(rolagem_);
  if (pagina <= 0) return 40;
  // The rows laid out tell each kind's height (rows of a kind share a name).
  // Called at every update, streamed answers included: nothing is allocated
  // for a kind already seen.
  for (int k = 0; k < 64; ++k) {
    GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(lista_), k);
    if (!r) break;
    GtkWidget* w = GTK_WIDGET(r);
    const int altura = gtk_widget_get_allocated_height(w);
    if (altura <= 1 || !gtk_widget_get_visible(w) || !gtk_widget_get_child_visible(w)) continue;
    const char* nome = gtk_widget_get_name(w);
    if (auto it = alturaPorNome_.find(std::string_view(nome)); it != alturaPorNome_.end()) it->second = altura;
    else alturaPorNome_.emplace(nome, altura);
  }
  // As many rows as fill a screen from `desde`: rows drawn beyond it cost
  // the frame a layout no one sees. A kind not seen yet stands about 28 px.
  double falta = pagina;
  std::size_t n = 0;
  for (std::size_t j = std::max(desde, inicio_); j < fim && falta > 0; ++j, ++n) {
    auto it = alturaPorNome_.find(nomeDaLinha(chaveDe(j)));
    falta -= it != alturaPorNome_.end() ? it->second : 28;
  }
  return n + 2;
}

std::string BarraLateral::chaveDe(std::size_t i) const {
  const auto& itens = *itens_;
  if (i >= itens.size()) return "carregar_mais";
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, CabecalhoDeGrupo>) return "grupo:" + v.chave;
        else if constexpr (std::is_same_v<T, LinhaDeConversa>) return "conversa:" + v.conversa.id();
        else if constexpr (std::is_same_v<T, lateral::InicioDosChats>) return "separador-dos-chats-soltos";
        else if constexpr (std::is_same_v<T, lateral::FimDasFixadas>) return "divisor-de-fixadas";
        else if constexpr (std::is_same_v<T, lateral::MaisDaPasta>) return "mais-da-pasta:" + v.chave;
        else if constexpr (std::is_same_v<T, lateral::LinhaDeSalaCompartilhada>) return "sala:" + v.conversa.id();
        else return "linha-dos-arquivados";
      },
      itens[i]);
}

void BarraLateral::acertarAte(std::size_t fim, std::size_t desde, std::size_t novasNoMaximo) {
  // A new list shorter than the window, or one that ends above it: drawn
  // from the top again, over the rows already made.
  if (inicio_ > 0 && (fim <= inicio_ || total_ <= kMaxFeitas)) {
    inicio_ = 0;
    desde = 0;
    definirAcima(0);
  }
  std::size_t i = std::max(desde, inicio_);
  chavesNovas_.clear();
  for (std::size_t j = i; j < fim; ++j) chavesNovas_.insert(chaveDe(j));
  // The rows from place i on: those the new rows no longer show are spare,
  // to be drawn again for rows of their kind coming in.
  ++passe_;
  auto* lista = GTK_LIST_BOX(lista_);
  std::vector<GtkWidget*> depois;
  for (int k = static_cast<int>(std::min(i, std::max(fim, inicio_)) - inicio_);
       GtkListBoxRow* r = gtk_list_box_get_row_at_index(lista, k); ++k)
    depois.push_back(GTK_WIDGET(r));
  reserva_.clear();
  for (GtkWidget* w : depois) {
    const char* chave = chaveDaLinha(w);
    if (chave && chavesNovas_.count(chave)) continue;
    if (chave) porChave_.erase(chave);
    reserva_.push_back(w);
  }
  // Rows trimmed above, still in the list after the rows in place: the
  // loop above found them there when the step starts at the end.
  for (GtkWidget* w : recicladas_)
    if (std::find(depois.begin(), depois.end(), w) == depois.end()) {
      depois.push_back(w);
      reserva_.push_back(w);
    }
  recicladas_.clear();
  for (std::size_t novas = 0; i < fim && novas < novasNoMaximo; ++i)
    if (acertar(i, true)) ++novas;
  pos_ = std::max(std::min(i, fim), inicio_);
  // Spare rows left over go, and so do rows wanted further down than this
  // pass reached: meanwhile they would show in the wrong place. They are
  // sorted after the rows in place and taken out from the last: taking a
  // row out from among others moves every row after it.
  reserva_.clear();
  for (GtkWidget* w : depois) {
    if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(w), "zerezi-passe")) == passe_) continue;
    if (const char* chave = chaveDaLinha(w)) porChave_.erase(chave);
    linha_da_barra::definirOrdem(w, linha_da_barra::kOrdemDaReserva);
    reordenar_ = true;
  }
  ordenar();
  std::vector<GtkWidget*> sobras;
  for (int k = static_cast<int>(pos_ - inicio_); GtkListBoxRow* r = gtk_list_box_get_row_at_index(lista, k); ++k)
    sobras.push_back(GTK_WIDGET(r));
  // Hidden at the end of the list, as spares for the next list (a search,
  // a scroll), up to a screenful of batches; taking a row out of the list
  // and making one later cost many times more. The rest go.
  for (auto it = sobras.rbegin(); it != sobras.rend(); ++it) {
    GtkWidget* w = *it;
    const char* chave = chaveDaLinha(w);
    const std::string_view tipo = chave ? tipoDaChaveDaLateral(chave) : std::string_view();
    if (tipo.empty() || static_cast<std::size_t>(sobras.rend() - it) > kMaxReserva) {
      descartar(w);
      continue;
    }
    if (gtk_widget_get_visible(w)) gtk_widget_hide(w);
    // Named for its kind only: no model row is found in it.
    if (tipo != chave) definirChaveDaLinha(w, std::string(tipo));
  }
  GtkWidget* atual = nullptr;
  if (nucleo(estado_).current && !TelasNoLayout::emUso()) {
    auto it = porChave_.find("conversa:" + nucleo(estado_).current->id());
    if (it != porChave_.end()) atual = it->second;
  }
  if (atual) {
    if (gtk_list_box_get_selected_row(lista) != GTK_LIST_BOX_ROW(atual)) gtk_list_box_select_row(lista, GTK_LIST_BOX_ROW(atual));
  } else {
    gtk_list_box_unselect_all(lista);
  }
}

GtkWidget* BarraLateral::fazerLinha(std::size_t, const std::string& chave) {
  GtkWidget* linha = gtk_list_box_row_new();
  definirChaveDaLinha(linha, chave);
  definirTipoDaLinha(linha, chave);
  // The context-menu key or Shift+F10 on a focused row opens its menu under it.
  g_signal_connect(linha, "popup-menu", G_CALLBACK(+[](GtkWidget* w, gpointer d) -> gboolean {
                     auto* b = static_cast<BarraLateral*>(d);
                     const std::string k = chaveDaLinha(w) ? chaveDaLinha(w) : "";
                     if (k.starts_with("conversa:")) b->acoes_->menuDaConversa(w, k.substr(9), {});
                     else if (k.starts_with("sala:")) b->acoes_->menuDaSala(w, k.substr(5), {});
                     else if (k.starts_with("grupo:p:") && k.size() > 8) b->acoes_->menuDaPasta(w, k.substr(8), {});
                     else return FALSE;
                     return TRUE;
                   }),
                   this);
  return linha;
}

bool BarraLateral::acertar(std::size_t i, bool daReserva) {
  const std::string chave = chaveDe(i);
  if (auto it = porChave_.find(chave); it != porChave_.end()) {
    porNaOrdem(it->second, i);
    desenhar(it->second, i);
    return false;
  }
  // A spare row is drawn again for this one, of the same kind if there is
  // one: making a row and putting it in the list costs far more than drawing
  // one again.
  const std::string_view tipo = tipoDaChaveDaLateral(chave);
  if (daReserva && !tipo.empty()) {
    auto tipoDe = [](GtkWidget* w) {
      const char* velha = chaveDaLinha(w);
      return velha ? tipoDaChaveDaLateral(velha) : std::string_view();
    };
    auto it = std::find_if(reserva_.begin(), reserva_.end(), [&](GtkWidget* w) { return tipoDe(w) == tipo; });
    if (it == reserva_.end())
      it = std::find_if(reserva_.begin(), reserva_.end(), [&](GtkWidget* w) { return !tipoDe(w).empty(); });
    if (it != reserva_.end()) {
      GtkWidget* w = *it;
      reserva_.erase(it);
      if (tipoDe(w) != tipo) definirTipoDaLinha(w, chave);
      definirChaveDaLinha(w, chave);
      porChave_[chave] = w;
      porNaOrdem(w, i);
      desenhar(w, i);
      if (!gtk_widget_get_visible(w)) gtk_widget_show(w);
      return true;
    }
  }
  GtkWidget* w = fazerLinha(i, chave);
  porNaOrdem(w, i);
  desenhar(w, i);
  gtk_list_box_insert(GTK_LIST_BOX(lista_), w, -1);
  porChave_[chave] = w;
  return true;
}

void BarraLateral::porNaOrdem(GtkWidget* linha, std::size_t i) {
  g_object_set_data(G_OBJECT(linha), "zerezi-passe", GUINT_TO_POINTER(passe_));
  if (linha_da_barra::ordemDaLinha(GTK_LIST_BOX_ROW(linha)) == i) return;
  linha_da_barra::definirOrdem(linha, i);
  // A row already in the list waits for the sort; a new one is put in its
  // place as it goes in, among rows whose order still holds.
  if (gtk_widget_get_parent(linha)) reordenar_ = true;
}

// The tasks are not tied to the sidebar: the change they announce may
// rebuild the page that holds it.
void BarraLateral::aoAtivar(GtkWidget* linha) {
  const std::string chave = chaveDaLinha(linha) ? chaveDaLinha(linha) : "";
  if (chave.starts_with("conversa:")) {
    disparar(abrirEDepois(estado_, chave.substr(9), vivo_, [this] { fechar(); }), "abrir conversa da barra lateral");
  } else if (chave.starts_with("sala:")) {
    if (const auto& f = GanchosDaLateral::instance().abrirSalaCompartilhada) {
      fechar();
      f(lista_, chave.substr(5));
    }
  } else if (chave.starts_with("grupo:")) {
    disparar(listaDeConversas(estado_).alternarGrupo(chave.substr(6)), "recolher grupo da barra lateral");
  } else if (chave.starts_with("mais-da-pasta:")) {
    disparar(eDepois(modelo_->maisDaPasta(chave.substr(14)), vivo_, [this] { atualizar(); }), "mais conversas da pasta");
  } else if (chave == "linha-dos-arquivados") {
    modelo_->arquivadosRecolhidos = !modelo_->arquivadosRecolhidos;
    atualizar();
  } else if (chave == "carregar_mais") {
    disparar(listaDeConversas(estado_).carregarMais(), "carregar mais conversas");
  }
}

} // namespace zerezi
