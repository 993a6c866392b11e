#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartoes_da_mensagem.hpp"

#include <gtk/gtk.h>

#include <functional>

#include "app/chat/cartoes_da_resposta.hpp"
#include "app/chat/entrega_da_tarefa.hpp"
#include "app/chat/passos_do_plano.hpp"
#include "app/estado/app_state.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "ui/chat/resposta_visual.hpp"
#include "ui/mensagem/cartoes/acoes_da_entrega.hpp"
#include "ui/mensagem/cartoes/cartao_de_edicoes.hpp"
#include "ui/mensagem/cartoes/cartao_de_ferramentas.hpp"
#include "ui/mensagem/cartoes/cartao_de_plano.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"
#include "ui/mensagem/cartoes/escopo_da_sanfona.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"

namespace zerezi {
namespace {

// Another message in the same box starts from nothing.
bool mesmaMensagem(GtkWidget* caixa, const std::string& id) {
  const char* atual = static_cast<const char*>(g_object_get_data(G_OBJECT(caixa), "mensagem"));
  if (atual && id == atual) return true;
  limparCaixa(caixa);
  g_object_set_data_full(G_OBJECT(caixa), "mensagem", g_strdup(id.c_str()), g_free);
  return false;
}

GtkWidget* filhoChamado(GtkWidget* caixa, const char* nome) {
  for (GtkWidget* w : filhosDaCaixa(caixa))
    if (std::string(gtk_widget_get_name(w)) == nome) return w;
  return nullptr;
}

} // namespace

GtkWidget* SanfonasIntercaladas(const Store& store) {
  instalarEstiloDosCartoes();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "sanfonas-intercaladas");
  g_object_set_data(G_OBJECT(caixa), "store", const_cast<Store*>(&store));
  return caixa;
}

namespace {

// The cards of one box, kept by their place in it, each under the scope
// that names its group among all the message's groups.
void reconciliar(GtkWidget* caixa, const Message& m, const EntradasDosCartoes& e,
                 const std::vector<std::pair<std::size_t, const cartoes::BlocoDeAcoesIntercaladas*>>& blocos) {
  mesmaMensagem(caixa, m.id());
  auto atuais = filhosDaCaixa(caixa);
  const Store& store = *static_cast<Store*>(g_object_get_data(G_OBJECT(caixa), "store"));
  for (std::size_t i = 0; i < blocos.size(); ++i) {
    const auto& [grupo, b] = blocos[i];
    EntradasDaSanfonaIntercalada entradas{&b->acoes, b->emCurso, b->emCurso.empty() ? std::nullopt : e.escrevendo};
    const std::string id = escopoDaSanfona(m.id(), grupo);
    if (i < atuais.size()) {
      definirEscopoDaSanfona(atuais[i], id);
      if (GtkWidget* s = filhoChamado(atuais[i], "sanfona-intercalada-de-acoes"))
        atualizarSanfonaIntercaladaDeAcoes(s, entradas);
    } else {
      gtk_box_pack_start(GTK_BOX(caixa), EscopoDaSanfona(id, SanfonaIntercaladaDeAcoes(store, entradas)), FALSE, FALSE, 0);
    }
  }
  for (std::size_t j = blocos.size(); j < atuais.size(); ++j) gtk_widget_destroy(atuais[j]);
  gtk_widget_set_visible(caixa, !blocos.empty());
}

} // namespace

void atualizarSanfonasIntercaladas(GtkWidget* antesDoTexto, GtkWidget* depoisDoTexto, const EntradasDosCartoes& e) {
  if (!e.mensagem) return;
  const Message& m = *e.mensagem;
  const auto blocos = cartoes::blocosDeAcoesIntercaladas(m.acoes, e.emCurso, e.tamanhoDoTexto);
  std::vector<std::pair<std::size_t, const cartoes::BlocoDeAcoesIntercaladas*>> antes, depois;
  for (std::size_t i = 0; i < blocos.size(); ++i)
    (blocos[i].aposTexto == 0 ? antes : depois).emplace_back(i, &blocos[i]);
  reconciliar(antesDoTexto, m, e, antes);
  reconciliar(depoisDoTexto, m, e, depois);
}

GtkWidget* SanfonaDeAcoes() {
  instalarEstiloDosCartoes();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "sanfona-de-acoes");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(coluna, "blocos-de-execucao");
  gtk_widget_set_margin_start(coluna, 12);
  gtk_widget_set_margin_end(coluna, 12);
  gtk_widget_set_margin_bottom(coluna, 8);
  gtk_box_pack_start(GTK_BOX(caixa), coluna, FALSE, FALSE, 0);
  gtk_widget_show(coluna);
  g_object_set_data(G_OBJECT(caixa), "coluna", coluna);
  return caixa;
}

