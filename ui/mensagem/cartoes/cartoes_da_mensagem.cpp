#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartoes_da_mensagem.hpp"

#include <gtk/gtk.h>

#include "app/chat/cartoes_da_resposta.hpp"
#include "data/registros/message.hpp"
#include "ui/chat/resposta_visual.hpp"
#include "ui/mensagem/cartoes/cartao_de_edicoes.hpp"
#include "ui/mensagem/cartoes/cartao_de_ferramentas.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"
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

// The cards of one box, kept by their place in it; each card's key names
// its group among all the message's groups.
void reconciliar(GtkWidget* caixa, const Message& m, const EntradasDosCartoes& e,
                 const std::vector<std::pair<std::size_t, const cartoes::BlocoDeAcoesIntercaladas*>>& blocos) {
  mesmaMensagem(caixa, m.id());
  auto atuais = filhosDaCaixa(caixa);
  const Store& store = *static_cast<Store*>(g_object_get_data(G_OBJECT(caixa), "store"));
  for (std::size_t i = 0; i < blocos.size(); ++i) {
    const auto& [grupo, b] = blocos[i];
    EntradasDoCartaoDeFerramentas entradas{&b->acoes, b->emCurso, b->emCurso.empty() ? std::nullopt : e.escrevendo,
                                           escopoDaSanfona(m.id(), grupo)};
    if (i < atuais.size()) atualizarCartaoDeFerramentas(atuais[i], entradas);
    else gtk_box_pack_start(GTK_BOX(caixa), CartaoDeFerramentas(store, entradas), FALSE, FALSE, 0);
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
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, "sanfona-de-acoes");
  return caixa;
}

void atualizarSanfonaDeAcoes(GtkWidget* caixa, const EntradasDosCartoes& e) {
  if (!e.mensagem) return;
  const Message& m = *e.mensagem;
  mesmaMensagem(caixa, m.id());
  gtk_widget_set_name(caixa, ("acoes-" + m.id()).c_str());

  GtkWidget* tarefa = filhoChamado(caixa, "cartao-de-tarefa");
  if (m.execucao) {
    EntradasDoCartaoDeTarefa entradas{&*m.execucao, m.id(), e.transmitindo};
    if (tarefa) {
      atualizarCartaoDeTarefa(tarefa, entradas);
    } else {
      tarefa = CartaoDeTarefa(entradas);
      gtk_box_pack_start(GTK_BOX(caixa), tarefa, FALSE, FALSE, 0);
      gtk_box_reorder_child(GTK_BOX(caixa), tarefa, 0);
    }
  } else if (tarefa) {
    gtk_widget_destroy(tarefa);
  }

  std::vector<AcaoDaIa> edicoes;
  for (const auto& a : m.acoes)
    if (chat_page::acaoEhEdicaoDeArquivo(a)) edicoes.push_back(a);
  GtkWidget* cartao = filhoChamado(caixa, "cartao-de-edicoes");
  if (!edicoes.empty()) {
    EntradasDoCartaoDeEdicoes entradas{&edicoes, m.id() + "#arquivos"};
    if (cartao) atualizarCartaoDeEdicoes(cartao, entradas);
    else gtk_box_pack_start(GTK_BOX(caixa), CartaoDeEdicoes(entradas), FALSE, FALSE, 0);
  } else if (cartao) {
    gtk_widget_destroy(cartao);
  }
  gtk_widget_set_visible(caixa, m.execucao || !edicoes.empty());
}

} // namespace zerezi
