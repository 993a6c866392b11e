#include "mensagens/telas/mensagens_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "textos/idioma.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace mensagens_page_detalhe {

struct Pagina {
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  AppState* estado = nullptr;
  OpcoesMensagensPage pedida; // the conversation asked for at opening, until it is shown
  std::string contaZerezi;    // the signed-in account the list was read for
  std::int64_t revisao = -1;  // the inbox revision the list was read at
  std::uint64_t geracao = 0;
  std::string aberta;         // "<account id>|<conversation id>" in the pane
  std::uint64_t ouvinteDoEstado = 0;
  std::uint64_t ouvinteDaConta = 0;

  GtkWidget* raiz = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* vazia = nullptr;
  GtkWidget* painel = nullptr;
  GtkWidget* encerrada = nullptr;
};

// The page on screen, if any: a notice opens its conversation in it.
Pagina*& paginaNaTela() {
  static Pagina* p = nullptr;
  return p;
}

void rotular(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

void mostrarNoPainel(Pagina& p, GtkWidget* w) {
  gtk::esvaziar(p.painel);
  gtk_box_pack_start(GTK_BOX(p.painel), w, TRUE, TRUE, 0);
  gtk_widget_show(w);
}

GtkWidget* avisoDoPainel(const char* nome, const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  gtk_widget_set_margin_start(l, 16);
  gtk_widget_set_margin_end(l, 16);
  estilizar(l, "label { color: alpha(@theme_fg_color, 0.65); }");
  return l;
}

// The row of the open conversation is the selected one.
void selecionar(Pagina& p) {
  GList* linhas = gtk_container_get_children(GTK_CONTAINER(p.lista));
  for (GList* l = linhas; l; l = l->next) {
    auto* c = static_cast<const char*>(g_object_get_data(G_OBJECT(l->data), "mensagens-chave"));
    if (c && p.aberta == c) gtk_list_box_select_row(GTK_LIST_BOX(p.lista), GTK_LIST_BOX_ROW(l->data));
  }
  g_list_free(linhas);
}

void abrirConversa(Pagina& p, const std::string& conta, const std::string& conversa,
                   std::optional<std::string> acao = std::nullopt) {
  if (conta.empty() || conversa.empty()) return;
  const std::string chave = conta + "|" + conversa;
  if (p.aberta == chave && !acao) return;
  GtkWidget* vista = nullptr;
  try {
    OpcoesDaConversaView o;
    o.embutida = true;
    o.fonteDaConta = &nucleo(*p.estado);
    o.acaoInicial = std::move(acao);
    vista = ConversaMensagensView(conta, conversa, std::move(o));
  } catch (...) {
    // Signed out between the list and the choice.
    p.aberta.clear();
    mostrarNoPainel(p, avisoDoPainel("mensagens-sessao-encerrada", t("Entre na sua conta Zerezi para usar Mensagens.")));
    return;
  }
  p.aberta = chave;
  mostrarNoPainel(p, vista);
  selecionar(p);
}

GtkWidget* linhaDaConversa(const ConversaMsg& c) {
  GtkWidget* linha = gtk_list_box_row_new();
  const std::string nome = c.nome();
  rotular(linha, "mensagens-conversa-" + c.chave(), nome);
  g_object_set_data_full(G_OBJECT(linha), "mensagens-chave", g_strdup(c.chave().c_str()), g_free);
  g_object_set_data_full(G_OBJECT(linha), "mensagens-conta", g_strdup(c.contaId.c_str()), g_free);
  g_object_set_data_full(G_OBJECT(linha), "mensagens-conversa", g_strdup(c.id.c_str()), g_free);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_start(caixa, 10);
  gtk_widget_set_margin_end(caixa, 10);
  gtk_widget_set_margin_top(caixa, 7);
  gtk_widget_set_margin_bottom(caixa, 7);
  gtk_box_pack_start(GTK_BOX(caixa), AvatarDaConversa(c, 18), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(nome.c_str());
  gtk_widget_set_name(titulo, "mensagens-conversa-nome");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  estilizar(titulo, c.naoLidas > 0 ? "label { font-weight: 700; }" : "label { font-weight: 500; }");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  GtkWidget* previa = gtk_label_new(c.previa.c_str());
  gtk_widget_set_name(previa, "mensagens-conversa-previa");
  gtk_label_set_xalign(GTK_LABEL(previa), 0);
  gtk_label_set_ellipsize(GTK_LABEL(previa), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(previa), TRUE);
  estilizar(previa, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }");
  gtk_box_pack_start(GTK_BOX(textos), previa, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  GtkWidget* contagem = SeloDeContagem("mensagens-conversa-nao-lidas");
  gtk_widget_set_valign(contagem, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(caixa), contagem, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(linha), caixa);
  gtk_widget_show_all(linha);
  definirContagem(contagem, c.naoLidas);
  return linha;
}

void preencher(Pagina& p, const std::vector<ConversaMsg>& conversas) {
  gtk::esvaziar(p.lista);
  for (const auto& c : conversas) gtk_container_add(GTK_CONTAINER(p.lista), linhaDaConversa(c));
  gtk_widget_set_visible(p.vazia, conversas.empty());
  // The open conversation's row stays selected; its view is left as it is.
  selecionar(p);
}

void mostrarEncerrada(Pagina& p, bool encerrada) {
  gtk_widget_set_visible(p.corpo, !encerrada);
  gtk_widget_set_visible(p.encerrada, encerrada);
  if (encerrada) {
    gtk::esvaziar(p.lista);
    p.aberta.clear();
    mostrarNoPainel(p, avisoDoPainel("mensagens-escolha", t("Escolha uma conversa.")));
  }
}

base::Tarefa<void> recarregar(Pagina* p, std::shared_ptr<bool> viva) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  auto& estado = MensagensEstado::instance();
  const std::uint64_t geracao = ++p->geracao;
  const bool outraConta = sessao.conta() != p->contaZerezi;
  p->contaZerezi = sessao.conta();
  p->revisao = static_cast<std::int64_t>(estado.revisao());
  if (sessao.conta().empty()) {
    mostrarEncerrada(*p, true);
    co_return;
  }
  if (outraConta) mostrarEncerrada(*p, false);
  std::vector<ConversaMsg> conversas;
  try {
    auto abertura = estado.banco(&sessao);
    auto banco = co_await std::move(abertura);
    if (!*viva || !sessao.atual() || geracao != p->geracao) co_return;
    if (banco) {
      auto leitura = banco->conversas(estado.idsDasContas());
      conversas = co_await std::move(leitura);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // A store that cannot be read leaves the list as it was; the next change reads again.
    co_return;
  }
  if (!*viva || !sessao.atual() || geracao != p->geracao) co_return;
  preencher(*p, conversas);
  if (!p->pedida.conta.empty()) {
    auto pedida = std::exchange(p->pedida, {});
    abrirConversa(*p, pedida.conta, pedida.conversa, std::move(pedida.acaoInicial));
  }
}

void mudou(Pagina& p) {
  if (!*p.viva) return;
  const std::string conta = MensagensApi::capturarSessao().conta();
  if (conta == p.contaZerezi && static_cast<std::int64_t>(MensagensEstado::instance().revisao()) == p.revisao) return;
  base::disparar(recarregar(&p, p.viva), "ler as conversas de Mensagens");
}

void terminar(Pagina& p) {
  if (!*p.viva) return;
  *p.viva = false;
  if (paginaNaTela() == &p) paginaNaTela() = nullptr;
  if (p.ouvinteDoEstado) MensagensEstado::instance().removerOuvinte(std::exchange(p.ouvinteDoEstado, 0));
  if (p.ouvinteDaConta) nucleo(*p.estado).removerOuvinte(std::exchange(p.ouvinteDaConta, 0));
}

void montar(Pagina& p) {
  p.raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  rotular(p.raiz, "mensagens-page", t("Mensagens"));
  GtkWidget* titulo = gtk_label_new(t("Mensagens"));
  gtk_widget_set_name(titulo, "mensagens-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_widget_set_margin_start(titulo, 16);
  gtk_widget_set_margin_top(titulo, 12);
  gtk_widget_set_margin_bottom(titulo, 10);
  estilizar(titulo, "label { font-size: 18px; font-weight: 700; }");
  gtk_box_pack_start(GTK_BOX(p.raiz), titulo, FALSE, FALSE, 0);

  p.corpo = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(p.corpo, "mensagens-corpo");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(coluna, 300, -1);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  p.lista = gtk_list_box_new();
  rotular(p.lista, "mensagens-lista", t("Conversas"));
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(p.lista), GTK_SELECTION_SINGLE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(p.lista), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), p.lista);
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, TRUE, TRUE, 0);
  p.vazia = avisoDoPainel("mensagens-lista-vazia", t("Nenhuma conversa ainda."));
  gtk_widget_set_margin_top(p.vazia, 24);
  gtk_widget_set_no_show_all(p.vazia, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p.vazia, FALSE, FALSE, 0);
  gtk_paned_pack1(GTK_PANED(p.corpo), coluna, FALSE, FALSE);
  p.painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p.painel, "mensagens-painel");
  gtk_paned_pack2(GTK_PANED(p.corpo), p.painel, TRUE, FALSE);
  gtk_box_pack_start(GTK_BOX(p.raiz), p.corpo, TRUE, TRUE, 0);
  mostrarNoPainel(p, avisoDoPainel("mensagens-escolha", t("Escolha uma conversa.")));

  p.encerrada = avisoDoPainel("mensagens-sessao-encerrada", t("Entre na sua conta Zerezi para usar Mensagens."));
  gtk_widget_set_margin_top(p.encerrada, 16);
  gtk_widget_set_margin_bottom(p.encerrada, 16);
  gtk_widget_set_valign(p.encerrada, GTK_ALIGN_START);
  gtk_widget_set_no_show_all(p.encerrada, TRUE);
  gtk_box_pack_start(GTK_BOX(p.raiz), p.encerrada, TRUE, TRUE, 0);

  Pagina* pp = &p;
  g_signal_connect(p.lista, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* linha, gpointer d) {
                     auto* pagina = static_cast<Pagina*>(d);
                     auto* conta = static_cast<const char*>(g_object_get_data(G_OBJECT(linha), "mensagens-conta"));
                     auto* conversa = static_cast<const char*>(g_object_get_data(G_OBJECT(linha), "mensagens-conversa"));
                     if (conta && conversa) abrirConversa(*pagina, conta, conversa);
                   }),
                   pp);
}

} // namespace mensagens_page_detalhe