namespace {

// The conversation's project, when it names one this device knows.
std::optional<Projeto> projetoDe(AppState* estado, const Message& m) {
  if (!estado) return std::nullopt;
  const Conversation* conversa = nullptr;
  if (estado->current && estado->current->id() == m.conversationId) conversa = &*estado->current;
  for (const auto& c : estado->conversations)
    if (!conversa && c.id() == m.conversationId) conversa = &c;
  if (!conversa || conversa->projeto.empty()) return std::nullopt;
  return Projetos::instance().porNome(conversa->projeto);
}

// The card named `nome` kept at place `lugar` of the column, made anew when
// `criar` is given and there is none, dropped when `criar` is empty.
GtkWidget* noLugar(GtkWidget* coluna, const char* nome, int lugar, const std::function<GtkWidget*()>& criar) {
  GtkWidget* w = filhoChamado(coluna, nome);
  if (!criar) {
    if (w) gtk_widget_destroy(w);
    return nullptr;
  }
  if (!w) {
    w = criar();
    gtk_box_pack_start(GTK_BOX(coluna), w, FALSE, FALSE, 0);
  }
  gtk_box_reorder_child(GTK_BOX(coluna), w, lugar);
  return w;
}

} // namespace

void atualizarSanfonaDeAcoes(GtkWidget* caixa, const EntradasDosCartoes& e) {
  if (!e.mensagem) return;
  const Message& m = *e.mensagem;
  GtkWidget* coluna = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(caixa), "coluna"));
  mesmaMensagem(coluna, m.id());
  gtk_widget_set_name(caixa, ("acoes-" + m.id()).c_str());

  std::vector<AcaoDaIa> edicoes;
  for (const auto& a : m.acoes)
    if (chat_page::acaoEhEdicaoDeArquivo(a)) edicoes.push_back(a);
  const bool temSanfona = m.execucao || !edicoes.empty();
  gtk_widget_set_visible(caixa, temSanfona);
  if (!temSanfona) {
    limparCaixa(coluna);
    return;
  }
  int lugar = 0;

  // The plan card is made anew when its steps change: it keeps no state.
  const auto passos = cartoes::doUltimoPlano(m.acoes);
  std::string assinaturaDoPlano;
  if (passos)
    for (const auto& p : *passos) assinaturaDoPlano += p.estado + '\x1F' + p.texto + '\x1E';
  if (GtkWidget* antigo = filhoChamado(coluna, "cartao-de-plano")) {
    const char* a = static_cast<const char*>(g_object_get_data(G_OBJECT(antigo), "assinatura"));
    if (!a || assinaturaDoPlano != a) gtk_widget_destroy(antigo);
  }
  if (GtkWidget* plano = noLugar(coluna, "cartao-de-plano", lugar,
                                 passos ? std::function<GtkWidget*()>([&] { return CartaoDePlano(*passos); }) : nullptr)) {
    g_object_set_data_full(G_OBJECT(plano), "assinatura", g_strdup(assinaturaDoPlano.c_str()), g_free);
    ++lugar;
  }

  EntradasDoCartaoDeTarefa tarefa;
  if (m.execucao) {
    tarefa.execucao = &*m.execucao;
    tarefa.acoes = &m.acoes;
    tarefa.identidade = m.id() + "#tarefa";
    tarefa.transmitindo = e.transmitindo;
    tarefa.souAdmin = e.estado && e.estado->souAdmin();
  }
  GtkWidget* cartao = filhoChamado(coluna, "cartao-tarefa-slim");
  if (cartao && m.execucao) atualizarCartaoDeTarefa(cartao, tarefa);
  if (noLugar(coluna, "cartao-tarefa-slim", lugar,
              m.execucao ? std::function<GtkWidget*()>([&] { return CartaoDeTarefa(tarefa); }) : nullptr))
    ++lugar;

  const auto projeto = projetoDe(e.estado, m);
  const auto entrega = cartoes::EntregaDaTarefa::resolver(m.acoes, m.execucao ? &*m.execucao : nullptr,
                                                          projeto ? &*projeto : nullptr, &chat_page::acaoEhEdicaoDeArquivo);
  // Made anew only when what it offers changed, so an action under way
  // keeps its row.
  const bool temEntrega = entrega && (entrega->pastaLocal || entrega->previa);
  const std::string assinaturaDaEntrega =
      temEntrega ? entrega->projeto.caminho + '\x1F' + (entrega->pastaLocal ? "1" : "0") + entrega->previa.value_or("")
                 : std::string();
  if (GtkWidget* antiga = filhoChamado(coluna, "acoes-pos-conclusao")) {
    const char* a = static_cast<const char*>(g_object_get_data(G_OBJECT(antiga), "assinatura"));
    if (!a || assinaturaDaEntrega != a) gtk_widget_destroy(antiga);
  }
  if (GtkWidget* linha = noLugar(coluna, "acoes-pos-conclusao", lugar,
                                 temEntrega ? std::function<GtkWidget*()>([&] { return AcoesDaEntrega(*entrega, nullptr); })
                                            : nullptr)) {
    g_object_set_data_full(G_OBJECT(linha), "assinatura", g_strdup(assinaturaDaEntrega.c_str()), g_free);
    ++lugar;
  }

  GtkWidget* edicoesAtuais = filhoChamado(coluna, "cartao-de-edicoes");
  EntradasDoCartaoDeEdicoes entradas{&edicoes, m.id() + "#arquivos"};
  if (edicoesAtuais && !edicoes.empty()) atualizarCartaoDeEdicoes(edicoesAtuais, entradas);
  noLugar(coluna, "cartao-de-edicoes", lugar,
          edicoes.empty() ? nullptr : std::function<GtkWidget*()>([&] { return CartaoDeEdicoes(entradas); }));
}

} // namespace zerezi
