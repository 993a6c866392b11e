#include "mensagens/telas/partes_da_conversa.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"

namespace zerezi::partes_da_conversa {

namespace partes_da_conversa_detalhe {
constexpr const char* kRefresco = "zerezi-refresco-da-parte";

struct Saida {
  ControleConversaMensagens* controle;
  base::Ouvivel::Id ouvinte;
  std::shared_ptr<bool> ativo;
};
} // namespace partes_da_conversa_detalhe

// The controller outlives the view's widgets: a view disposes its own one
// but frees it only at its end.
void seguirControle(GtkWidget* w, const std::shared_ptr<ContextoConversaMensagens>& c, std::function<void()> mudou) {
  using partes_da_conversa_detalhe::Saida;
  if (!c || !c->controle) return;
  auto ativo = std::make_shared<bool>(true);
  ControleConversaMensagens* controle = c->controle;
  const auto ouvinte = controle->adicionarOuvinte([ativo, mudou = std::move(mudou)] {
    if (*ativo) mudou();
  });
  g_signal_connect_data(
      w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* s = static_cast<Saida*>(d);
        if (!*s->ativo) return;
        *s->ativo = false;
        s->controle->removerOuvinte(s->ouvinte);
      }),
      new Saida{controle, ouvinte, ativo}, +[](gpointer d, GClosure*) { delete static_cast<Saida*>(d); },
      G_CONNECT_DEFAULT);
}

std::shared_ptr<bool> vidaDe(GtkWidget* w) {
  auto vivo = std::make_shared<bool>(true);
  g_signal_connect_data(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          **static_cast<std::shared_ptr<bool>*>(d) = false;
                        }),
                        new std::shared_ptr<bool>(vivo),
                        +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(d); },
                        G_CONNECT_DEFAULT);
  return vivo;
}

void guardarRefresco(GtkWidget* w, std::function<void()> refresco) {
  using Refresco = std::function<void()>;
  g_object_set_data_full(G_OBJECT(w), partes_da_conversa_detalhe::kRefresco, new Refresco(std::move(refresco)),
                         [](gpointer d) { delete static_cast<Refresco*>(d); });
}

void refrescar(GtkWidget* w) {
  if (!w) return;
  using Refresco = std::function<void()>;
  if (auto* r = static_cast<Refresco*>(g_object_get_data(G_OBJECT(w), partes_da_conversa_detalhe::kRefresco))) (*r)();
}

} // namespace zerezi::partes_da_conversa