GtkWidget* MensagensPage(AppState& estado, OpcoesMensagensPage opcoes) {
  using namespace mensagens_page_detalhe;
  auto pagina = std::make_unique<Pagina>();
  pagina->estado = &estado;
  pagina->pedida = std::move(opcoes);
  montar(*pagina);
  Pagina* p = pagina.get();
  p->ouvinteDoEstado = MensagensEstado::instance().adicionarOuvinte([p] { mudou(*p); });
  p->ouvinteDaConta = nucleo(estado).adicionarOuvinte([p] { mudou(*p); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { terminar(*static_cast<Pagina*>(d)); }),
                   p);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-mensagens-page", pagina.release(), [](gpointer d) {
    auto* pg = static_cast<Pagina*>(d);
    terminar(*pg);
    delete pg;
  });
  paginaNaTela() = p;
  gtk_widget_show_all(p->raiz);
  base::disparar(MensagensEstado::instance().carregar(), "carregar as contas de Mensagens");
  base::disparar(recarregar(p, p->viva), "ler as conversas de Mensagens");
  return p->raiz;
}

void abrirMensagens(AppState& estado, OpcoesMensagensPage opcoes) {
  using namespace mensagens_page_detalhe;
  if (Pagina* p = paginaNaTela(); p && *p->viva && gtk_widget_get_mapped(p->raiz)) {
    if (p->contaZerezi.empty())
      p->pedida = std::move(opcoes);
    else
      abrirConversa(*p, opcoes.conta, opcoes.conversa, std::move(opcoes.acaoInicial));
    return;
  }
  Navegador* n = Navegador::raiz();
  if (!n) return;
  AppState* e = &estado;
  abrirTela("mensagens", [e, opcoes] { return MensagensPage(*e, opcoes); }, *n, DestinoDoTrilho::mensagens);
}

} // namespace zerezi
