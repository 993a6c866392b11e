#include "equipe/telas/tiques_do_compartilhado.hpp"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"
#include "ui/mensagem/tique_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace tiques_do_compartilhado_detalhe {

struct TiqueVivo {
  GtkWidget* lugar = nullptr;
  Message mensagem;
  EstadoDoTique estado = EstadoDoTique::enviando;
};

// The ticks of one conversation, and what of its room they were worked out
// from: a notice that leaves it as it was touches none of them.
struct Grupo {
  std::string assinatura;
  std::unordered_set<TiqueVivo*> tiques;
};

// What a tick's state depends on, besides its own message: the signed-in
// person, the room's people and its read records.
std::string assinaturaDa(const ChatCompartilhado& chat, const std::string& conversa) {
  const EstadoDaConversaDeTodos* estado = chat.estadoDe(conversa);
  if (!estado) return "-";
  std::string a = chat.chaveDaConta();
  for (const auto& p : estado->pessoas()) {
    a += '\x1f';
    if (auto id = p.find("id"); id != p.end()) a += id->dump();
  }
  a += '\x1e';
  a += estado->leituras.dump();
  return a;
}

void pintar(TiqueVivo& v, EstadoDoTique estado) {
  v.estado = estado;
  gtk::esvaziar(v.lugar);
  GtkWidget* tique = Tique(estado);
  gtk_box_pack_start(GTK_BOX(v.lugar), tique, FALSE, FALSE, 0);
  gtk_widget_show_all(tique);
}

class Tiques {
public:
  static Tiques& instance() {
    static Tiques t;
    return t;
  }

  GtkWidget* criar(const Message& mensagem) {
    GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(lugar, "tique-compartilhado");
    gtk_widget_set_valign(lugar, GTK_ALIGN_CENTER);
    auto* v = new TiqueVivo{lugar, mensagem};
    pintar(*v, tiqueDoCompartilhado(ChatCompartilhado::instance(), mensagem));
    if (vivos_ == 0) ouvinte_ = ChatCompartilhado::instance().adicionarOuvinte([this] { aoMudar(); });
    ++vivos_;
    grupos_[mensagem.conversationId].tiques.insert(v);
    g_signal_connect(lugar, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                       Tiques::instance().tirar(static_cast<TiqueVivo*>(d));
                     }),
                     v);
    return lugar;
  }

  std::size_t vivos() const { return vivos_; }

private:
  void tirar(TiqueVivo* v) {
    if (auto g = grupos_.find(v->mensagem.conversationId); g != grupos_.end()) {
      g->second.tiques.erase(v);
      if (g->second.tiques.empty()) grupos_.erase(g);
    }
    delete v;
    if (--vivos_ == 0) ChatCompartilhado::instance().removerOuvinte(std::exchange(ouvinte_, 0));
  }

  void aoMudar() {
    const ChatCompartilhado& chat = ChatCompartilhado::instance();
    for (auto& [conversa, grupo] : grupos_) {
      std::string assinatura = assinaturaDa(chat, conversa);
      if (assinatura == grupo.assinatura) continue;
      grupo.assinatura = std::move(assinatura);
      const EstadoDaConversaDeTodos* estado = chat.estadoDe(conversa);
      const std::string eu = chat.chaveDaConta();
      for (TiqueVivo* v : grupo.tiques)
        if (const auto novo = tiqueDoCompartilhado(estado, eu, v->mensagem); novo != v->estado) pintar(*v, novo);
    }
  }

  std::map<std::string, Grupo> grupos_;
  std::size_t vivos_ = 0;
  base::Ouvivel::Id ouvinte_ = 0;
};

} // namespace tiques_do_compartilhado_detalhe

void instalarTiquesDoCompartilhado() {
  tiqueDaMensagemCompartilhada() = [](const Message& mensagem) {
    return tiques_do_compartilhado_detalhe::Tiques::instance().criar(mensagem);
  };
}

std::size_t tiquesDoCompartilhadoVivos() { return tiques_do_compartilhado_detalhe::Tiques::instance().vivos(); }

} // namespace zerezi
