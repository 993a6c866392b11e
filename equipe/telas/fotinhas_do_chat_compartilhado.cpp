#include "equipe/telas/fotinhas_do_chat_compartilhado.hpp"

#include <gtk/gtk.h>

#include <atk/atk.h>

#include <utility>

#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/telas/painel_da_conversa.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace fotinhas_detalhe {

struct Vivo {
  GtkWidget* botao = nullptr;
  std::string conversaId;
  std::optional<FotinhasDaSala> atual;
  std::string desenhado; // what the photos were drawn from
  base::Ouvivel::Id doChat = 0, daCaixa = 0;
  GtkGesture* longo = nullptr;
  bool segurou = false;

  void mostrar() {
    atual = fotinhasDaSala(ChatCompartilhado::instance(), CaixaDaEquipe::instance(), conversaId);
    std::string chave;
    if (atual) {
      chave = std::to_string(atual->total);
      for (const auto& p : atual->pessoas) chave += '\x1e' + p.dump();
    }
    gtk_widget_set_visible(botao, atual.has_value());
    if (!atual || chave == desenhado) return;
    desenhado = chave;
    if (GtkWidget* velho = gtk_bin_get_child(GTK_BIN(botao))) gtk_widget_destroy(velho);
    GtkWidget* dentro = atual->pessoas.empty()
                            ? gtk_image_new_from_icon_name("system-users-symbolic", GTK_ICON_SIZE_BUTTON)
                            : PilhaDeFotos(atual->pessoas, 24, 3, atual->total);
    gtk_container_add(GTK_CONTAINER(botao), dentro);
    gtk_widget_show_all(dentro);
    const std::string dica = dicaDasFotinhas(atual->pessoas);
    gtk_widget_set_tooltip_text(botao, dica.c_str());
    if (AtkObject* a = gtk_widget_get_accessible(botao)) atk_object_set_name(a, t("Pessoas nesta conversa"));
  }
};

} // namespace fotinhas_detalhe

std::optional<FotinhasDaSala> fotinhasDaSala(const ChatCompartilhado& chat, const CaixaDaEquipe& caixa,
                                             const std::string& conversaId) {
  const auto salaId = chat.salaDe(conversaId);
  if (!salaId) return std::nullopt;
  FotinhasDaSala r;
  r.salaId = *salaId;
  if (const auto* estado = chat.estadoDeSala(*salaId); estado && estado->sala.is_object() && !estado->sala.empty())
    r.sala = estado->sala;
  else if (auto c = caixa.porId(*salaId))
    r.sala = c->json();
  auto ativo = r.sala.find("compartilhamento_ativo");
  if (ativo != r.sala.end() && ativo->is_boolean() && !ativo->get<bool>()) return std::nullopt;
  if (auto p = r.sala.find("pessoas"); p != r.sala.end() && p->is_array())
    for (const auto& x : *p)
      if (x.is_object()) r.pessoas.push_back(x);
  if (auto t = r.sala.find("total_pessoas"); t != r.sala.end() && t->is_number())
    r.total = t->is_number_float() ? int(t->get<double>()) : int(t->get<std::int64_t>());
  return r;
}

std::string dicaDasFotinhas(const std::vector<nlohmann::json>& pessoas) {
  std::string dica = t("Pessoas nesta conversa");
  dica += '\n';
  for (std::size_t i = 0; i < pessoas.size(); ++i) {
    auto n = pessoas[i].find("nome");
    if (i) dica += '\n';
    if (n != pessoas[i].end() && n->is_string()) dica += n->get<std::string>();
  }
  return dica;
}

GtkWidget* FotinhasDoChatCompartilhado(const std::string& conversaId) {
  using fotinhas_detalhe::Vivo;
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, "chat-compartilhado-pessoas");
  // Named before the first conversation is drawn, for the readers that walk a hidden header.
  if (AtkObject* a = gtk_widget_get_accessible(botao)) atk_object_set_name(a, t("Pessoas nesta conversa"));
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(botao, TRUE);
  auto* v = new Vivo;
  v->botao = botao;
  v->conversaId = conversaId;
  g_object_set_data_full(G_OBJECT(botao), "fotinhas-do-chat", v, [](gpointer d) {
    auto* vivo = static_cast<Vivo*>(d);
    ChatCompartilhado::instance().removerOuvinte(vivo->doChat);
    CaixaDaEquipe::instance().removerOuvinte(vivo->daCaixa);
    if (vivo->longo) g_object_unref(vivo->longo);
    delete vivo;
  });
  v->doChat = ChatCompartilhado::instance().adicionarOuvinte([v] { v->mostrar(); });
  v->daCaixa = CaixaDaEquipe::instance().adicionarOuvinte([v] { v->mostrar(); });
  gtk::aoClicar(botao, [v] {
    // The release that ends a long press is not a tap.
    if (std::exchange(v->segurou, false)) return;
    if (!v->atual || v->atual->sala.empty()) return;
    base::disparar(abrirPessoasDaConversa(v->botao, v->atual->sala), "pessoas do chat compartilhado");
  });
  v->longo = gtk_gesture_long_press_new(botao);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(v->longo), GTK_PHASE_CAPTURE);
  g_signal_connect(v->longo, "pressed", G_CALLBACK(+[](GtkGestureLongPress*, double, double, gpointer d) {
                     auto* vivo = static_cast<Vivo*>(d);
                     if (!vivo->atual) return;
                     vivo->segurou = true;
                     base::disparar(abrirDadosDoChatCompartilhado(vivo->botao, vivo->atual->salaId),
                                    "dados do chat compartilhado");
                   }),
                   v);
  v->mostrar();
  return botao;
}

void definirConversaDasFotinhas(GtkWidget* fotinhas, const std::string& conversaId) {
  auto* v = fotinhas ? static_cast<fotinhas_detalhe::Vivo*>(g_object_get_data(G_OBJECT(fotinhas), "fotinhas-do-chat"))
                     : nullptr;
  if (!v || v->conversaId == conversaId) return;
  v->conversaId = conversaId;
  v->mostrar();
}

} // namespace zerezi
